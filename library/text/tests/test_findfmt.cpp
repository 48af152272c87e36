/*
 * Checks how FindFMT derives a read format from a data line and a string of field types, and what
 * it reports when it cannot. Tables of small lines fix the format, the error code and the report
 * text, while two random tests cover well-formed lines and junk. Lines are passed directly as unit
 * 0 or read from units connected to memory. Error code, line number and message lines are state
 * kept between calls, so most tests begin with Reset_FindFMT, and those that use units also reset
 * the units.
 */
#include "library/text/findfmt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

using namespace qv;

using runtime::Fixed_Text;
using text::FindFMT_Error_Code;
using text::FindFMT_Line_Number;
using text::FindFMT_Message_Lines;

namespace {

// The number 12 also stands in the expected end-of-file messages, which must change with it.
constexpr int Data_Unit = 12;
constexpr int Echo_Unit = 13;

// Message lines are numbered from 1 and padded with blanks; trimming lets the tests compare them
// with short literals.
std::vector<std::string> report() {
  std::vector<std::string> out;
  for (int i = 1; i <= FindFMT_Message_Lines.count; ++i)
    out.emplace_back(FindFMT_Message_Lines.line(i).trimmed());
  return out;
}

// The number is right-aligned in six columns, so 12 gets four blanks ahead of it. More than six
// digits would make the unsigned difference wrap round.
std::string line_number_message(int n) {
  std::string digits = std::to_string(n);
  return " => Please check your input file at line: " + std::string(6 - digits.size(), ' ') + digits +
         " !";
}

// Reads `line` back with `format` and gives each item as text: integers and
// reals in C's shortest form, words trimmed.
std::vector<std::string> read_back(const std::string& line, std::string_view types,
                                   std::string_view format, int* status) {
  // The three vectors get their full size before any item is made, because the items refer to
  // their elements and a later reallocation would leave them dangling. Each field uses the slot of
  // its own index in one vector.
  const std::size_t n = types.size();
  std::vector<int> ints(n);
  std::vector<float> reals(n);
  std::vector<Fixed_Text<14>> words(n);
  std::vector<runtime::In_Item> items;
  for (std::size_t k = 0; k < n; ++k) {
    const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(types[k])));
    if (t == 'I') {
      items.emplace_back(ints[k]);
    } else if (t == 'F') {
      items.emplace_back(reals[k]);
    } else {
      // A digit is the word's width itself and letters go on from 10, so E is 14, the most a word
      // here can hold. A later letter would run past it.
      const int m = t <= '9' ? t - '0' : 10 + (t - 'A');
      items.emplace_back(runtime::Text_Ref(words[k].data(), m));
    }
  }
  runtime::Edit_Format fmt;
  *status = runtime::Parse_Edit_Format(format, fmt);
  // A format that does not parse is not used for reading, and its status goes back to the caller.
  if (*status == runtime::Io_Ok) *status = runtime::Read_Internal(line, fmt, items);
  std::vector<std::string> out;
  for (std::size_t k = 0; k < n; ++k) {
    const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(types[k])));
    if (t == 'I')
      out.push_back(std::to_string(ints[k]));
    else if (t == 'F')
      out.push_back(std::to_string(reals[k]));
    else
      out.emplace_back(words[k].trimmed());
  }
  return out;
}

}  // namespace

// Lines given directly (unit 0): analysed as they are, neither left-adjusted
// nor tested for comments. `caret` is the report's third line ("" for none);
// `items` are what the line, read with the format, must give (reals as
// std::to_string prints them).
TEST(FindFMT, BuildsTheFormatOrReportsTheFailingColumn) {
  // In the first row i2 takes columns 1 and 2, f5.0 takes the two blanks together with 3.5, tr1
  // skips a blank and a3 takes the word. The point in the data overrides the 0 decimals of f5.0.
  const struct {
    std::string line, types;
    int code;
    std::string format, caret;
    std::vector<std::string> items;
  } cases[] = {
      {"12  3.5 abc", "IFA", 0, "(i2,f5.0,tr1,a3)", "", {"12", "3.500000", "abc"}},
      {"12  3.5 abc", "ifa", 0, "(i2,f5.0,tr1,a3)", "", {"12", "3.500000", "abc"}},
      {"1   2", "III", 0, "(i1,i4,i1)", "", {"1", "2", "0"}},
      {"1.5", "I", 3, "", " --^", {}},
      {"1.2.3", "F", 4, "", " ----^", {}},
      {"1e5", "I", 0, "(i3)", "", {}},  // accepted here; the read itself refuses it
      {"E5", "F", 11, "", "   ^----", {}},
      {"e5", "I", 5, "", "   ^----", {}},
      {".5", "I", 3, "", "   ^----", {}},
      {"- 5", "F", 12, "", " --^", {}},
      {"1x", "F", 7, "", " --^", {}},
      {"x", "I", 7, "", "   ^----", {}},
      {"5-", "F", 0, "(f1.0)", "", {"5.000000"}},
      {"12-3", "II", 0, "(i2,i2)", "", {"12", "-3"}},
      {"-5 -.5 1.5d+3 2e-1", "IFFF", 0, "(i2,f4.0,f7.0,f5.0)", "",
       {"-5", "-0.500000", "1500.000000", "0.200000"}},
      {"+-5", "I", 0, "(i3)", "", {}},  // several signs pass here; the read refuses them
      {"1e+-5", "F", 4, "", " ----^", {}},
      {"1ee5", "F", 4, "", " ---^", {}},
      {"1e-e", "F", 11, "", " ----^", {}},
      {"1e- 5", "F", 12, "", " ----^", {}},
      {"1e+5", "II", 0, "(i2,i2)", "", {}},  // the sign ends an integer item
      {"5 -", "II", 12, "", " ---^", {}},
      {"abc def", "AA", 0, "(a3,tr1,a3)", "", {"abc", "def"}},
      {"abc,def", "AA", 0, "(a7,tr1,a10)", "", {"abc,def", ""}},
      {"abcdefghijk", "9", 0, "(a9)", "", {"abcdefghi"}},
      {"abcdefghijk", "9A", 10, "", " ----------^", {}},
      {"ab12", "2I", 10, "", " ---^", {}},
      {"abc", "11", 0, "(a1,a1)", "", {"a", "b"}},  // after column 1 no separator is looked for
      {"5 6", "IX", 6, "", "   ^----", {}},
      {"5 6", "I F", 6, "", "   ^----", {}},
      {"5", "IIX", 6, "", "   ^----", {}},
      {"5", "IF3E", 0, "(i1,f1.0,tr1,a3,tr1,a14)", "", {"5", "0.000000", "", ""}},
      {"x" + std::string(12, ' ') + "yz", "AB", 0, "(a1,tr12,a2)", "", {"x", "yz"}},
      {"x" + std::string(99, ' ') + "y", "1A", 0, "(a1,tr99,a1)", "", {"x", "y"}},
      {"x" + std::string(100, ' ') + "y", "1A", 10, "", " " + std::string(102, '-') + "^", {}},
      {"   7", "I", 0, "(i4)", "", {"7"}},
      {"", "A", 0, "(a10)", "", {""}},
      {std::string(999, '9'), "I", 0, "(i999)", "", {}},
      {"1" + std::string(999, '0'), "I", 9, "", " " + std::string(131, '-'), {}},
  };
  for (const auto& c : cases) {
    // Sets the line number back to 0, so that the call makes it 1 and the last report line can be
    // compared with line_number_message(1).
    text::Reset_FindFMT();
    std::string line = c.line;
    Fixed_Text<40> format;
    text::FindFMT(0, line, c.types, format);
    ASSERT_EQ(FindFMT_Error_Code, c.code) << "'" << c.line << "' " << c.types;
    EXPECT_EQ(line, c.line);
    if (c.code == 0) {
      EXPECT_EQ(format.trimmed(), c.format) << c.line;
      EXPECT_EQ(FindFMT_Message_Lines.count, 0) << c.line;
      // Rows without items either have a format whose read is refused or leave the values
      // unchecked.
      if (!c.items.empty()) {
        int status = -1;
        EXPECT_EQ(read_back(line, c.types, format.trimmed(), &status), c.items) << c.line;
        EXPECT_EQ(status, runtime::Io_Ok) << c.line;
      }
    } else {
      const std::vector<std::string> lines = report();
      ASSERT_EQ(lines.size(), c.caret.empty() ? 3u : 4u) << c.line;
      // A message line holds 132 characters. In the row with 1000 digits the caret would fall
      // beyond that, so only the blank and 131 dashes are left.
      const std::string caret = c.caret.substr(0, 132);
      if (!c.caret.empty()) {
        EXPECT_EQ(lines[2], caret) << c.line;
      }
      EXPECT_EQ(lines.back(), line_number_message(1)) << c.line;
    }
  }
}

TEST(FindFMT, TabsSeparateItemsOrEndTheLineEarly) {
  // In '5, tab, tab, 6' the second field is i1 over column 2, the tab that became a blank, and so
  // reads as 0; the 6 is not reached. In '12, tab, 3' the second field is i2 and covers the new
  // blank and the 3.
  const struct {
    std::string line, types;
    int code;
    std::string format, line_after;
    int report_lines;
  } cases[] = {
      // The tab before the second item becomes a blank; the next one ends it.
      {"5\t\t6", "II", 0, "(i1,i1)", "5 \t6", 0},
      {"12\t3", "II", 0, "(i2,i2)", "12 3", 0},
      {"12\tabc", "IA", 0, "(i2,tr1,a3)", "12\tabc", 0},
      // After an item in column 1 no separator is looked for: the tab is an empty word.
      {"5\tabc", "IA", 8, "", "5\tabc", 4},
      {"\t5", "I", 8, "", "\t5", 0},  // an empty numeric field: no report
      {"\tabc", "A", 8, "", "\tabc", 4},
      {"", "I", 8, "", "", 0},
  };
  for (const auto& c : cases) {
    text::Reset_FindFMT();
    std::string line = c.line;
    Fixed_Text<40> format;
    text::FindFMT(0, line, c.types, format);
    EXPECT_EQ(FindFMT_Error_Code, c.code) << c.line;
    // A tab that falls inside a numeric field must be a blank in the caller's line, since the line
    // is read afterwards with the format. A tab skipped by tr1 stays as it was.
    EXPECT_EQ(line, c.line_after) << c.line;
    EXPECT_EQ(FindFMT_Message_Lines.count, c.report_lines) << c.line;
    if (c.code == 0) {
      EXPECT_EQ(format.trimmed(), c.format) << c.line;
    }
  }
  // "12 3" read with "(i2,i2)" gives 12 and 3.
  int a = 0, b = 0;
  // The second i2 covers the blank that took the tab's place; a leading blank does not change the
  // number.
  EXPECT_EQ(runtime::Read_Internal("12 3", "(i2,i2)", {a, b}), runtime::Io_Ok);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 3);
}

TEST(FindFMT, FailureReportMatchesByteForByte) {
  // The count starts at 11 and the call adds one, which gives the 12 in the last message line.
  text::Reset_FindFMT(11);
  std::string line = "12 3.5x";
  Fixed_Text<40> format;
  text::FindFMT(0, line, "IF", format);
  ASSERT_EQ(FindFMT_Error_Code, 7);
  ASSERT_EQ(FindFMT_Message_Lines.count, 4);
  const std::string want[] = {
      " FindFMT: invalid character in a numeric field !",
      " '12 3.5x'",
      " -------^",
      " => Please check your input file at line:     12 !",
  };
  // view() includes the padding, so the blanks up to column 132 are compared as well. The x stands
  // in column 7, which puts the caret at position 9.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(FindFMT_Message_Lines.line(i).view(), want[i - 1] + std::string(132 - want[i - 1].size(), ' '));
  EXPECT_TRUE(FindFMT_Message_Lines.line(5).is_blank());
}

TEST(FindFMT, MessageTableIsVerbatim) {
  const struct {
    // A code below -1 holds a read status as -status - 100: -1102 shows 1002, -102 shows 2 and -2
    // shows -98. Codes from 13 on share one general message with two columns for the number, so
    // 100 prints as asterisks.
    int code;
    std::string line1;
  } cases[] = {
      {-1102, " FindFMT: data line FORTRAN read error nber:1002"},
      {-102, " FindFMT: data line FORTRAN read error nber:   2"},
      {-2, " FindFMT: data line FORTRAN read error nber: -98"},
      {1, " FindFMT: empty format descriptor (0 field) !"},
      {2, " FindFMT: data string, read error !"},
      {3, " FindFMT: integer field found real !"},
      {4, " FindFMT: begged dot, sign or 'e' character !"},
      {5, " FindFMT: invalid character in an integer field !"},
      {6, " FindFMT: invalid field in format descriptor !"},
      {7, " FindFMT: invalid character in a numeric field !"},
      {8, " FindFMT: 0 character in current field !"},
      {9, " FindFMT: format string length exceeded !"},
      {10, " FindFMT: separator missing !"},
      {11, " FindFMT: incomplete E or D format !"},
      {12, " FindFMT: incomplete number !"},
      {13, " FMT decode error number:13"},
      {100, " FMT decode error number:**"},
  };
  for (const auto& c : cases) {
    text::Reset_FindFMT();
    // The report takes its code from the shared state and not from an argument, so the test sets
    // it by hand.
    FindFMT_Error_Code = c.code;
    text::Report_FindFMT_Error("abc", 0);
    // Position 0 means no caret line. The line-number message is missing too: it appears in
    // reports made through FindFMT, not in those of this routine called directly.
    ASSERT_EQ(FindFMT_Message_Lines.count, 2) << c.code;
    EXPECT_EQ(FindFMT_Message_Lines.line(1).trimmed(), c.line1);
    EXPECT_EQ(FindFMT_Message_Lines.line(2).trimmed(), " 'abc'");
  }
  // End of file and success give no report here, even with a position.
  for (int code : {-1, 0}) {
    text::Reset_FindFMT();
    FindFMT_Error_Code = code;
    text::Report_FindFMT_Error("abc", 3);
    EXPECT_EQ(FindFMT_Message_Lines.count, 0);
  }
  // A blank data line still shows between its apostrophes.
  FindFMT_Error_Code = 3;
  text::Report_FindFMT_Error("", 2);
  EXPECT_EQ(report(), (std::vector<std::string>{" FindFMT: integer field found real !", " ' '", " --^"}));
}

TEST(FindFMT, SkipsAndCountsCommentAndBlankLinesAndEchoesEveryLine) {
  runtime::Reset_All_Units();
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(Data_Unit, "! title\n\n   12  3.5 abc   \n# note\n  \n"
                                                       "7\n! last\n"),
            runtime::Io_Ok);
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(Echo_Unit), runtime::Io_Ok);
  text::Reset_FindFMT();
  std::string line;
  Fixed_Text<30> format;
  text::FindFMT(Data_Unit, line, "IFA", format, Echo_Unit);
  EXPECT_EQ(FindFMT_Error_Code, 0);
  // The title comment, the empty line and the data line each count, so the number is that of the
  // data line in its input.
  EXPECT_EQ(FindFMT_Line_Number, 3);
  // The three leading blanks move to the end and the length stays 17. The format describes this
  // shifted line, which is why it starts with i2 and not i5.
  EXPECT_EQ(line, "12  3.5 abc      ");  // left-adjusted, length kept
  EXPECT_EQ(format, "(i2,f5.0,tr1,a3)");

  // Only the number moves on, from 3 to 13. Nothing is read from the unit, so the next data line
  // is still the 7.
  text::Advance_FindFMT_Line(10);
  text::FindFMT(Data_Unit, line, "I", format, Echo_Unit);
  EXPECT_EQ(FindFMT_Error_Code, 0);
  EXPECT_EQ(FindFMT_Line_Number, 16);  // 13 + the comment, the blank line and the data line
  EXPECT_EQ(format, "(i1)");

  // Only a comment is left; it is skipped and echoed before the end of file is met.
  text::FindFMT(Data_Unit, line, "I", format, Echo_Unit);
  EXPECT_EQ(FindFMT_Error_Code, -1);
  EXPECT_EQ(report(), (std::vector<std::string>{" => Non FATAL End of file !,  logical unit:   12"}));
  // The echo holds skipped lines as well as data lines, in input order, left-adjusted and without
  // trailing blanks.
  EXPECT_EQ(runtime::Memory_Unit_Output(Echo_Unit),
            "! title\n\n12  3.5 abc\n# note\n\n7\n! last\n");

  // End-of-file lines are appended after a report, up to the fifth line.
  text::Reset_FindFMT(41);
  line = "1.5";
  text::FindFMT(0, line, "I", format);
  ASSERT_EQ(FindFMT_Message_Lines.count, 4);
  // The report already has four lines. The first of these calls fills the fifth, and the other two
  // find no room but still set the code to -1.
  for (int k = 0; k < 3; ++k) text::FindFMT(Data_Unit, line, "I", format);
  EXPECT_EQ(FindFMT_Error_Code, -1);
  const std::vector<std::string> lines = report();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], line_number_message(42));
  EXPECT_EQ(lines[4], " => Non FATAL End of file !,  logical unit:   12");
  runtime::Reset_All_Units();
}

TEST(FindFMT, ReadFailureGivesStatusCodeAndReport) {
  runtime::Reset_All_Units();
  text::Reset_FindFMT();
  std::string line = "old line";
  Fixed_Text<30> format;
  text::FindFMT(Data_Unit, line, "I", format);  // nothing connected to the unit
  // The unit has just been reset and not connected, so the read itself fails. Its status comes
  // back negated and lowered by 100, and the report shows 1002 again.
  EXPECT_EQ(FindFMT_Error_Code, -runtime::Io_Not_Connected - 100);
  EXPECT_EQ(report(), (std::vector<std::string>{" FindFMT: data line FORTRAN read error nber:1002", " ' '",
                                                line_number_message(1)}));
  // The old content is gone after a failed read, and the report therefore quotes a blank line.
  EXPECT_EQ(line, "");

  text::Reset_FindFMT();
  // The unit is still not connected. Code 1 in place of a read error shows that the field types
  // are checked before the unit is used.
  text::FindFMT(Data_Unit, line, "  ", format);  // no field types: nothing is read
  EXPECT_EQ(FindFMT_Error_Code, 1);
  EXPECT_EQ(report()[0], " FindFMT: empty format descriptor (0 field) !");
  EXPECT_EQ(FindFMT_Message_Lines.count, 3);
}

TEST(FindFMT, FormatVariableTooShortGivesCode9) {
  // The full format "(i2,f5.0,tr1,a3)" has 16 characters, so a capacity of 15 lacks room for the
  // closing parenthesis alone and 16 just fits.
  for (int capacity : {0, 1, 2, 10, 15, 16}) {
    text::Reset_FindFMT();
    std::string line = "12  3.5 abc";
    std::string format(static_cast<std::size_t>(capacity), '#');
    text::FindFMT(0, line, "IFA", runtime::Text_Ref(format));
    if (capacity >= 16) {
      EXPECT_EQ(FindFMT_Error_Code, 0);
      EXPECT_EQ(format, "(i2,f5.0,tr1,a3)");
    } else {
      EXPECT_EQ(FindFMT_Error_Code, 9) << capacity;
      EXPECT_EQ(report()[0], " FindFMT: format string length exceeded !") << capacity;
      EXPECT_EQ(format.size(), static_cast<std::size_t>(capacity));
    }
  }
}

TEST(FindFMT, LongLinesAreReadWholeAndReportedCut) {
  runtime::Reset_All_Units();
  // The eight characters ahead of the x's are counted in, so both lines are exactly 256000
  // characters long.
  const std::string first = "1 2.5 w " + std::string(256000 - 8, 'x');
  const std::string second = "1" + std::string(300, ' ') + "x" + std::string(256000 - 302, 'y');
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(Data_Unit, first + "\n" + second + "\n"), runtime::Io_Ok);
  text::Reset_FindFMT();
  std::string line;
  Fixed_Text<40> format;
  text::FindFMT(Data_Unit, line, "IF1A", format);
  EXPECT_EQ(FindFMT_Error_Code, 0);
  EXPECT_EQ(line, first);
  // The last word has 255992 characters, of which type A takes the first ten. Letters beyond the
  // last field are no error.
  EXPECT_EQ(format, "(i1,f4.0,tr1,a1,tr1,a10)");

  // A failure in column 302: line 2 holds the first 131 characters and the
  // caret line is cut at 132.
  text::FindFMT(Data_Unit, line, "II", format);
  EXPECT_EQ(FindFMT_Error_Code, 7);
  const std::vector<std::string> lines = report();
  ASSERT_EQ(lines.size(), 4u);
  // A line too long for the report is shown without apostrophes: a blank and 131 characters fill
  // the 132 columns.
  EXPECT_EQ(FindFMT_Message_Lines.line(2).view(), " " + second.substr(0, 131));
  // The caret for column 302 would stand at position 304, so the cut leaves dashes only.
  EXPECT_EQ(lines[2], " " + std::string(131, '-'));
  runtime::Reset_All_Units();
}

TEST(FindFMT, FieldTypeCodes) {
  const struct {
    char letter;
    // Numbers have negative codes, and a word has 48 plus its width: '9' gives 57, 'A' with width
    // 10 gives 58 and 'E' with 14 gives 62. Lower-case letters are refused at this level, although
    // FindFMT itself accepts them.
    int code, error;
  } cases[] = {
      {'I', -1, 0}, {'F', -2, 0}, {'1', 49, 0}, {'9', 57, 0}, {'A', 58, 0},
      {'C', 60, 0}, {'E', 62, 0}, {'G', 0, 6}, {'i', 0, 6}, {' ', 0, 6}, {'0', 0, 6},
  };
  for (const auto& c : cases) {
    FindFMT_Error_Code = 0;
    int code = -99, position = 1;
    // The position is advanced before the letter is read: from 1 it goes to 2, past the X, which
    // would itself be an invalid type.
    text::Next_FindFMT_Field_Type(code, std::string("X") + c.letter, position, 2);
    EXPECT_EQ(code, c.code) << c.letter;
    EXPECT_EQ(FindFMT_Error_Code, c.error) << c.letter;
    EXPECT_EQ(position, 2);
  }
  int code = -99, position = 2;
  // The position already equals the count, so no letter is left. The code is 0, the same value
  // that a bad letter gives.
  text::Next_FindFMT_Field_Type(code, "IF", position, 2);
  EXPECT_EQ(code, 0);
  FindFMT_Error_Code = 0;
  position = 0;
  text::Next_FindFMT_Field_Type(code, "", position, 3);  // a count beyond the text: a blank letter
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FindFMT_Error_Code, 6);
}

TEST(FindFMT, StateIsPerThread) {
  text::Reset_FindFMT(5);
  FindFMT_Error_Code = 3;
  std::thread other([] {
    std::string line = "7";
    Fixed_Text<10> format;
    text::FindFMT(0, line, "I", format);
    EXPECT_EQ(FindFMT_Line_Number, 1);
    EXPECT_EQ(FindFMT_Error_Code, 0);
  });
  other.join();
  EXPECT_EQ(FindFMT_Line_Number, 5);
  EXPECT_EQ(FindFMT_Error_Code, 3);
}

namespace {

// A small deterministic source: raw mt19937 draws, so the cases are the same
// on every standard library.
struct Draw {
  std::mt19937 gen{20240611};
  // Gives 0 to n - 1; n is the divisor and must be positive. Each call moves the generator on, so
  // adding or removing one draw changes all the cases after it.
  int operator()(int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); }
  char pick(std::string_view s) { return s[static_cast<std::size_t>((*this)(static_cast<int>(s.size())))]; }
};

}  // namespace

// Lines of items separated by blanks (and tabs before numbers), each item
// drawn with its field type: FindFMT must accept every line, and the line
// read with its format must give back the items it was built from.
TEST(FindFMT, RandomWellFormedLinesReadBackTheirItems) {
  Draw draw;
  const std::string types_pool = "IF123456789ABCDE";
  for (int iter = 0; iter < 3000; ++iter) {
    const int n_fields = 1 + draw(6);
    // One line in four draws its own number of items, from 1 up to n_fields, so even then it may
    // be complete.
    const int n_items = draw(4) == 0 ? 1 + draw(n_fields) : n_fields;  // sometimes items are missing
    std::string types, line;
    std::vector<std::string> want;
    for (int k = 0; k < n_fields; ++k) {
      const char t = draw.pick(types_pool);
      types += static_cast<char>(draw(3) == 0 ? std::tolower(static_cast<unsigned char>(t)) : t);
      std::string item;
      if (t == 'I' || t == 'F') {
        if (draw(3) == 0) item += draw.pick("+-");
        // A real may have no digit before its point. In that case the code below forces the point
        // and at least one digit after it, because a lone sign or point is not a number.
        const int n_int = t == 'I' ? 1 + draw(6) : draw(5);
        for (int d = 0; d < n_int; ++d) item += draw.pick("0123456789");
        if (t == 'F' && (n_int == 0 || draw(2) == 0)) {
          item += '.';
          for (int d = 0, n = (n_int == 0 ? 1 : 0) + draw(5); d < n; ++d) item += draw.pick("0123456789");
        }
        if (t == 'F' && draw(3) == 0) {
          item += draw.pick("eEdD");
          if (draw(2) == 0) item += draw.pick("+-");
          // At most four digits stand before the point and the exponent stays below 30, so values
          // remain under 1e33 and do not overflow a float.
          item += std::to_string(draw(30));
        }
      } else {
        const int m = t <= '9' ? t - '0' : 10 + (t - 'A');
        // The word is no longer than its field, which would otherwise end in a missing separator,
        // and it has no blank or tab, which would split it.
        for (int d = 0, n = 1 + draw(m); d < n; ++d) item += draw.pick("abcXYZ019,.:/_()'*");
      }
      // The field type is already in `types` but nothing goes into the line. Such a field must
      // read as zero or as an empty word.
      if (k >= n_items) {
        want.push_back(t == 'I' ? "0" : t == 'F' ? std::to_string(0.0f) : "");
        continue;
      }
      if (k > 0 || draw(2) == 0) {
        // A tab goes only between items and ahead of a number: before a word it may count as an
        // empty word, and at the start of the line it leaves an empty field. Both give code 8, as
        // the tab test shows.
        const bool tab = (t == 'I' || t == 'F') && k > 0 && draw(4) == 0;
        line += tab ? std::string("\t") : std::string(static_cast<std::size_t>(1 + draw(4)), ' ');
      }
      line += item;
      if (t == 'I') {
        // Converting the item and printing it again drops a plus sign and leading zeros, as
        // reading it does. Six digits fit an int.
        want.push_back(std::to_string(std::atoi(item.c_str())));
      } else if (t == 'F') {
        std::string c = item;
        // strtof does not take d as an exponent letter, while the formatted read does.
        for (char& ch : c)
          if (ch == 'd' || ch == 'D') ch = 'e';
        want.push_back(std::to_string(std::strtof(c.c_str(), nullptr)));
      } else {
        want.push_back(item);
      }
    }
    text::Reset_FindFMT();
    // FindFMT may turn tabs of the line into blanks, so the messages quote this copy.
    const std::string given = line;
    Fixed_Text<120> format;
    text::FindFMT(0, line, types, format);
    ASSERT_EQ(FindFMT_Error_Code, 0) << "'" << given << "' " << types << " caret: "
                                     << FindFMT_Message_Lines.line(3).trimmed();
    int status = -1;
    const std::vector<std::string> got = read_back(line, types, format.trimmed(), &status);
    ASSERT_EQ(status, runtime::Io_Ok) << "'" << given << "' " << types << " " << format.trimmed();
    EXPECT_EQ(got, want) << "'" << given << "' " << types << " " << format.trimmed();
  }
}

// Lines of junk from the characters the scanner cares about: every call ends
// with a code of the table, at most five report lines, and on success a
// format the edit-format layer accepts. The sanitizers check the rest.
TEST(FindFMT, RandomLinesNeverBreakTheReader) {
  Draw draw;
  for (int iter = 0; iter < 20000; ++iter) {
    std::string line, types;
    // Three blanks and two tabs in the pool make separators more frequent than any other
    // character.
    for (int k = 0, n = draw(40); k < n; ++k) line += draw.pick("   \t\t01234.+-eEdDxa,\"!#");
    for (int k = 0, n = draw(6); k < n; ++k) types += draw.pick("IFif19AEXa ");
    // With 24 characters some formats do not fit, so code 9 can come up as well.
    Fixed_Text<24> format;
    const int unit = draw(3) == 0 ? Data_Unit : 0;
    // Each connection holds a single line. A blank line or a comment is skipped and leads to the
    // end of file, which is why -1 is among the accepted codes.
    if (unit > 0) {
      runtime::Connect_Unit_To_Memory(Data_Unit, line + "\n");
    } else if (draw(8) == 0) {
      // Resets are rare on purpose of coverage: most calls start with the line number and report
      // lines that earlier calls left behind, and the count must still stay within five.
      text::Reset_FindFMT(draw(1000));
    }
    text::FindFMT(unit, line, types, format);
    const int code = FindFMT_Error_Code;
    EXPECT_TRUE((code >= -1 && code <= 12 && code != 2)) << code;
    EXPECT_GE(FindFMT_Message_Lines.count, 0);
    EXPECT_LE(FindFMT_Message_Lines.count, 5);
    if (code == 0) {
      runtime::Edit_Format fmt;
      EXPECT_EQ(runtime::Parse_Edit_Format(format.trimmed(), fmt), runtime::Io_Ok) << format.trimmed();
    }
  }
  runtime::Reset_All_Units();
}
