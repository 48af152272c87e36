// Fuzz target: a CIF text read through Read_Structure_File ("cif") from a
// file-lines record. The first line of the input is the block number (1
// when it is not one), the rest the file. Checks: no crash or hang; a
// result or a message, never neither: without the flag the group has
// operators; a message only with the flag, within 150 characters; the atom
// count within the list's room; finite coordinates.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Split_Text input = fuzz::split_first_line(fuzz::text_of(data, size));
  int block = 1;
  if (std::from_chars(input.first.data(), input.first.data() + input.first.size(), block).ec != std::errc())
    block = 1;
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
  structure_files::Read_Structure_File("fuzz-input.cif", cell, group, atoms, "cif", block, nullptr, &record);

  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag ? !state.message.is_blank() : state.message.is_blank(), "a message exactly with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require(state.flag || group.Multiplicity >= 1, "a result or a message");
  fuzz::require(atoms.N_Atoms >= 0 && atoms.N_Atoms <= static_cast<int>(atoms.Atoms.size()),
                "the atom count within the list's room");
  for (int k = 0; k < atoms.N_Atoms; ++k)
    for (float x : atoms.Atoms[static_cast<std::size_t>(k)].X) fuzz::require(std::isfinite(x), "finite coordinates");
  return 0;
}
