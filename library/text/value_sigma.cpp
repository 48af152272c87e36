#include "library/text/value_sigma.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::text {

namespace {

constexpr std::size_t npos = std::string::npos;

// Exactly one number in the text, read by GETNUM's rules.
bool one_number(std::string_view s, float& v) {
  float values[2] = {0, 0};
  int ivalues[2] = {0, 0}, n = 0;
  GETNUM(s, values, ivalues, n);
  const bool ok = !Text_Error_State.flag && n == 1;
  Reset_Text_Error();
  v = values[0];
  return ok;
}

// 10^k in single precision by repeated products (exact up to 10^10); 0 and
// infinity beyond the float range, never undefined.
float power_of_ten(int k) {
  float p = 1.0f;
  for (int i = 0; i < std::min(std::abs(k), 60); ++i) p *= 10.0f;
  return k >= 0 ? p : 1.0f / p;
}

// The exponent of a value text ('1.2E+03' gives 3), 0 without one; the digits
// are capped so that a long exponent cannot overflow (GETNUM has refused any
// value beyond the float range already).
bool exponent_of(std::string_view v, int& e) {
  const std::size_t k = v.find_first_of("Ee");
  if (k == npos) return false;
  std::size_t i = k + 1;
  int sign = 1;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) sign = v[i++] == '-' ? -1 : 1;
  e = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) e = std::min(e * 10 + (v[i] - '0'), 1000);
  e *= sign;
  return true;
}

std::string left(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == npos ? std::string() : std::string(runtime::Trim_Right(s.substr(k)));
}

}  // namespace

void Parse_Values_Sigmas(std::string_view text, lib::Vector_View<float> values, lib::Vector_View<float> sigmas,
                         int& count) {
  for (int k = 1; k <= values.size(); ++k) values(k) = 0.0f;
  for (int k = 1; k <= sigmas.size(); ++k) sigmas(k) = 0.0f;
  count = 0;
  Reset_Text_Error();
  if (runtime::Trimmed_Length(text) == 0) {
    lib::Set_Error(Text_Error_State, "Blank line");
    return;
  }
  std::string line(text);
  if (const std::size_t bang = line.find('!'); bang != npos)
    line.erase(bang);
  else if (const std::size_t hash = line.find('#'); hash != npos)
    line.erase(hash);
  line = runtime::Adjust_Left(line);
  const int capacity = std::min(values.size(), sigmas.size());
  std::string word(line.size(), ' ');
  for (;;) {
    if (runtime::Trimmed_Length(line) == 0) return;
    int length = 0;
    Cut_First_Word(line, nullptr, runtime::Text_Ref(word), &length);
    const std::string_view w = std::string_view(word).substr(0, static_cast<std::size_t>(length));
    const std::size_t open = w.find('('), close = w.find(')');
    if ((close != npos && (open == npos || close < open)) || (open != npos && close == npos)) {
      lib::Set_Error(Text_Error_State, "Wrong format using Standard values");
      return;
    }
    if (count == capacity) {
      lib::Set_Error(Text_Error_State, "Too many values in Parse_Values_Sigmas: the arrays hold " +
                                           runtime::Format_Text("(i0)", {capacity}));
      return;
    }
    float v = 0;
    if (open == npos) {
      if (!one_number(w, v)) {
        lib::Set_Error(Text_Error_State, "Bad format");
        return;
      }
      values(++count) = v;
      continue;
    }
    const std::string_view vt = w.substr(0, open), st = w.substr(open + 1, close - open - 1);
    if (!one_number(vt, v)) {
      lib::Set_Error(Text_Error_State, "Bad format");
      return;
    }
    values(++count) = v;
    float s = 0;
    if (!one_number(st, s)) {
      lib::Set_Error(Text_Error_State, "Bad format");
      return;
    }
    // The digits are in units of the last written place: 10^-(decimals), and
    // times 10^exponent for a value written with one.
    const std::size_t point = vt.find('.');
    int e = 0;
    if (exponent_of(vt, e)) {
      const std::size_t end = vt.find_first_of("Ee");
      const int decimals = point == npos ? 0 : static_cast<int>(end - point - 1);
      const int k = e - decimals;
      s = k >= 0 ? s * power_of_ten(k) : s / power_of_ten(-k);
    } else if (point != npos) {
      s /= power_of_ten(static_cast<int>(vt.size() - point - 1));
    }
    // '1E38(9999999)': an uncertainty past the float range is no number either.
    if (!std::isfinite(s)) {
      lib::Set_Error(Text_Error_State, "Bad format");
      return;
    }
    sigmas(count) = s;
  }
}

void Value_Sigma_Text(float value, float sigma, runtime::Text_Ref text) {
  const std::size_t N = static_cast<std::size_t>(text.capacity());
  std::string out;
  const float su = std::fabs(sigma);
  if (!(su >= 1.0e-7f) || !std::isfinite(su)) {
    out = left(Real_Field_Text(value, 8).view());
  } else {
    int n = 0;
    float s = su;
    while (s < 2.0f) {
      s *= 10.0f;
      ++n;
    }
    // The digits as text: no conversion to int, so no overflow for any sigma.
    std::string digits = runtime::Format_Text("(F0.0)", {std::round(s)});
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    const std::string free = left(runtime::List_Directed_Text(value)).substr(0, N);
    const int L = static_cast<int>(free.size());
    const int w = L - n >= 6 ? L : n + 6;
    const std::string fmt = "(f" + runtime::Format_Text("(i0)", {w}) + "." + runtime::Format_Text("(i0)", {n}) + ")";
    out = left(runtime::Format_Text(fmt, {value})).substr(0, N);
    if (!out.empty() && out.back() == '.') out.pop_back();
    out += '(';
    const int m = static_cast<int>(out.size());
    const int room = static_cast<int>(N) - m - 1;
    if (room >= static_cast<int>(digits.size())) {
      out += digits + ")";
    } else {
      out = out.substr(0, static_cast<std::size_t>(std::max(m - 2, 0))) + "(" +
            digits.substr(0, static_cast<std::size_t>(std::max(room, 0))) + ")";
    }
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  }
  // The blank in front of a non-negative value gives way when the text is full.
  if ((out.empty() || out[0] != '-') && out.size() < N) out.insert(out.begin(), ' ');
  text.assign(out);
}

}  // namespace text
