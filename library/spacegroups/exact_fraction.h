// Exact fractions n/d for the symmetry module's integral algebra (changes of
// basis, the constraints of a rotation): in lowest terms with d > 0, summed
// and multiplied in 128 bits; a result beyond 2^62 (or a division by zero)
// marks the fraction as overflowed, and every fraction formed from it stays
// so.
// Uses: nothing.
//
// Internal to the symmetry module: not part of the chief header.
#pragma once
#include <cstdint>

namespace qv::symmetry::exact {

struct Fraction {
  std::int64_t n = 0;
  std::int64_t d = 1;
  bool overflow = false;
};

inline constexpr __int128 Fraction_Limit = static_cast<__int128>(1) << 62;

inline Fraction make(__int128 n, __int128 d, bool overflow = false) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  __int128 a = n < 0 ? -n : n, b = d;
  while (b != 0) {
    const __int128 r = a % b;
    a = b;
    b = r;
  }
  if (a > 1) {
    n /= a;
    d /= a;
  }
  Fraction f;
  f.overflow = overflow || d == 0 || n >= Fraction_Limit || -n >= Fraction_Limit || d >= Fraction_Limit;
  if (!f.overflow) {
    f.n = static_cast<std::int64_t>(n);
    f.d = static_cast<std::int64_t>(d);
  }
  return f;
}

inline Fraction operator+(Fraction a, Fraction b) {
  return make(static_cast<__int128>(a.n) * b.d + static_cast<__int128>(b.n) * a.d, static_cast<__int128>(a.d) * b.d,
              a.overflow || b.overflow);
}
inline Fraction operator-(Fraction a) { return make(-static_cast<__int128>(a.n), a.d, a.overflow); }
inline Fraction operator-(Fraction a, Fraction b) { return a + (-b); }
inline Fraction operator*(Fraction a, Fraction b) {
  return make(static_cast<__int128>(a.n) * b.n, static_cast<__int128>(a.d) * b.d, a.overflow || b.overflow);
}
inline Fraction operator/(Fraction a, Fraction b) {
  return make(static_cast<__int128>(a.n) * b.d, static_cast<__int128>(a.d) * b.n, a.overflow || b.overflow || b.n == 0);
}
inline Fraction whole(std::int64_t v) { return make(v, 1); }

}  // namespace qv::symmetry::exact
