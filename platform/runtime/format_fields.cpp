#include "platform/runtime/format_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/runtime/format_decimal.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {

// Right-justifies `text` (already complete) in a field of w, or writes it
// as it is for w == 0.
void put_justified(std::string& out, std::string_view text, int w) {
  if (w == 0) {
    out.append(text);
  } else if (static_cast<int>(text.size()) > w) {
    Put_Stars(out, w);
  } else {
    out.append(static_cast<std::size_t>(w) - text.size(), ' ');
    out.append(text);
  }
}

// NaN and infinities as gfortran writes them: "NaN" right-justified;
// "Infinity" where it fits with its sign, else "Inf"; a plus sign under SP
// only from width 4 (width 3 gives "Inf").
void put_special(std::string& out, double v, int w, bool plus) {
  if (std::isnan(v)) {
    if (w != 0 && w < 3) return Put_Stars(out, w);
    return put_justified(out, "NaN", w);
  }
  const bool neg = v < 0;
  if (w == 0) {
    out.append(neg ? "-Inf" : plus ? "+Inf" : "Inf");
    return;
  }
  if (neg) {
    if (w < 4) return Put_Stars(out, w);
    return put_justified(out, w >= 9 ? "-Infinity" : "-Inf", w);
  }
  if (w < 3) return Put_Stars(out, w);
  if (w == 3) return put_justified(out, "Inf", w);
  const int sign = plus ? 1 : 0;
  if (w >= 8 + sign) return put_justified(out, plus ? "+Infinity" : "Infinity", w);
  put_justified(out, plus ? "+Inf" : "Inf", w);
}

// Fields are built in these buffers before they are justified: at most about
// 10^4 characters (widths are at most 9999; F0.9999 of 1e308 is the longest),
// and reused, so that writing a field does not allocate. Two of them, since
// reading filters a field into one and collects its digits in the other.
std::string& scratch(int which = 0) {
  thread_local std::string s[2];
  std::string& b = s[which];
  b.clear();
  return b;
}

// Exponent part of E, D, ES, EN: "E+05", "+105" (three digits drop the
// letter), "E+0005" under Ee; under Ee with e = 0 as few digits as the
// exponent has ("E+5"). Returns false when it does not fit.
bool append_exponent(std::string& s, char letter, int ev, int e) {
  const int a = std::abs(ev);
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, a);
  const int nd = static_cast<int>(r.ptr - digits);
  const char sign = ev < 0 ? '-' : '+';
  if (e == 0) {
    s += letter;
    s += sign;
    s.append(digits, static_cast<std::size_t>(nd));
    return true;
  }
  if (e > 0) {
    if (nd > e) return false;
    s += letter;
    s += sign;
    s.append(static_cast<std::size_t>(e - nd), '0');
    s.append(digits, static_cast<std::size_t>(nd));
    return true;
  }
  if (a <= 99) {
    s += letter;
    s += sign;
    if (nd < 2) s += '0';
    s.append(digits, static_cast<std::size_t>(nd));
    return true;
  }
  if (a <= 999) {
    s += sign;
    s.append(digits, static_cast<std::size_t>(nd));
    return true;
  }
  return false;
}

// Fits a number whose text is `s` (sign included) into w. `optional_zero`:
// s has a leading "0" before the point (after the sign) that goes when room
// is short, and in the shortest form (w == 0: F0.3 of 0.5 is ".500").
void fit_number(std::string& out, std::string_view s, int w, bool optional_zero) {
  auto without_zero = [&](std::string& o) {
    const std::size_t z = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    o.append(s.substr(0, z));
    o.append(s.substr(z + 1));
  };
  const int len = static_cast<int>(s.size());
  if (w == 0) {
    if (optional_zero) return without_zero(out);
    out.append(s);
    return;
  }
  if (len <= w) {
    out.append(static_cast<std::size_t>(w - len), ' ');
    out.append(s);
    return;
  }
  if (optional_zero && len - 1 <= w) {
    out.append(static_cast<std::size_t>(w - len + 1), ' ');
    return without_zero(out);
  }
  Put_Stars(out, w);
}

// A decimal integer text, for exponents and widths.
void append_decimal(std::string& s, std::uint64_t v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, static_cast<std::size_t>(r.ptr - b));
}

bool is_blank(char c) { return c == ' '; }

}  // namespace

void Put_Stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

void Put_Integer(std::string& out, std::int64_t v, int w, int m, bool plus) {
  std::string& s = scratch();
  const bool neg = v < 0;
  const std::uint64_t a = neg ? std::uint64_t(0) - static_cast<std::uint64_t>(v)
                              : static_cast<std::uint64_t>(v);
  if (v == 0 && m == 0) {  // Iw.0 of zero: no digits at all; I0.0 one blank
    out.append(static_cast<std::size_t>(w > 0 ? w : 1), ' ');
    return;
  }
  if (neg) s += '-';
  else if (plus) s += '+';
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, a);
  const int nd = static_cast<int>(r.ptr - b);
  if (m > nd) s.append(static_cast<std::size_t>(m - nd), '0');
  s.append(b, static_cast<std::size_t>(nd));
  put_justified(out, s, w);
}

namespace {

// Fw.d of a finite value already expanded (and scaled) in `x`; `negative`:
// its sign bit.
void put_fixed_exact(std::string& out, bool negative, Exact_Decimal& x, int w, int d, bool plus) {
  Round_At_Place(x, -d);
  std::string& s = scratch();
  // The sign follows the sign bit: -0.0, and negatives that round to zero,
  // keep their minus ("-0.00").
  if (negative) s += '-';
  else if (plus) s += '+';
  const int int_digits = x.is_zero() ? 0 : std::max(x.exp10, 0);
  if (int_digits == 0) {
    s += '0';
  } else {
    for (int p = int_digits - 1; p >= 0; --p) s += static_cast<char>('0' + x.digit_at(p));
  }
  s += '.';
  for (int p = -1; p >= -d; --p) s += static_cast<char>('0' + x.digit_at(p));
  // The zero before the point is optional when a digit follows the point.
  const bool optional_zero = int_digits == 0 && d > 0;
  fit_number(out, s, w, optional_zero);
}

// Fw.d straight from the rounded integer q = |v| * 10^(d+k), when it exists:
// the same text as put_fixed_exact, without the digit-by-digit expansion.
bool put_fixed_fast(std::string& out, double v, int w, int d, int scale, bool plus) {
  std::uint64_t q;
  if (d > 22 || !Round_Scaled_Fast(std::fabs(v), d + scale, q)) return false;
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, q).ptr - digits);  // "0" for 0
  const bool neg = std::signbit(v);
  const int sign = neg || plus ? 1 : 0;
  const bool below_one = n <= d;  // then also d > 0, and "0." leads
  const int len = sign + (below_one ? 2 + d : n + 1);
  if (w > 0 && len <= w) {  // the usual field: fits with its zero, written in place
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(w), ' ');
    char* p = out.data() + at + (w - len);
    if (sign) *p++ = neg ? '-' : '+';
    if (below_one) {
      *p++ = '0';
      *p++ = '.';
      for (int i = n; i < d; ++i) *p++ = '0';
      std::memcpy(p, digits, static_cast<std::size_t>(n));
    } else {
      std::memcpy(p, digits, static_cast<std::size_t>(n - d));
      p += n - d;
      *p++ = '.';
      std::memcpy(p, digits + n - d, static_cast<std::size_t>(d));
    }
    return true;
  }
  char s[52];
  int k = 0;
  if (sign) s[k++] = neg ? '-' : '+';
  if (below_one) {
    s[k++] = '0';
    s[k++] = '.';
    for (int i = n; i < d; ++i) s[k++] = '0';
    std::memcpy(s + k, digits, static_cast<std::size_t>(n));
    k += n;
  } else {
    std::memcpy(s + k, digits, static_cast<std::size_t>(n - d));
    k += n - d;
    s[k++] = '.';
    std::memcpy(s + k, digits + n - d, static_cast<std::size_t>(d));
    k += d;
  }
  fit_number(out, std::string_view(s, static_cast<std::size_t>(k)), w, below_one);
  return true;
}

}  // namespace

void Put_Fixed(std::string& out, double v, int w, int d, int scale, bool plus, Decimal_Path path) {
  if (!std::isfinite(v)) return put_special(out, v, w, plus);
  if (path == Decimal_Path::Fast && put_fixed_fast(out, v, w, d, scale, plus)) return;
  Exact_Decimal x;
  Expand_Exact(std::fabs(v), x);
  if (!x.is_zero()) x.exp10 += scale;
  put_fixed_exact(out, std::signbit(v), x, w, d, plus);
}

bool Put_Exponent(std::string& out, Format_Op op, double v, int w, int d, int e, int scale,
                  bool plus, Decimal_Path path) {
  const bool scaled = op == Format_Op::E || op == Format_Op::D;
  if (scaled && (scale <= 0 ? scale <= -d : scale >= d + 2)) return false;
  if (!std::isfinite(v)) {
    put_special(out, v, w, plus);
    return true;
  }
  const double ax = std::fabs(v);
  const bool fast = path == Decimal_Path::Fast;
  Exact_Decimal x;
  bool expanded = false;  // x holds the unrounded expansion
  // The value rounded to `sig` significant digits.
  auto round_significant = [&](int sig) {
    int unrounded = 0;
    if (!expanded && fast && Round_Significant_Fast(ax, sig, x, unrounded)) return;
    if (!expanded) Expand_Exact(ax, x);
    expanded = true;
    Round_Significant(x, sig);
  };
  std::string& s = scratch();
  if (std::signbit(v)) s += '-';
  else if (plus) s += '+';
  bool optional_zero = false;
  int ev = 0;
  auto digits = [&](int from, int to) {  // digits at places x.exp10-from .. x.exp10-to
    for (int i = from; i <= to; ++i) s += static_cast<char>('0' + x.digit_at(x.exp10 - i));
  };
  if (scaled) {
    const int k = scale;
    const int sig = k <= 0 ? d + k : d + 1;
    round_significant(sig);
    ev = x.is_zero() ? 0 : x.exp10 - k;
    if (k <= 0) {
      // 0.[-k zeros][d+k digits]: the j-th digit after the point is digit j+k
      s += '0';
      optional_zero = true;
      s += '.';
      for (int j = 1; j <= d; ++j) {
        const int i = j + k;
        s += static_cast<char>(i >= 1 ? '0' + x.digit_at(x.exp10 - i) : '0');
      }
    } else {
      digits(1, k);
      s += '.';
      digits(k + 1, d + 1);
    }
  } else if (op == Format_Op::ES) {
    round_significant(d + 1);
    ev = x.is_zero() ? 0 : x.exp10 - 1;
    digits(1, 1);
    s += '.';
    digits(2, d + 1);
  } else {  // EN: exponent a multiple of 3, one to three digits before the point
    int lead = 1;
    if (ax != 0) {
      auto lead_digits = [](int exp10) { return ((exp10 - 1) % 3 + 3) % 3 + 1; };
      // The unrounded exponent (which a rounding to one digit reports
      // without depending on it), then the rounding to lead + d digits.
      int before = 0;
      if (!fast || !Round_Significant_Fast(ax, 1, x, before)) {
        Expand_Exact(ax, x);
        expanded = true;
        before = x.exp10;
      }
      lead = lead_digits(before);
      round_significant(lead + d);
      if (x.exp10 != before) lead = lead_digits(x.exp10);  // 999.96 -> 1.000E+03
      ev = x.exp10 - lead;
    } else {
      x.n = x.exp10 = 0;
    }
    digits(1, lead);
    s += '.';
    digits(lead + 1, lead + d);
  }
  const char letter = op == Format_Op::D ? 'D' : 'E';
  if (!append_exponent(s, letter, ev, e)) {
    Put_Stars(out, w);
    return true;
  }
  fit_number(out, s, w, optional_zero);
  return true;
}

namespace {

// The choice between F and E editing under Gw.d, step for step as gfortran
// makes it (libgfortran's G output), every step in the precision of the
// value: the bounds 10^k·(1 - 0.5·10^-d) rounded as it rounds them, the
// lower bound formed as the double 0.1 times that factor. So a single 9.995
// lands above the bound of G10.3 and gives "10.0", a double 9.995 below it
// ("9.99"); the single 9999999.0 stays in F form under G13.7 and the single
// 0.0999999568 (3DCCCCC6) gives 0.100000 under G13.6. Returns the decimals
// of the F form, or -1 for E editing. Powers stop growing at infinity.
template <class T>
T power_of_ten(int k) {
  T r = 1;
  for (int i = 0; i < std::abs(k) && std::isfinite(r); ++i) r *= T(10);
  return k >= 0 ? r : T(1) / r;
}

template <class T>
int g_decimals(T m, int d) {
  m = std::fabs(m);
  const T r = T(0.5);
  const T exp_d = power_of_ten<T>(d);
  const T r_sc = T(1) - r / exp_d;
  const T low = static_cast<T>(0.1 * static_cast<double>(r_sc));
  if (m > 0 && (m < low || r >= exp_d - m)) return -1;
  if (m == 0) return d - 1;
  int lo = 0, hi = d + 1, lbound = 0, ubound = d + 1, mid = 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const T bound = power_of_ten<T>(mid - 1) * r_sc;
    if (m < bound) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      hi = mid - 1;
    } else if (m > bound) {
      lbound = mid;
      if (ubound == lbound + 1) {
        ++mid;
        break;
      }
      lo = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  return d + 1 - mid;
}

int g_decimals(double v, int d, bool single) {
  return single ? g_decimals<float>(static_cast<float>(v), d) : g_decimals<double>(v, d);
}

}  // namespace

bool Put_General(std::string& out, double v, int w, int d, int e, int scale, bool plus,
                 bool single, Decimal_Path path) {
  // Gw.0 is E editing under the scale factor (refused, as Ew.0 is, without
  // a positive one): (1P,G9.0E4) of 1e12 gives " 1.E+0012".
  if (d == 0) return Put_Exponent(out, Format_Op::E, v, w, d, e, scale, plus, path);
  if (!std::isfinite(v)) {
    put_special(out, v, w, plus);
    return true;
  }
  // The blanks after the F form: e + 2 under Gw.dEe, 4 under Gw.d and Gw.dE0.
  const int blanks = e > 0 ? e + 2 : 4;
  const int decimals = g_decimals(v, d, single);
  if (decimals < 0) return Put_Exponent(out, Format_Op::E, v, w, d, e, scale, plus, path);
  Exact_Decimal x;
  if (path != Decimal_Path::Fast || !Round_At_Place_Fast(std::fabs(v), decimals, 0, x))
    Expand_Exact(std::fabs(v), x);
  // F form: the scale factor has no effect here; a value too wide for w-n
  // fills the whole field with asterisks.
  const std::size_t at = out.size();
  if (w - blanks > 0) put_fixed_exact(out, std::signbit(v), x, w - blanks, decimals, plus);
  if (w - blanks <= 0 || out[at] == '*') {
    out.resize(at);
    Put_Stars(out, w);
    return true;
  }
  out.append(static_cast<std::size_t>(blanks), ' ');
  return true;
}

void Put_Logical(std::string& out, bool v, int w) {
  out.append(static_cast<std::size_t>(w > 1 ? w - 1 : 0), ' ');
  out += v ? 'T' : 'F';
}

void Put_Text(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
    return;
  }
  const auto uw = static_cast<std::size_t>(w);
  if (s.size() >= uw) {
    out.append(s.substr(0, uw));
  } else {
    out.append(uw - s.size(), ' ');
    out.append(s);
  }
}

void Put_List_Real(std::string& out, double v, bool single, Decimal_Path path) {
  const int sig = single ? 9 : 17;
  const int w = single ? 16 : 25;
  const int e = single ? 2 : 3;
  const int blanks = e + 2;
  if (!std::isfinite(v)) return put_special(out, v, w, false);
  const int decimals = g_decimals(v, sig, single);
  if (decimals < 0) {
    Put_Exponent(out, Format_Op::ES, v, w, sig - 1, e, 0, false, path);
    return;
  }
  Exact_Decimal x;
  if (path != Decimal_Path::Fast || !Round_At_Place_Fast(std::fabs(v), decimals, 0, x))
    Expand_Exact(std::fabs(v), x);
  put_fixed_exact(out, std::signbit(v), x, w - blanks, decimals, false);
  out.append(static_cast<std::size_t>(blanks), ' ');
}

// ---- Input -----------------------------------------------------------------

namespace {

// Blank handling of numeric fields: BN drops every blank; BZ drops leading
// blanks and turns the others into zeros.
std::string& filtered(std::string_view f, bool bz) {
  std::string& s = scratch();
  bool seen = false;
  for (const char c : f) {
    if (is_blank(c)) {
      if (bz && seen) s += '0';
      continue;
    }
    seen = true;
    s += c;
  }
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != b[i]) return false;
  }
  return true;
}

// "Inf", "-Infinity", "NaN", "NaN(...)" in any case, blanks around.
bool special_value(std::string_view f, bool single, double& v) {
  std::size_t a = 0, b = f.size();
  while (a < b && is_blank(f[a])) ++a;
  while (b > a && is_blank(f[b - 1])) --b;
  std::string_view t = f.substr(a, b - a);
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  if (equal_nocase(t, "inf") || equal_nocase(t, "infinity")) {
    v = neg ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (t.size() >= 3 && equal_nocase(t.substr(0, 3), "nan")) {
    t.remove_prefix(3);
    if (!t.empty()) {
      if (t.front() != '(' || t.back() != ')') return false;
      for (const char c : t.substr(1, t.size() - 2)) {
        if (!(is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_')) return false;
      }
    }
    v = single ? static_cast<double>(std::numeric_limits<float>::quiet_NaN())
               : std::numeric_limits<double>::quiet_NaN();
    if (neg) v = std::copysign(v, -1.0);  // "-NaN" keeps its sign bit
    return true;
  }
  return false;
}

// The value of the whole text "<digits>e<exponent>", rounded once to T. Past
// the range of T it is infinity or zero, as `magnitude` (the decimal
// exponent of 0.<digits>) says. False for a text that is not a number.
template <class T>
bool decimal_value(std::string_view text, long magnitude, T& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  if (r.ec == std::errc::result_out_of_range) {
    out = magnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
    return true;
  }
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int Get_Integer(std::string_view field, bool bz, std::int32_t& v, bool external) {
  const std::string& s = filtered(field, bz);
  if (s.empty()) {
    v = 0;
    return Io_Ok;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    ++i;
  }
  if (i == s.size()) {
    // A sign alone: in a file's record, 0 when a blank of the record follows
    // it in the field ("-  " or " + " in I3), as gfortran reads it; an error
    // when the sign ends the field or the record ("  -", or "-" in a record
    // of one), and always in an internal read, as gfortran's.
    const std::size_t at = external ? field.find_first_of("+-") : std::string_view::npos;
    bool blank_after = false;
    for (std::size_t k = at + 1; at != std::string_view::npos && k < field.size(); ++k) blank_after |= is_blank(field[k]);
    if (blank_after) {
      v = 0;
      return Io_Ok;
    }
    return Io_Bad_Integer;
  }
  std::int64_t a = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return Io_Bad_Integer;
    a = a * 10 + (s[i] - '0');
    if (a > std::int64_t{1} << 31) return Io_Bad_Integer;
  }
  if (neg) a = -a;
  if (a > std::numeric_limits<std::int32_t>::max() || a < std::numeric_limits<std::int32_t>::min())
    return Io_Bad_Integer;
  v = static_cast<std::int32_t>(a);
  return Io_Ok;
}

namespace {

// Whether the field may spell "Inf" or "NaN": only then is it looked at as one.
bool may_be_special(std::string_view f) {
  for (const char c : f)
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;
  return false;
}

// Exact powers of ten: 10^k is exact in double for k <= 22.
constexpr double Exact_Double_Powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of the integer of `digits` times 10^x when one operation on
// exact double operands gives it (the integer below 2^53, the power 10^|x|
// with |x| <= 22): that operation rounds once, as the full conversion does.
// False otherwise.
bool exact_product(std::uint64_t n, std::size_t count, long x, double& out) {
  if (count > 15 || x > 22 || x < -22) return false;
  const double m = static_cast<double>(n), p = Exact_Double_Powers[x < 0 ? -x : x];
  out = x < 0 ? m / p : m * p;
  return true;
}
bool exact_product(std::string_view digits, long x, double& out) {
  if (digits.size() > 15) return false;
  std::uint64_t n = 0;
  for (const char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return exact_product(n, digits.size(), x, out);
}

// The same rounded to single precision: the double d is within half a
// double unit of the value, so rounding d to float rounds the value alike
// unless d falls exactly on the midpoint of two floats (then false).
bool to_single(double d, float& out) {
  const float f = static_cast<float>(d);
  const double fd = f;
  if (fd != d && std::fabs(d) >= static_cast<double>(std::numeric_limits<float>::min()) &&
      std::fabs(fd) < static_cast<double>(std::numeric_limits<float>::max())) {
    // Between normal floats a double is a midpoint exactly when the 29
    // bits below the float's last are 1 followed by zeros.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    if ((bits & 0x1FFFFFFFu) == 0x10000000u) return false;
  } else if (fd != d) {
    const float other = std::nextafter(f, d > fd ? std::numeric_limits<float>::infinity()
                                                 : -std::numeric_limits<float>::infinity());
    if (d == (fd + static_cast<double>(other)) / 2.0) return false;
  }
  out = f;
  return true;
}
bool exact_product(std::uint64_t n, std::size_t count, long x, float& out) {
  double d = 0;
  return exact_product(n, count, x, d) && to_single(d, out);
}
bool exact_product(std::string_view digits, long x, float& out) {
  double d = 0;
  return exact_product(digits, x, d) && to_single(d, out);
}

// The plain field ([blanks][sign]digits[.digits][letter][sign]digits with no
// blank inside, and under BZ none after it either) of at most 15
// significant digits whose value one exact operation gives, read in place.
// False for every other field, which the full reading takes.
template <class T>
bool plain_real(std::string_view f, bool bz, int d, int scale, T& out) {
  std::size_t i = 0;
  const std::size_t n = f.size();
  while (i < n && is_blank(f[i])) ++i;
  bool neg = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) neg = f[i++] == '-';
  std::uint64_t m = 0;
  int significant = 0, frac = 0;
  bool any_digit = false, point = false;
  for (; i < n; ++i) {
    const char c = f[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (point) ++frac;
      if (c != '0' || significant > 0) {
        if (++significant > 15) return false;
        m = m * 10 + static_cast<std::uint64_t>(c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit || significant == 0) return false;
  bool has_exp = false;
  long ex = 0;
  if (i < n && !is_blank(f[i])) {
    const char c = f[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    has_exp = true;
    bool eneg = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) eneg = f[i++] == '-';
    int ed = 0;
    for (; i < n && f[i] >= '0' && f[i] <= '9'; ++i) {
      if (++ed > 4) return false;
      ex = ex * 10 + (f[i] - '0');
    }
    if (ed == 0) return false;
    if (eneg) ex = -ex;
  }
  // What follows may only be blanks, and under BZ not even those.
  if (i < n && bz) return false;
  for (; i < n; ++i)
    if (!is_blank(f[i])) return false;
  long x = ex - frac;
  if (!point) x -= d;
  if (!has_exp) x -= scale;
  T value{};
  if (!exact_product(m, static_cast<std::size_t>(significant), x, value)) return false;
  out = neg ? -value : value;
  return true;
}

}  // namespace

int Get_Real(std::string_view field, bool bz, int d, int scale, bool single, bool list,
             double& v) {
  if (single) {
    float f = 0;
    if (plain_real(field, bz, d, scale, f)) {
      v = f;
      return Io_Ok;
    }
  } else if (plain_real(field, bz, d, scale, v)) {
    return Io_Ok;
  }
  if (may_be_special(field) && special_value(field, single, v)) return Io_Ok;
  const std::string& s = filtered(field, bz);
  if (s.empty()) {
    if (list) return Io_Bad_Real;
    v = 0;
    return Io_Ok;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') {
    neg = s[i] == '-';
    ++i;
  }
  // Mantissa digits without leading zeros; `frac` counts those after the point.
  std::string& m = scratch(1);
  int frac = 0;
  bool any_digit = false, point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      any_digit = true;
      if (point) ++frac;
      if (c != '0' || !m.empty()) m += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Exponent: a letter E, D or Q with an optional sign, or a sign alone.
  bool has_exp = false;
  long ex = 0;
  if (i < s.size()) {
    const char c = lower(s[i]);
    if (c == 'e' || c == 'd' || c == 'q') {
      ++i;
      has_exp = true;
    } else if (c == '+' || c == '-') {
      has_exp = true;
    } else {
      return Io_Bad_Real;
    }
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      eneg = s[i] == '-';
      ++i;
    }
    if (i == s.size()) return Io_Bad_Real;  // "1.5e", "1e+"
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return Io_Bad_Real;
      ex = ex * 10 + (s[i] - '0');
      if (ex > 9999) return Io_Bad_Real;  // as gfortran: no exponent of five digits
    }
    if (eneg) ex = -ex;
  }
  if (!any_digit) {
    // "+", "-", "." or "-." read as zero, as a blank field does (a sign alone
    // gives +0, "-." gives -0, as in gfortran); not with an exponent ("e5"),
    // and never in a list.
    if (has_exp || list) return Io_Bad_Real;
    v = (neg && point) ? -0.0 : 0.0;
    return Io_Ok;
  }
  if (m.empty()) {
    v = neg ? -0.0 : 0.0;
    return Io_Ok;
  }
  long x = ex - frac;
  if (!point) x -= d;
  if (!has_exp) x -= scale;
  if (single) {
    float f = 0;
    if (exact_product(m, x, f)) {
      v = neg ? -f : f;
      return Io_Ok;
    }
  } else {
    double g = 0;
    if (exact_product(m, x, g)) {
      v = neg ? -g : g;
      return Io_Ok;
    }
  }
  // 0.m * 10^magnitude: decides the direction of a range error.
  const long magnitude = x + static_cast<long>(m.size());
  m += 'e';
  if (x < 0) m += '-';
  append_decimal(m, static_cast<std::uint64_t>(x < 0 ? -x : x));
  if (single) {
    float f = 0;
    if (!decimal_value(m, magnitude, f)) return Io_Bad_Real;
    v = neg ? -f : f;
  } else {
    double g = 0;
    if (!decimal_value(m, magnitude, g)) return Io_Bad_Real;
    v = neg ? -g : g;
  }
  return Io_Ok;
}

int Get_Logical(std::string_view field, bool& v) {
  std::size_t i = 0;
  while (i < field.size() && is_blank(field[i])) ++i;
  if (i < field.size() && field[i] == '.') ++i;
  if (i >= field.size()) return Io_Bad_Logical;
  const char c = lower(field[i]);
  if (c == 't') v = true;
  else if (c == 'f') v = false;
  else return Io_Bad_Logical;
  return Io_Ok;
}

}  // namespace runtime
