// Small vector routines of the viewer on single-precision 3-vectors: the
// trackball, the arrows and cylinders turned into a direction, the
// polyhedra. The cross product is the library's Cross_Product_Real.
// Uses: library/math (math3d vectors).
#pragma once
#include "library/math/math3d.h"

namespace qv::viewer3d {

using Vec3 = math3d::Vector3<float>;

float Vector_Norm(const Vec3& v);
// v divided by its length; the zero vector (length 0) gives the zero vector,
// so that a degenerate direction never turns into NaN.
Vec3 Unit_Vector(const Vec3& v);
float Vector_Dot(const Vec3& u, const Vec3& v);

// Modulus, azimuth atan2(y, x) and elevation 90 - acos(z / r), in degrees
// (57.29578 degrees a radian); the azimuth is 0 when x = y = 0, the
// elevation 90 when r = 0.
struct Vector_Angles {
  float r = 0;
  float azimuth = 0;
  float elevation = 0;
};
Vector_Angles Vector_To_Angles(const Vec3& v);

}  // namespace qv::viewer3d
