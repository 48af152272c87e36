#include "library/text/fraction_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <string>
#include <unordered_map>

#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::text {

namespace {

struct Forms {
  int limit;               // largest numerator and denominator tried
  const char* int_plus;    // integer form after '+', for positive values
  const char* int_other;   // integer form for zero and negative values
  const char* dec_plus;    // decimal form after '+'
  const char* dec_other;   // decimal form otherwise
  bool plus_for_zero_dec;  // the decimal '+' is for values >= 0, not > 0
};

// The short forms serve the 8-character slots of operator listings, the long
// ones the 10-character slots.
constexpr Forms simple_forms = {9, "(i2)", "(i3)", "(f7.3)", "(f8.4)", true};
constexpr Forms long_forms = {24, "(i3)", "(i4)", "(f9.4)", "(f10.4)", false};

// Halves away from zero; Is_Integer_Value has checked the int range.
int nearest_int(float v) { return static_cast<int>(std::lround(v)); }

std::string digits(int n) { return runtime::Format_Text("(i0)", {n}); }

std::string written_value_text(float v, const Forms& f) {
  if (math::Is_Integer_Value(v)) {
    const int n = nearest_int(v);
    return without_blanks(v > 0.0f ? "+" + runtime::Format_Text(f.int_plus, {n})
                                   : runtime::Format_Text(f.int_other, {n}));
  }
  const float a = std::fabs(v);
  for (int p = 1; p <= f.limit; ++p)
    for (int q = 2; q <= f.limit; ++q)
      if (math::Is_Negligible(static_cast<float>(p) / static_cast<float>(q) - a)) {
        std::string s(v > 0.0f ? "+" : "-");
        s += digits(p);
        s += '/';
        s += digits(q);
        return s;
      }
  const bool plus = f.plus_for_zero_dec ? v >= 0.0f : v > 0.0f;
  return without_blanks(plus ? "+" + runtime::Format_Text(f.dec_plus, {v})
                             : runtime::Format_Text(f.dec_other, {v}));
}

// The texts already written, by the bits of the value and of the tolerance
// it was written under, for each form: operator and position listings write
// the same few fractions (multiples of 1/24) over and over. Bounded, per
// thread; a value past the bound is written afresh.
constexpr std::size_t Max_Remembered_Texts = 4096;

std::string value_text(float v, const Forms& f) {
  thread_local std::unordered_map<std::uint64_t, std::string> remembered[2];
  auto& texts = remembered[&f == &long_forms ? 1 : 0];
  const std::uint64_t key =
      (std::uint64_t{std::bit_cast<std::uint32_t>(math::Math_Tolerance)} << 32) | std::bit_cast<std::uint32_t>(v);
  if (const auto it = texts.find(key); it != texts.end()) return it->second;
  std::string s = written_value_text(v, f);
  if (texts.size() < Max_Remembered_Texts) texts.emplace(key, s);
  return s;
}

// Left-adjusted and blank-padded; asterisks when the text cannot hold it.
void put(runtime::Text_Ref text, const std::string& s) {
  if (static_cast<int>(s.size()) > text.capacity())
    std::fill(text.data(), text.data() + text.capacity(), '*');
  else
    text.assign(s);
}

std::string vector_text(const std::array<float, 3>& v, const Forms& f) {
  std::string out = "(";
  for (int i = 0; i < 3; ++i) {
    std::string s = value_text(v[static_cast<std::size_t>(i)], f);
    const std::size_t plus = s.find('+');
    if (plus != std::string::npos) s.erase(plus, 1);
    out += s;
    out += i < 2 ? "," : ")";
  }
  return out;
}

}  // namespace

void Simple_Fraction_Text(float value, runtime::Text_Ref text) { put(text, value_text(value, simple_forms)); }
void Fraction_Text(float value, runtime::Text_Ref text) { put(text, value_text(value, long_forms)); }
std::string fraction_string(float value) { return value_text(value, long_forms); }
void Fraction_Vector_Text(const std::array<float, 3>& v, runtime::Text_Ref text) {
  put(text, vector_text(v, simple_forms));
}
void Compact_Fraction_Vector_Text(const std::array<float, 3>& v, runtime::Text_Ref text) {
  put(text, vector_text(v, long_forms));
}

runtime::Fixed_Text<40> Real_Field_Text(float value, int w) {
  runtime::Fixed_Text<40> out;
  if (w <= 0) return out;
  if (w < 3 || w > 40) {
    for (int i = 1; i <= std::min(w, 40); ++i) out(i) = '*';
    return out;
  }
  if (std::isnan(value) || std::isinf(value)) {
    const char* mark = std::isnan(value) ? "NaN" : "INF";
    for (int i = 0; i < 3; ++i) out(w - 2 + i) = mark[i];
    return out;
  }
  const float y = value + 0.001f;
  const int s = y > 0.0f ? 0 : 1;
  float a = y > 0.0f ? y : std::fabs(y);
  // 10^(w-1-s) - 1: exact in double up to 10^15; beyond, no float lies within
  // 1 of the power, so the rounded double compares the same.
  double limit = 1.0;
  for (int i = 0; i < w - 1 - s; ++i) limit *= 10.0;
  limit -= 1.0;
  std::string fmt;
  if (static_cast<double>(a) > limit) {
    const int d = std::max(w - s - 6, 1);
    fmt = "(E" + digits(w) + "." + digits(d) + ")";
  } else {
    int k = 2;
    do {
      a /= 10.0f;
      ++k;
    } while (a > 1.0f);
    const int d = std::max(w - s - k, 0);
    fmt = "(F" + digits(w) + "." + digits(d) + ")";
  }
  out.assign(runtime::Format_Text(fmt, {value}));
  return out;
}

}  // namespace text
