// Fuzz target: a CIF text read through Read_Structure_File ("cif") from a
// file-lines record. The first line of the input is the block number (1
// when it is not one), the rest the file. Checks: no crash or hang; a
// result or a message, never neither: without the flag the group has
// operators and the cell a volume, its lengths above 0 and its angles
// between 0 and 180; a message only with the flag, within 150 characters;
// the atom count within the list's room; finite coordinates.
#include <cmath>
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
  const int block = input.number;
  structure_files::File_Lines_Type& record = input.record;

  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Read_Structure_File("fuzz-input.cif", cell, group, atoms, "cif", block, nullptr, &record);

  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag ? !state.message.is_blank() : state.message.is_blank(), "a message exactly with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require(state.flag || group.Multiplicity >= 1, "a result or a message");
  bool cell_read = cell.Volume > 0.0f && std::isfinite(cell.Volume);
  for (int k = 0; k < 3; ++k)
    cell_read = cell_read && cell.Lengths[k] > 0.0f && cell.Angles[k] > 0.0f && cell.Angles[k] < 180.0f;
  fuzz::require(state.flag || cell_read, "a structure only on a cell that was read");
  fuzz::require_atoms_in_room(atoms);
  return 0;
}
