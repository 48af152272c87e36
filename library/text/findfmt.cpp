#include "library/text/findfmt.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <string>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::text {

namespace {

// The reader's messages, indexed by code + 2 for the codes -2 to 12; every
// code below -1 uses the first. Code 2 is kept for the callers: FindFMT never
// sets it.
constexpr std::string_view messages[] = {
    "FindFMT: data line FORTRAN read error nber:",       // -2
    "FindFMT: End of file !",                            // -1
    "FindFMT: no error",                                 //  0
    "FindFMT: empty format descriptor (0 field) !",      //  1
    "FindFMT: data string, read error !",                //  2
    "FindFMT: integer field found real !",               //  3
    "FindFMT: begged dot, sign or 'e' character !",      //  4
    "FindFMT: invalid character in an integer field !",  //  5
    "FindFMT: invalid field in format descriptor !",     //  6
    "FindFMT: invalid character in a numeric field !",   //  7
    "FindFMT: 0 character in current field !",           //  8
    "FindFMT: format string length exceeded !",          //  9
    "FindFMT: separator missing !",                      // 10
    "FindFMT: incomplete E or D format !",               // 11
    "FindFMT: incomplete number !",                      // 12
};
static_assert(std::size(messages) == 15);

constexpr int Empty_Field_Types = 1;
constexpr int Integer_Found_Real = 3;
constexpr int Misplaced_Character = 4;
constexpr int Bad_Integer_Character = 5;
constexpr int Bad_Field_Type = 6;
constexpr int Bad_Numeric_Character = 7;
constexpr int Empty_Field = 8;
constexpr int Format_Too_Short = 9;
constexpr int No_Separator = 10;
constexpr int Incomplete_Exponent = 11;
constexpr int Incomplete_Number = 12;

constexpr int Integer_Field = -1;
constexpr int Real_Field = -2;
constexpr int Text_Field_Base = 48;  // a word field's code is 48 + its width
constexpr int Max_Word_Width = 14;
// The skip of "trNN" has at most two digits, a numeric width at most three.
constexpr int Max_Skip = 99;
constexpr int Max_Number_Width = 999;
// A report line holds the data line between apostrophes up to this length.
constexpr int Quoted_Line_Limit = 129;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void add_saturating(int& counter, int n) {
  if (__builtin_add_overflow(counter, n, &counter)) counter = n > 0 ? INT_MAX : INT_MIN;
}

// The next report line; lines past the fifth are dropped.
void add_report_line(std::string_view s) {
  FindFMT_Report& r = FindFMT_Message_Lines;
  if (r.count >= FindFMT_Report_Lines) return;
  ++r.count;
  r.line(r.count).assign(s);
}

// A line number of seven digits and more is written whole.
void add_line_number_message() {
  add_report_line(" => Please check your input file at line: " +
                  runtime::Format_Text(FindFMT_Line_Number > 999999 ? "(i0)" : "(i6)", {FindFMT_Line_Number}) + " !");
}

// A failure of FindFMT with its report.
void fail(int code, std::string_view line, int column) {
  FindFMT_Error_Code = code;
  Report_FindFMT_Error(line, column);
  add_line_number_message();
}

// The format under construction: `pos` is the last character written; each
// character is written only when the format has room for it.
struct Format_Builder {
  runtime::Text_Ref f;
  int pos = 1;  // after the "("

  bool put(std::string_view s) {
    for (char c : s) {
      if (pos >= f.capacity()) return false;
      f(++pos) = c;
    }
    return true;
  }
  bool put_number(int n) {  // 0 <= n <= 999
    char d[3];
    const auto r = std::to_chars(d, d + sizeof d, n);
    return put(std::string_view(d, static_cast<std::size_t>(r.ptr - d)));
  }
  // "i12," or "f5.0,"
  bool number_field(int code, int width) {
    if (width > Max_Number_Width) return false;
    return put(code == Integer_Field ? "i" : "f") && put_number(width) &&
           put(code == Integer_Field ? "," : ".0,");
  }
  // "a3," or "tr12,a10,"
  bool text_field(int width, int skip) {
    if (skip > 0 && !(put("tr") && put_number(skip) && put(","))) return false;
    return put("a") && put_number(width) && put(",");
  }
};

}  // namespace

void Reset_FindFMT(int line_number) {
  FindFMT_Line_Number = line_number;
  FindFMT_Message_Lines.count = 0;
  for (auto& l : FindFMT_Message_Lines.lines) l.blank();
}

void Advance_FindFMT_Line(int n) { add_saturating(FindFMT_Line_Number, n); }

void Report_FindFMT_Error(std::string_view line, int column) {
  const int code = FindFMT_Error_Code;
  if (code == -1 || code == 0) return;
  FindFMT_Report& r = FindFMT_Message_Lines;
  for (auto& l : r.lines) l.blank();
  r.count = 0;

  if (code <= -2) {
    // The code is -(I/O status) - 100.
    add_report_line(" " + std::string(messages[0]) +
                    runtime::Format_Text("(i4)", {-(code + 100)}));
  } else if (code > 12) {
    add_report_line(" FMT decode error number:" + runtime::Format_Text("(i2)", {code}));
  } else {
    add_report_line(" " + std::string(messages[code + 2]));
  }

  const int n = std::max(runtime::Trimmed_Length(line), 1);
  const bool long_line = n > Quoted_Line_Limit;
  if (long_line) {
    add_report_line(" " + std::string(line.substr(0, FindFMT_Report_Width - 1)));
  } else {
    std::string quoted = " '";
    quoted.append(line.substr(0, static_cast<std::size_t>(n)));
    quoted.resize(static_cast<std::size_t>(n) + 2, ' ');  // an empty line shows as ' '
    add_report_line(quoted + "'");
  }

  // The caret stands under the failing character of line 2, except in the
  // column-1 form, which keeps its traditional shape.
  if (column == 1) {
    add_report_line("   ^----");
  } else if (column >= 2) {
    const int dashes = std::min(long_line ? column - 1 : column, FindFMT_Report_Width);
    add_report_line(" " + std::string(static_cast<std::size_t>(dashes), '-') + "^");
  }
}

void Next_FindFMT_Field_Type(int& code, std::string_view field_types, int& position, int count) {
  code = 0;
  if (position >= count) {
    if (position < INT_MAX) ++position;
    return;
  }
  ++position;
  const char c = static_cast<std::size_t>(position) <= field_types.size() && position >= 1
                     ? field_types[static_cast<std::size_t>(position - 1)]
                     : ' ';
  if (c == 'I') {
    code = Integer_Field;
  } else if (c == 'F') {
    code = Real_Field;
  } else if (c >= '1' && c <= '9') {
    code = c;  // 48 + the digit: the word's maximum width
  } else if (c >= 'A' && c <= 'E') {
    code = Text_Field_Base + 10 + (c - 'A');
  } else {
    FindFMT_Error_Code = Bad_Field_Type;
  }
}

void Scan_FindFMT_Text_Field(int& code, std::string_view line, int end, int& position, int& skip) {
  FindFMT_Error_Code = 0;
  skip = 0;
  end = std::clamp(end, 0, static_cast<int>(line.size()));
  const int m = std::clamp(code - Text_Field_Base, 1, Max_Word_Width);
  code = Text_Field_Base + m;
  const int p = std::max(position, 0);
  if (p >= end) return;  // nothing left: the word reads as blanks

  // i is the last column passed over.
  int i = p;
  if (p >= 2) {
    // After a word or number of two or more columns a blank or a tab must
    // separate this word from it; after column 1 none is looked for.
    const char c = line[static_cast<std::size_t>(p)];
    if (c != ' ' && c != '\t') {
      FindFMT_Error_Code = No_Separator;
      position = p + 1;
      return;
    }
    i = p + 1;
    skip = 1;
  }
  while (i < end && line[static_cast<std::size_t>(i)] == ' ') {
    ++i;
    ++skip;
  }
  if (skip > Max_Skip) {
    FindFMT_Error_Code = No_Separator;
    position = std::min(i + 1, end);
    return;
  }
  if (i >= end) {  // the line ends in the blanks
    position = i;
    return;
  }
  int j = i;
  while (j < end && j - i < m && line[static_cast<std::size_t>(j)] != ' ' &&
         line[static_cast<std::size_t>(j)] != '\t')
    ++j;
  if (j == i) {  // a tab where the word should begin
    FindFMT_Error_Code = Empty_Field;
    position = i + 1;
    return;
  }
  code = Text_Field_Base + (j - i);
  position = j;
}

void Scan_FindFMT_Number_Field(int code, std::string& line, int end, int& position, int& width) {
  FindFMT_Error_Code = 0;
  width = 0;
  end = std::clamp(end, 0, static_cast<int>(line.size()));
  const bool integer = code == Integer_Field;
  const int p = std::max(position, 0);
  auto at = [&](int col) { return line[static_cast<std::size_t>(col - 1)]; };
  auto failure = [&](int err, int col) {
    FindFMT_Error_Code = err;
    position = col;
  };

  // Leading part: blanks and signs ('  -5', '+-5'); i is the last column consumed.
  int i = p;
  bool after_sign = false;
  for (;;) {
    if (i >= end) {
      // Only blanks and signs were left: '5 -'.
      if (after_sign) return failure(Incomplete_Number, end);
      width = i - p;
      position = i;
      return;
    }
    const int col = i + 1;
    const char c = at(col);
    if (c == ' ') {
      if (after_sign) return failure(Incomplete_Number, col);  // '- 5'
    } else if (is_sign(c)) {
      after_sign = true;
    } else if (c == '\t') {
      if (after_sign) return failure(Incomplete_Number, col);
      if (col == p + 1 && p >= 1) {
        // A tab separating this item from the one before is a blank, so
        // that the caller's read of the line skips it.
        line[static_cast<std::size_t>(col - 1)] = ' ';
      } else {
        // Any other tab ends the field at what was consumed ('5<tab><tab>6'
        // gives i1 for the second item).
        width = i - p;
        position = i;
        return;
      }
    } else {
      break;
    }
    i = col;
  }

  // First significant character.
  int col = i + 1;
  char c = at(col);
  if (p >= 2 && i == p) return failure(No_Separator, col);  // 'ab12' with "2I"
  bool dot = false;
  if (c == '.') {
    if (integer) return failure(Integer_Found_Real, col);
    dot = true;
  } else if (is_exponent_letter(c)) {
    return failure(integer ? Bad_Integer_Character : Incomplete_Exponent, col);
  } else if (!is_digit(c)) {
    return failure(Bad_Numeric_Character, col);
  }
  i = col;

  // The rest of the item, up to a blank, a tab or a sign that begins the next one.
  char prev = c;
  bool prev_sign = false;
  while (i < end) {
    col = i + 1;
    c = at(col);
    if (is_digit(c)) {
    } else if (c == '.') {
      if (dot) return failure(Misplaced_Character, col);  // '1.2.3'
      if (integer) return failure(Integer_Found_Real, col);
      dot = true;
    } else if (c == ' ' || c == '\t') {
      if (prev_sign) return failure(Incomplete_Number, col);  // '1e- 5'
      break;
    } else if (is_sign(c)) {
      if (prev_sign) return failure(Misplaced_Character, col);
      // '1.5e-3' keeps its exponent sign; in '12-3' the sign begins the next item.
      if (integer || !is_exponent_letter(prev)) break;
    } else if (is_exponent_letter(c)) {
      if (prev_sign) return failure(Incomplete_Exponent, col);
      if (is_exponent_letter(prev) && upper(prev) == upper(c)) return failure(Misplaced_Character, col);
      // Accepted in integer fields too ('1e5' is i3); the caller's read decides.
    } else {
      return failure(Bad_Numeric_Character, col);
    }
    prev = c;
    prev_sign = is_sign(c);
    i = col;
  }
  width = i - p;
  position = i;
}

void FindFMT(int unit, std::string& line, std::string_view field_types, runtime::Text_Ref format,
             int echo_unit) {
  format.assign("()");
  Format_Builder fmt{format};
  FindFMT_Error_Code = 0;
  add_saturating(FindFMT_Line_Number, 1);

  const std::string types = Upper_Case(field_types);
  const int n_fields = runtime::Trimmed_Length(types);
  if (n_fields == 0) return fail(Empty_Field_Types, line, 0);

  int end = 0;
  if (unit <= 0) {
    end = runtime::Trimmed_Length(line);
  } else {
    for (;;) {
      std::string record;
      const int status = runtime::Read_Record(unit, record);
      if (status < 0) {
        line.clear();
        FindFMT_Error_Code = -1;
        add_report_line(" => Non FATAL End of file !,  logical unit: " +
                        runtime::Format_Text("(i4)", {unit}));
        return;
      }
      if (status > 0) {
        line.clear();  // no line was read
        return fail(-status - 100, line, 0);
      }
      line = runtime::Adjust_Left(record);
      end = runtime::Trimmed_Length(line);
      // The echo is a courtesy listing of the input: a failure to write it
      // does not change what was read.
      if (echo_unit > 0) runtime::Write_Record(echo_unit, std::string_view(line).substr(0, end));
      if (end > 0 && line[0] != '!' && line[0] != '#') break;
      add_saturating(FindFMT_Line_Number, 1);  // a comment or blank line
    }
  }

  int p = 0;   // last column of the line consumed
  int tp = 0;  // last field type taken
  bool exhausted = false;
  for (;;) {
    int code = 0;
    Next_FindFMT_Field_Type(code, types, tp, n_fields);
    if (FindFMT_Error_Code != 0) return fail(FindFMT_Error_Code, line, p);
    if (code == 0) break;
    bool room = true;
    if (exhausted) {
      // The items missing at the end of the line read as 0 or blanks.
      room = code < 0 ? fmt.number_field(code, 1) : fmt.text_field(code - Text_Field_Base, 1);
    } else if (code < 0) {
      int width = 0;
      Scan_FindFMT_Number_Field(code, line, end, p, width);
      if (FindFMT_Error_Code != 0) return fail(FindFMT_Error_Code, line, p);
      if (width == 0) {  // an empty line given directly, or a line that begins with a tab
        FindFMT_Error_Code = Empty_Field;
        return;
      }
      room = fmt.number_field(code, width);
    } else {
      int skip = 0;
      Scan_FindFMT_Text_Field(code, line, end, p, skip);
      if (FindFMT_Error_Code != 0) return fail(FindFMT_Error_Code, line, p);
      room = fmt.text_field(code - Text_Field_Base, skip);
    }
    if (!room) return fail(Format_Too_Short, line, p);
    if (p >= end) exhausted = true;
  }
  format(fmt.pos) = ')';  // over the last ','
}

}  // namespace text
