/*
 * Turns a basis matrix given by rows into a change that stores its own inverse, so that reversing
 * it and carrying operators through it need only matrix products and no further inversion.
 */
#include "library/magnetic/setting_change.h"

#include <cmath>

#include "library/spacegroups/basis_change.h"

namespace qv::magnetic::detail {

namespace {

using M3 = math3d::Matrix3<float>;
using V3 = math3d::Vector3<float>;

using symmetry::basis::product;
using symmetry::basis::times;
using symmetry::basis::transpose;

}  // namespace

bool setting_from_rows(const M3& rows, const V3& origin, Setting_Change& change) {
  const float det = math3d::Determinant_3x3_Real(rows);
  if (!std::isfinite(det) || det == 0.0f) return false;
  const M3 P = transpose(rows);
  const M3 P_inv = math3d::Inverse_3x3_Or_Zero(P);
  // A tiny nonzero determinant passes the test above, yet the inverse can still overflow, so its
  // elements are checked as well.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!std::isfinite(P_inv(i, j))) return false;
  change = Setting_Change{P, P_inv, origin};
  return true;
}

Setting_Change inverse(const Setting_Change& change) {
  const V3 shift = times(change.P_inv, change.origin);
  return Setting_Change{change.P_inv, change.P, {-shift[0], -shift[1], -shift[2]}};
}

M3 rows_of(const Setting_Change& change) { return transpose(change.P); }

M3 carried_matrix(const Setting_Change& change, const M3& w_rot) {
  return product(change.P_inv, product(w_rot, change.P));
}

V3 carried_translation(const Setting_Change& change, const M3& w_rot, const V3& w) {
  M3 i_minus_w;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) i_minus_w(a, b) = (a == b ? 1.0f : 0.0f) - w_rot(a, b);
  // Subtracting (I - W) p equals adding (W - I) p. With W = -I, w = 0, p = (1/4,0,0) and P = I,
  // the result is (-1/2,0,0).
  const V3 io = times(i_minus_w, change.origin);
  V3 shifted = w;
  for (std::size_t i = 0; i < 3; ++i) shifted[i] -= io[i];
  return times(change.P_inv, shifted);
}

}  // namespace qv::magnetic::detail
