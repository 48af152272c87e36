/*
 * Computes the moment and position transforms in single precision, writing each result through a
 * reference parameter. Only the split along the cell axes can fail, and its error stays in the
 * thread's error state until the reset function is called.
 */
#include "refinement/structure_exports/vector_operations.h"

#include <cmath>

#include "library/math/math_core.h"

namespace qv::structure_exports {

void Reset_Vector_Operations_Error() { lib::Clear_Error(Vector_Operations_Error_State); }

void Spherical_To_Cell_Axes(float M, float phi, float theta, float gamma, Vector3f& v) {
  const float sg = math::Sin_Degrees(gamma);
  // The negated test also catches a NaN gamma. The limit is reached within about 6e-5 degrees of 0
  // or 180.
  if (!(std::fabs(sg) > 1.0e-6f)) {
    v = {0.0f, 0.0f, 0.0f};
    lib::Set_Error(Vector_Operations_Error_State,
                   "Spherical_To_Cell_Axes: a cell angle gamma of 0 or 180 degrees leaves no plane for the moment");
    return;
  }
  const float cg = math::Cos_Degrees(gamma);
  const float st = math::Sin_Degrees(theta), ct = math::Cos_Degrees(theta);
  const float sp = math::Sin_Degrees(phi), cp = math::Cos_Degrees(phi);
  // The in-plane part is solved along x and an axis at gamma: y fixes the second component, and x
  // then gives the first. With phi = gamma = 120 they are 0 and M sin(theta).
  v = {M * st * (cp - sp * cg / sg), M * st * sp / sg, M * ct};
}

void Spherical_To_Crystal(float M, float phi, float theta, const Matrix3f& T, const Vector3f& s, Vector3f& v) {
  const float st = math::Sin_Degrees(theta), ct = math::Cos_Degrees(theta);
  const float sp = math::Sin_Degrees(phi), cp = math::Cos_Degrees(phi);
  const Vector3f X{M * st * cp, M * st * sp, M * ct};
  for (int i = 0; i < 3; ++i) v[i] = s[i] * (T[i][0] * X[0] + T[i][1] * X[1] + T[i][2] * X[2]);
}

void Apply_Symmetry_Op(const Matrix3f& R, const Vector3f& x, Vector3f& y, const Vector3f& t, int n) {
  const float f = static_cast<float>(n);
  Vector3f out{};
  for (int i = 0; i < 3; ++i) out[i] = R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2] + f * t[i];
  y = out;
}

void Transform_Relative(const Matrix3f& T, const Vector3f& o, Vector3f& x) {
  // The difference is taken before x is overwritten, so o may be x itself.
  const Vector3f d{x[0] - o[0], x[1] - o[1], x[2] - o[2]};
  for (int i = 0; i < 3; ++i) x[i] = T[0][i] * d[0] + T[1][i] * d[1] + T[2][i] * d[2];
}

}  // namespace qv::structure_exports
