/*
 * Converts symmetry operators, magnetic parts, site codes, basis changes and translations between
 * text and numbers. The coordinate reader hands one field at a time to a scanner that collects
 * letters, signs and numbers in a small record, then copies that record into a matrix row and a
 * translation component. The magnetic reader runs a similar but separate scan in u, v, w. Both
 * report through the shared Symmetry_Error_State, which they clear first, so a caller must test
 * the flag before the next read. The writers build rows with common helpers and assign the
 * finished string to the caller's text.
 */
#include "library/spacegroups/symop_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/edit_format.h"

namespace qv::symmetry {

namespace {

// Column 0..2 of a coordinate letter, -1 for any other character.
int coordinate_column(char c) {
  switch (c) {
    case 'x': case 'X': return 0;
    case 'y': case 'Y': return 1;
    case 'z': case 'Z': return 2;
    default: return -1;
  }
}

// A plain range test does not depend on the locale and accepts negative char values, which
// std::isdigit does not.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns void, so the void readers can set the error and leave in one statement with "return
// fail(...)". read_field has to return false itself.
void fail(std::string_view message) { lib::Set_Error(Symmetry_Error_State, message); }

// A free-format integer ("3", " +12 "): blanks around an optional sign and
// digits, nothing else (a list-directed read alone would take "/" or "," as
// an empty item and succeed).
bool read_integer(std::string_view s, int& v) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return false;
  // The first character is not a blank, so something is left after trimming and s[0] exists.
  s = runtime::Trim_Right(s.substr(a));
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // A sign without digits is refused here, before the digit loop could pass over nothing and
  // succeed.
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (!is_digit(s[i])) return false;
  return runtime::List_Read_Text(s, {v}) == runtime::Io_Ok;
}

// One field of a coordinate triplet, read from text[pos-1...] up to the
// trimmed length L. Returns false when the reader must stop (error set).
struct Triplet_Field {
  int row[3] = {0, 0, 0};
  bool touched[3] = {false, false, false};
  float t = 0.0f;       // the magnitude of the translation
  int t_sign = 1;       // the sign in force at the last digit
  // Set by any character other than a blank or a separator, so even a lone sign makes the field
  // count as filled.
  bool content = false;
  bool separated = false;  // ended by "," or "*"
};

// Scans one character at a time with s as the sign and k as the coefficient for the next letter.
// pos is 1-based and ends up just past the separator, where the next field starts. For "1/2-x" the
// digits give t = 1 and den = 2, the "-" triggers the division to 0.5, and x then gets -1, while
// t_sign keeps the + that stood at the digits.
bool read_field(std::string_view text, int L, int& pos, Triplet_Field& f) {
  int s = 1, k = 1;
  bool fraction = false, decimal = false;
  float scale = 1.0f;     // 10^n for the n-th decimal place
  float den = 0.0f;       // denominator being read after "/"
  bool pending = false;   // den holds digits not yet divided into t
  // Finishes a denominator once its digits are complete. Dividing digit by digit would be wrong:
  // in "1/12" den grows to 1 and then 12 before t becomes 1/12.
  auto divide = [&]() {
    pending = false;
    if (den == 0.0f) {
      fail(" Zero denominator in operator string");
      return false;
    }
    f.t /= den;
    den = 0.0f;
    return true;
  };
  while (pos <= L) {
    const char c = text[static_cast<std::size_t>(pos - 1)];
    // The last character sees a blank as its neighbour, so text is not read past L and a final
    // digit counts as part of a number.
    const char next = pos < L ? text[static_cast<std::size_t>(pos)] : ' ';
    const bool coefficient = is_digit(c) && coordinate_column(next) >= 0;
    // Must run before c is handled: anything but a further denominator digit ends the denominator,
    // including a blank, a separator or a digit that belongs to a letter. A zero denominator is
    // therefore caught even when a comma follows it.
    if (pending && !(is_digit(c) && fraction && !coefficient) && !divide()) return false;
    ++pos;
    if (c == ' ') continue;
    if (c == ',' || c == '*') {
      f.separated = true;
      break;
    }
    f.content = true;
    if (const int col = coordinate_column(c); col >= 0) {
      // Assigns and does not add, so a repeated letter keeps its last value: "x+x" gives 1. Sign
      // and coefficient then return to 1 for the next letter.
      f.row[col] = s * k;
      f.touched[col] = true;
      s = 1;
      k = 1;
    } else if (c == '+') {
      s = 1;
    } else if (c == '-') {
      s = -1;
    } else if (c == '/') {
      fraction = true;
    } else if (c == '.') {
      decimal = true;
    } else if (is_digit(c)) {
      const int d = c - '0';
      f.t_sign = s;
      if (coefficient) {
        k = d;  // only the single digit before the letter counts
      } else if (fraction) {
        den = 10.0f * den + static_cast<float>(d);
        pending = true;
      } else if (decimal) {
        scale *= 10.0f;
        // For "0.25" scale goes 10, 100 and t goes 0.2, 0.25.
        f.t += static_cast<float>(d) / scale;
      } else {
        f.t = 10.0f * f.t + static_cast<float>(d);
      }
      if (!std::isfinite(f.t)) {
        fail(" Number too large in operator string");
        return false;
      }
    } else {
      fail(std::string(" Invalid character... ") + c + " in operator string");
      return false;
    }
  }
  // A denominator that runs to the end of the text has had no following character to trigger its
  // division.
  return !pending || divide();
}

}  // namespace

void Read_SymOp_String(std::string_view text, int start, math3d::Matrix3<int>& rotation,
                       math3d::Vector3<float>* translation, bool check_determinant) {
  lib::Clear_Error(Symmetry_Error_State);
  rotation = math3d::Matrix3<int>{};
  if (translation != nullptr) *translation = {0.0f, 0.0f, 0.0f};
  const int L = runtime::Trimmed_Length(text);
  int pos = std::max(start, 1);
  bool short_of_fields = false;
  for (int j = 1; j <= 3; ++j) {
    // Reached with a blank text, a start beyond the text, or a separator as the last character, as
    // in "x,y,".
    if (pos > L) return fail(" Blank operator field");
    const int field_start = pos;
    Triplet_Field f;
    const bool ok = read_field(text, L, pos, f);
    // Copied before ok is tested, so a field that fails halfway still leaves the letters it had
    // read in the matrix.
    for (int c = 0; c < 3; ++c)
      if (f.touched[c]) rotation(j, c + 1) = f.row[c];
    if (!ok) return;
    if (!f.content) return fail(" Blank operator field");
    if (translation != nullptr) (*translation)[static_cast<std::size_t>(j - 1)] = static_cast<float>(f.t_sign) * f.t;
    if (!f.separated) {
      // The text ended inside this field: the next row reads it again.
      pos = field_start;
      if (j < 3) short_of_fields = true;
    }
  }
  if (check_determinant && math3d::Determinant_3x3_Int(rotation) == 0)
    return fail(std::string(" The above operator is wrong: ") + std::string(text));
  if (short_of_fields) fail(" Blank operator field");
}

void Read_Magnetic_SymOp_String(std::string_view text, math3d::Matrix3<int>& matrix, float& value,
                                bool check_determinant) {
  lib::Clear_Error(Symmetry_Error_State);
  matrix = math3d::Matrix3<int>{};
  value = 0.0f;
  // Everything below works on the left-adjusted, lower-cased copy, so that a
  // leading blank moves the comma, the "*" and the keyword alike.
  const std::string w = runtime::Adjust_Left(text::Lower_Case(text));
  // The last comma divides the fields from the value. In "u,v,w" that leaves "w" as the value text
  // and only two fields, so row 3 reads v again and the text is reported as too short.
  const std::size_t comma = w.rfind(',');
  const std::size_t tail = comma == std::string::npos ? 0 : comma + 1;
  float v = 0.0f;
  // Done before the fields are scanned, so value may already be set when a later field fails.
  if (runtime::List_Read_Text(std::string_view(w).substr(tail), {v}) == runtime::Io_Ok && std::isfinite(v))
    value = v;

  // Without a comma the limit is 0, the scan loop does not run and the first field is reported as
  // blank.
  const int limit = comma == std::string::npos ? 0 : static_cast<int>(comma);  // 0-based, exclusive
  int pos = (w.compare(0, 4, "msym") == 0 || w.compare(0, 4, "dsym") == 0) ? 5 : 0;
  auto whole = [&](std::string_view what) { return std::string(what) + std::string(text); };
  bool short_of_fields = false;
  for (int j = 1; j <= 3; ++j) {
    const int field_start = pos;
    int sign = 1;
    bool content = false, separated = false;
    while (pos < limit) {
      const char c = w[static_cast<std::size_t>(pos++)];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        separated = true;
        break;
      }
      content = true;
      if (c == 'u' || c == 'v' || c == 'w') {
        // Letters map to 1-based columns by their distance from "u": for "v" that is 1 + 1 = 2.
        matrix(j, c - 'u' + 1) = sign;
        sign = 1;
      } else if (c == '+') {
        sign = 1;
      } else if (c == '-') {
        sign = -1;
      } else {
        return fail(std::string(" Invalid character... ") + c + " in Sym. Op.");
      }
    }
    if (!content) return fail(whole(" Blank operator field "));
    // Normal for the third field, which stops at the limit because the last comma lies outside it.
    // For an earlier field it means the text is short.
    if (!separated) {
      pos = field_start;
      if (j < 3) short_of_fields = true;
    }
  }
  if (check_determinant && math3d::Determinant_3x3_Int(matrix) == 0)
    return fail(whole(" The above operator is wrong "));
  if (short_of_fields) fail(whole(" Blank operator field "));
}

void Parse_Site_Symm_Code(std::string_view code, int& op_number, math3d::Vector3<float>& translation) {
  // These defaults are the answer for every early return below. The outputs change again only once
  // both number parts have been accepted, so a bad translation part also discards a good operator
  // number.
  op_number = 1;
  translation = {0.0f, 0.0f, 0.0f};
  // Adjusting before cutting keeps leading blanks from using up the 20 characters.
  const std::string buf = runtime::Adjust_Left(code).substr(0, 20);
  const int L = runtime::Trimmed_Length(buf);
  if (L == 0) return;
  const std::size_t u = buf.find('_');
  const std::size_t dot = buf.find('.');
  const std::size_t first = u == std::string::npos ? 0 : u + 1;
  const std::size_t last = dot == std::string::npos ? static_cast<std::size_t>(L) : dot;  // exclusive
  int n = 0;
  const std::string_view number = first < last ? std::string_view(buf).substr(first, last - first) : "";
  if (!read_integer(number, n)) return;
  // Stands for no translation, since each digit minus 5 is 0.
  int m = 555;
  if (dot != std::string::npos) {
    const std::string_view digits = std::string_view(buf).substr(dot + 1, static_cast<std::size_t>(L) - dot - 1);
    if (!read_integer(digits, m) || m < 0 || m > 999) return;
  }
  op_number = n;
  // For 546: 546 / 100 - 5 = 0, 46 / 10 - 5 = -1 and 6 - 5 = 1.
  translation = {static_cast<float>(m / 100 - 5), static_cast<float>((m % 100) / 10 - 5),
                 static_cast<float>(m % 10 - 5)};
}

// ---- Writers --------------------------------------------------------------

namespace {


// The three components by Fraction_Text, separated by ",", a blank where a
// plus sign stood: (0, 1/2, -1/4) gives "0, 1/2,-1/4".
std::string fraction_list(const math3d::Vector3<float>& v) {
  std::string t;
  for (float x : v) t += text::fraction_string(x) + ",";
  t.pop_back();  // the final ","
  for (char& c : t)
    if (c == '+') c = ' ';
  return t;
}

// Row i of a triplet: "-x+y+1/3", "2x+0.1234", "1/2", "" for a zero row.
std::string triplet_row(const math3d::Matrix3<int>& r, const math3d::Vector3<float>& t, int i) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string row;
  for (int j = 1; j <= 3; ++j) {
    const int c = r(i, j);
    const char l = letters[j - 1];
    if (c == 1) {
      row += '+';
      row += l;
    } else if (c == -1) {
      row += '-';
      row += l;
    } else if (c != 0) {
      // I3: a coefficient outside -99..999 comes out as "***".
      row += text::without_blanks((c > 0 ? "+" : "") + runtime::Format_Text("(I3)", {c}) + l);
    }
  }
  const float ti = t[static_cast<std::size_t>(i - 1)];
  // A translation that is not a number fails this comparison and is left out as well.
  if (std::fabs(ti) > 0.0002f) row += text::fraction_string(ti);
  // Only the leading plus is dropped; later ones separate the terms.
  if (!row.empty() && row[0] == '+') row.erase(0, 1);
  return row;
}

std::string triplet(const math3d::Matrix3<int>& r, const math3d::Vector3<float>& t) {
  return triplet_row(r, t, 1) + "," + triplet_row(r, t, 2) + "," + triplet_row(r, t, 3);
}

}  // namespace

void Write_SymOp_Triplet(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& translation,
                         runtime::Text_Ref text) {
  text.assign(triplet(rotation, translation));
}

void Write_Transform_Text(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& origin,
                          runtime::Text_Ref text, bool form) {
  // The zero translation keeps shifts out of the basis part, as the origin is written separately.
  std::string basis = triplet(rotation, {0.0f, 0.0f, 0.0f});
  // x, y and z occur in the triplet only as coordinate letters, so shifting them to a, b, c leaves
  // numbers and signs alone.
  for (char& c : basis)
    if (c >= 'x' && c <= 'z') c = static_cast<char>(c - 'x' + 'a');
  const std::string shift = text::without_blanks(fraction_list(origin));
  if (form)
    text.assign("(" + basis + "; " + shift + ")");
  else
    text.assign("(" + shift + "; " + basis + ")");
}

void Write_Translation_Text(const math3d::Vector3<float>& vector, runtime::Text_Ref text) {
  text.assign("(" + fraction_list(vector) + ")");
}

void Format_Site_Symm_Code(int n, const math3d::Vector3<float>& translation, runtime::Text_Ref code) {
  code.blank();
  if (n <= 0) return;
  std::string c = "_" + std::string(runtime::Trim_Right(runtime::Adjust_Left(runtime::Format_Text("(I3)", {n}))));
  std::string digits;
  bool shifted = false;
  for (float t : translation) {
    // I1 of nint(t) + 5: "*" outside 0..9, and for a value that is no number.
    if (std::isfinite(t) && std::fabs(t) < 1.0e6f) {
      const int d = static_cast<int>(std::lround(t)) + 5;
      digits += runtime::Format_Text("(I1)", {d});
      // Compares the rounded digit, so a component of 0.3 counts as no shift. One shifted
      // component is enough to have all three digits written.
      shifted = shifted || d != 5;
    } else {
      digits += '*';
      shifted = true;
    }
  }
  if (shifted)
    c += "." + digits;
  else if (c == "_1")
    return;
  code.assign(c);
}

}  // namespace symmetry
