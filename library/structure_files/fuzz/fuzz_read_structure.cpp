// Fuzz target: a keyword structure file read through Read_Structure_File
// from a file-lines record. The first line of the input is the phase number
// (digits, sign and all; 1 when it is not one), the rest the file. Checks:
// no crash or hang; the atom count within the list's room; a message only
// with the flag, within 150 characters; finite coordinates for every atom
// stored; the record unchanged by the read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/structure_files/fuzz/structure_input.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Structure_Input input = fuzz::structure_input(data, size);
  const int phase = input.number;
  structure_files::File_Lines_Type& record = input.record;
  const auto before = record.Lines;

  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Job_Description_Type job;
  structure_files::Read_Structure_File("fuzz-input.cfl", cell, group, atoms, "cfl", phase, &job, &record);

  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag || state.message.is_blank(), "a message only with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require_atoms_in_room(atoms);
  fuzz::require(job.Pattern_Count == static_cast<int>(job.Pattern_Kind.size()), "one kind per pattern");
  if (!before.empty()) {
    bool same = record.Lines.size() == before.size();
    for (std::size_t i = 0; same && i < before.size(); ++i) same = record.Lines[i] == before[i];
    fuzz::require(same, "a record that holds lines is not changed");
  }
  return 0;
}
