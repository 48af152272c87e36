/*
 * Clears the shared error state, puts the number, symbol and flag fields of a group record back to
 * their defaults, and turns a complex moment vector by one magnetic operator.
 */
#include <cmath>
#include <numbers>

#include "library/magnetic/magnetic.h"

namespace qv::magnetic {

void Reset_Magnetic_Error() { lib::Clear_Error(Magnetic_Error_State); }

// The operator arrays and centring vectors keep their contents; with Multiplicity 0, loops bounded
// by it visit none of the old operators.
void Reset_Magnetic_Space_Group(Magnetic_Space_Group_Type& g) {
  g.Shubnikov_Number = 0;
  g.Group_Type = 0;
  g.Parent_Number = 0;
  g.Multiplicity = 0;
  g.Propagation_Vector_Count = 0;
  g.BNS_Number.blank();
  g.OG_Number.blank();
  g.BNS_Symbol.blank();
  g.OG_Symbol.blank();
  g.Parent_Symbol.blank();
  g.Transform_From_Parent.blank();
  g.Transform_To_Standard.blank();
  g.Standard_Setting = false;
  g.Magnetic_Cell = false;
  g.Moment_Constraints = false;
  g.Mxmymz_Notation = true;
}

math3d::Vector3<std::complex<float>> Apply_Magnetic_Operator(const Magnetic_Operator_Type& op,
                                                              const math3d::Vector3<std::complex<float>>& sk) {
  // Phase counts in turns, so 0.5 gives a factor of -1 and 0.25 a factor of i, to rounding.
  const double angle = 2.0 * std::numbers::pi * static_cast<double>(op.Phase);
  const std::complex<float> f(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  math3d::Vector3<std::complex<float>> r{};
  for (int i = 1; i <= 3; ++i) {
    std::complex<float> s(0.0f, 0.0f);
    for (int j = 1; j <= 3; ++j) s += static_cast<float>(op.Rotation(i, j)) * sk[static_cast<std::size_t>(j - 1)];
    r[static_cast<std::size_t>(i - 1)] = s * f;
  }
  return r;
}

}  // namespace qv::magnetic
