/*
 * Describes a lattice in other axes: by a given matrix, by the primitive vectors of a centred
 * cell, by a search for the matrix that reaches a target cell, and by two short vectors of a zone.
 * In the working matrices a row holds one new vector in terms of the old a, b, c. The metric
 * tensors or Cr_Orth_cel of the input record supply lengths and angles, so that record has to be
 * complete. New cells other than plain copies are finished by Set_Cell_Params, which also resets
 * Cell_Error_State; the two searches leave that state alone and report through `ok`.
 */
#include "library/structure/cell_settings.h"

#include <cmath>
#include <cstdlib>

#include "library/math/math_core.h"

namespace qv::cell {

namespace {

using Matrix3d = math3d::Matrix3<double>;

// Built once, on first use, and assigned whole to Cell_Error_State.
const lib::Module_Error_State& bad_cell() {
  static const lib::Module_Error_State s = [] {
    lib::Module_Error_State e;
    lib::Set_Error(e, " Bad cell parameters ");
    return e;
  }();
  return s;
}

Matrix3d to_double(const Matrix3& m) {
  Matrix3d d;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d(i, j) = m(i, j);
  return d;
}

double det3(const Matrix3d& m) {
  return m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
         m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
}

// Integer arithmetic keeps the comparison with 1 exact; entries from -2 to 2 cannot overflow it.
int det3(const int (&m)[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

namespace detail {

// Forms G' = T G T^t, then reads the lengths off its diagonal and the angles off the rest. With
// row 1 of t = (0.5, 0.5, 0) in a cubic cell of edge 10, G'(1,1) = 25 + 25 = 50 and a = 7.071. On
// false both outputs keep their values. T and -T give the same G', so handedness does not show
// here.
bool setting_parameters(const Matrix3& g, const Matrix3d& t, Vector3& lengths, Vector3& angles) {
  double gp[3][3];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l) s += t(i, k) * static_cast<double>(g(k, l)) * t(j, l);
      gp[i - 1][j - 1] = s;
    }
  // The negated comparison rejects NaN as well as zero and negative squares, before the roots and
  // divisions below.
  for (int i = 0; i < 3; ++i)
    if (!(gp[i][i] > 0.0) || !std::isfinite(gp[i][i])) return false;
  const double a = std::sqrt(gp[0][0]), b = std::sqrt(gp[1][1]), c = std::sqrt(gp[2][2]);
  lengths = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
  angles = {static_cast<float>(math::Acos_Degrees(gp[1][2] / (b * c))),
            static_cast<float>(math::Acos_Degrees(gp[0][2] / (c * a))),
            static_cast<float>(math::Acos_Degrees(gp[0][1] / (a * b)))};
  return true;
}

}  // namespace detail

// Only lengths and angles are passed on, so new_cell gets zero standard deviations and the default
// frame whatever `cell` had. A failure found here leaves new_cell untouched. Both may be the same
// object, since the parameters are taken out before anything is written.
void Change_Cell_Setting(const Cell_Type& cell, const Matrix3& m, Cell_Type& new_cell, std::string_view code) {
  Matrix3d t = to_double(m);
  // Exactly "it" or "IT" at the start counts, not "It". The new vectors then stand in the columns
  // of m and are transposed into rows.
  if (code.size() >= 2 && (code.substr(0, 2) == "it" || code.substr(0, 2) == "IT"))
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  Vector3 lengths, angles;
  const double d = det3(t);
  // Negated so that a NaN determinant fails too. A negative determinant passes.
  if (!(std::fabs(d) >= 1.0e-20) || !detail::setting_parameters(cell.GD, t, lengths, angles)) {
    Cell_Error_State = bad_cell();
    return;
  }
  Set_Cell_Params(lengths, angles, new_cell);
}

void Get_Primitive_Cell(std::string_view centring, const Cell_Type& cell, Cell_Type& prim, Matrix3& m) {
  char letter = ' ';
  for (char ch : centring)
    if (ch != ' ') {
      letter = ch;
      break;
    }
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  constexpr float h = 0.5f, t2 = 0.6666667f, t1 = 0.33333334f;
  float rows[3][3];
  // The rows are the primitive vectors. Their determinant, the ratio of new to old volume, is 1/2
  // for A, B, C and I, 1/3 for R (obverse setting on hexagonal axes) and 1/4 for F.
  switch (letter) {
    case 'A': rows[0][0] = 1; rows[0][1] = 0; rows[0][2] = 0;
              rows[1][0] = 0; rows[1][1] = h; rows[1][2] = h;
              rows[2][0] = 0; rows[2][1] = -h; rows[2][2] = h; break;
    case 'B': rows[0][0] = h; rows[0][1] = 0; rows[0][2] = h;
              rows[1][0] = 0; rows[1][1] = 1; rows[1][2] = 0;
              rows[2][0] = -h; rows[2][1] = 0; rows[2][2] = h; break;
    case 'C': rows[0][0] = h; rows[0][1] = h; rows[0][2] = 0;
              rows[1][0] = -h; rows[1][1] = h; rows[1][2] = 0;
              rows[2][0] = 0; rows[2][1] = 0; rows[2][2] = 1; break;
    case 'I': rows[0][0] = 1; rows[0][1] = 0; rows[0][2] = 0;
              rows[1][0] = 0; rows[1][1] = 1; rows[1][2] = 0;
              rows[2][0] = h; rows[2][1] = h; rows[2][2] = h; break;
    case 'R': rows[0][0] = t2; rows[0][1] = t1; rows[0][2] = t1;
              rows[1][0] = -t1; rows[1][1] = t1; rows[1][2] = t1;
              rows[2][0] = -t1; rows[2][1] = -t2; rows[2][2] = t1; break;
    case 'F': rows[0][0] = h; rows[0][1] = 0; rows[0][2] = h;
              rows[1][0] = h; rows[1][1] = h; rows[1][2] = 0;
              rows[2][0] = 0; rows[2][1] = h; rows[2][2] = h; break;
    default:
      // Any other letter, P or an empty code included, copies the whole record with its standard
      // deviations and frame, and leaves Cell_Error_State as it was. The centred cases lose both
      // through Set_Cell_Params.
      prim = cell;
      m = Matrix3::identity();
      return;
  }
  m = Matrix3::from_rows(rows);
  // The new vectors in the Cartesian frame of the cell, then their metric.
  double v[3][3];
  for (int i = 0; i < 3; ++i)
    for (int c = 1; c <= 3; ++c) {
      double s = 0.0;
      for (int j = 1; j <= 3; ++j) s += static_cast<double>(rows[i][j - 1]) * cell.Cr_Orth_cel(c, j);
      v[i][c - 1] = s;
    }
  auto dot = [&](int i, int j) { return v[i][0] * v[j][0] + v[i][1] * v[j][1] + v[i][2] * v[j][2]; };
  const double a = std::sqrt(dot(0, 0)), b = std::sqrt(dot(1, 1)), c = std::sqrt(dot(2, 2));
  const Vector3 lengths{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
  const Vector3 angles{static_cast<float>(math::Acos_Degrees(dot(1, 2) / (b * c))),
                       static_cast<float>(math::Acos_Degrees(dot(0, 2) / (c * a))),
                       static_cast<float>(math::Acos_Degrees(dot(0, 1) / (a * b)))};
  Set_Cell_Params(lengths, angles, prim);
}

// Tries integer matrices with elements from -2 to 2 and determinant 1, and takes the first in loop
// order whose cell comes within tol of the target, not the closest one. `target` holds three
// lengths, then three angles. Without a match `ok` is false but m is still written, so callers
// must test `ok`.
void Find_Cell_Transformation(const Cell_Type& cell, const std::array<float, 6>& target, Matrix3& m, bool& ok,
                              float tol) {
  ok = false;
  // The new lengths depend on one row each: a table of the 125 row lengths
  // (formed as setting_parameters forms them) lets whole branches of the
  // enumeration be skipped once their lengths alone miss the target, which
  // changes nothing in the outcome since the angle terms only add.
  float len[125];
  for (int x = -2; x <= 2; ++x)
    for (int y = -2; y <= 2; ++y)
      for (int z = -2; z <= 2; ++z) {
        const double r[3] = {double(x), double(y), double(z)};
        double q = 0.0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) q += r[k] * static_cast<double>(cell.GD(k + 1, l + 1)) * r[l];
        // Row (1, 0, 0) lands at 3 * 25 + 2 * 5 + 2 = 87. A row without a positive square, such as
        // (0, 0, 0), gets a huge negative length that misses any ordinary target and prunes its
        // branch.
        len[(x + 2) * 25 + (y + 2) * 5 + (z + 2)] = q > 0.0 ? static_cast<float>(std::sqrt(q)) : -1.0e30f;
      }
  const float cut = tol * 1.0001f + 1.0e-6f;  // room for the order of the float sums
  auto row_len = [&](int x, int y, int z) { return len[(x + 2) * 25 + (y + 2) * 5 + (z + 2)]; };
  // Loop order: M(1,1), M(2,1), M(3,1), M(1,2), ... (column by column, each
  // column's rows outermost first); e[k] is element k in that order, so row 1
  // is (e0, e3, e6), row 2 (e1, e4, e7), row 3 (e2, e5, e8).
  int e[9];
  int mm[3][3];
  Matrix3d t;
  for (e[0] = -2; e[0] <= 2; ++e[0])
    for (e[1] = -2; e[1] <= 2; ++e[1])
      for (e[2] = -2; e[2] <= 2; ++e[2])
        for (e[3] = -2; e[3] <= 2; ++e[3])
          for (e[4] = -2; e[4] <= 2; ++e[4])
            for (e[5] = -2; e[5] <= 2; ++e[5])
              for (e[6] = -2; e[6] <= 2; ++e[6]) {
                // Row 1 is complete only once e[6] is set, so this is the earliest point at which
                // a length can be tested.
                const float d1 = std::fabs(row_len(e[0], e[3], e[6]) - target[0]);
                if (!(d1 < cut)) continue;
                for (e[7] = -2; e[7] <= 2; ++e[7]) {
                  const float d2 = d1 + std::fabs(row_len(e[1], e[4], e[7]) - target[1]);
                  if (!(d2 < cut)) continue;
                  for (e[8] = -2; e[8] <= 2; ++e[8]) {
                    if (!(d2 + std::fabs(row_len(e[2], e[5], e[8]) - target[2]) < cut)) continue;
                    // k % 3 is the row and k / 3 the column: e[7] goes to mm[1][2], which is
                    // M(2,3).
                    for (int k = 0; k < 9; ++k) mm[k % 3][k / 3] = e[k];
                    // An integer matrix of determinant 1 generates the same lattice, with volume
                    // and handedness kept.
                    if (det3(mm) != 1) continue;
                    for (int i = 1; i <= 3; ++i)
                      for (int j = 1; j <= 3; ++j) t(i, j) = mm[i - 1][j - 1];
                    Vector3 l, a;
                    if (!detail::setting_parameters(cell.GD, t, l, a)) continue;
                    // The stored angles of the new cell: below 1.0e-5 as 90.
                    for (float& x : a)
                      if (x < 1.0e-5f) x = 90.0f;
                    float diff = 0.0f;
                    for (int k = 0; k < 3; ++k)
                      diff += std::fabs(l[k] - target[k]) + std::fabs(a[k] - target[k + 3]);
                    // One tolerance covers the sum of all six differences, angstroms and degrees
                    // added together.
                    if (diff < tol) {
                      for (int i = 1; i <= 3; ++i)
                        for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(mm[i - 1][j - 1]);
                      ok = true;
                      return;
                    }
                  }
                }
              }
  // No match: the last matrix of determinant 1 in the enumeration order.
  for (e[0] = 2; e[0] >= -2; --e[0])
    for (e[1] = 2; e[1] >= -2; --e[1])
      for (e[2] = 2; e[2] >= -2; --e[2])
        for (e[3] = 2; e[3] >= -2; --e[3])
          for (e[4] = 2; e[4] >= -2; --e[4])
            for (e[5] = 2; e[5] >= -2; --e[5])
              for (e[6] = 2; e[6] >= -2; --e[6])
                for (e[7] = 2; e[7] >= -2; --e[7])
                  for (e[8] = 2; e[8] >= -2; --e[8]) {
                    // Counting down makes the first hit here the last one of the upward order. It
                    // depends on neither the cell nor the target.
                    for (int k = 0; k < 9; ++k) mm[k % 3][k / 3] = e[k];
                    if (det3(mm) != 1) continue;
                    for (int i = 1; i <= 3; ++i)
                      for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(mm[i - 1][j - 1]);
                    return;
                  }
}

// Solves v . axis = 0 for integer v: the two indices beside the largest axis component are scanned
// and the third is computed. Only the presence of `code` matters: with it, v is a direct vector no
// longer than limit; without it, v is a reciprocal vector with 1/|v| of at least limit.
void Find_Zone_Plane_Basis(float limit, const std::array<int, 3>& axis, const Cell_Type& cell, Zone_Basis_Type& zone,
                           bool& ok, std::optional<std::string_view> code) {
  zone.Zone_Spare = 0;
  zone.Axis = axis;
  ok = false;
  int n = 0, k0 = 0;
  for (int k = 0; k < 3; ++k)
    if (std::abs(axis[k]) > n) {
      n = std::abs(axis[k]);
      k0 = k;
    }
  // k1 and k2 are the two indices other than k0, in rising order.
  const int k1 = k0 == 0 ? 1 : 0;
  const int k2 = k0 == 2 ? 1 : 2;
  std::array<int, 3> ax = axis;
  int r = ax[k0];
  if (r < 0) {
    // Turning the axis round leaves v . axis = 0 unchanged and makes the divisor r positive;
    // zone.Axis keeps the caller's sign.
    for (int& x : ax) x = -x;
    r = -r;
  }
  // A limit that is not a positive number bounds nothing: no vector is sought.
  if (!(limit > 0.0f) || !std::isfinite(limit)) r = 0;
  const bool direct = code.has_value();
  const Matrix3& g = direct ? cell.GD : cell.GR;
  const double lim = direct ? static_cast<double>(limit) * limit : 1.0 / (static_cast<double>(limit) * limit);
  // Scan range for one index, capped at three times the largest axis component; the cap also keeps
  // the cast to int in range. In the reciprocal case a = 10 and limit = 2 give 10 / 2 + 1 = 6,
  // which an axis such as (0, 0, 1) cuts to 3.
  auto range = [&](int k) {
    const double len = cell.Lengths[k];
    const double v = direct ? limit / len + 1.0 : len / limit + 1.0;
    const double nv = std::isfinite(v) ? std::round(v) : 3.0 * n;  // round: halves away from zero
    return static_cast<int>(std::min(3.0 * n, std::max(nv, 0.0)));
  };
  const int n1 = range(k1), n2 = range(k2);

  // These starting values are what the zone receives when nothing qualifies. The starting q is
  // also a ceiling: a vector with q of 100000 or more is not taken, whatever the limit.
  std::array<int, 3> best{71, 121, 113}, second{117, 91, -111};
  double q_best = 100000.0, q_second = 100000.0;
  int c_best = 0, c_second = 0;
  for (int i = n1; i >= -n1; --i)
    for (int j = n2; j >= -n2; --j) {
      if (i == 0 && j == 0) continue;
      if (r == 0) continue;  // the null axis: no vector qualifies
      const int kk = -(i * ax[k1] + j * ax[k2]);
      // Only whole solutions count. For axis (0, 1, 2), r = 2: i = 0, j = 1 gives kk = -1 and is
      // skipped, while j = 2 gives kk = -2 and v = (0, 2, -1).
      if (kk % r != 0) continue;
      std::array<int, 3> v{};
      v[k0] = kk / r;
      v[k1] = i;
      v[k2] = j;
      double q = 0.0;
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) q += static_cast<double>(v[a - 1]) * g(a, b) * v[b - 1];
      // The lower bound also drops every candidate when the metric is all zero, as in a rejected
      // cell.
      if (q > lim || q < 1.0e-20) continue;
      if (q < q_best) {
        // The old best moves down to second place only if it points another way; when (1, 0, 0)
        // replaces (2, 0, 0), second stays. The first vector found pushes down just the starting
        // value, which is why c_second is not counted then.
        if (!math::Colinear_Int(v, best, 3)) {
          second = best;
          q_second = q_best;
          if (c_best > 0) ++c_second;
        }
        best = v;
        q_best = q;
        ++c_best;
      } else if (q < q_second && !math::Colinear_Int(v, best, 3)) {
        second = v;
        q_second = q;
        ++c_second;
      }
    }
  ok = c_best > 0 && c_second > 0;
  auto fix_sign = [](std::array<int, 3>& v) {
    int neg = 0, zero = 0;
    for (int x : v) {
      if (x < 0) ++neg;
      if (x == 0) ++zero;
    }
    // Negating v keeps its length and its place in the zone. (-1, -1, 1) becomes (1, 1, -1) and
    // (-1, 0, 0) becomes (1, 0, 0), but (0, -1, 1) stays. Each vector is treated alone, so the
    // handedness of the pair is not fixed.
    if (neg >= 2 || (neg == 1 && zero == 2))
      for (int& x : v) x = -x;
  };
  fix_sign(best);
  fix_sign(second);
  zone.Basis_1 = best;
  zone.Basis_2 = second;
}

}  // namespace qv::cell
