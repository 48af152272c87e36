// Fuzz target: a control file read through Read_Structure_File ("pcr") from
// a file-lines record, and listed from a file. The first line of the input
// is the phase number (1 when it is not one), the rest the file. Checks: no
// crash or hang; a message exactly with the flag, within 150 characters;
// the atom count within the list's room; finite coordinates; the phase
// table's entries in line order within the text.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/structure_files/pcr_phases.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Split_Text input = fuzz::split_first_line(fuzz::text_of(data, size));
  int phase = 1;
  if (std::from_chars(input.first.data(), input.first.data() + input.first.size(), phase).ec != std::errc())
    phase = 1;
  structure_files::File_Lines_Type record;
  for (std::string_view rest = input.rest; !rest.empty();) {
    const std::size_t k = rest.find('\n');
    record.Lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  record.N_Lines = static_cast<int>(record.Lines.size());

  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Read_Structure_File("fuzz-input.pcr", cell, group, atoms, "pcr", phase, nullptr, &record);

  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag ? !state.message.is_blank() : state.message.is_blank(), "a message exactly with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require(atoms.N_Atoms >= 0 && atoms.N_Atoms <= static_cast<int>(atoms.Atoms.size()),
                "the atom count within the list's room");
  for (int k = 0; k < atoms.N_Atoms; ++k)
    for (float x : atoms.Atoms[static_cast<std::size_t>(k)].X) fuzz::require(std::isfinite(x), "finite coordinates");
  if (!state.flag && record.N_Lines > 0) {
    int previous = 0;
    for (int entry : structure_files::Phase_Start_Table) {
      fuzz::require(entry >= previous && entry <= record.N_Lines, "phase starts in line order");
      previous = entry;
    }
  }
  return 0;
}
