// Fuzz target: the operator-text readers, "x,-y,z+1/2" and "MSYM u,v,w,1",
// with the determinant check on and off, and the site symmetry code
// "_3.546". Checks: every text gives a result or a message, translations and
// the magnetic value are finite, and an operator accepted with the check on
// has a non-zero determinant.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"

using namespace qv;

namespace {

void require_reported(std::string_view what) {
  fuzz::require(!symmetry::Symmetry_Error_State.flag || !symmetry::Symmetry_Error_State.message.is_blank(),
                what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  for (const bool check : {true, false}) {
    math3d::Matrix3<int> rot{};
    math3d::Vector3<float> tr{};
    symmetry::Read_SymOp_String(text, 1, rot, &tr, check);
    require_reported("a refused operator says why");
    for (float t : tr) fuzz::require(std::isfinite(t), "translations are finite");
    if (check && !symmetry::Symmetry_Error_State.flag)
      fuzz::require(math3d::Determinant_3x3_Int(rot) != 0, "an accepted operator is invertible");

    math3d::Matrix3<int> m{};
    float value = 0;
    symmetry::Read_Magnetic_SymOp_String(text, m, value, check);
    require_reported("a refused magnetic operator says why");
    fuzz::require(std::isfinite(value), "the magnetic value is finite");
    if (check && !symmetry::Symmetry_Error_State.flag)
      fuzz::require(math3d::Determinant_3x3_Int(m) != 0, "an accepted magnetic operator is invertible");
  }
  int n = 0;
  math3d::Vector3<float> t{};
  symmetry::Parse_Site_Symm_Code(text, n, t);
  for (float v : t) fuzz::require(std::isfinite(v), "the code's translation is finite");
  return 0;
}
