// Fuzz target: the Hermann-Mauguin symbol reader. Checks: a refused symbol
// says why and gives one operator; an accepted one gives 1..24 operators,
// the identity first, each invertible with its translation inside [0, 1),
// and a crystal system and lattice of the tables.
#include <array>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/math/math3d.h"
#include "library/spacegroups/hm_symbol.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int system = -1, centring = -1, lattice = -1, n_ops = -1;
  std::array<math3d::Matrix3<int>, 24> rot{};
  std::array<math3d::Vector3<float>, 24> tr{};
  runtime::Fixed_Text<2> lattice_symbol;
  symmetry::Decode_HM_Symbol(system, centring, lattice, n_ops, rot, tr, lattice_symbol,
                             fuzz::text_of(data, size));
  const auto& err = symmetry::Symmetry_Error_State;
  if (err.flag) {
    fuzz::require(!err.message.is_blank(), "a refused symbol says why");
    fuzz::require(n_ops == 1, "a refused symbol gives one operator");
    return 0;
  }
  fuzz::require(n_ops >= 1 && n_ops <= 24, "1..24 operators");
  fuzz::require(system >= 1 && system <= 7 && lattice >= 1 && lattice <= 7, "system and lattice of the tables");
  fuzz::require(centring == 1 || centring == 2, "a centring code 1 or 2");
  for (int k = 0; k < n_ops; ++k) {
    const int det = math3d::Determinant_3x3_Int(rot[k]);
    fuzz::require(det == 1 || det == -1, "operators are invertible on the lattice");
    for (float t : tr[k]) fuzz::require(t >= 0.0f && t < 1.0f, "translations inside [0, 1)");
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) fuzz::require(rot[0](i, j) == (i == j ? 1 : 0), "the identity first");
  return 0;
}
