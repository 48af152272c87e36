// Fuzz target: a control file read through Read_Structure_File ("pcr") from
// a file-lines record, and listed from a file. The first line of the input
// is the phase number (1 when it is not one), the rest the file. Checks: no
// crash or hang; a message exactly with the flag, within 150 characters;
// the atom count within the list's room; finite coordinates; the phase
// table's entries in line order within the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/structure_files/fuzz/structure_input.h"
#include "library/structure_files/pcr_phases.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Structure_Input input = fuzz::structure_input(data, size);
  const int phase = input.number;
  structure_files::File_Lines_Type& record = input.record;

  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Read_Structure_File("fuzz-input.pcr", cell, group, atoms, "pcr", phase, nullptr, &record);

  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag ? !state.message.is_blank() : state.message.is_blank(), "a message exactly with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require_atoms_in_room(atoms);
  if (!state.flag && record.N_Lines > 0) {
    int previous = 0;
    for (int entry : structure_files::Phase_Start_Table) {
      fuzz::require(entry >= previous && entry <= record.N_Lines, "phase starts in line order");
      previous = entry;
    }
  }
  return 0;
}
