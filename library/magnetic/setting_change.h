// A change of setting as the magnetic builders and listings apply it: read
// from the matrix of its text and carried onto operators and positions.
// Internal to this folder; the one place where the matrix of a setting text
// becomes the basis change that is applied.
//
// A setting text "a,a+b,c;1/4,0,0" gives each new basis vector in terms of
// the old ones (a' = a, b' = a+b, c' = c), then the new origin in the old
// cell; Get_Transformation_From_Text reads it into a matrix whose row i is
// the i-th expression. The basis change P is that matrix transposed, its
// columns the new basis vectors: (a', b', c') = (a, b, c) P. A point x of
// the old cell is P^-1 (x - p) in the new one, and an operator or a
// Wyckoff position (W, w) becomes (P^-1 W P, P^-1 (w + (W - I) p)); a
// moment matrix, which acts on components along the basis vectors, goes as
// W does.
#pragma once
#include "library/math/math3d.h"

namespace qv::magnetic::detail {

struct Setting_Change {
  math3d::Matrix3<float> P;      // columns: the new basis vectors in the old basis
  math3d::Matrix3<float> P_inv;  // columns: the old basis vectors in the new basis
  math3d::Vector3<float> origin{};  // the new origin, old fractional coordinates
};

// From the matrix of a setting text (rows: the new basis vectors) and its
// origin. False, with `change` untouched, when the matrix is singular (or
// not finite).
bool setting_from_rows(const math3d::Matrix3<float>& rows, const math3d::Vector3<float>& origin,
                       Setting_Change& change);

// The change back: (P^-1, -P^-1 p). An inverse typed by a user ("from the
// wanted setting to the standard") read this way gives the direct change.
Setting_Change inverse(const Setting_Change& change);

// The matrix of the text of the change (rows: the new basis vectors), P
// transposed.
math3d::Matrix3<float> rows_of(const Setting_Change& change);

// P^-1 W P.
math3d::Matrix3<float> carried_matrix(const Setting_Change& change, const math3d::Matrix3<float>& w_rot);

// P^-1 (w + (W - I) p), not reduced into the cell.
math3d::Vector3<float> carried_translation(const Setting_Change& change, const math3d::Matrix3<float>& w_rot,
                                           const math3d::Vector3<float>& w);

}  // namespace qv::magnetic::detail
