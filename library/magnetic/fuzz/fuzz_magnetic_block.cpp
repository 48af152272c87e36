// Fuzz target: the magnetic-group block of a control file, in explicit
// mode (the input's lines as the block) and, with a first byte 'S', the
// setting text of a change of setting of a fixed group. Checks: a refused
// input says why in Magnetic_Error_State; an accepted one is a consistent
// record (arrays of Multiplicity entries, magnetic matrices +-det(R) R).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/magnetic/magnetic.h"

using namespace qv::magnetic;

namespace {

void check(const Magnetic_Space_Group_Type& g) {
  if (Magnetic_Error_State.flag) {
    fuzz::require(!Magnetic_Error_State.message.is_blank(), "a message with every refusal");
    return;
  }
  if (g.Operators.empty()) return;
  fuzz::require(static_cast<int>(g.Operators.size()) == g.Multiplicity &&
                    static_cast<int>(g.Magnetic_Operators.size()) == g.Multiplicity &&
                    static_cast<int>(g.Operator_Text.size()) == g.Multiplicity,
                "arrays of Multiplicity entries");
  for (int i = 0; i < g.Multiplicity; ++i) {
    const auto& r = g.Operators[static_cast<std::size_t>(i)].Rotation;
    const auto& m = g.Magnetic_Operators[static_cast<std::size_t>(i)];
    const int d = qv::math3d::Determinant_3x3_Int(r);
    bool ok = m.Phase == 1.0f || m.Phase == -1.0f;
    for (int a = 1; a <= 3 && ok; ++a)
      for (int b = 1; b <= 3 && ok; ++b) ok = m.Rotation(a, b) == static_cast<int>(m.Phase) * d * r(a, b);
    fuzz::require(ok, "Rotation = Phase det(R) R");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Reset_Magnetic_Error();
  if (!text.empty() && text[0] == 'S') {
    static const Magnetic_Space_Group_Type standard = [] {
      const std::vector<std::string> block{
          "P_c2 number: 3.6 <--Magnetic Space Group", " Nsym Cen N_Clat N_Alat", " 2 2 1 1", "Centring vectors",
          "0.5 0.5 0.0", "Anti-Centring vectors", "0.0 0.0 0.5", "S1 x,y,z,+1", "S2 -x,y,-z,-1"};
      Magnetic_Space_Group_Type g;
      Load_Magnetic_Space_Group(block, 1, static_cast<int>(block.size()), g, "pcr");
      fuzz::require(!Magnetic_Error_State.flag, "the fixed group");
      return g;
    }();
    Magnetic_Space_Group_Type g;
    Set_Magnetic_Space_Group(text.substr(1, 200), standard, g);
    check(g);
    return 0;
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size() && lines.size() < 400) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Magnetic_Space_Group_Type g;
  // The database mode needs the file: only explicit mode here.
  for (auto& l : lines)
    if (l.find("ransform from standard") != std::string::npos || l.find("RANSFORM FROM STANDARD") != std::string::npos)
      l.clear();
  Load_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, "PCR");
  check(g);
  return 0;
}
