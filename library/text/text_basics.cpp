#include "library/text/text_basics.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::text {

namespace {
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr int Last_Free_Unit = 499;

// Index of the first blank at or after i, or the size of s.
std::size_t next_blank(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] != ' ') ++i;
  return i;
}
std::size_t next_non_blank(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

enum class Number_Status { Ok, Bad_Character, Limits };

// One GETNUM word (any case) to its single-precision value and its integer
// companion, the signed digits before the decimal point.
//
// The word is read as the decimal number it spells, rounded once to the
// nearest float: the digits go to std::from_chars in the canonical form
// 0.ddd...e<lead>, which is exact for any number of digits. Forms the word
// grammar allows and std::from_chars does not are settled here first: an empty
// mantissa ('-', 'E5', '.') is 0; an 'E' without digits is exponent 0; a second
// '.' is skipped ('1.2.3' is 1.23).
Number_Status read_number(std::string_view w, float& value, int& ivalue) {
  for (std::size_t k = 0; k < w.size(); ++k) {
    const char c = upper(w[k]);
    const bool ok = is_digit(c) || c == '.' || c == '-' || c == 'E' ||
                    (c == '+' && k > 0 && upper(w[k - 1]) == 'E');
    if (!ok) return Number_Status::Bad_Character;
  }
  const bool negative = !w.empty() && w[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  std::size_t e_pos = start;
  while (e_pos < w.size() && upper(w[e_pos]) != 'E') ++e_pos;

  // Mantissa: every digit counts for the value; those before the first '.'
  // also for the integer, whose magnitude stops at 2^31 (the int range).
  // The significant digits (from the first that is not 0) go straight into
  // the canonical text "0.<digits>e<lead>" that from_chars reads, built in
  // a buffer on the stack; only a word of more digits than it holds moves
  // to a string.
  constexpr std::int64_t int_cap = std::int64_t{1} << 31;
  constexpr std::size_t fast = 96;
  char small[fast + 24];
  std::string big;
  std::size_t len = 2;
  small[0] = '0';
  small[1] = '.';
  auto append = [&](char c) {
    if (big.empty() && len < fast) {
      small[len++] = c;
      return;
    }
    if (big.empty()) big.assign(small, len);
    big.push_back(c);
  };
  std::int64_t int_digits = 0, imag = 0, first = 0;
  bool dot_seen = false, significant = false;
  for (std::size_t k = start; k < e_pos; ++k) {
    const char c = w[k];
    if (is_digit(c)) {
      if (!significant && c == '0')
        ++first;  // a leading zero: no significant digit yet
      else {
        significant = true;
        append(c);
      }
      if (!dot_seen) {
        ++int_digits;
        imag = std::min(imag * 10 + (c - '0'), int_cap);
      }
    } else if (c == '.') {
      dot_seen = true;
    } else {
      return Number_Status::Limits;  // '-' inside the mantissa: '1--2'
    }
  }

  // Exponent, saturated far beyond any float exponent so it cannot overflow.
  constexpr std::int64_t exp_cap = 100'000'000;
  std::int64_t e = 0;
  if (e_pos < w.size()) {
    std::size_t k = e_pos + 1;
    bool e_negative = false;
    if (k < w.size() && w[k] == '-') {
      e_negative = true;
      ++k;
    } else if (k < w.size() && w[k] == '+') {
      ++k;
    }
    for (; k < w.size(); ++k) {
      if (!is_digit(w[k])) return Number_Status::Limits;
      e = std::min(e * 10 + (w[k] - '0'), exp_cap);
    }
    if (e_negative) e = -e;
  }

  float mag = 0.0f;
  if (significant) {
    // The value is 0.d(first)d(first+1)... x 10^lead, so 10^(lead-1) <= value < 10^lead.
    const std::int64_t lead = int_digits + e - first;
    if (lead - 1 > std::numeric_limits<float>::max_exponent10) return Number_Status::Limits;
    // Below 1e-46 every value rounds to 0 (the least subnormal is 1.4e-45).
    const std::size_t digits = len - 2;
    const std::int64_t k = lead - static_cast<std::int64_t>(digits);  // value = m x 10^k
    if (big.empty() && digits <= 7 && k >= -10 && k <= 10) {
      // Up to seven digits and a power of ten of at most 10: m and 10^|k|
      // are exact floats, so one correctly rounded product or quotient is
      // the nearest float itself, as from_chars would give it.
      static constexpr float pow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
      std::int32_t m = 0;
      for (std::size_t d = 2; d < len; ++d) m = m * 10 + (small[d] - '0');
      const float fm = static_cast<float>(m);
      mag = k >= 0 ? fm * pow10[k] : fm / pow10[-k];
    } else if (lead >= -46) {
      char exp_text[24];
      exp_text[0] = 'e';
      const auto r = std::to_chars(exp_text + 1, exp_text + sizeof exp_text, lead);
      const std::size_t exp_len = static_cast<std::size_t>(r.ptr - exp_text);
      const char* text = small;
      std::size_t text_len = len;
      if (big.empty()) {
        std::memcpy(small + len, exp_text, exp_len);
        text_len += exp_len;
      } else {
        big.append(exp_text, exp_len);
        text = big.data();
        text_len = big.size();
      }
      const auto res = std::from_chars(text, text + text_len, mag);
      if (res.ec == std::errc::result_out_of_range) {
        if (lead > 0) return Number_Status::Limits;  // beyond the largest float
        mag = 0.0f;                                     // below the least subnormal
      }
    }
  }
  value = negative ? -mag : mag;
  ivalue = negative ? static_cast<int>(-imag)
                    : static_cast<int>(std::min(imag, int_cap - 1));
  return Number_Status::Ok;
}
}  // namespace

void Reset_Text_Error() { lib::Clear_Error(Text_Error_State); }

std::string Upper_Case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

std::string Lower_Case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

void Upper_Case_In_Place(std::string& s) {
  for (char& c : s) c = upper(c);
}

void Lower_Case_In_Place(std::string& s) {
  for (char& c : s) c = lower(c);
}

void Upper_Case_In_Place(runtime::Text_Ref s) {
  for (int i = 1; i <= s.capacity(); ++i) s(i) = upper(s(i));
}

void Lower_Case_In_Place(runtime::Text_Ref s) {
  for (int i = 1; i <= s.capacity(); ++i) s(i) = lower(s(i));
}

std::string Remove_Blanks(std::string_view s) {
  const std::size_t n = static_cast<std::size_t>(runtime::Trimmed_Length(s));
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] != ' ') out.push_back(s[i]);
  out.resize(n, ' ');
  return out;
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out.push_back(c);
  return out;
}

bool Equal_Text_Sets(Const_Text_Array a, int n1, Const_Text_Array b, int n2) {
  if (n1 != n2) return false;
  if (a.length() != b.length()) return false;
  if (n1 <= 0) return true;
  const int na = std::min(n1, a.size()), nb = std::min(n2, b.size());
  for (int i = 1; i <= na; ++i) {
    bool found = false;
    for (int j = 1; j <= nb && !found; ++j) found = runtime::Text_Equal(a(i), b(j));
    if (!found) return false;
  }
  return true;
}

void Get_Free_Unit(int& unit) {
  for (unit = 1; unit <= Last_Free_Unit; ++unit)
    if (!runtime::Unit_Is_Open(unit)) return;
  unit = -1;
}

void Cut_First_Word(runtime::Text_Ref line, int* rest_length, std::optional<runtime::Text_Ref> word,
                    int* word_length) {
  if (rest_length) *rest_length = 0;
  if (word_length) *word_length = 0;
  if (word) word->blank();
  const std::string_view v = line.view();
  const std::size_t first = next_non_blank(v, 0);
  if (first == v.size()) return;
  const std::size_t end = next_blank(v, first);
  if (word) word->assign(v.substr(first, end - first));
  if (word_length) *word_length = static_cast<int>(end - first);
  // What follows the word, left-adjusted: move it to the front (the regions
  // overlap, hence memmove) and blank the rest.
  const std::size_t rest = next_non_blank(v, end);
  const std::size_t n_rest = v.size() - rest;
  std::memmove(line.data(), line.data() + rest, n_rest);
  std::fill(line.data() + n_rest, line.data() + v.size(), ' ');
  if (rest_length) *rest_length = runtime::Trimmed_Length(v.substr(0, n_rest));
}

void Cut_First_Word(std::string& line, int* rest_length, std::optional<runtime::Text_Ref> word,
                    int* word_length) {
  Cut_First_Word(runtime::Text_Ref(line), rest_length, word, word_length);
}

void Split_Into_Words(std::string_view line, Text_Array words, int& count) {
  Reset_Text_Error();
  count = 0;
  std::size_t i = 0;
  for (;;) {
    i = next_non_blank(line, i);
    if (i == line.size()) return;
    std::string_view w;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        lib::Set_Error(Text_Error_State, "Non balanced quotes!");
        return;
      }
      // Inner leading blanks are part of the word, trailing ones are not; an
      // empty pair ("") is a blank word, and the splitting goes on after it.
      w = runtime::Trim_Right(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const std::size_t end = next_blank(line, i);
      w = line.substr(i, end - i);
      i = end;
    }
    if (count == words.size()) {
      lib::Set_Error(Text_Error_State, "Dimension of DIRE exceeded");
      return;
    }
    ++count;
    words(count).assign(w);
  }
}

void GETNUM(std::string_view line, lib::Vector_View<float> values, lib::Vector_View<int> ivalues,
            int& count) {
  Reset_Text_Error();
  count = 0;
  for (int k = 1; k <= values.size(); ++k) values(k) = 0.0f;
  for (int k = 1; k <= ivalues.size(); ++k) ivalues(k) = 0;
  const int capacity = std::min(values.size(), ivalues.size());
  std::size_t i = 0;
  for (;;) {
    i = next_non_blank(line, i);
    if (i == line.size()) return;
    const std::size_t end = next_blank(line, i);
    const std::string_view w = line.substr(i, end - i);
    i = end;
    float v = 0.0f;
    int iv = 0;
    switch (read_number(w, v, iv)) {
      case Number_Status::Bad_Character:
        lib::Set_Error(Text_Error_State, "The variable cannot be computed as a number in GETNUM");
        return;
      case Number_Status::Limits:
        lib::Set_Error(Text_Error_State, "Limits of digit variable exceeded in GETNUM");
        return;
      case Number_Status::Ok:
        break;
    }
    if (count == capacity) {
      lib::Set_Error(Text_Error_State, "Too many numbers in GETNUM: the arrays hold " +
                                           runtime::Format_Text("(i0)", {capacity}));
      return;
    }
    ++count;
    values(count) = v;
    ivalues(count) = iv;
  }
}

}  // namespace text
