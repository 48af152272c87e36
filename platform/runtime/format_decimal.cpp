#include "platform/runtime/format_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qv::runtime {

namespace {

// Unsigned big integer, 32-bit limbs, least significant first. 96 limbs hold
// 2^53 * 5^1074 (2547 bits), the largest product the expansion forms.
struct Big {
  std::uint32_t limb[96];
  int len = 0;

  void set(std::uint64_t v) {
    len = 0;
    while (v) {
      limb[len++] = static_cast<std::uint32_t>(v);
      v >>= 32;
    }
  }
  void mul(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (int i = 0; i < len; ++i) {
      const std::uint64_t t = std::uint64_t{limb[i]} * f + carry;
      limb[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) limb[len++] = static_cast<std::uint32_t>(carry);
  }
  void shift_left(int bits) {
    if (len == 0 || bits == 0) return;
    const int words = bits / 32;
    const int b = bits % 32;
    int new_len = len + words + 1;
    for (int i = new_len - 1; i >= 0; --i) {
      const int src = i - words;
      std::uint64_t hi = (src >= 0 && src < len) ? limb[src] : 0;
      std::uint64_t lo = (src - 1 >= 0 && src - 1 < len) ? limb[src - 1] : 0;
      limb[i] = static_cast<std::uint32_t>(b ? ((hi << b) | (lo >> (32 - b))) : hi);
    }
    len = new_len;
    while (len > 0 && limb[len - 1] == 0) --len;
  }
  // Divides in place, returns the remainder.
  std::uint32_t div(std::uint32_t q) {
    std::uint64_t rem = 0;
    for (int i = len - 1; i >= 0; --i) {
      const std::uint64_t cur = (rem << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(cur / q);
      rem = cur % q;
    }
    while (len > 0 && limb[len - 1] == 0) --len;
    return static_cast<std::uint32_t>(rem);
  }
};

// Writes the decimal digits of `b` (destroyed) without leading zeros; returns
// their count.
int big_to_digits(Big& b, char* out, int cap) {
  char tmp[832];
  int pos = static_cast<int>(sizeof tmp);
  while (b.len > 0) {
    std::uint32_t chunk = b.div(1000000000u);
    for (int k = 0; k < 9; ++k) {
      tmp[--pos] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (pos < static_cast<int>(sizeof tmp) && tmp[pos] == '0') ++pos;
  const int n = static_cast<int>(sizeof tmp) - pos;
  if (n > cap) return 0;  // cannot happen for a double
  std::memcpy(out, tmp + pos, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

void Expand_Exact(double ax, Exact_Decimal& out) {
  out.n = 0;
  out.exp10 = 0;
  if (!(ax > 0)) return;
  std::uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e2;
  if (biased == 0) {
    e2 = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e2 = biased - 1075;
  }
  // Strip factors of two from the mantissa: fewer limbs, same value.
  while ((m & 1) == 0) {
    m >>= 1;
    ++e2;
  }
  Big b;
  b.set(m);
  int n;
  if (e2 >= 0) {
    b.shift_left(e2);
    n = big_to_digits(b, out.digits.data(), static_cast<int>(out.digits.size()));
    out.exp10 = n;
  } else {
    // m * 2^e2 = m * 5^-e2 / 10^-e2
    int k = -e2;
    while (k >= 13) {
      b.mul(1220703125u);  // 5^13
      k -= 13;
    }
    std::uint32_t f = 1;
    while (k-- > 0) f *= 5;
    b.mul(f);
    n = big_to_digits(b, out.digits.data(), static_cast<int>(out.digits.size()));
    out.exp10 = n + e2;
  }
  while (n > 0 && out.digits[static_cast<std::size_t>(n - 1)] == '0') --n;
  out.n = n;
}

void Round_At_Place(Exact_Decimal& x, int place) {
  if (x.n == 0) return;
  const int keep = x.exp10 - place;  // digits at or above the place
  if (keep >= x.n) return;           // exact already
  if (keep < 0) {                    // below half a unit of the place
    x.n = 0;
    x.exp10 = 0;
    return;
  }
  const int next = x.digits[static_cast<std::size_t>(keep)] - '0';
  const bool tail = x.n > keep + 1;  // the expansion has no trailing zeros
  bool up;
  if (next != 5) {
    up = next > 5;
  } else if (tail) {
    up = true;
  } else {  // an exact tie: to even (0 counts as even when nothing is kept)
    up = keep > 0 && ((x.digits[static_cast<std::size_t>(keep - 1)] - '0') & 1);
  }
  int n = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && x.digits[static_cast<std::size_t>(i)] == '9') --i;
    if (i < 0) {  // all nines, or nothing kept: the next power of ten
      x.digits[0] = '1';
      n = 1;
      x.exp10 += 1;
    } else {
      ++x.digits[static_cast<std::size_t>(i)];
      n = i + 1;
    }
  }
  while (n > 0 && x.digits[static_cast<std::size_t>(n - 1)] == '0') --n;
  x.n = n;
  if (n == 0) x.exp10 = 0;
}

namespace {

using u128 = unsigned __int128;

constexpr int Max_Places = 22;  // 5^22 < 2^52: m * 5^22 < 2^105

constexpr std::uint64_t power(std::uint64_t b, int k) {
  std::uint64_t r = 1;
  while (k-- > 0) r *= b;
  return r;
}

// The mantissa and binary exponent of a positive finite double: ax = m * 2^e2.
void split(double ax, std::uint64_t& m, int& e2) {
  std::uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    e2 = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e2 = biased - 1075;
  }
}

// ax * 10^k (0 <= k <= 22) as floor `f` and rounded half to even `q`, both
// exact; false when either would reach 2^64.
bool scaled(double ax, int k, std::uint64_t& f, std::uint64_t& q) {
  static constexpr auto pow5 = [] {
    std::array<std::uint64_t, Max_Places + 1> t{};
    for (int i = 0; i <= Max_Places; ++i) t[static_cast<std::size_t>(i)] = power(5, i);
    return t;
  }();
  f = q = 0;
  if (ax == 0) return true;
  std::uint64_t m;
  int e2;
  split(ax, m, e2);
  const u128 N = u128{m} * pow5[static_cast<std::size_t>(k)];  // ax * 10^k = N * 2^(e2 + k)
  const int t = e2 + k;
  if (t >= 0) {
    if (t >= 64 || (N >> (64 - t)) != 0) return false;
    f = q = static_cast<std::uint64_t>(N << t);
    return true;
  }
  const int s = -t;
  if (s >= 106) return true;  // N < 2^105 <= half a unit: rounds to 0
  const u128 whole = N >> s;
  const u128 rest = N - (whole << s);
  const u128 half = u128{1} << (s - 1);
  u128 r = whole;
  if (rest > half || (rest == half && (whole & 1) != 0)) ++r;
  if ((r >> 64) != 0) return false;
  f = static_cast<std::uint64_t>(whole);
  q = static_cast<std::uint64_t>(r);
  return true;
}

// The decimal of q * 10^-places in the expansion's form.
void from_integer(std::uint64_t q, int places, Exact_Decimal& out) {
  out.n = 0;
  out.exp10 = 0;
  if (q == 0) return;
  char* d = out.digits.data();
  int n = static_cast<int>(std::to_chars(d, d + 24, q).ptr - d);
  out.exp10 = n - places;
  while (d[n - 1] == '0') --n;
  out.n = n;
}

}  // namespace

bool Round_At_Place_Fast(double ax, int places, int shift, Exact_Decimal& out) {
  const int k = places + shift;
  if (places < 0 || k < 0 || k > Max_Places || !std::isfinite(ax) || ax < 0) return false;
  std::uint64_t f, q;
  if (!scaled(ax, k, f, q)) return false;
  from_integer(q, places, out);
  return true;
}

bool Round_Scaled_Fast(double ax, int k, std::uint64_t& q) {
  if (k < 0 || k > Max_Places || !std::isfinite(ax) || ax < 0) return false;
  std::uint64_t f;
  return scaled(ax, k, f, q);
}

bool Round_Significant_Fast(double ax, int sig, Exact_Decimal& out, int& exp10) {
  if (sig < 1 || sig > 18 || !std::isfinite(ax) || ax < 0) return false;
  if (ax == 0) {
    out.n = out.exp10 = exp10 = 0;
    return true;
  }
  const std::uint64_t lo = power(10, sig - 1), hi = lo * 10;
  // 10^(e-1) <= ax < 10^e, e first estimated from the binary exponent (off
  // by at most one), then settled on the exact floor of ax * 10^(sig - e).
  int e = static_cast<int>(std::floor(std::ilogb(ax) * 0.30102999566398120)) + 1;
  for (int tries = 0; tries < 4; ++tries) {
    const int k = sig - e;
    if (k < 0 || k > Max_Places) return false;
    std::uint64_t f, q;
    if (!scaled(ax, k, f, q)) return false;
    if (f >= hi) {
      ++e;
    } else if (f < lo) {
      --e;
    } else {
      exp10 = e;
      from_integer(q, k, out);  // q == 10^sig carries into exp10 + 1, as the rounding does
      return true;
    }
  }
  return false;
}

}  // namespace runtime
