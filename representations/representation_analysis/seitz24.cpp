/*
 * Space-group operators are multiplied, inverted and compared here as 4x4 integer matrices, and
 * floating point enters only for fractional translations and phases. The table versions of the
 * product and the phase pick their slots and hand over to the versions that take matrices. Phases
 * formed from translations or from a complex number both end in reduce_phase24, which gives them
 * one common range.
 */
#include "representations/representation_analysis/seitz24.h"

#include <cmath>
#include <numbers>

namespace qv::representation_analysis {

math3d::Matrix3<int> Int_Seitz_Matrix::rotation() const {
  math3d::Matrix3<int> r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = (*this)(i, j);
  return r;
}

math3d::Vector3<float> Int_Seitz_Matrix::translation() const {
  return {static_cast<float>((*this)(1, 4)) / 24.0f, static_cast<float>((*this)(2, 4)) / 24.0f,
          static_cast<float>((*this)(3, 4)) / 24.0f};
}

// Compares the 3x3 part alone: operators that differ only in translation count as equal here,
// unlike with operator==.
bool Int_Seitz_Matrix::same_rotation(const Int_Seitz_Matrix& o) const {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      if ((*this)(i, j) != o(i, j)) return false;
  return true;
}

Int_Seitz_Matrix make_seitz(const math3d::Matrix3<int>& rotation, const math3d::Vector3<int>& t24) {
  // Starts as the identity, which already supplies the bottom row 0 0 0 1.
  Int_Seitz_Matrix s;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) s(i, j) = rotation(i, j);
    s(i, 4) = t24[static_cast<std::size_t>(i - 1)];
  }
  return s;
}

Int_Seitz_Matrix seitz_product(const Int_Seitz_Matrix& a, const Int_Seitz_Matrix& b) {
  // Built in a local matrix, which is what lets Seitz_Product24 store into a slot it also reads.
  Int_Seitz_Matrix c;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      int s = 0;
      for (int k = 1; k <= 4; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}

void Seitz_Product24(const Seitz_Table& A, int i, const Seitz_Table& B, int j, Seitz_Table& C, int l) {
  C[static_cast<std::size_t>(l)] = seitz_product(A[static_cast<std::size_t>(i)], B[static_cast<std::size_t>(j)]);
}

Int_Seitz_Matrix seitz_inverse(const Int_Seitz_Matrix& a) {
  const math3d::Matrix3<int> r = a.rotation();
  const int det = math3d::Determinant_3x3_Int(r);
  math3d::Matrix3<int> inv;
  // Adjugate: inv(i, j) = cofactor(j, i).
  auto cof = [&](int i, int j) {
    int rows[2], cols[2];
    for (int k = 1, n = 0; k <= 3; ++k)
      if (k != i) rows[n++] = k;
    for (int k = 1, n = 0; k <= 3; ++k)
      if (k != j) cols[n++] = k;
    const int minor = r(rows[0], cols[0]) * r(rows[1], cols[1]) - r(rows[0], cols[1]) * r(rows[1], cols[0]);
    return ((i + j) % 2 == 0) ? minor : -minor;
  };
  // A zero determinant gives a zero rotation, and so a zero translation, instead of a division by
  // zero.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) inv(i, j) = det != 0 ? cof(j, i) / det : 0;
  math3d::Vector3<int> t{};
  for (int i = 1; i <= 3; ++i) {
    int s = 0;
    for (int k = 1; k <= 3; ++k) s += inv(i, k) * a(k, 4);
    t[static_cast<std::size_t>(i - 1)] = -s;
  }
  return make_seitz(inv, t);
}

double reduce_phase24(double phase) {
  // fmod keeps the sign of its argument: -30 gives -6, which the next line lifts to 18.
  double x = std::fmod(phase, 24.0);
  if (x < 0) x += 24.0;
  if (24.0 - x < 1e-4) x = 0.0;
  return x;
}

double translation_phase24(const math3d::Vector3<float>& kvec, const Int_Seitz_Matrix& a,
                           const Int_Seitz_Matrix& b) {
  double x = 0;
  // The integer columns are subtracted before k comes in; a difference of 12 with k = 0.5 gives 6,
  // a quarter turn.
  for (int i = 1; i <= 3; ++i)
    x += static_cast<double>(a(i, 4) - b(i, 4)) * static_cast<double>(kvec[static_cast<std::size_t>(i - 1)]);
  return reduce_phase24(x);
}

double Translation_Phase24(const math3d::Vector3<float>& kvec, const Seitz_Table& table_a, int a,
                           const Seitz_Table& table_b, int b) {
  return translation_phase24(kvec, table_a[static_cast<std::size_t>(a)], table_b[static_cast<std::size_t>(b)]);
}

void Complex_To_Mod_Phase24(std::complex<double> z, float& modulus, float& phase) {
  const double r = std::abs(z);
  modulus = static_cast<float>(r);
  if (r == 0.0) {
    phase = 0.0f;
    return;
  }
  // Half a turn, pi, becomes 12; z = -i has the angle -pi/2, hence -6, reduced to 18.
  const double theta = std::atan2(z.imag(), z.real()) * 12.0 / std::numbers::pi;
  phase = static_cast<float>(reduce_phase24(theta));
  if (phase >= 24.0f) phase = 0.0f;  // a double just below 24 may round up to 24 in float
}

std::complex<double> mod_phase24_to_complex(double modulus, double phase) {
  const double a = phase * std::numbers::pi / 12.0;
  return {modulus * std::cos(a), modulus * std::sin(a)};
}

}  // namespace qv::representation_analysis
