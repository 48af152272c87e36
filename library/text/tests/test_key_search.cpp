#include "library/text/key_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/core/tests/kept_message.h"
#include "platform/runtime/units.h"

using namespace qv;

using runtime::Fixed_Text;
using text::Text_Error_State;

namespace {

std::string message() { return std::string(Text_Error_State.message.trimmed()); }

using lib_test::kept_message;

std::string data(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

std::string scratch(const std::string& name, const std::string& contents) {
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/" + name;
  std::ofstream(path) << contents;
  return path;
}

struct Expected {
  std::map<std::string, std::pair<double, double>> numbers;
  std::map<std::string, std::string> texts;
};

Expected expected() {
  Expected e;
  std::ifstream in(data("keyword_fixture_expected.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto sp = line.find(' ');
    const std::string item = line.substr(0, sp), rest = line.substr(sp + 1);
    if (item.rfind("_cell", 0) == 0 || item == "_diffrn_radiation_wavelength") {
      std::istringstream s(rest);
      double v = 0, su = 0;
      s >> v >> su;
      e.numbers[item] = {v, su};
    } else {
      e.texts[item] = rest;
    }
  }
  return e;
}

// Every cell item of the gemmi fixture, through either kind of line array.
void check_fixture(text::Line_Array lines, int n) {
  const Expected e = expected();
  ASSERT_EQ(e.numbers.size(), 9u);
  for (const auto& [item, want] : e.numbers) {
    float v[3], s[3];
    int count = -1, first = 1;
    text::Find_Key_Values_Std(lines, first, n, item, v, s, count, '#');
    ASSERT_FALSE(Text_Error_State.flag) << item << ": " << message();
    ASSERT_EQ(count, 1) << item;
    EXPECT_GT(first, 1) << item;
    EXPECT_NEAR(v[0], want.first, 1e-6 * want.first) << item;
    EXPECT_NEAR(s[0], want.second, 1e-6 * want.second + 1e-12) << item;
  }
  // The wavelength, not its id on the line before.
  float w[2];
  int iw[2], count = 0, first = 1;
  std::string rest;
  text::Find_Key_Values(lines, first, n, "_diffrn_radiation_wavelength", w, iw, count, '#', &rest);
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(w[0], 1.54056f);
  EXPECT_EQ(rest, "1.54056");
  EXPECT_EQ(lines(first).substr(0, 29), "_diffrn_radiation_wavelength ");
  // The id itself is still found by its own name.
  std::string id;
  first = 1;
  text::Find_Key_Text(lines, first, n, "_diffrn_radiation_wavelength_id", id);
  EXPECT_EQ(id, e.texts.at("_diffrn_radiation_wavelength_id"));
  // The quoted symbol, quotes and case as in the file.
  std::string hm;
  first = 1;
  text::Find_Key_Text(lines, first, n, "_SYMMETRY_space_group_name_H-M", hm, '#');
  EXPECT_EQ(hm, "'" + e.texts.at("_symmetry_space_group_name_H-M") + "'");
  EXPECT_EQ(lines(first).substr(0, 10), "_symmetry_");
  // Without '#' as comment character, the comment line names the item whole.
  float v[2], s[2];
  first = 1;
  text::Find_Key_Values_Std(lines, first, n, "_cell_length_a", v, s, count);
  EXPECT_EQ(message(), "Bad format");
  EXPECT_EQ(first, 1);
  // A keyword inside a longer name, found only that way (past the wavelength
  // line, where "length" ends "wavelength"): the rest of the name up to the
  // next blank goes with it.
  first = 5;
  text::Find_Key_Values_Std(lines, first, n, "length", v, s, count, '#');
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(v[0], 5.43094f);
  EXPECT_EQ(lines(first).substr(0, 14), "_cell_length_a");
}

}  // namespace

TEST(KeySearch, GemmiFixtureThroughWholeLines) {
  int n = 0;
  text::Count_File_Lines(data("keyword_fixture.cif"), n);
  EXPECT_EQ(n, 24);
  std::vector<std::string> lines;
  text::Read_File_Lines(data("keyword_fixture.cif"), n, lines);
  ASSERT_FALSE(Text_Error_State.flag) << message();
  ASSERT_EQ(lines.size(), 24u);
  check_fixture(lines, n);
}

TEST(KeySearch, GemmiFixtureThroughFixedLines) {
  std::vector<Fixed_Text<256>> lines(30);
  text::Read_File_Lines(data("keyword_fixture.cif"), 24, lines);
  ASSERT_FALSE(Text_Error_State.flag) << message();
  check_fixture(lines, 24);
  // The last line searched is clipped to the array.
  float v[2], s[2];
  int count = 0, first = 1;
  text::Find_Key_Values_Std(lines, first, 1000, "_cell_volume", v, s, count, '#');
  EXPECT_FLOAT_EQ(v[0], 160.2f);
}

TEST(KeySearch, LongLinesAreKeptOrReported) {
  const std::string value(290, '7');
  const std::string path = scratch("long_lines.cif", "_a 1\n_long " + value + "\n_b 2\n");
  std::vector<std::string> whole;
  text::Read_File_Lines(path, 3, whole);
  EXPECT_FALSE(Text_Error_State.flag);
  std::string got;
  int first = 1;
  text::Find_Key_Text(whole, first, 3, "_long", got);
  EXPECT_EQ(got, value);
  std::vector<Fixed_Text<256>> fixed(3);
  text::Read_File_Lines(path, 3, fixed);
  EXPECT_EQ(message(), kept_message("Read_File_Lines: " + path + ": line 2: 296 characters, more than the 256 of the lines"));
  EXPECT_EQ(fixed[2], "_b 2");  // the lines after it are read all the same
  // More lines asked for than the file holds, or than the array holds.
  text::Read_File_Lines(path, 5, whole);
  EXPECT_EQ(message(), kept_message("Read_File_Lines: " + path + ": ends after line 3 of the 5 asked for"));
  std::vector<Fixed_Text<300>> two(2);
  text::Read_File_Lines(path, 3, two);
  EXPECT_EQ(message(), kept_message("Read_File_Lines: " + path + ": 3 lines asked for, the array holds 2"));
  EXPECT_EQ(two[1].trimmed().substr(0, 6), "_long ");
}

TEST(KeySearch, CountAndReadFiles) {
  const std::string path = scratch("count.cfl", "Title x\ncell 5 5 5 90 90 90\n   ATOM Fe 0 0 0\natom O 0.5 0 0\n");
  const std::string empty = scratch("empty.cfl", "");
  const struct { std::string file; std::optional<std::string_view> key; int count; } cases[] = {
      {path, std::nullopt, 4},   {path, "atom", 2},           {path, "ATOM  ", 2}, {path, "title", 0},
      {path, "", 0},             {path, "   ", 0},           {path, "nothing", 4}, {empty, std::nullopt, 0},
      {data("no_such_file.cfl"), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    text::Reset_Text_Error();
    int n = -1;
    text::Count_File_Lines(c.file, n, c.key);
    EXPECT_EQ(n, c.count) << c.file << " " << (c.key ? *c.key : "-");
    EXPECT_FALSE(Text_Error_State.flag) << message();
  }
  std::vector<std::string> lines = {"kept"};
  text::Read_File_Lines("xx.cfl", 3, lines);
  EXPECT_EQ(message(), "The file xx.cfl does not exist");
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
  // A folder exists but cannot be read as a file.
  int n = -1;
  text::Count_File_Lines(QV_TEST_OUTPUT_DIR, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(message(), "Count_File_Lines: " + std::string(QV_TEST_OUTPUT_DIR) + ": cannot be opened");
  text::Read_File_Lines(QV_TEST_OUTPUT_DIR, 2, lines);
  EXPECT_EQ(message(), "Read_File_Lines: " + std::string(QV_TEST_OUTPUT_DIR) + ": cannot be opened");
  // No free unit.
  for (int u = 1; u <= 499; ++u) runtime::Connect_Unit_To_Memory(u);
  text::Reset_Text_Error();
  text::Count_File_Lines(path, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(message(), "Count_File_Lines: " + path + ": no free unit to read it");
  text::Read_File_Lines(path, 2, lines);
  EXPECT_EQ(message(), "Read_File_Lines: " + path + ": no free unit to read it");
  for (int u = 1; u <= 499; ++u) runtime::Close_Unit(u);
}

// The file's text held once gives the lines a table of 132-character lines
// holds (without their padding), the same count and the same message.
TEST(KeySearch, TextLinesAreTheFixedLines) {
  const std::string long_line = "_long " + std::string(1000000, '7');
  const std::string cases[] = {
      "",
      "\n",
      "\n\n\n",
      "a",
      "a\n",
      "a\r\n b\r\n",
      "a\r\r\nb\rc\n",  // the "\r"s before a line end dropped, a lone one kept
      "x\r",
      "a\n\r",
      std::string("a\0b\n\0\n", 6),
      "trailing   \n  lead  ",
      std::string(132, 'q') + "\n" + std::string(133, 'r') + "\n",
      std::string(132, 'q') + "    \nnext\n",  // longer, but only by blanks
      "_a 1\n" + long_line + "\n" + long_line + "\n_b 2",  // the first long line reported
  };
  int k = 0;
  for (const std::string& contents : cases) {
    const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/text_lines_" + std::to_string(k++) + ".txt";
    std::ofstream(path, std::ios::binary) << contents;
    int n = 0;
    text::Count_File_Lines(path, n);
    std::vector<Fixed_Text<132>> fixed(static_cast<std::size_t>(n));
    text::Read_File_Lines(path, n, fixed);
    const std::string want = message();
    text::Text_Lines t;
    text::Read_File_Text_Lines(path, 132, t);
    EXPECT_EQ(message(), want) << path;
    ASSERT_EQ(t.size(), n) << path;
    for (int i = 1; i <= n; ++i) {
      EXPECT_LE(t(i).size(), 132u) << path << " line " << i;
      EXPECT_EQ(Fixed_Text<132>(t(i)).view(), fixed[static_cast<std::size_t>(i - 1)].view()) << path << " line " << i;
    }
    std::string a, b;
    int fa = 1, fb = 1;
    text::Find_Key_Text(t, fa, n, "_b", a);
    text::Find_Key_Text(fixed, fb, n, "_b", b);
    EXPECT_EQ(a, b) << path;
    EXPECT_EQ(fa, fb) << path;
  }
  // Failures as Read_File_Lines reports them; nothing of an earlier file kept.
  text::Text_Lines t;
  text::Read_File_Text_Lines(data("keyword_fixture.cif"), 132, t);
  EXPECT_EQ(t.size(), 24);
  text::Read_File_Text_Lines("xx.cfl", 132, t);
  EXPECT_EQ(message(), "The file xx.cfl does not exist");
  EXPECT_TRUE(t.empty());
  text::Read_File_Text_Lines(QV_TEST_OUTPUT_DIR, 132, t);
  EXPECT_EQ(message(), "Read_File_Lines: " + std::string(QV_TEST_OUTPUT_DIR) + ": cannot be opened");
  for (int u = 1; u <= 499; ++u) runtime::Connect_Unit_To_Memory(u);
  text::Read_File_Text_Lines(data("keyword_fixture.cif"), 132, t);
  EXPECT_EQ(message(), kept_message("Read_File_Lines: " + data("keyword_fixture.cif") + ": no free unit to read it"));
  EXPECT_TRUE(t.empty());
  for (int u = 1; u <= 499; ++u) runtime::Close_Unit(u);
}

TEST(KeySearch, WindowsCommentsAndRests) {
  const std::vector<std::string> lines = {
      "! cell 1 2 3",          // 1: a comment
      "   ",                   // 2
      "% cell 4 5 6",          // 3: a comment with '%'
      "  Cell  7.5  8 9 ",     // 4
      "Title  Mixed Case  ",   // 5
      "wave",                  // 6: nothing after the keyword
      "spgr  P 21/c",          // 7
      "nums 1 2 3 4 5 6 7 8",  // 8
      "stds 1(1) 2(2) 3(3)",   // 9
  };
  float v[4];
  int iv[4], count = -1, first = 1;
  std::string rest;
  text::Find_Key_Values(lines, first, 9, "CELL", v, iv, count, '%', &rest);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(count, 3);
  EXPECT_FLOAT_EQ(v[0], 7.5f);
  EXPECT_EQ(iv[0], 7);
  EXPECT_EQ(rest, "7.5  8 9");
  first = 1;
  text::Find_Key_Values(lines, first, 9, "cell", v, iv, count, '\0', &rest);
  EXPECT_EQ(first, 3);  // '%' is no comment now
  EXPECT_FLOAT_EQ(v[0], 4.0f);
  // The window: from `first` on, to `last` clipped to the array.
  first = 5;
  text::Find_Key_Values(lines, first, 9, "cell", v, iv, count);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(count, 0);
  first = 9;
  text::Find_Key_Values(lines, first, 4, "cell", v, iv, count);
  EXPECT_EQ(first, 9);
  EXPECT_EQ(count, 0);
  // The case of the file in the text finders, lower case in the numeric ones.
  std::string t;
  first = 1;
  text::Find_Key_Text(lines, first, 9, "title", t);
  EXPECT_EQ(t, "Mixed Case");
  EXPECT_EQ(first, 5);
  first = 1;
  float sv[3];
  int siv[3], sn = -1;
  lib::Vector_View<float> svv(sv);
  lib::Vector_View<int> sivv(siv);
  text::Find_Key_String(lines, first, 9, "spgr", t, &svv, &sivv, &sn);
  EXPECT_EQ(t, "P 21/c");
  EXPECT_EQ(sn, 0);  // '21/c' is no number: zeros
  EXPECT_EQ(first, 7);
  first = 1;
  text::Find_Key_Values(lines, first, 9, "title", v, iv, count, '\0', &rest);
  EXPECT_EQ(rest, "mixed case");
  EXPECT_EQ(first, 1);  // GETNUM failed on it: the line is not taken
  // Nothing after the keyword.
  text::Reset_Text_Error();
  first = 1;
  text::Find_Key_Values(lines, first, 9, "wave", v, iv, count);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(Text_Error_State.flag);
  EXPECT_EQ(first, 6);
  float s[4];
  first = 1;
  text::Find_Key_Values_Std(lines, first, 9, "wave", v, s, count);
  EXPECT_EQ(message(), "Blank line");
  EXPECT_EQ(first, 1);
  // A keyword that only comment lines hold is not found.
  first = 1;
  t = "junk";
  text::Find_Key_Text(lines, first, 2, "cell", t);
  EXPECT_EQ(t, "");
  EXPECT_EQ(first, 1);
  // A keyword with its declared length: blanks after it count.
  first = 1;
  text::Find_Key_Text(lines, first, 9, "cell  ", t);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(t, "7.5  8 9");
  // More numbers than the arrays hold: stopped with a message.
  first = 1;
  text::Find_Key_Values(lines, first, 9, "nums", v, iv, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(message(), "Too many numbers in GETNUM: the arrays hold 4");
  EXPECT_EQ(first, 1);
  first = 1;
  text::Find_Key_Values_Std(lines, first, 9, "stds", lib::Vector_View<float>(v, 2), s, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(message(), "Too many values in Parse_Values_Sigmas: the arrays hold 2");
}

TEST(KeySearch, NumColFromNumFmt) {
  const struct { const char* fmt; int cols; } cases[] = {
      {"(3I4,2F8.3,2X,E12.5)", 42}, {"(F10.4)", 10}, {"(1X)", 1},  {" ( i5 , 2 x , 3g12.4 ) ", 43},
      {"(A10)", 0},                 {"(I4,,F8.2)", 0}, {"()", 0}, {"", 0},
      {"(1PE12.5,I4)", 4},          {"(2(I4))", 0},  {"(-3I4)", 0}, {"(2147483647I2)", 0},
  };
  for (const auto& c : cases) {
    text::Reset_Text_Error();
    int cols = -1;
    text::NumCol_from_NumFmt(c.fmt, cols);
    EXPECT_EQ(cols, c.cols) << c.fmt;
    EXPECT_EQ(Text_Error_State.flag, c.cols == 0) << c.fmt;
    if (c.cols == 0) {
      EXPECT_EQ(message(), "Illegal format string passed to subroutine:  NumCol_from_NumFmt") << c.fmt;
    }
  }
  // A flag set before stays after a good format.
  lib::Set_Error(Text_Error_State, "earlier");
  int cols = 0;
  text::NumCol_from_NumFmt("(I5)", cols);
  EXPECT_EQ(cols, 5);
  EXPECT_EQ(message(), "earlier");
  text::Reset_Text_Error();
}

TEST(KeySearch, JunkNeverBreaksTheFinders) {
  std::mt19937 rng(2107);
  const std::string alphabet = "_cellab 0123456789.()-!#%IFEGXx,";
  std::vector<std::string> lines(12);
  for (int n = 0; n < 500; ++n) {
    for (auto& l : lines) {
      l.assign(rng() % 30, ' ');
      for (char& c : l) c = alphabet[rng() % alphabet.size()];
    }
    std::string key(rng() % 6, ' ');
    for (char& c : key) c = alphabet[rng() % alphabet.size()];
    const int first0 = static_cast<int>(rng() % 16) - 2, last = static_cast<int>(rng() % 16) - 2;
    float v[3], s[3];
    int iv[3], count = 0, first = first0;
    std::string t;
    text::Find_Key_Values(lines, first, last, key, v, iv, count, '#', &t);
    first = first0;
    text::Find_Key_Values_Std(lines, first, last, key, v, s, count, '%');
    first = first0;
    text::Find_Key_Text(lines, first, last, key, t);
    EXPECT_TRUE(first == first0 || (first >= 1 && first <= 12));
    int cols = 0;
    text::NumCol_from_NumFmt(lines[0], cols);
    EXPECT_GE(cols, 0);
  }
}
