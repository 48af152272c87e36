// Fuzz target: Set_SpaceGroup from a symbol text alone (no mode): a number,
// a tabulated Hermann-Mauguin or Hall symbol, else a Hall symbol. Checks: a
// refused text says why and leaves no operators; an accepted one gives a
// group whose operator count is the reduced set times the inversion times
// the lattice points, with one text per operator, the identity first and
// finite translations.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup(fuzz::text_of(data, size), sg);
  const auto& err = symmetry::Symmetry_Error_State;
  if (err.flag) {
    fuzz::require(!err.message.is_blank(), "a refused symbol says why");
    fuzz::require(sg.Ops.empty() && sg.Op_Texts.empty(), "a refused symbol leaves no operators");
    return 0;
  }
  const int n = sg.Multiplicity;
  fuzz::require(n >= 1 && n <= 192, "1..192 operators");
  fuzz::require(static_cast<int>(sg.Ops.size()) == n && static_cast<int>(sg.Op_Texts.size()) == n,
                "one operator and one text per count");
  fuzz::require(static_cast<int>(sg.Centring_Vectors.size()) == sg.Num_Lattice_Points,
                "one centring vector per lattice point");
  const int acentric = sg.Num_Reduced_Ops * sg.Num_Lattice_Points;
  fuzz::require(n == acentric || n == 2 * acentric, "operators = reduced set x inversion x lattice points");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      fuzz::require(sg.Ops[0].Rotation(i, j) == (i == j ? 1 : 0), "the identity first");
  for (const auto& op : sg.Ops)
    for (float t : op.Translation) fuzz::require(std::isfinite(t), "finite translations");
  return 0;
}
