// Operators in twelfths of the cell edges: the exact integer form in which
// the symbol interpreters (reduced sets, Hall and Hermann-Mauguin symbols,
// fixed lists) close and compare groups, and the constant rotations they are
// built from, written as the images of x, y, z.
// Uses: the 3-D matrix type and the rotation order codes of the operator
// algebra.
//
// Internal to the symmetry module: not part of the chief header.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "library/math/math3d.h"
#include "library/spacegroups/symop_algebra.h"

namespace qv::symmetry::twelfths {

// Every translation of a tabulated group is a multiple of 1/12.
constexpr int Denominator = 12;

// Positive remainder: 0..11 for any v (the tables hold translations so).
constexpr int mod12(std::int64_t v) {
  const std::int64_t r = v % Denominator;
  return static_cast<int>(r < 0 ? r + Denominator : r);
}

// Largest |component| of 12 t taken to the nearest integer; beyond it a
// translation is not a crystallographic one and is refused, so that no
// conversion to an integer can overflow.
constexpr float Max_Twelfths = 1.0e8f;

// nint(12 t), halves away from zero, with 12 t formed in single precision.
// False (v untouched) for a non-finite t or |12 t| above Max_Twelfths.
inline bool to_twelfths(float t, int& v) {
  const float x = 12.0f * t;
  if (!(std::fabs(x) <= Max_Twelfths)) return false;
  v = static_cast<int>(std::lround(x));
  return true;
}

// Rotation elements beyond this are refused or end a closure: products of
// two such matrices stay far inside 64 bits, and a non-crystallographic
// rotation such as diag(2, 1, 1) fills a 24-entry table (2^24) before its
// powers get there.
constexpr std::int64_t Max_Element = std::int64_t{1} << 26;

// The Seitz matrix (R, t): R(i, j) row i, column j; t in twelfths.
struct Seitz {
  int r[3][3] = {};
  std::array<int, 3> t{};
  friend bool operator==(const Seitz&, const Seitz&) = default;
};

inline Seitz identity() {
  Seitz s;
  for (int i = 0; i < 3; ++i) s.r[i][i] = 1;
  return s;
}

inline bool same_rotation(const Seitz& a, const Seitz& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.r[i][j] != b.r[i][j]) return false;
  return true;
}

inline bool minus_rotation(const Seitz& a, const Seitz& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.r[i][j] != -b.r[i][j]) return false;
  return true;
}

inline bool is_inversion_rotation(const Seitz& a) { return minus_rotation(a, identity()); }

// a b as 4x4 matrices: rotation a.r b.r, translation a.r b.t + a.t, each
// component reduced into 0..11. False (c untouched) when an element of the
// rotation would exceed Max_Element.
inline bool multiply(const Seitz& a, const Seitz& b, Seitz& c) {
  Seitz p;
  for (int i = 0; i < 3; ++i) {
    std::int64_t t = a.t[i];
    for (int j = 0; j < 3; ++j) {
      std::int64_t s = 0;
      for (int k = 0; k < 3; ++k) s += std::int64_t{a.r[i][k]} * b.r[k][j];
      if (s > Max_Element || s < -Max_Element) return false;
      p.r[i][j] = static_cast<int>(s);
      t += std::int64_t{a.r[i][j]} * b.t[j];
    }
    p.t[i] = mod12(t);
  }
  c = p;
  return true;
}

inline math3d::Matrix3<int> to_matrix(const Seitz& s) {
  math3d::Matrix3<int> m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = s.r[i][j];
  return m;
}

inline math3d::Vector3<float> to_translation(const Seitz& s) {
  return {static_cast<float>(s.t[0]) / 12.0f, static_cast<float>(s.t[1]) / 12.0f,
          static_cast<float>(s.t[2]) / 12.0f};
}

// The powers g, g^2, ... to form before they repeat: the order of the
// rotation, 2 for the inversion and 6 for -3 (whose cube is the inversion).
inline int power_order(const Seitz& g) {
  const int c = Rotation_Order_Code(to_matrix(g));
  if (c == -1) return 2;
  if (c == -3) return 6;
  return c < 0 ? -c : c;
}

// The last step of the closures: when table[0..n-1] holds an operator with
// rotation -I, the first such one sets centring_code if it still is 1 (2 for
// a null translation, else 0 with the centre at half the translation), and
// only the first operator of each pair +-R is kept, in table order. Returns
// the number of operators kept (n when there is no -I).
inline int keep_one_of_each_pair(Seitz* table, int n, int& centring_code, math3d::Vector3<float>& centre) {
  int first_inversion = -1;
  for (int e = 0; e < n && first_inversion < 0; ++e)
    if (is_inversion_rotation(table[e])) first_inversion = e;
  if (first_inversion < 0) return n;
  const Seitz& inv = table[first_inversion];
  if (centring_code == 1) {
    if (inv.t[0] == 0 && inv.t[1] == 0 && inv.t[2] == 0) {
      centring_code = 2;
    } else {
      centring_code = 0;
      centre = {static_cast<float>(inv.t[0]) / 24.0f, static_cast<float>(inv.t[1]) / 24.0f,
                static_cast<float>(inv.t[2]) / 24.0f};
    }
  }
  int kept = 0;
  for (int e = 0; e < n; ++e) {
    bool partner = false;
    for (int j = 0; j < kept && !partner; ++j) partner = minus_rotation(table[e], table[j]);
    if (!partner) table[kept++] = table[e];
  }
  return kept;
}

// ---- constant rotations ---------------------------------------------------

// The rotation whose images of x, y, z are `images`: "-y,x-y,z" is the
// three-fold rotation about c on hexagonal axes. Each image is a signed sum
// of x, y and z with unit coefficients. Evaluated at compile time only, so
// a text outside that form stops the build.
consteval math3d::Matrix3<int> rotation_of(std::string_view images) {
  int rows[3][3] = {};
  int row = 0;
  int sign = 1;
  for (const char c : images) {
    if (c == ',') {
      ++row;
      sign = 1;
    } else if (c == '-') {
      sign = -1;
    } else if (c == '+') {
      sign = 1;
    } else if (c == 'x' || c == 'y' || c == 'z') {
      if (row > 2) throw "rotation_of: more than three images";
      rows[row][c - 'x'] += sign;
      sign = 1;
    } else {
      throw "rotation_of: unexpected character";
    }
  }
  if (row != 2) throw "rotation_of: fewer than three images";
  return math3d::Matrix3<int>::from_rows(rows);
}

consteval int determinant(const math3d::Matrix3<int>& m) {
  auto a = [&](int i, int j) { return m.e[j - 1][i - 1]; };  // row i, column j
  return a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) -
         a(1, 2) * (a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) +
         a(1, 3) * (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1));
}

inline Seitz seitz_of(const math3d::Matrix3<int>& m, const std::array<int, 3>& t = {}) {
  Seitz s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.r[i][j] = m(i + 1, j + 1);
  s.t = t;
  return s;
}

}  // namespace symmetry::twelfths
