// Fuzz target: a magnetic CIF file (the input's lines) through the reader.
// Checks: a refused input says why in Magnetic_Error_State; an accepted one
// is a consistent record (four operator arrays of Multiplicity entries,
// the identity first, atoms as counted).
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/magnetic_structures/magnetic_cif.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  structure_files::File_Lines_Type lines;
  std::size_t start = 0;
  while (start <= text.size() && lines.Lines.size() < 20000) {
    const std::size_t end = text.find('\n', start);
    lines.Lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  cell::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type g;
  atoms::Magnetic_Atom_List_Type atoms;
  magnetic_structures::Load_Magnetic_CIF_Lines(lines, "fuzz.mcif", cell, g, atoms);
  if (magnetic::Magnetic_Error_State.flag) {
    fuzz::require(!magnetic::Magnetic_Error_State.message.is_blank(), "a message with every refusal");
    return 0;
  }
  const auto n = static_cast<std::size_t>(g.Multiplicity);
  fuzz::require(g.Multiplicity >= 1 && g.Operators.size() == n && g.Magnetic_Operators.size() == n &&
                    g.Operator_Text.size() == n && g.Moment_Operator_Text.size() == n,
                "operator arrays of Multiplicity entries");
  fuzz::require(g.Operators[0].Rotation == math3d::Matrix3<int>::identity() && g.Magnetic_Operators[0].Phase == 1.0f,
                "the identity first");
  fuzz::require(atoms.N_Atoms == static_cast<int>(atoms.Atoms.size()), "atoms as counted");
  for (const auto& a : atoms.Atoms) fuzz::require(a.Mult >= 1 && a.Mult <= g.Multiplicity, "a multiplicity within the group");
  return 0;
}
