// The reciprocal quadratic form handed to the per-reflection routines:
// 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk with A, B, C on the
// diagonal, F at (1,2), E at (1,3), D at (2,3) (zero-based [0][1], [0][2],
// [1][2]); the lower triangle is not read.
// Uses: nothing beyond the standard library.
#pragma once
#include <array>

namespace qv::reflections {

using Reciprocal_Form = std::array<std::array<float, 3>, 3>;

// The form from the six coefficients A, B, C, D, E, F.
inline Reciprocal_Form Make_Reciprocal_Form(float A, float B, float C, float D, float E, float F) {
  Reciprocal_Form g{};
  g[0][0] = A;
  g[1][1] = B;
  g[2][2] = C;
  g[1][2] = D;
  g[0][2] = E;
  g[0][1] = F;
  return g;
}

// 1/d^2 of (h, k, l).
inline float Form_Value(const Reciprocal_Form& g, float h, float k, float l) {
  return g[0][0] * h * h + g[1][1] * k * k + g[2][2] * l * l + g[1][2] * k * l + g[0][2] * h * l +
         g[0][1] * h * k;
}

// The bilinear form of (h, k, l) and the direction s: its value on (h, h) is
// Form_Value.
inline float Form_Product(const Reciprocal_Form& g, float h, float k, float l, const std::array<float, 3>& s) {
  return g[0][0] * h * s[0] + g[1][1] * k * s[1] + g[2][2] * l * s[2] + 0.5f * g[1][2] * (k * s[2] + l * s[1]) +
         0.5f * g[0][2] * (h * s[2] + l * s[0]) + 0.5f * g[0][1] * (h * s[1] + k * s[0]);
}

}  // namespace qv::reflections
