/*
 * Edits fixed-length texts in place, cuts them into words at delimiters, and converts between
 * texts and numbers. The editing helpers bring their result back to the old length with blanks,
 * cutting what no longer fits. Splitting calls the word cutter until the text is blank and removes
 * backslashes only from items already cut off, so escaped delimiters do not split. The number
 * readers share one free-format read into a double and differ in rounding and range checks, while
 * the writers share one formatted write. Number conversions report failure through a status.
 */
#include "pdf/pdf_run_data/pdf_text.h"

#include <cmath>
#include <limits>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

// The unsigned cast matters where char is signed: bytes above 127 would otherwise be negative and
// count as control characters.
bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 33 && c != ' ' && c != '\t';
}

void left_adjust(std::string& s) { s = runtime::Adjust_Left(s); }

// The characters kept, padded back to the length.
void pad_to(std::string& out, std::size_t n) {
  // Cutting first keeps n - out.size() from wrapping around in the unsigned subtraction below.
  if (out.size() > n) out.resize(n);
  out.append(n - out.size(), ' ');
}

// Only the quote character that opened a quoted part closes it, so an apostrophe inside double
// quotes is plain text. An unclosed quote leaves the rest of the text unchanged.
std::string change_case(std::string_view text, bool upper) {
  std::string out(runtime::Trim_Right(text));
  char quote = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (c == '\\' && quote == 0) {  // an escaped character is literal
      // With the loop's own increment this steps over the character after the backslash, so an
      // escaped quote does not open a quoted part.
      ++i;
      continue;
    }
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Catches an exponent letter with no closing digit before the free-format read sees it: "1.5E" and
// "1E+" are refused, "1E+3" passes.
bool has_bad_exponent(std::string_view text) {
  const std::string_view t = runtime::Trim_Right(text);
  if (t.find_first_of("Ee") == std::string_view::npos) return false;
  return t.empty() || t.back() < '0' || t.back() > '9';
}

// A number read in free format; 0 or the read status.
int read_number(std::string_view text, double& v) {
  if (has_bad_exponent(text)) return Number_Bad_Exponent;
  double x = 0;
  const int st = runtime::List_Read_Text(text, {x});
  // Running out of text before a number is found counts as a bad number here, so callers never see
  // an end-of-file status from a text.
  if (st != runtime::Io_Ok) return st == runtime::Io_End_Of_File ? runtime::Io_Bad_Real : st;
  v = x;
  return 0;
}

template <class T>
int format_value(T value, std::string& text, std::string_view edit) {
  // The work buffer has the caller's length, so text.size() sets the width available to the edit.
  std::string work(text.size(), ' ');
  runtime::Text_Ref ref(work);
  const std::string fmt = "(" + std::string(runtime::Trim_Right(edit)) + ")";
  const int st = runtime::Write_Internal(ref, fmt, {value});
  // An overflowing record still hands its buffer to the caller along with the status; other
  // failures return before text is touched.
  if (st != runtime::Io_Ok && st != runtime::Io_Record_Overflow) return st;
  text = runtime::Adjust_Left(work);
  return st;
}

template <class T>
int write_named(int unit, std::string_view name, T value, std::string_view edit) {
  std::string v(32, ' ');
  const int st = format_value(value, v, edit);
  // Any status but Io_Ok, overflow included, ends the call with no line written.
  if (st != runtime::Io_Ok) return st;
  Pdf_Strip_Zeros(v);
  return runtime::Write_Record(unit, " " + std::string(runtime::Trim_Right(name)) + " = " +
                                         std::string(runtime::Trim_Right(v)));
}

}  // namespace

void Pdf_Compact_Blanks(std::string& text) {
  const std::size_t n = text.size();
  std::string out;
  bool gap = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // A run of blanks and tabs is only remembered here and becomes one blank when the next kept
      // character arrives. Leading and trailing runs therefore vanish: "  a \t b" becomes "a b"
      // plus padding.
      gap = true;
      continue;
    }
    // Skipped without clearing gap, so a control character between blanks does not split the run
    // into two.
    if (is_control(c)) continue;
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += c;
  }
  pad_to(out, n);
  text = out;
}

void Pdf_Remove_Blanks(std::string& text) {
  const std::size_t n = text.size();
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t' && !is_control(c)) out += c;
  pad_to(out, n);
  text = out;
}

void Pdf_Keep_Letters(std::string& text) {
  const std::size_t n = text.size();
  std::string out;
  for (char c : text)
    if (Pdf_Is_Letter(c)) out += c;
  pad_to(out, n);
  text = out;
}

void Pdf_Remove_Escapes(std::string& text) {
  left_adjust(text);
  const std::size_t n = text.size();
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '\\') {
      // The character after a backslash is copied unexamined, so a doubled backslash yields one. A
      // backslash in the last position is dropped.
      if (i + 1 < n) out += text[++i];
      continue;
    }
    out += text[i];
  }
  pad_to(out, n);
  text = out;
}

// Takes one word off the front of text and left-adjusts the remainder at the old length, so
// repeated calls walk through the items. A blank text returns early and leaves word as it was. A
// leading delimiter gives an empty word.
void Pdf_Cut_Word(std::string& text, std::string_view delimiters, std::string& word, char* separator) {
  if (separator) *separator = ' ';
  Pdf_Compact_Blanks(text);
  if (runtime::Trim_Right(text).empty()) return;
  const std::size_t n = text.size();
  std::string w;
  std::size_t i = 0;
  bool met = false;
  char sep = ' ';
  while (i < n) {
    const char c = text[i];
    if (c == '\\') {
      // The backslash and its successor go into the word together, which hides an escaped
      // delimiter from the test below.
      w += c;
      if (i + 1 < n) w += text[i + 1];
      i += 2;
      continue;
    }
    if (delimiters.find(c) != std::string_view::npos) {
      met = true;
      sep = c;
      ++i;
      // A blank before another delimiter belongs to it: with " ," as delimiters, "a , b" gives
      // word "a", separator "," and remainder "b", not an empty item between.
      if (c == ' ' && i < n && text[i] != ' ' && delimiters.find(text[i]) != std::string_view::npos) {
        sep = text[i];
        ++i;
      }
      break;
    }
    w += c;
    ++i;
  }
  word = std::string(runtime::Trim_Right(w));
  // Without a delimiter the whole text was the word, so the remainder is blank and a splitting
  // loop ends.
  std::string rest = met ? text.substr(i) : std::string();
  pad_to(rest, n);
  left_adjust(rest);
  text = rest;
  if (separator) *separator = met ? sep : ' ';
}

void Pdf_Split_Items(std::string_view text, std::string_view delimiters, std::vector<std::string>& items,
                     int& count) {
  std::string work(text);
  Pdf_Compact_Blanks(work);
  items.clear();
  count = 0;
  // Each pass uses up at least one character, so the loop ends. With "," as delimiter, "a,,b"
  // gives three items, the middle one empty, while "a," gives just one because the remainder is
  // blank.
  while (!runtime::Trim_Right(work).empty()) {
    std::string item;
    Pdf_Cut_Word(work, delimiters, item);
    item.resize(std::max<std::size_t>(item.size(), 1), ' ');
    // Must follow the cut: "a\,b,c" is first cut into "a\,b" and "c", and only then does the first
    // become "a,b".
    Pdf_Remove_Escapes(item);
    items.push_back(std::string(runtime::Trim_Right(item)));
    ++count;
  }
}

std::string Pdf_Upper_Case(std::string_view text) { return change_case(text, true); }
std::string Pdf_Lower_Case(std::string_view text) { return change_case(text, false); }

void Pdf_Delete_First(std::string& text, std::string_view substring) {
  const std::string_view sub = runtime::Trim_Right(substring);
  if (sub.empty()) return;
  const std::size_t p = text.find(sub);
  if (p == std::string::npos) return;
  const std::size_t n = text.size();
  text.erase(p, sub.size());
  text.append(n - text.size(), ' ');
}

// The search restarts from the front after each removal, so matches formed by joining the two
// sides go too: deleting "ab" from "aabb" leaves only blanks.
void Pdf_Delete_All(std::string& text, std::string_view substring) {
  const std::string_view sub = runtime::Trim_Right(substring);
  if (sub.empty()) return;
  // Each removal shortens the trimmed text, so the loop ends.
  while (text.find(sub) != std::string::npos) Pdf_Delete_First(text, sub);
}

void Pdf_Shift_Text(std::string& text, int n) {
  const auto len = static_cast<long>(text.size());
  if (n == 0) return;
  // Shifts of the full length or more blank the text here, which keeps the substr and size
  // arithmetic below in range.
  if (std::labs(n) >= len) {
    text.assign(text.size(), ' ');
    return;
  }
  // Positive n moves right and negative n left, and characters pushed over the edge are lost:
  // "abcd" becomes " abc" for 1 and "bcd " for -1.
  if (n > 0) {
    text = std::string(static_cast<std::size_t>(n), ' ') + text.substr(0, static_cast<std::size_t>(len - n));
  } else {
    text = text.substr(static_cast<std::size_t>(-n)) + std::string(static_cast<std::size_t>(-n), ' ');
  }
}

void Pdf_Insert_Text(std::string& text, std::string_view insertion, int position) {
  const std::size_t n = text.size();
  if (position < 1 || static_cast<std::size_t>(position) > n) return;
  text.insert(static_cast<std::size_t>(position - 1), runtime::Trim_Right(insertion));
  // Characters pushed past the old length are cut: inserting "XY" at position 2 of "abcd" gives
  // "aXYb".
  text.resize(n);
}

bool Pdf_Is_Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Pdf_Is_Digit(char c) { return c >= '0' && c <= '9'; }

void Pdf_Match_Delimiter(std::string_view text, int position, int& match) {
  const std::string_view t = runtime::Trim_Right(text);
  // Partners share the same index in both strings, so the order of the characters must stay
  // matched.
  static constexpr std::string_view open = "([{<", close = ")]}>";
  auto say = [](char c, std::string_view what) { runtime::Write_Record(6, std::string(1, c) + std::string(what)); };
  if (position < 1 || static_cast<std::size_t>(position) > t.size()) {
    const char c = position >= 1 && static_cast<std::size_t>(position) <= text.size()
                       ? text[static_cast<std::size_t>(position - 1)]
                       : ' ';
    say(c, " has no matching delimiter");
    return;
  }
  const char c = t[static_cast<std::size_t>(position - 1)];
  const std::size_t o = open.find(c), k = close.find(c);
  if (o == std::string_view::npos && k == std::string_view::npos) {
    say(c, " is not a valid delimiter");
    return;
  }
  const bool forward = o != std::string_view::npos;
  const char partner = forward ? close[o] : open[k];
  // Counts nesting of this bracket kind only; other kinds are passed over. In "(a(b)c)" from
  // position 1 the level goes 2, 1, 0 and match becomes 7.
  int level = 1;
  for (long i = position - 1 + (forward ? 1 : -1); i >= 0 && i < static_cast<long>(t.size());
       i += forward ? 1 : -1) {
    const char x = t[static_cast<std::size_t>(i)];
    if (x == c) ++level;
    else if (x == partner && --level == 0) {
      match = static_cast<int>(i) + 1;
      return;
    }
  }
  say(c, " has no matching delimiter");
}

void Pdf_Read_Data_Line(int unit, std::string& line, int& status) {
  while (true) {
    std::string rec;
    status = runtime::Read_Record(unit, rec);
    if (status != runtime::Io_Ok) return;
    // Adjusting first lets the test below recognise a comment line whose "!" is indented.
    rec = runtime::Adjust_Left(rec);
    if (!rec.empty() && rec[0] == '!') continue;
    const std::size_t p = rec.find('!');
    if (p != std::string::npos) rec.resize(p);
    if (runtime::Trim_Right(rec).empty()) continue;
    line = rec;
    status = 0;
    return;
  }
}

// Works on the digits before the exponent and then reattaches it: "1.500E+03" becomes "1.5E+03".
// One zero is put back after a bare point, so "2.000" becomes "2.0".
void Pdf_Strip_Zeros(std::string& text) {
  const std::size_t n = text.size();
  std::string body(runtime::Trim_Right(text)), expo;
  const std::size_t e = body.find_first_of("Ee");
  if (e != std::string::npos) {
    expo = body.substr(e, 10);
    body.resize(e);
  }
  body = std::string(runtime::Trim_Right(body));
  const std::size_t lead = body.find_first_not_of(' ');
  if (lead == std::string::npos || body.find_first_not_of("0 ") == std::string::npos) return;  // zeros only
  while (!body.empty() && body.back() == '0') body.pop_back();
  if (!body.empty() && body.back() == '.') body += '0';
  std::string out = body + std::string(runtime::Trim_Right(runtime::Adjust_Left(expo)));
  // The result may be longer than the input, as when "5." becomes "5.0", so the length grows
  // rather than cutting it.
  pad_to(out, std::max(n, out.size()));
  text = out;
}

void Pdf_Read_Double(std::string_view text, double& value, int& status) {
  double v = 0;
  status = read_number(text, v);
  if (status == 0) value = v;
}

void Pdf_Read_Real(std::string_view text, float& value, int& status) {
  double v = 0;
  status = read_number(text, v);
  if (status != 0) return;
  // The limit is the largest finite float; the check must precede the cast, which is undefined for
  // larger values.
  if (!std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) {
    status = Number_Out_Of_Range;
    return;
  }
  value = static_cast<float>(v);
}

void Pdf_Read_Long(std::string_view text, std::int64_t& value, int& status) {
  double v = 0;
  status = read_number(text, v);
  if (status != 0) return;
  const double r = std::round(v);  // halves away from zero
  // The bound is 2^63, which a double holds exactly but the result type does not, hence >=. NaN
  // would pass the comparison, so it needs its own test.
  if (!std::isfinite(v) || std::fabs(r) >= 9223372036854775808.0) {
    status = Number_Out_Of_Range;
    return;
  }
  value = static_cast<std::int64_t>(r);
}

void Pdf_Read_Int(std::string_view text, int& value, int& status) {
  double v = 0;
  status = read_number(text, v);
  if (status != 0) return;
  // Rounding comes before the range check, so 2147483647.4 is accepted as 2147483647; 2.5 gives 3
  // and -2.5 gives -3.
  const double r = std::round(v);
  if (!std::isfinite(v) || std::fabs(r) > 2147483647.0) {
    status = Number_Out_Of_Range;
    return;
  }
  value = static_cast<int>(r);
}

int Pdf_Format_Double(double value, std::string& text, std::string_view edit) {
  return format_value(value, text, edit);
}
int Pdf_Format_Real(float value, std::string& text, std::string_view edit) { return format_value(value, text, edit); }
int Pdf_Format_Int(int value, std::string& text, std::string_view edit) { return format_value(value, text, edit); }
int Pdf_Format_Long(std::int64_t value, std::string& text, std::string_view edit) {
  // The layer writes 32-bit integers; wider values go through the double form
  // of an I edit only when they fit.
  if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    return format_value(static_cast<int>(value), text, edit);
  std::string s = std::to_string(value);
  std::string work(text.size(), ' ');
  // Digits that do not fit leave text unchanged.
  if (s.size() > work.size()) return runtime::Io_Record_Overflow;
  text = s + std::string(text.size() - s.size(), ' ');
  return runtime::Io_Ok;
}

int Pdf_Write_Named_Double(int unit, std::string_view name, double value, std::string_view edit) {
  return write_named(unit, name, value, edit);
}
int Pdf_Write_Named_Real(int unit, std::string_view name, float value, std::string_view edit) {
  return write_named(unit, name, value, edit);
}
int Pdf_Write_Named_Int(int unit, std::string_view name, int value, std::string_view edit) {
  return write_named(unit, name, value, edit);
}
// Formats through Pdf_Format_Long instead of write_named, because values beyond 32 bits take their
// own path there.
int Pdf_Write_Named_Long(int unit, std::string_view name, std::int64_t value, std::string_view edit) {
  std::string v(32, ' ');
  const int st = Pdf_Format_Long(value, v, edit);
  if (st != runtime::Io_Ok) return st;
  Pdf_Strip_Zeros(v);
  return runtime::Write_Record(unit, " " + std::string(runtime::Trim_Right(name)) + " = " +
                                         std::string(runtime::Trim_Right(v)));
}

}  // namespace qv::pdf_run_data
