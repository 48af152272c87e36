/*
 * Computes lengths, unit vectors, dot products and polar angles of 3-vectors, with Vector_Norm as
 * the base of both the normalisation and the angles.
 */
#include "viewer3d/vectors.h"

#include <algorithm>
#include <cmath>

namespace qv::viewer3d {

float Vector_Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 Unit_Vector(const Vec3& v) {
  const float n = Vector_Norm(v);
  // The negated test also catches a NaN length, which n <= 0 would let through.
  if (!(n > 0)) return {0, 0, 0};
  return {v[0] / n, v[1] / n, v[2] / n};
}

float Vector_Dot(const Vec3& u, const Vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

Vector_Angles Vector_To_Angles(const Vec3& v) {
  constexpr float deg = 57.29578f;
  Vector_Angles a;
  a.r = Vector_Norm(v);
  a.azimuth = (v[0] == 0 && v[1] == 0) ? 0.0f : std::atan2(v[1], v[0]) * deg;
  const float c = a.r == 0 ? 0.0f : std::acos(std::clamp(v[2] / a.r, -1.0f, 1.0f));
  a.elevation = 90.0f - c * deg;
  return a;
}

}  // namespace qv::viewer3d
