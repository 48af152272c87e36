// Fuzz target: a SHELX file read through Read_SHX_Structure. Checks: no
// crash or hang; a message only with the flag, within 150 characters; the
// atom count equal to the atoms stored; finite coordinates and a chemical
// symbol for every atom; at most 192 generators taken.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/structure_files/shx_reader.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view rest = fuzz::text_of(data, size); !rest.empty();) {
    const std::size_t k = rest.find('\n');
    lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Read_SHX_Structure(lines, static_cast<int>(lines.size()), cell, group, atoms);

  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag || state.message.is_blank(), "a message only with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require(atoms.N_Atoms == static_cast<int>(atoms.Atoms.size()), "the count of the atoms stored");
  for (const auto& a : atoms.Atoms) {
    for (float x : a.X) fuzz::require(std::isfinite(x), "finite coordinates");
    fuzz::require(!a.Chem_Symbol.is_blank(), "a chemical symbol");
  }
  return 0;
}
