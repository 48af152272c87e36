/*
 * Pins down how CIF text is split into blocks, tag-value pairs and loops, and which problems are
 * reported on the way. Each test turns a literal string into lines and hands them to the parser or
 * the checker, then compares the outcome with line and column numbers counted by hand from 1.
 * Those numbers depend on the exact literal, so adding or moving a line or blank in one means
 * recounting its expectations. Values are mostly reached through a case-blind tag lookup in one
 * block, which serves pairs and loop columns alike.
 */
#include "library/structure_files/cif_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

// The line range is 1-based and includes its last line, so 1 to size covers the whole input. Tests
// that look only at values leave problems null.
cif::Document parse(const std::vector<std::string>& lines, std::vector<cif::Problem>* problems = nullptr) {
  return cif::Parse_CIF(lines, 1, static_cast<int>(lines.size()), problems);
}

// Joins the reports one per line, so a failed expectation shows what was reported and a whole list
// can be compared as one string.
std::string all(const std::vector<cif::Problem>& problems) {
  std::string s;
  for (const auto& p : problems) s += p.text() + "\n";
  return s;
}

}  // namespace

// A quote closes only where a blank or the line end follows, so 'O'Brien' keeps its inner
// apostrophe. Likewise # starts a comment only after a blank, and data_ inside a text field opens
// no block.
TEST(CifSyntax, ValuesQuotesTextFieldsAndComments) {
  const auto lines = sf_test::lines_of(
      "data_x  # a comment\n"
      "_a 'O'Brien'\n"
      "_b \"it's  two\"   # after\n"
      "_c\n"
      ";\n"
      "data_inside a text field\n"
      "second line\n"
      ";\n"
      "_d bare#notcomment\n"
      "_e\n"
      "  next-line\n"
      "_f '?'\n"
      "_g ?\n");
  std::vector<cif::Problem> problems;
  const cif::Document doc = parse(lines, &problems);
  EXPECT_TRUE(problems.empty()) << all(problems);
  ASSERT_EQ(doc.blocks.size(), 1u);
  const cif::Block& b = doc.blocks[0];
  EXPECT_EQ(b.name, "x");
  const struct {
    const char* tag;
    const char* text;
    char quote;
    bool null;
    int line;
  } cases[] = {
      {"_a", "O'Brien", '\'', false, 2},  {"_B", "it's  two", '"', false, 3},
      {"_c", "data_inside a text field\nsecond line", ';', false, 5},
      {"_d", "bare#notcomment", 0, false, 9}, {"_e", "next-line", 0, false, 11},
      {"_f", "?", '\'', false, 12},        {"_g", "?", 0, true, 13},
  };
  for (const auto& c : cases) {
    // The table asks for _B while the text has _b, so this lookup also covers letter case.
    const cif::Column col = cif::find_column(b, c.tag);
    ASSERT_TRUE(col) << c.tag;
    ASSERT_EQ(col.size(), 1) << c.tag;
    EXPECT_EQ(col[0].text, c.text) << c.tag;
    EXPECT_EQ(col[0].quote, c.quote) << c.tag;
    EXPECT_EQ(col[0].is_null(), c.null) << c.tag;
    EXPECT_EQ(col[0].line, c.line) << c.tag;
  }
}

TEST(CifSyntax, LoopsByColumnAndBlocks) {
  const auto lines = sf_test::lines_of(
      "data_global\n_journal_year 2000\n"
      "data_one\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "'O1_a' 0.1\n# a comment row\nSi1\n0.2\n"
      "DATA_two\n_atom_site_label Fe1\n");
  const cif::Document doc = parse(lines);
  const auto blocks = cif::data_blocks(doc);
  // The text opens three blocks, but data_global is not counted among the data blocks.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->name, "one");
  EXPECT_EQ(blocks[0]->line, 3);
  EXPECT_EQ(blocks[0]->last_line, 10);
  EXPECT_EQ(blocks[1]->name, "two");
  const cif::Column label = cif::find_column(*blocks[0], "_ATOM_SITE_LABEL");
  const cif::Column x = cif::find_column(*blocks[0], "_atom_site_fract_x");
  ASSERT_EQ(label.size(), 2);
  EXPECT_EQ(label[0].text, "O1_a");
  EXPECT_EQ(label[1].text, "Si1");
  EXPECT_EQ(x[1].text, "0.2");
  // Columns of the same loop share it, which is what lets label[i] and x[i] be read as one row.
  EXPECT_EQ(x.loop, label.loop);
  // The tag exists in data_global, but a lookup does not reach into other blocks.
  EXPECT_FALSE(cif::find_column(*blocks[0], "_journal_year"));
  EXPECT_TRUE(cif::find_column(*blocks[1], "_atom_site_label").pair);
}

// The joined value stops before the comment, without the blanks in front of it, and must not
// swallow the tag that follows.
TEST(CifSyntax, UnquotedSymbolWithBlanksIsTheRestOfItsLine) {
  const auto lines = sf_test::lines_of(
      "data_a\n_symmetry_space_group_name_H-M P 21/c   # monoclinic\n"
      "_space_group_name_H-M_alt\n  P n m a\n_next 1\n");
  const cif::Document doc = parse(lines);
  EXPECT_EQ(cif::find_column(doc.blocks[0], "_symmetry_space_group_name_H-M")[0].text, "P 21/c");
  EXPECT_EQ(cif::find_column(doc.blocks[0], "_space_group_name_H-M_alt")[0].text, "P n m a");
  EXPECT_EQ(cif::find_column(doc.blocks[0], "_next")[0].text, "1");
}

// Each departure with its line, column and message; only those that lose
// or misplace values are fatal.
TEST(CifSyntax, CheckModeNamesLineAndColumn) {
  const struct {
    const char* text;
    int line, column;
    const char* message;
    bool fatal;
  } cases[] = {
      {"data_a\n_x 'open\n", 2, 4, "unbalanced quote '", false},
      {"data_a\n_x \"open's\n", 2, 4, "unbalanced quote \"", false},
      {"data_a\n_x\n;\ntext\n", 3, 1, "text field not closed: no line after it begins with ';'", true},
      {"data_a\nloop_ _p _q\n1 2 3\n", 2, 1, "loop of 2 tags holds 3 values: the row from line 3 has 1 of 2", true},
      {"data_a\nloop_ _p _q _r\n1 2 3\n4\n  5\n", 2, 1,
       "loop of 3 tags holds 5 values: the row from line 4 has 2 of 3", true},
      {"data_\n_x 1\n", 1, 1, "data_ without a block name", false},
      {"data_a\n_x 1\n_X 2\n", 3, 1, "tag _x given twice in one block", false},
      {"data_a\nloop_ _x _y\n1 2\n_x 3\n", 4, 1, "tag _x given twice in one block", false},
      {"data_a\n_x\n_y 1\n", 2, 1, "tag _x without a value", false},
      {"data_a\n_x 1 2\n", 2, 6, "value of _x holds blanks without quotes: read as '1 2'", false},
      {"data_a\n_x 1\n2\n", 3, 1, "value without a tag", false},
      {"_x 1\ndata_a\n", 1, 1, "tag _x before the first data_ block", false},
      {"data_a\nloop_ _p\nloop_ _q\n1\n", 2, 1, "loop_ without values", false},
  };
  for (const auto& c : cases) {
    const auto problems = cif::Check_CIF(sf_test::lines_of(c.text), static_cast<int>(sf_test::lines_of(c.text).size()));
    ASSERT_FALSE(problems.empty()) << c.text;
    // Only the first report is compared; a case may yield more.
    EXPECT_EQ(problems[0].line, c.line) << c.text;
    EXPECT_EQ(problems[0].column, c.column) << c.text;
    EXPECT_EQ(problems[0].message, c.message) << c.text;
    EXPECT_EQ(problems[0].fatal, c.fatal) << c.text;
    // For a non-fatal case this demands that no report in the list is fatal, not just the first.
    EXPECT_EQ(cif::First_Fatal(problems) != nullptr, c.fatal) << c.text;
  }
  // A text field not closed is named before the loop it swallowed.
  const auto stray = sf_test::lines_of("data_a\nloop_ _p _q\n1 2\n;\n3 4\n");
  const auto problems = cif::Check_CIF(stray, static_cast<int>(stray.size()));
  ASSERT_EQ(problems.size(), 2u) << all(problems);
  EXPECT_EQ(cif::First_Fatal(problems), &problems[1]) << all(problems);
  EXPECT_EQ(problems[1].line, 4);
  const auto good = sf_test::lines_of("data_a\n_x 'O'Brien'\nloop_ _p _q\n1 2\n3 4\n_t\n;\nx\n;\n");
  EXPECT_TRUE(cif::Check_CIF(good, static_cast<int>(good.size())).empty()) << all(cif::Check_CIF(good, 9));
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((cif::Problem{3, 7, "x"}.text()), "line 3, column 7: x");
}

TEST(CifSyntax, IncompleteLoopRowIsDropped) {
  const auto lines = sf_test::lines_of("data_a\nloop_ _p _q\n1 2\n3\n");
  const cif::Document doc = parse(lines);
  // Three values under two tags give one full row; the lone 3 starts a second that is not kept.
  EXPECT_EQ(cif::find_column(doc.blocks[0], "_q").size(), 1);
  // A loop without values: its tags count as absent.
  const auto empty = sf_test::lines_of("data_a\nloop_ _cell_length_a _cell_length_b\nloop_ _cell_length_c\n3\n");
  const cif::Document d2 = parse(empty);
  EXPECT_FALSE(cif::find_column(d2.blocks[0], "_cell_length_a"));
  EXPECT_TRUE(cif::find_column(d2.blocks[0], "_cell_length_c"));
}

// A loop keeps where each value starts, not its text: the values come back
// with their text, line, column and quote however the rows are spread over
// lines, text fields among them, and the values of a dropped row (here on
// a line of their own) are not read.
TEST(CifSyntax, LoopValuesComeBackWithTheirLinesAndColumns) {
  const auto lines = sf_test::lines_of(
      "data_a\n"
      "loop_ _p _q _r\n"
      "1 'it's' \"x y\"  # a comment\n"
      "2\n"
      "  b\n"
      ";\n"
      "a field\n"
      "; 3 ?\n"
      "   .\n"
      "left over\n");
  std::vector<cif::Problem> problems;
  const cif::Document doc = parse(lines, &problems);
  ASSERT_EQ(doc.blocks.size(), 1u);
  ASSERT_EQ(doc.blocks[0].loops.size(), 1u);
  const cif::Loop& loop = doc.blocks[0].loops[0];
  ASSERT_EQ(loop.rows(), 3);
  EXPECT_EQ(all(problems), "line 2, column 1: loop of 3 tags holds 11 values: the row from line 10 has 2 of 3\n");
  const struct {
    const char* text;
    int line, column;
    char quote;
  } want[] = {
      {"1", 3, 1, 0},  {"it's", 3, 3, '\''}, {"x y", 3, 10, '"'},  {"2", 4, 1, 0},         {"b", 5, 3, 0},
      {"a field", 6, 1, ';'}, {"3", 8, 3, 0},  {"?", 8, 5, 0},    {".", 9, 4, 0},
  };
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    // With three tags, k / 3 is the row and k % 3 the tag: k = 5 gives row 1, tag 2, the text
    // field.
    const cif::Value v = loop.at(k / 3, k % 3);
    EXPECT_EQ(v.text, want[k].text);
    EXPECT_EQ(v.line, want[k].line);
    EXPECT_EQ(v.column, want[k].column);
    EXPECT_EQ(v.quote, want[k].quote);
  }
  // A bare dot counts as null, as a bare question mark does, yet keeps its text.
  EXPECT_TRUE(loop.at(2, 2).is_null());
}
