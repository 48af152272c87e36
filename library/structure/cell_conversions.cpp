/*
 * Turns vectors and displacement tensors from one axis system or convention to another, and builds
 * rotation matrices and derivatives, from the matrices, lengths and angles held in a cell record.
 * The record has to be completed by Set_Cell_Params first; nothing here checks that. Matrix-vector
 * work goes through times, and the tensor loops that need a cell take their index pairs from
 * pair_i and pair_j. Sums run in double and are rounded to float on storing, while the two
 * conversions between B and U need no cell and stay in float.
 */
#include "library/structure/cell_conversions.h"

#include <cmath>

#include "library/math/math_core.h"

namespace qv::cell {

namespace {

// The index pairs of the six tensor components, 1-based.
constexpr int pair_i[6] = {1, 2, 3, 1, 1, 2};
constexpr int pair_j[6] = {1, 2, 3, 2, 3, 3};

// Only `mode` is lowered, so `want` must be given in lower case. "BL  " matches "bl", but a
// leading blank spoils the match.
bool is_mode(std::string_view mode, std::string_view want) {
  while (!mode.empty() && mode.back() == ' ') mode.remove_suffix(1);
  if (mode.size() != want.size()) return false;
  for (std::size_t k = 0; k < mode.size(); ++k) {
    const char c = (mode[k] >= 'A' && mode[k] <= 'Z') ? static_cast<char>(mode[k] - 'A' + 'a') : mode[k];
    if (c != want[k]) return false;
  }
  return true;
}

Vector3 times(const Matrix3& m, const Vector3& v) {
  Vector3 r{};
  for (int i = 1; i <= 3; ++i) {
    double s = 0.0;
    for (int j = 1; j <= 3; ++j) s += static_cast<double>(m(i, j)) * v[j - 1];
    r[i - 1] = static_cast<float>(s);
  }
  return r;
}

double recip(const Cell_Type& cell, int i) { return cell.Recip_Lengths[i - 1]; }

}  // namespace

Vector3 Make_Cartesian_Vector(std::string_view mode, const Vector3& v, const Cell_Type& cell) {
  if (is_mode(mode, "d")) return times(cell.Cr_Orth_cel, v);
  // GR v turns components along a*, b*, c* into components along a, b, c, because a*_j is the sum
  // of GR(i,j) a_i; only then does Cr_Orth_cel apply.
  if (is_mode(mode, "r")) return times(cell.Cr_Orth_cel, times(cell.GR, v));
  if (is_mode(mode, "bl")) return times(cell.BL_M, v);
  if (is_mode(mode, "bld")) return times(cell.BL_M, times(cell.GD, v));
  return Vector3{};
}

Vector3 Make_Normalised_Cartesian_Vector(std::string_view mode, const Vector3& v, const Cell_Type& cell) {
  Vector3 c = Make_Cartesian_Vector(mode, v, cell);
  const double len = std::sqrt(static_cast<double>(c[0]) * c[0] + static_cast<double>(c[1]) * c[1] +
                               static_cast<double>(c[2]) * c[2]);
  // False for a zero vector, which an unknown mode also yields, so nothing is divided by zero.
  if (len > 0.0)
    for (float& x : c) x = static_cast<float>(x / len);
  return c;
}

Tensor6 Change_B_To_Beta(const Tensor6& b, const Cell_Type& cell) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k) {
    const int i = pair_i[k], j = pair_j[k];
    // The off-diagonal factor is the bare product a*_i a*_j, without the cosine that GR(i,j) would
    // bring in. With a* = 0.1 and b11 = 2, beta11 = 0.25 * 2 * 0.01 = 0.005.
    const double f = i == j ? static_cast<double>(cell.GR(i, i)) : recip(cell, i) * recip(cell, j);
    r[k] = static_cast<float>(0.25 * b[k] * f);
  }
  return r;
}

// The reciprocal lengths must be nonzero, as they are divisors; a rejected cell has them at 0. The
// diagonal uses a*_i squared rather than GR(i,i), so a round trip through Change_B_To_Beta agrees
// only to rounding.
Tensor6 Change_Beta_To_B(const Tensor6& beta, const Cell_Type& cell) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k)
    r[k] = static_cast<float>(4.0 * beta[k] / (recip(cell, pair_i[k]) * recip(cell, pair_j[k])));
  return r;
}

// With U11 = 0.01 and a* = 0.1, beta11 = 19.739208 * 0.01 * 0.01 = 0.00197.
Tensor6 Change_U_To_Beta(const Tensor6& u, const Cell_Type& cell) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k)
    r[k] = static_cast<float>(static_cast<double>(Two_Pi2) * u[k] * recip(cell, pair_i[k]) * recip(cell, pair_j[k]));
  return r;
}

Tensor6 Change_Beta_To_U(const Tensor6& beta, const Cell_Type& cell) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k)
    r[k] = static_cast<float>(beta[k] /
                              (static_cast<double>(Two_Pi2) * recip(cell, pair_i[k]) * recip(cell, pair_j[k])));
  return r;
}

Tensor6 Change_B_To_U(const Tensor6& b) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k) r[k] = b[k] / Eight_Pi2;
  return r;
}

Tensor6 Change_U_To_B(const Tensor6& u) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k) r[k] = Eight_Pi2 * u[k];
  return r;
}

Tensor6 Change_Biso_To_Beta(float b, const Cell_Type& cell) {
  Tensor6 r{};
  for (int k = 0; k < 6; ++k) {
    double dot = 0.0;
    // The rows are a*_i and a*_j in Cartesian axes, so dot includes the cosine between them,
    // unlike the factor in Change_B_To_Beta. In a right-angled cell the 12, 13 and 23 terms vanish
    // apart from rounding.
    for (int m = 1; m <= 3; ++m)
      dot += static_cast<double>(cell.Orth_Cr_cel(pair_i[k], m)) * cell.Orth_Cr_cel(pair_j[k], m);
    r[k] = static_cast<float>(0.25 * b * dot);
  }
  return r;
}

float Calc_Ueq(const Tensor6& u, const Cell_Type& cell) {
  const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const double as = cell.Recip_Lengths[0], bs = cell.Recip_Lengths[1], cs = cell.Recip_Lengths[2];
  const double ca = math::Cos_Degrees(static_cast<double>(cell.Angles[0]));
  const double cb = math::Cos_Degrees(static_cast<double>(cell.Angles[1]));
  const double cg = math::Cos_Degrees(static_cast<double>(cell.Angles[2]));
  // The cosines go with the axes involved: 12 with gamma, 13 with beta, 23 with alpha. In a
  // right-angled cell each product such as a a* is 1 and the result is the mean of u11, u22 and
  // u33.
  const double sum = u[0] * a * a * as * as + u[1] * b * b * bs * bs + u[2] * c * c * cs * cs +
                     2.0 * u[3] * a * b * as * bs * cg + 2.0 * u[4] * a * c * as * cs * cb +
                     2.0 * u[5] * b * c * bs * cs * ca;
  return static_cast<float>(static_cast<double>(0.33333334f) * sum);
}

Matrix3 Make_Axis_Rotation_Matrix(const Vector3& axis, float angle, const Cell_Type* cell) {
  const Vector3 v = cell ? times(cell->Cr_Orth_cel, axis) : axis;
  const double len = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                               static_cast<double>(v[2]) * v[2]);
  // These z-axis values stay when the length fails the test below, which a NaN length does too.
  double u1 = 0.0, u2 = 0.0, u3 = 1.0;
  if (len >= 1.1754944e-38) {
    u1 = v[0] / len;
    u2 = v[1] / len;
    u3 = v[2] / len;
  }
  const double c = math::Cos_Degrees(static_cast<double>(angle));
  const double s = math::Sin_Degrees(static_cast<double>(angle));
  const double t = 1.0 - c;
  // Axis-angle formula for column vectors. For 90 degrees about z, c = 0 and s = t = 1, so the
  // rows are (0,-1,0), (1,0,0), (0,0,1) and x goes to y.
  return Matrix3::from_rows({{static_cast<float>(c + t * u1 * u1), static_cast<float>(t * u1 * u2 - s * u3),
                              static_cast<float>(t * u1 * u3 + s * u2)},
                             {static_cast<float>(t * u1 * u2 + s * u3), static_cast<float>(c + t * u2 * u2),
                              static_cast<float>(t * u2 * u3 - s * u1)},
                             {static_cast<float>(t * u1 * u3 - s * u2), static_cast<float>(t * u2 * u3 + s * u1),
                              static_cast<float>(c + t * u3 * u3)}});
}

void Calc_Orth_Matrix_Derivatives(const Cell_Type& cell, Orth_Derivatives& d, std::string_view frame) {
  for (Matrix3& m : d) m = Matrix3{};
  const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const double ca = math::Cos_Degrees(static_cast<double>(cell.Angles[0]));
  const double cb = math::Cos_Degrees(static_cast<double>(cell.Angles[1]));
  const double cg = math::Cos_Degrees(static_cast<double>(cell.Angles[2]));
  const double sa = math::Sin_Degrees(static_cast<double>(cell.Angles[0]));
  const double sb = math::Sin_Degrees(static_cast<double>(cell.Angles[1]));
  const double sg = math::Sin_Degrees(static_cast<double>(cell.Angles[2]));
  auto put = [&d](int p, int i, int j, double x) { d[p](i, j) = static_cast<float>(x); };
  if (!frame.empty() && (frame[0] == 'A' || frame[0] == 'a')) {
    // Column 3 of Cr_Orth_cel is c (cos(beta), o, w).
    const double o = (ca - cb * cg) / sg;
    // Follows from o^2 + w^2 = sin(beta)^2. fmax absorbs a slightly negative rounding result, but
    // w is a divisor below, so the cell must not be flat.
    const double w = std::sqrt(std::fmax(sb * sb - o * o, 0.0));
    put(0, 1, 1, 1.0);
    put(1, 1, 2, cg);
    put(1, 2, 2, sg);
    put(2, 1, 3, cb);
    put(2, 2, 3, o);
    put(2, 3, 3, w);
    // Here do/dalpha = -sa / sg, and the change of w follows from w dw = -o do. With all angles 90
    // and c = 10, entry (2,3) is -10 per radian.
    put(3, 2, 3, -c * sa / sg);
    put(3, 3, 3, c * o * sa / (w * sg));
    put(4, 1, 3, -c * sb);
    put(4, 2, 3, c * sb * cg / sg);
    put(4, 3, 3, c * (sb * cb - o * sb * cg / sg) / w);
    put(5, 1, 2, -b * sg);
    put(5, 2, 2, b * cg);
    put(5, 2, 3, c * (cb - ca * cg) / (sg * sg));
    put(5, 3, 3, -c * o * (cb - ca * cg) / (w * sg * sg));
  } else {
    // Column 1 of Cr_Orth_cel is a (u, m, cos(beta)).
    const double m = (cg - ca * cb) / sa;
    const double u = std::sqrt(std::fmax(sb * sb - m * m, 0.0));
    put(0, 1, 1, u);
    put(0, 2, 1, m);
    put(0, 3, 1, cb);
    put(1, 2, 2, sa);
    put(1, 3, 2, ca);
    put(2, 3, 3, 1.0);
    // dm is the derivative of m by the angle in hand and is reassigned before the beta and gamma
    // entries. The change of u follows from u^2 = sin(beta)^2 - m^2, which for beta adds the sb *
    // cb term.
    double dm = (cb - ca * cg) / (sa * sa);
    put(3, 1, 1, -a * m * dm / u);
    put(3, 2, 1, a * dm);
    put(3, 2, 2, b * ca);
    put(3, 3, 2, -b * sa);
    dm = ca * sb / sa;
    put(4, 1, 1, a * (sb * cb - m * dm) / u);
    put(4, 2, 1, a * dm);
    put(4, 3, 1, -a * sb);
    dm = -sg / sa;
    put(5, 1, 1, -a * m * dm / u);
    put(5, 2, 1, a * dm);
  }
}

}  // namespace qv::cell
