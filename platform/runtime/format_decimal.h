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

}  // namespace runtime
