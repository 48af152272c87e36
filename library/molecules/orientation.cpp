/*
 * Writes out the product of three rotations element by element, after shifting the outer two
 * angles when they are Euler angles.
 */
#include "library/molecules/orientation.h"

#include "library/math/math_core.h"

namespace qv::molecules {

void Get_Orientation_Matrix(std::string_view code, float angle_1, float angle_2, float angle_3, Matrix3& m) {
  float a = angle_1, b = angle_2, c = angle_3;
  if (!code.empty() && code.front() == 'E') {
    // Euler angles 0, 0, 0 become a = 90, c = -90, so m(1, 1) = 0 - 1 * -1 = 1 and the identity
    // results.
    a = a + 90.0f;
    c = c - 90.0f;
  }
  const float ca = math::Cos_Degrees(a), sa = math::Sin_Degrees(a);
  const float cb = math::Cos_Degrees(b), sb = math::Sin_Degrees(b);
  const float cc = math::Cos_Degrees(c), sc = math::Sin_Degrees(c);
  m(1, 1) = ca * cb * cc - sa * sc;
  m(1, 2) = -ca * cb * sc - sa * cc;
  m(1, 3) = ca * sb;
  m(2, 1) = sa * cb * cc + ca * sc;
  m(2, 2) = ca * cc - sa * cb * sc;
  m(2, 3) = sa * sb;
  m(3, 1) = -sb * cc;
  m(3, 2) = sb * sc;
  m(3, 3) = cb;
}

}  // namespace qv::molecules
