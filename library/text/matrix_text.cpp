/*
 * Turns linear expressions such as a-b/2 into rows of coefficients and back, reads a change of
 * setting as a matrix with an origin, and locates characters or substrings in a text.
 * Get_Transformation_From_Text separates the two halves and passes the matrix to read_matrix,
 * which cuts it at commas for Get_Row_From_Text; that one breaks an expression into signed terms
 * and has Get_Term_Coefficient read the number left once the symbol is dealt with. Only the matrix
 * and transformation readers reset Text_Error_State; the functions beneath them just set it, so
 * that one row does not wipe the error of another.
 */
#include "library/text/matrix_text.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::text {

namespace {

constexpr std::size_t npos = std::string::npos;
const char* const illegal = " The provided symbol is illegal: ";

// A real in list-directed form ('2', '-0.5', '1.5e-3'); a blank text, a null
// item or a value that is not finite is no number.
bool read_real(std::string_view s, float& v) {
  // The read can succeed without storing anything when the item is null; the NaN then remains and
  // fails the isfinite test. `v` changes on success only.
  float x = std::numeric_limits<float>::quiet_NaN();
  if (runtime::List_Read_Text(s, {x}) != runtime::Io_Ok || !std::isfinite(x)) return false;
  v = x;
  return true;
}

char symbol(std::string_view symbols, int i) {
  return static_cast<std::size_t>(i) < symbols.size() ? symbols[static_cast<std::size_t>(i)] : '\0';
}

// Positions (0-based) of `c` outside double quotes; an unclosed quote quotes
// the rest.
std::vector<std::size_t> unquoted(std::string_view s, char c) {
  std::vector<std::size_t> at;
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"')
      quoted = !quoted;
    else if (!quoted && s[i] == c)
      at.push_back(i);
  }
  return at;
}

// The first and the last comma divide the rows. Without a comma the whole text is the third row,
// and with a single one the middle row is empty; an empty row has no term with a symbol and gives
// zeros.
void read_matrix(std::string_view text, math3d::Matrix3<float>& m, std::string_view symbols) {
  const std::size_t first = text.find(','), last = text.rfind(',');
  std::string_view e[3];
  if (first == npos) {
    e[2] = text;
  } else {
    e[0] = text.substr(0, first);
    e[1] = first == last ? std::string_view() : text.substr(first + 1, last - first - 1);
    e[2] = text.substr(last + 1);
  }
  for (int i = 1; i <= 3; ++i) {
    Row3 row{};
    Get_Row_From_Text(without_blanks(e[i - 1]), row, symbols);
    for (int j = 1; j <= 3; ++j) m(i, j) = row[static_cast<std::size_t>(j - 1)];
  }
}

void append_error(std::string_view prefix, std::string_view suffix = {}) {
  const std::string before(Text_Error_State.message.trimmed());
  lib::Set_Error(Text_Error_State, std::string(prefix) + before + std::string(suffix));
}

// "1" or "-1" up to the first blank.
bool reads_as_unit(std::string_view t) {
  // The cut at a blank lets "1  +", a term with its plus appended, count as a unit, while "10"
  // does not.
  const std::string_view w = t.substr(0, t.find(' '));
  return w == "1" || w == "-1";
}

}  // namespace

void Get_Term_Coefficient(std::string_view term, float& coefficient) {
  const std::string_view t = runtime::Trim_Right(term);
  const std::size_t lead = t.find_first_not_of(' ');
  // What remains when a symbol is taken out may be a bare sign, as "-x" leaves "-"; the
  // coefficient is then 1 with that sign. A blank text counts as 1 too.
  if (lead == npos) {
    coefficient = 1.0f;
    return;
  }
  if (t.substr(lead) == "+") {
    coefficient = 1.0f;
    return;
  }
  if (t.substr(lead) == "-") {
    coefficient = -1.0f;
    return;
  }
  const std::size_t slash = t.find('/');
  if (slash != npos) {
    const std::string_view num = t.substr(0, slash), den = t.substr(slash + 1);
    float p = 0, q = 0;
    coefficient = 0.0f;
    if (!read_real(num, p)) {
      lib::Set_Error(Text_Error_State, illegal + std::string(runtime::Trim_Right(num)));
      return;
    }
    if (!read_real(den, q)) {
      lib::Set_Error(Text_Error_State, illegal + std::string(runtime::Trim_Right(den)));
      return;
    }
    if (q == 0.0f) {  // a zero denominator: no number
      lib::Set_Error(Text_Error_State, illegal + std::string(t));
      return;
    }
    coefficient = p / q;
    // Two finite numbers can still overflow in the division, as 1e30/1e-30 does in single
    // precision.
    if (!std::isfinite(coefficient)) {
      coefficient = 0.0f;
      lib::Set_Error(Text_Error_State, illegal + std::string(t));
    }
    return;
  }
  float v = 0;
  if (!read_real(t, v)) {
    coefficient = 0.0f;
    lib::Set_Error(Text_Error_State, illegal + std::string(t));
    return;
  }
  coefficient = v;
}

// With the symbols "xyz", x-y/2+1/2 splits into "x", "-y/2" and "1/2". The first becomes "1", the
// second "-1/2", and the third holds no symbol and is dropped, which gives the row 1, -0.5, 0.
// Symbols are matched in the case given.
void Get_Row_From_Text(std::string_view text, Row3& row, std::string_view symbols) {
  // Terms begin at every sign outside quotes: a '+' is dropped, a '-' stays
  // at the head of its term.
  std::vector<std::string> terms(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '+' || c == '-')) {
      if (!terms.back().empty()) terms.emplace_back();
      if (c == '-') terms.back().push_back(c);
      continue;
    }
    terms.back().push_back(c);
  }
  row = {0.0f, 0.0f, 0.0f};
  bool used[3] = {false, false, false};
  for (const std::string& raw : terms) {
    std::string term = without_blanks(raw);
    int s = -1;
    std::size_t k = npos;
    // The first symbol found, in the order of `symbols`, claims the term; in "xy" the y stays
    // behind and the number cannot be read.
    for (int i = 0; i < 3 && s < 0; ++i) {
      const char c = symbol(symbols, i);
      if (c == '\0' || c == ' ') continue;
      k = term.find(c);
      if (k != npos) s = i;
    }
    if (s < 0) continue;  // a constant term, as the 1/2 of x+1/2
    // A symbol may occur in one term per row: x+x is refused, and the elements set so far stay in
    // the row.
    if (used[s]) {
      lib::Set_Error(Text_Error_State, illegal + std::string(runtime::Trim_Right(text)));
      return;
    }
    used[s] = true;
    // 'x', 'x/2' and '-x/2' take a 1 for the symbol; '2x', '-x', '1/2x' lose it.
    const bool alone_or_over = k == 0 && (term.size() == 1 || term[1] == '/');
    const bool minus_over = k > 0 && term[k - 1] == '-' && k + 1 < term.size() && term[k + 1] == '/';
    if (alone_or_over || minus_over)
      term[k] = '1';
    else
      term.erase(k, 1);
    float coefficient = 0;
    Get_Term_Coefficient(term, coefficient);
    row[static_cast<std::size_t>(s)] = coefficient;
  }
}

void Get_Matrix_From_Text(std::string_view text, math3d::Matrix3<float>& matrix, std::string_view symbols) {
  Reset_Text_Error();
  read_matrix(text, matrix, symbols);
}

void Get_Transformation_From_Text(std::string_view text, math3d::Matrix3<float>& matrix, Row3& origin,
                                  std::string_view symbols_and_separator) {
  Reset_Text_Error();
  std::string symbols = "abc";
  char sep = ';';
  if (!symbols_and_separator.empty()) {
    symbols = std::string(symbols_and_separator.substr(0, 3));
    sep = symbols_and_separator.size() >= 4 ? symbols_and_separator[3] : ' ';
  }
  std::string t(text);
  if (const std::size_t open = t.find('('); open != npos) t[open] = ' ';
  if (const std::size_t close = t.find(')'); close != npos) t[close] = ' ';
  // The symbols are not lowered with the text, so callers have to pass them in lower case.
  // Shifting the text left keeps a blank separator from being found ahead of the first expression.
  t = runtime::Adjust_Left(Lower_Case(t));
  const std::size_t at = t.find(sep);
  if (at == npos) {
    lib::Set_Error(Text_Error_State, " No appropriate separator (" + std::string(1, sep) +
                                         ") is present in the input string:" +
                                         std::string(runtime::Trim_Right(text)));
    return;
  }
  const std::string before = t.substr(0, at), after = t.substr(at + 1);
  // The first symbol decides which half is the matrix, so a-b,a+b,2c;0,0,1/4 and
  // 0,0,1/4;a-b,a+b,2c both give the rows (1,-1,0), (1,1,0), (0,0,2) and the origin (0,0,0.25).
  const bool matrix_first = !symbols.empty() && before.find(symbols[0]) != npos;
  const std::string& matrix_part = matrix_first ? before : after;
  const std::string& origin_part = matrix_first ? after : before;
  read_matrix(matrix_part, matrix, symbols);
  if (Text_Error_State.flag) append_error(" Bad matrix setting...: ");
  const std::string_view o = runtime::Trim_Right(origin_part);
  const std::vector<std::size_t> commas = unquoted(o, ',');
  // The pieces below are cut at both commas, so their number must be settled first. The matrix has
  // been written by then and stays as read.
  if (o.find_first_not_of(' ') == npos || commas.size() != 2) {
    lib::Set_Error(Text_Error_State, " Bad origin setting...: " + std::string(o));
    return;
  }
  const std::string_view pieces[3] = {o.substr(0, commas[0]), o.substr(commas[0] + 1, commas[1] - commas[0] - 1),
                                      o.substr(commas[1] + 1)};
  for (int i = 0; i < 3; ++i) Get_Term_Coefficient(pieces[i], origin[static_cast<std::size_t>(i)]);
  if (Text_Error_State.flag) append_error(" Bad origing setting...: ", " :: " + std::string(o));
}

// A row formatted as (1,-1/2,0) yields the terms "1", "-1/2  +" and "0"; they become "a", "-b/2
// +" and nothing, and dropping the blanks and the last plus leaves a-b/2. A row of zeros gives an
// empty element, which read_matrix turns back into zeros.
void Get_Text_From_Matrix(const math3d::Matrix3<float>& matrix, runtime::Text_Ref text, std::string_view symbols) {
  std::string out;
  for (int i = 1; i <= 3; ++i) {
    const Row3 row = {matrix(i, 1), matrix(i, 2), matrix(i, 3)};
    runtime::Fixed_Text<40> v;
    Compact_Fraction_Vector_Text(row, v);
    std::string r(v.trimmed());
    r = r.substr(1, r.size() - 2);  // without the parentheses
    const std::size_t c1 = r.find(','), c2 = r.find(',', c1 + 1);
    std::string term[3] = {r.substr(0, c1), r.substr(c1 + 1, c2 - c1 - 1), r.substr(c2 + 1)};
    // A '+' goes after a term when the next element is not negative.
    if (!(row[1] < 0.0f)) term[0] += "  +";
    if (!(row[2] < 0.0f)) term[1] += "  +";
    std::string expr;
    for (int k = 0; k < 3; ++k) {
      std::string& t = term[k];
      if (t == "0" || t == "0  +") continue;  // zero coefficients vanish with their plus
      const char s = symbol(symbols, k);
      const std::size_t slash = t.find('/');
      if (slash != npos) {
        // The numerator of 11/2 also ends in 1, hence the second test; that term becomes 11a/2.
        if (slash > 0 && t[slash - 1] == '1' && reads_as_unit(t.substr(0, slash)))
          t[slash - 1] = s;  // 1/2 -> a/2, -1/3 -> -a/3
        else
          t.insert(slash, 1, s);  // 2/3 -> 2a/3
      } else if (reads_as_unit(t)) {
        t[t.find('1')] = s;  // 1 -> a, -1 -> -a
      } else if (t.size() >= 3 && t.compare(t.size() - 3, 3, "  +") == 0) {
        // The second of the two blanks before the plus takes the symbol: "2  +" becomes "2 a+",
        // and without_blanks closes the gap later.
        t[t.size() - 2] = s;  // 2 -> 2a, before the plus
      } else {
        t.push_back(s);  // -2 -> -2a, 0.1234 -> 0.1234a
      }
      expr += t;
    }
    expr = without_blanks(expr);
    if (!expr.empty() && expr.back() == '+') expr.pop_back();
    // A zero element between a positive and a negative one leaves "+-": the
    // sign of the term that follows is the sign of the whole term.
    for (std::size_t k = expr.find("+-"); k != npos; k = expr.find("+-", k)) expr.erase(k, 1);
    if (i > 1) out += ",";
    out += expr;
  }
  text.assign(out);
}

// In a,"b,c",d the commas at 2 and 8 are given, counted from 1, and the quoted one is passed over.
// A quote that is never closed ends the search with the positions found so far.
void Find_Separator_Positions(std::string_view text, char separator, lib::Vector_View<int> positions, int& count) {
  count = 0;
  const std::string_view t = runtime::Trim_Right(text);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"') {
      const std::size_t close = t.find('"', i + 1);
      if (close == npos) return;
      i = close;
      continue;
    }
    if (t[i] != separator) continue;
    if (count == positions.size()) {
      lib::Set_Error(Text_Error_State, "Find_Separator_Positions: more separators than the " +
                                           runtime::Format_Text("(i0)", {positions.size()}) +
                                           " positions the array holds");
      return;
    }
    positions(++count) = static_cast<int>(i + 1);
  }
}

// The scan advances by one character after a match, so occurrences may overlap: "aa" in "aaa" is
// found at 1 and 2. A blank pattern is empty once trimmed and matches at each position up to the
// last non-blank character.
void Find_Substring_Positions(std::string_view text, std::string_view pattern, lib::Vector_View<int> positions,
                              int& count) {
  count = 0;
  const std::string_view p = runtime::Trim_Right(pattern);
  const std::size_t last = static_cast<std::size_t>(runtime::Trimmed_Length(text));
  for (std::size_t i = 0; i < last && i + p.size() <= text.size(); ++i) {
    if (text.compare(i, p.size(), p) != 0) continue;
    if (count == positions.size()) {
      lib::Set_Error(Text_Error_State, "Find_Substring_Positions: more occurrences than the " +
                                           runtime::Format_Text("(i0)", {positions.size()}) +
                                           " positions the array holds");
      return;
    }
    positions(++count) = static_cast<int>(i + 1);
  }
}

}  // namespace text
