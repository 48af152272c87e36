// Exact decimal expansion of a binary floating-point value, and rounding of
// that expansion at any decimal place with ties to even, as the edit formats
// need it. Private to the edit-format layer.
// Uses: nothing beyond the standard library.
//
// Every finite double is m * 2^e, whose decimal expansion is finite (at most
// 767 significant digits): the digits are computed with a small big integer,
// so no rounding happens before the one the edit descriptor asks for.
#pragma once
#include <array>
#include <cstdint>

namespace qv::runtime {

// |x| = 0.d1 d2 ... dn * 10^exp10, with d1 != 0 and dn != 0; n == 0 for zero.
struct Exact_Decimal {
  std::array<char, 800> digits;  // '0'..'9'; the first n are meaningful
  int n = 0;
  int exp10 = 0;

  // The digit whose place value is 10^place (0 past either end).
  int digit_at(int place) const {
    const int i = exp10 - 1 - place;
    return (i >= 0 && i < n) ? digits[static_cast<std::size_t>(i)] - '0' : 0;
  }
  bool is_zero() const { return n == 0; }
};

// `ax` must be finite and not negative (the sign is the caller's business).
void Expand_Exact(double ax, Exact_Decimal& out);

// Rounds to a multiple of 10^place, half to even on the exact value. A carry
// out of the first digit raises exp10 (0.999 rounded at 10^-2 is 0.1 * 10^1).
void Round_At_Place(Exact_Decimal& x, int place);

// Rounds to `sig` significant digits (sig >= 1).
inline void Round_Significant(Exact_Decimal& x, int sig) {
  if (!x.is_zero()) Round_At_Place(x, x.exp10 - sig);
}

// Fast forms of Expand_Exact followed by a rounding, for the values whose
// rounded digits a 128-bit integer holds: |x| * 10^places rounded half to
// even must be below 2^64, with 0 <= places <= 22. Each gives exactly what the
// exact expansion and the rounding give, or returns false (leaving `out`
// unspecified) when it cannot tell; the caller then expands exactly.
//
// Expand_Exact(ax) then Round_At_Place(x, -places); the value is
// ax * 10^shift (shift may be negative; the digits are those of
// ax * 10^(places + shift) in units of 10^-places).
bool Round_At_Place_Fast(double ax, int places, int shift, Exact_Decimal& out);
// The same digits as one integer: q = ax * 10^k rounded half to even
// (0 <= k <= 22, q < 2^64).
bool Round_Scaled_Fast(double ax, int k, std::uint64_t& q);
// Expand_Exact(ax) then Round_Significant(x, sig), 1 <= sig <= 18;
// `exp10` receives the unrounded value's exponent (0.d1... * 10^exp10).
bool Round_Significant_Fast(double ax, int sig, Exact_Decimal& out, int& exp10);

}  // namespace runtime
