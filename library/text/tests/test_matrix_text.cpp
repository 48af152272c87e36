/*
 * Reads and writes 3x3 matrices and origin rows as text such as "a-b,a+b,c;0,0,1/2", and checks
 * both directions against tabulated operators, composed setting changes, literal cases and random
 * strings. Results come back through output arguments, while failures go to the shared
 * Text_Error_State, so a test looks at its flag and message before the next call can change them.
 * Output arguments are often filled beforehand with a value no correct result contains, which
 * shows whether a call wrote them. Row3 is indexed from 0 and Matrix3 from 1.
 */
#include "library/text/matrix_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/math/tests/operator_table.h"
#include "library/text/text_basics.h"

using namespace qv;

using math3d::Matrix3;
using runtime::Fixed_Text;
using text::Row3;
using text::Text_Error_State;

namespace {

// Copies the current message without its padding, so the text stays valid after a later call
// changes the shared state.
std::string message() { return std::string(Text_Error_State.message.trimmed()); }

// Taking the array by reference lets a test pass nested braces directly, one inner list for each
// matrix row.
Matrix3<float> rows(const float (&r)[3][3]) { return Matrix3<float>::from_rows(r); }

// Keeps empty pieces: "0,,0" gives three and an empty string gives one, so the number of pieces is
// the number of separators plus one.
std::vector<std::string> split(const std::string& s, char c) {
  std::vector<std::string> out(1);
  for (char x : s) {
    if (x == c)
      out.emplace_back();
    else
      out.back().push_back(x);
  }
  return out;
}

// The symbols name the three columns in order. Text beyond 80 characters would be cut, and the
// padding is dropped so that results compare with plain literals.
std::string matrix_text(const Matrix3<float>& m, const char* symbols = "abc") {
  Fixed_Text<80> t;
  text::Get_Text_From_Matrix(m, t, symbols);
  return std::string(t.trimmed());
}

}  // namespace

// Every row of the 7388 cctbx operator texts reads as the rotation row
// cctbx gives, and every rotation written back as text reads back exactly.
TEST(MatrixText, EveryTabulatedOperatorRowAndBack) {
  int texts = 0;
  for (const auto& r : test_data::operator_rows()) {
    // One table row can stand for several operator texts, so its count is added and the sum is
    // compared with the full number at the end.
    texts += r.count;
    const auto parts = split(r.text, ',');
    ASSERT_EQ(parts.size(), 3u) << r.text;
    Matrix3<float> w;
    for (int i = 0; i < 3; ++i) {
      // The reset makes the flag checked below belong to this row alone.
      text::Reset_Text_Error();
      // A coefficient the text does not mention must be written as 0; a 9 left behind would show
      // that it was skipped.
      Row3 row{9, 9, 9};
      text::Get_Row_From_Text(parts[static_cast<std::size_t>(i)], row, "xyz");
      EXPECT_FALSE(Text_Error_State.flag) << r.text << ": " << message();
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(row[static_cast<std::size_t>(j)], static_cast<float>(r.w[i][j])) << r.text << " row " << i + 1;
        w(i + 1, j + 1) = static_cast<float>(r.w[i][j]);
      }
    }
    const std::string back = matrix_text(w, "xyz");
    Matrix3<float> m;
    text::Get_Matrix_From_Text(back, m, "xyz");
    EXPECT_FALSE(Text_Error_State.flag) << back;
    EXPECT_EQ(m, w) << r.text << " -> " << back;
    // A negative coefficient brings its own sign, so a plus must not be written before it.
    EXPECT_EQ(back.find("+-"), std::string::npos) << back;
  }
  EXPECT_EQ(texts, 7388);
}

// Setting changes composed (and confirmed by sympy) by gen_setting_texts.py.
TEST(MatrixText, ComposedSettingChangesReadBack) {
  std::ifstream in(test_data::data_path("setting_texts.txt"));
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank lines and # lines are skipped before counting, so they do not add to the 300 expected
    // below.
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '\t');
    ASSERT_EQ(f.size(), 3u);
    // The second field holds the nine matrix elements row by row and the third the three origin
    // elements, all separated by white space and possibly fractions.
    std::istringstream ms(f[1]), os(f[2]);
    Matrix3<float> m;
    Row3 o{};
    text::Get_Transformation_From_Text(f[0], m, o);
    ASSERT_FALSE(Text_Error_State.flag) << f[0] << ": " << message();
    std::string w;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        ms >> w;
        EXPECT_FLOAT_EQ(m(i, j), test_data::parse_fraction(w).value()) << f[0] << " (" << i << "," << j << ")";
      }
    for (float x : o) {
      os >> w;
      EXPECT_FLOAT_EQ(x, test_data::parse_fraction(w).value()) << f[0];
    }
    ++n;
  }
  // If the file did not open, the loop would not run at all and only this count would fail.
  EXPECT_EQ(n, 300);
}

TEST(MatrixText, TransformationCases) {
  const Matrix3<float> want = rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}});
  const Row3 half_c = {0, 0, 0.5f};
  // The same transformation in five spellings: the two halves swapped, capitals, enclosing
  // parentheses and extra blanks must not change the result.
  const char* same[] = {"a-b,a+b,c;0,0,1/2", "0,0,1/2;a-b,a+b,c", "A-B,A+B,C;0,0,1/2", "(a-b,a+b,c;0,0,1/2)",
                        "  a - b , a + b , c ; 0 , 0 , 1/2 "};
  for (const char* t : same) {
    Matrix3<float> m;
    Row3 o{};
    text::Get_Transformation_From_Text(t, m, o);
    EXPECT_FALSE(Text_Error_State.flag) << t << ": " << message();
    EXPECT_EQ(m, want) << t;
    EXPECT_EQ(o, half_c) << t;
  }
  // These two are reused by the calls that follow, so each call must also overwrite old elements
  // with 0. For example, "a/2,b,2c" has to clear the 1 that "a,a,c" left at (2,1).
  Matrix3<float> m;
  Row3 o{};
  // The fourth character of the symbols replaces the semicolon as the separator between matrix and
  // origin.
  text::Get_Transformation_From_Text("x-y,x+y,z|1/4,1/4,0", m, o, "xyz|");
  EXPECT_EQ(m, want);
  EXPECT_EQ(o, (Row3{0.25f, 0.25f, 0}));
  text::Get_Transformation_From_Text("a,a,c;0,0,0", m, o);  // a duplicate across rows is fine
  EXPECT_FALSE(Text_Error_State.flag);
  EXPECT_EQ(m, rows({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
  text::Get_Transformation_From_Text("a/2,b,2c;-1/2,1/3,0", m, o);
  EXPECT_EQ(m, rows({{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 2}}));
  EXPECT_EQ(o, (Row3{-0.5f, 1.0f / 3, 0}));
  // A factor before the symbol and a divisor after it combine: 2a/3 gives 2/3 and -b/3 gives -1/3.
  text::Get_Transformation_From_Text("2a/3-b/3,a+b,c;0,,0", m, o);
  EXPECT_FLOAT_EQ(m(1, 1), 2.0f / 3);
  EXPECT_FLOAT_EQ(m(1, 2), -1.0f / 3);
  EXPECT_EQ(o, (Row3{0, 1, 0}));  // an empty origin piece reads as 1

  // Messages are compared in full and nest from the outside in: a bad term in the matrix half
  // carries the origin prefix, then the matrix prefix, then the term, and ends with the origin
  // text after "::". The term is shown without its symbol and with the implied 1, so a/0 is
  // reported as 1/0.
  const struct { const char* text; const char* error; } errors[] = {
      {"a,b,c", " No appropriate separator (;) is present in the input string:a,b,c"},
      {"a,b,c;0,0", " Bad origin setting...: 0,0"},
      {"a,b,c;", " Bad origin setting...:"},
      {"a,b,c;0,0,1/2,3", " Bad origin setting...: 0,0,1/2,3"},
      {"a,b,c;0,q,0", " Bad origing setting...:  The provided symbol is illegal: q :: 0,q,0"},
      {"a+a,b,c;0,0,0", " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+a :: 0,0,0"},
      {"a/0,b,c;0,0,0", " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: 1/0 :: 0,0,0"},
      {"a,b,c;0,1/0,0", " Bad origing setting...:  The provided symbol is illegal: 1/0 :: 0,1/0,0"},
  };
  for (const auto& e : errors) {
    Matrix3<float> mm = rows({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
    Row3 oo = {7, 7, 7};
    text::Get_Transformation_From_Text(e.text, mm, oo);
    EXPECT_TRUE(Text_Error_State.flag) << e.text;
    EXPECT_EQ(message(), runtime::Trim_Right(e.error)) << e.text;
    if (std::string(e.error).find("separator") != std::string::npos) {
      EXPECT_EQ(mm(1, 1), 7.0f);  // untouched
    }
    // This finds "Bad origin setting" but not "Bad origing setting", so the origin is required to
    // be untouched only when the number of its pieces is wrong.
    if (std::string(e.error).find("origin setting") != std::string::npos) {
      EXPECT_EQ(oo, (Row3{7, 7, 7}));
    }
  }
}

TEST(MatrixText, RowsAndTerms) {
  // A constant term is accepted but adds nothing, so 2x+1/2 gives {2, 0, 0}. A failing row still
  // keeps its readable terms: x/0+y gives {0, 1, 0}, and a repeated symbol keeps its first
  // coefficient.
  const struct { const char* text; Row3 row; const char* error; } cases[] = {
      {"-x+y", {-1, 1, 0}, ""},
      {"2x+1/2", {2, 0, 0}, ""},
      {"x/2-2y/3+1/2z", {0.5f, -2.0f / 3, 0.5f}, ""},
      {"-x/2", {-0.5f, 0, 0}, ""},
      {"0.5z-1.25y", {0, -1.25f, 0.5f}, ""},
      {"x+x", {1, 0, 0}, " The provided symbol is illegal: x+x"},
      {"x-y+x", {1, -1, 0}, " The provided symbol is illegal: x-y+x"},
      // More than three signs: every term is read.
      {"-x+y-z+1/2", {-1, 1, -1}, ""},
      {"+x-y+z-1/4", {1, -1, 1}, ""},
      {"+x-y+z-x", {1, -1, 1}, " The provided symbol is illegal: +x-y+z-x"},
      {"1/2+x-1/4", {1, 0, 0}, ""},
      {"x/0+y", {0, 1, 0}, " The provided symbol is illegal: 1/0"},
      {"qx+y", {0, 1, 0}, " The provided symbol is illegal: q"},
      {"", {0, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    text::Reset_Text_Error();
    Row3 row{9, 9, 9};
    text::Get_Row_From_Text(c.text, row, "xyz");
    EXPECT_EQ(row, c.row) << c.text;
    EXPECT_EQ(message(), c.error) << c.text;
  }
  // A term is what remains once the symbol is taken out, so an empty one means 1 and a lone minus
  // means -1. Failing terms store 0, including 1e39, which is beyond the float range.
  const struct { const char* term; float v; bool error; } terms[] = {
      {"", 1, false}, {"  ", 1, false}, {"+", 1, false}, {"-", -1, false}, {"2/3", 2.0f / 3, false},
      {"-1/4", -0.25f, false}, {" 0.125 ", 0.125f, false}, {"1.5e-1", 0.15f, false}, {"/2", 0, true},
      {"1/", 0, true}, {"3/0", 0, true}, {"abc", 0, true}, {"1e39", 0, true}, {"nan", 0, true},
  };
  for (const auto& t : terms) {
    text::Reset_Text_Error();
    float v = 99;
    text::Get_Term_Coefficient(t.term, v);
    EXPECT_FLOAT_EQ(v, t.v) << '"' << t.term << '"';
    EXPECT_EQ(Text_Error_State.flag, t.error) << '"' << t.term << '"';
  }
  // A text without commas reads only the third row.
  Matrix3<float> m;
  text::Get_Matrix_From_Text("x-y", m, "xyz");
  EXPECT_EQ(m, rows({{0, 0, 0}, {0, 0, 0}, {1, -1, 0}}));
  // With a single comma the pieces go to the first and third rows, and the third row left by the
  // previous call must be replaced.
  text::Get_Matrix_From_Text("x,z", m, "xyz");
  EXPECT_EQ(m, rows({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}));
}

TEST(MatrixText, MatrixWrittenAsText) {
  // A factor of 1 is left out, a zero or negative zero gives no term, and a row of zeros gives an
  // empty piece. Values close to a simple fraction are written as one, so 0.5000001 becomes a/2,
  // while 0.1234 stays decimal.
  const struct { float m[3][3]; const char* want; } cases[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "a,b,c"},
      {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}, "a-b,a+b,c"},
      {{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 2}}, "a/2,b,2c"},
      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, "-a,-b,c"},
      {{{2.0f / 3, -1.0f / 3, 0}, {0, 1, 0}, {0, 0, 1}}, "2a/3-b/3,b,c"},
      {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, "a,,c"},
      {{{1, 0, -1}, {0, 0, -1}, {-1, 0, -2}}, "a-c,-c,-a-2c"},  // never "a+-c"
      {{{0.5000001f, 1.0000001f, 0}, {0, 0.1234f, 0}, {-0.0f, 0, -0.1234f}}, "a/2+b,0.1234b,-0.1234c"},
      {{{11.0f / 2, -1.0f / 3, 1.0f / 24}, {0, 0, 0}, {0, 0, 0}}, "11a/2-b/3+c/24,,"},
      {{{-2, 3, -4}, {0, 0, 0}, {0, 0, 0}}, "-2a+3b-4c,,"},
  };
  for (const auto& c : cases) {
    const auto m = rows(c.m);
    const std::string t = matrix_text(m);
    EXPECT_EQ(t, c.want);
    Matrix3<float> back;
    text::Get_Matrix_From_Text(t, back, "abc");
    // The text holds rounded values, 0.5000001 coming back as 0.5, so the comparison needs a
    // tolerance.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(back(i, j), m(i, j), 6e-5f) << t;
  }
  // Cut to the length of the text.
  Fixed_Text<5> t5;
  text::Get_Text_From_Matrix(rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), t5, "abc");
  EXPECT_EQ(t5.view(), "a-b,a");
}

TEST(MatrixText, SeparatorAndSubstringPositions) {
  int pos[8], count = -1;
  text::Reset_Text_Error();
  // Positions count from 1. The comma at position 7 lies inside the quotes and is passed over,
  // which leaves 2, 4 and 10.
  text::Find_Separator_Positions("a,b,\"c,d\",e  ", ',', pos, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(pos, pos + 3), (std::vector<int>{2, 4, 10}));
  text::Find_Separator_Positions("a \"b c", ' ', pos, count);  // an open quote runs to the end
  EXPECT_EQ(count, 1);
  // Trailing blanks of both texts are dropped and matches may overlap, so "aa" is found in "aaaa"
  // at 1, 2 and 3.
  text::Find_Substring_Positions("aaaa  ", "aa ", pos, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(pos, pos + 3), (std::vector<int>{1, 2, 3}));
  // An empty text matches at each character of the trimmed line, here three times.
  text::Find_Substring_Positions("abc  ", "", pos, count);
  EXPECT_EQ(count, 3);
  text::Find_Substring_Positions("xyz", "yzw", pos, count);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(Text_Error_State.flag);
  // A long line stops at the capacity of the positions, with a message.
  const std::string many(40, ',');
  int four[4];
  text::Find_Separator_Positions(many, ',', four, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(message(), "Find_Separator_Positions: more separators than the 4 positions the array holds");
  text::Reset_Text_Error();
  // The capacity is that of the view, 2, and not that of the array of four behind it.
  text::Find_Substring_Positions(many, ",,", lib::Vector_View<int>(four, 2), count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(message(), "Find_Substring_Positions: more occurrences than the 2 positions the array holds");
}

// Junk of the characters these texts are made of never breaks the readers
// (the sanitizers watch), and every failure leaves a message.
TEST(MatrixText, JunkNeverBreaksTheReaders) {
  // The fixed seed gives the same strings in every run, so a failure can be repeated.
  std::mt19937 rng(2105);
  const std::string alphabet = "abcxyzABC0123456789+-/.,;() \"eE*";
  for (int n = 0; n < 3000; ++n) {
    std::string s(rng() % 40, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    Matrix3<float> m;
    Row3 o{}, row{};
    text::Get_Transformation_From_Text(s, m, o);
    if (Text_Error_State.flag) {
      EXPECT_GT(Text_Error_State.message.trimmed_length(), 0) << s;
    }
    text::Get_Matrix_From_Text(s, m, "xyz");
    text::Get_Row_From_Text(s, row, "abc");
    float c = 0;
    text::Get_Term_Coefficient(s, c);
    // Digits, "/" and "E" can form zero divisors and huge exponents; neither may leave an infinity
    // or NaN in the matrix.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_TRUE(std::isfinite(m(i, j))) << s;
    int pos[4], count = 0;
    text::Find_Separator_Positions(s, ',', pos, count);
    EXPECT_LE(count, 4);
    // Searching for the first zero to two characters of the string itself makes matches frequent
    // and includes the empty search text.
    text::Find_Substring_Positions(s, s.substr(0, rng() % 3), pos, count);
    EXPECT_LE(count, 4);
  }
}
