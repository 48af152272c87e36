/*
 * Checks the translation between operator texts and numbers in both directions: coordinate
 * triplets, magnetic operators, site symmetry codes, cell transforms and translations. The
 * operator readers fill a rotation and a translation or value, and report failure through the
 * shared Symmetry_Error_State, which the next read clears. The writers fill fixed-length,
 * blank-padded text, so results are compared after trimming. Reference tables, hand-worked cases
 * and random texts cover the readers, and writing a text back after reading it ties the two
 * directions together.
 */
#include "library/spacegroups/symop_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/tests/symop_reference.h"

using namespace qv;

namespace {

using namespace symmetry;
using math3d::Matrix3;
using math3d::Vector3;
using runtime::Fixed_Text;
using symop_test::from_rows;

// Gives the matrix row by row for failure messages, with the identity as 1 0 0 | 0 1 0 | 0 0 1.
// Indices start at 1.
std::string show(const Matrix3<int>& m) {
  std::string s;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += std::to_string(m(i, j)) + (j == 3 ? (i == 3 ? "" : " | ") : " ");
  return s;
}

// Returns a copy without the padding, so the text stays valid after the next read overwrites the
// shared state.
std::string message() { return std::string(Symmetry_Error_State.message.trimmed()); }

// Every cctbx operator text reads to its exact operator.
TEST(SymOpText, ReadsAllCctbxTexts) {
  int n = 0;
  for (const auto& s : symop_test::settings())
    for (const auto& op : s.ops) {
      Matrix3<int> r;
      Vector3<float> t;
      Read_SymOp_String(op.text, 1, r, &t);
      ASSERT_FALSE(Symmetry_Error_State.flag) << op.text << ": " << message();
      EXPECT_EQ(r, from_rows(op.r)) << op.text;
      // Exact equality is possible because 1/3 and 8/24 are the same quotient and a correctly
      // rounded division gives both the same float. A reader that built its fractions from rounded
      // parts would fail here.
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t[k], static_cast<float>(op.t24[k]) / 24.0f) << op.text << " component " << k;
      ++n;
    }
  // The exact total guards against a reference table that loads short: loops over an empty table
  // would otherwise pass.
  EXPECT_EQ(n, 7388);
}

TEST(SymOpText, ReadsEveryFormTheTablesUse) {
  const struct {
    const char* text;
    std::array<int, 9> r;
    Vector3<float> t;
    bool check;
  } cases[] = {
      {"x,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, true},
      {"-x+1/2,-y,z+1/2", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0.5f, 0, 0.5f}, true},
      {"1/2-x,y,z", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5f, 0, 0}, true},
      {"-1/2+x,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5f, 0, 0}, true},
      {"x-y,x,z+1/6", {1, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1.0f / 6.0f}, true},
      {"2x,y,z", {2, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, true},
      {"y,-x+y,3z", {0, 1, 0, -1, 1, 0, 0, 0, 3}, {0, 0, 0}, true},
      {"x+y+z-15/8,-y,z", {1, 1, 1, 0, -1, 0, 0, 0, 1}, {-15.0f / 8.0f, 0, 0}, true},
      {"-x+1/2,2x,z-1/4", {-1, 0, 0, 2, 0, 0, 0, 0, 1}, {0.5f, 0, -0.25f}, false},
      {"x,y+0.25,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0.25f, 0}, true},
      {" X , -Y, 1/2+Z", {1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0.5f}, true},
      {"x,y,z*-x,-y,-z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, true},
      {"x,y,z,+1", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, true},
      {"x,1/4,z", {1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0.25f, 0}, false},
      {"x+1,-y+1/2,z+1/2", {1, 0, 0, 0, -1, 0, 0, 0, 1}, {1, 0.5f, 0.5f}, true},
      // Denominators past 9: one number after "/".
      {"x+1/12,y-5/24,z+11/12", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1.0f / 12.0f, -5.0f / 24.0f, 11.0f / 12.0f}, true},
      {"x+1/05,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.2f, 0, 0}, true},
      {"-x+y+7/24,-x+1/3,z+2/3", {-1, 1, 0, -1, 0, 0, 0, 0, 1}, {7.0f / 24.0f, 1.0f / 3.0f, 2.0f / 3.0f}, true},
  };
  // The check is off in the two cases whose rotation has determinant 0: one has x alone in two
  // rows, the other has no coordinate in its second row. Text after "*" and a fourth field are
  // ignored, and 1/05 reads as one denominator, 5.
  for (const auto& c : cases) {
    Matrix3<int> r;
    // Starting from 9 exposes a component that the reader fails to set, zeros included.
    Vector3<float> t{9, 9, 9};
    Read_SymOp_String(c.text, 1, r, &t, c.check);
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.text << ": " << message();
    EXPECT_EQ(r, from_rows(c.r)) << c.text << " read as " << show(r);
    EXPECT_EQ(t, c.t) << c.text << " read as " << t[0] << "," << t[1] << "," << t[2];
  }
  // The start position, and the rotation-only form (check in force).
  Matrix3<int> r;
  // Positions count from 1, so 6 is the minus sign after "SYMM ".
  Read_SymOp_String("SYMM -x,y+1/2,-z", 6, r);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(r, from_rows({-1, 0, 0, 0, 1, 0, 0, 0, -1}));
  // A start before the text is no error; reading begins at the first character.
  Read_SymOp_String("x,y,z", -4, r);
  EXPECT_FALSE(Symmetry_Error_State.flag);
}

TEST(SymOpText, EveryBadTextGivesItsMessage) {
  const std::string long_text(10000, 'x');
  // Sixty nines are far beyond the largest float, about 3.4e38, so this number must be refused and
  // not become infinity.
  const std::string digits = "x+" + std::string(60, '9') + ",y,z";
  // The explicit length keeps the characters after the embedded zero; without it the string would
  // end there.
  const std::string with_nul("x,\0y,z", 6);
  const struct {
    std::string text;
    bool check;
    std::string message;
  } cases[] = {
      {"", true, " Blank operator field"},
      {"   ", false, " Blank operator field"},
      {"x,,z", true, " Blank operator field"},
      {"x, ,z", false, " Blank operator field"},
      {"x,y,", true, " Blank operator field"},
      {"x,y", false, " Blank operator field"},
      {"x", false, " Blank operator field"},
      {"x,y   ", true, " The above operator is wrong: x,y   "},
      {"x,1/4,z", true, " The above operator is wrong: x,1/4,z"},
      {"x,y,q", true, " Invalid character... q in operator string"},
      {"x,y,z;", true, " Invalid character... ; in operator string"},
      {"x,y,\xC3\xA9", true, " Invalid character... \xC3 in operator string"},
      {"x,\ty,z", true, " Invalid character... \t in operator string"},
      {with_nul, true, std::string(" Invalid character... ") + '\0' + " in operator string"},
      {"x+1/0,y,z", true, " Zero denominator in operator string"},
      {"x,y,z+1/00", false, " Zero denominator in operator string"},
      {digits, true, " Number too large in operator string"},
      {long_text, true, " The above operator is wrong: " + long_text.substr(0, 120)},
  };
  // Blank fields, bad characters and zero denominators are refused whether or not the check is on.
  // Trailing blanks change the outcome: "x,y" has a blank field, while "x,y   " gets as far as the
  // operator check.
  for (const auto& c : cases) {
    Matrix3<int> r;
    Vector3<float> t;
    Read_SymOp_String(c.text, 1, r, &t, c.check);
    EXPECT_TRUE(Symmetry_Error_State.flag) << c.text;
    // Compared at the full 150 characters, so padding and cutting count too. For the long text,
    // the 30-character opening and 120 characters of the operator fill the field exactly.
    EXPECT_EQ(Symmetry_Error_State.message.view(), Fixed_Text<150>(c.message).view()) << c.text;
    // Callers may look at the translation even after a failed read, so it must be finite on every
    // path.
    for (float v : t) EXPECT_TRUE(std::isfinite(v)) << c.text;
  }
  // A failure keeps the rows read so far, zeros elsewhere.
  Matrix3<int> r;
  Read_SymOp_String("-y,x,q", 1, r);
  EXPECT_EQ(r, from_rows({0, -1, 0, 1, 0, 0, 0, 0, 0}));
  // The next good text starts from a clear state.
  Read_SymOp_String("x,y,z", 1, r);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  // The untrimmed comparison would reveal any remnant of the previous message.
  EXPECT_EQ(Symmetry_Error_State.message.view(), std::string(150, ' '));
}

// Random texts over the accepted characters and a few others: each one gives
// a result or a message, and never a translation that is not finite.
TEST(SymOpText, RandomTextsGiveAResultOrAMessage) {
  // The length is given because the alphabet contains a zero character, at which a plain literal
  // would end; the last two characters are that zero and a byte outside ASCII.
  const std::string alphabet("xyzXYZ+-/.,* 0123456789uvwq\0\xff", 29);
  // The fixed seed repeats the same texts on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20261219);
  std::uniform_int_distribution<int> len(0, 40), pick(0, static_cast<int>(alphabet.size()) - 1);
  for (int n = 0; n < 20000; ++n) {
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s) c = alphabet[static_cast<std::size_t>(pick(rng))];
    Matrix3<int> r;
    Vector3<float> t;
    // The operator check alternates here and runs on every third text below, so both readers meet
    // random input with and without it.
    Read_SymOp_String(s, 1, r, &t, n % 2 == 0);
    for (float v : t) ASSERT_TRUE(std::isfinite(v)) << s;
    // A raised flag must come with a message that is not blank.
    if (Symmetry_Error_State.flag) {
      EXPECT_NE(Symmetry_Error_State.message.trimmed_length(), 0) << s;
    }
    // Left unset on purpose for the check below: the reader has to assign it on every path,
    // including failures.
    float value;
    Read_Magnetic_SymOp_String(s, r, value, n % 3 == 0);
    ASSERT_TRUE(std::isfinite(value)) << s;
  }
}

TEST(SymOpText, ReadsMagneticOperators) {
  const struct {
    const char* text;
    bool check;
    std::array<int, 9> r;
    float value;
    const char* message;  // empty when it reads
  } cases[] = {
      {"MSYM  -u,v,-w,0.0", false, {-1, 0, 0, 0, 1, 0, 0, 0, -1}, 0.0f, ""},
      {"msym u,v,w,0.5", false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.5f, ""},
      {"DSYM v,-u+v, w , -1", true, {0, 1, 0, -1, 1, 0, 0, 0, 1}, -1.0f, ""},
      {"u,-v,W,1", true, {1, 0, 0, 0, -1, 0, 0, 0, 1}, 1.0f, ""},
      {"  msym -u,-v,-w,0.25", false, {-1, 0, 0, 0, -1, 0, 0, 0, -1}, 0.25f, ""},
      {"MSYM u,v,w,x", false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f, ""},
      {"MSYM u,v,w,", false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f, ""},
      {"MSYM u,v,w,NaN", false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f, ""},
      {"MSYM u,v,w,1e39", false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f, ""},
      {"u,v,w*u,0", false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f, ""},
      {"msym u,v,2w,0", false, {1, 0, 0, 0, 1, 0, 0, 0, 0}, 0.0f, " Invalid character... 2 in Sym. Op."},
      {"MSYM x,y,z,0", false, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f, " Invalid character... x in Sym. Op."},
      {"u v w", false, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f, " Blank operator field u v w"},
      {"", false, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f, " Blank operator field"},
      {"msym u,,w,0", false, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f, " Blank operator field msym u,,w,0"},
      {"msym u,v,0", false, {1, 0, 0, 0, 1, 0, 0, 1, 0}, 0.0f, " Blank operator field msym u,v,0"},
      {"msym u,v,0", true, {1, 0, 0, 0, 1, 0, 0, 1, 0}, 0.0f, " The above operator is wrong msym u,v,0"},
      {"MSYM u,v,-w,0.0", true, {1, 0, 0, 0, 1, 0, 0, 0, -1}, 0.0f, ""},
      {"MSYM u,v,u+v,0.0", true, {1, 0, 0, 0, 1, 0, 1, 1, 0}, 0.0f, " The above operator is wrong MSYM u,v,u+v,0.0"},
  };
  // An unreadable, non-finite or too large last field gives 0 without an error. Multiples are
  // refused, so 2w fails here although the other reader takes 2x. In "msym u,v,0" the third row
  // ends up equal to the second; with the check on the operator is reported as wrong, with it off
  // the field as blank.
  for (const auto& c : cases) {
    Matrix3<int> m;
    // Starting from 7, which no case expects, shows whether the value is really assigned.
    float value = 7;
    Read_Magnetic_SymOp_String(c.text, m, value, c.check);
    EXPECT_EQ(message(), c.message) << c.text;
    // The flag must be raised exactly in the cases that expect a message.
    EXPECT_EQ(Symmetry_Error_State.flag, *c.message != '\0') << c.text;
    EXPECT_EQ(m, from_rows(c.r)) << c.text << " read as " << show(m);
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(SymOpText, ParsesSiteSymmetryCodes) {
  const struct {
    const char* code;
    int op;
    Vector3<float> t;
  } cases[] = {
      {"_2.655", 2, {1, 0, 0}},   {"_1.555", 1, {0, 0, 0}},    {"C1_3.546", 3, {0, -1, 1}},
      {"4", 4, {0, 0, 0}},        {"_12.459", 12, {-1, 0, 4}}, {"  _3  ", 3, {0, 0, 0}},
      {"_2.000", 2, {-5, -5, -5}}, {"", 1, {0, 0, 0}},         {"C1.556", 1, {0, 0, 0}},
      {"_.556", 1, {0, 0, 0}},    {"_2.", 1, {0, 0, 0}},       {"_2.5x5", 1, {0, 0, 0}},
      {"_2.5555", 1, {0, 0, 0}},  {"_x", 1, {0, 0, 0}},        {"_/", 1, {0, 0, 0}},
      {"_99999999999.555", 1, {0, 0, 0}},
      {"_7.456              garbage", 7, {-1, 0, 1}},  // cut to 20 characters
  };
  // Each digit after the point is a cell shift plus 5, so 655 means (1, 0, 0) and 459 means (-1,
  // 0, 4). Text before the underscore is skipped. A malformed code falls back to operator 1
  // without shift and raises no error, even when the number is too large for an int.
  for (const auto& c : cases) {
    int op = -9;
    Vector3<float> t{9, 9, 9};
    // Clears what an earlier read may have left, so the flag check below speaks for this call
    // alone.
    Reset_Symmetry_Error();
    Parse_Site_Symm_Code(c.code, op, t);
    EXPECT_EQ(op, c.op) << c.code;
    EXPECT_EQ(t, c.t) << c.code;
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.code;
  }
}

// Reading and writing back every cctbx text gives it byte for byte.
TEST(SymOpText, WritesAllCctbxTextsBack) {
  // Each text is written twice, once from the numbers the reader gave and once from the reference
  // integers, so a reader error and a writer error cannot cancel out.
  for (const auto& s : symop_test::settings())
    for (const auto& op : s.ops) {
      Matrix3<int> r;
      Vector3<float> t;
      Read_SymOp_String(op.text, 1, r, &t);
      Fixed_Text<50> out;
      Write_SymOp_Triplet(r, t, out);
      EXPECT_EQ(out.trimmed(), op.text) << s.hall;
      // From the exact numbers, not through the reader.
      Write_SymOp_Triplet(from_rows(op.r), symop_test::from_24ths(op.t24), out);
      EXPECT_EQ(out.trimmed(), op.text) << s.hall;
    }
}

TEST(SymOpText, WritesTheWorkedTriplets) {
  const struct {
    std::array<int, 9> r;
    Vector3<float> t;
    const char* text;
  } cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, "x,y,z"},
      {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0.5f, 0.5f}, "-x,y+1/2,-z+1/2"},
      {{0, -1, 0, 1, -1, 0, 0, 0, 1}, {0, 0, 1.0f / 3.0f}, "-y,x-y,z+1/3"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.75f, -0.25f, 1}, "x+3/4,y-1/4,z+1"},
      {{2, 0, 0, 0, 1, 0, 0, 0, 1}, {0.1234f, 0, 0}, "2x+0.1234,y,z"},
      {{0, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5f, 0, 0}, "1/2,y,z"},
      {{0, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.25f, 0, 0}, "-1/4,y,z"},
      {{0, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, ",y,z"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.00021f, 1.0f / 24.0f, 25.0f / 24.0f}, "x+0.0002,y+1/24,z+1.0417"},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {2.0f / 4.0f, 0.0002f, 0}, "x+1/2,y,z"},
      // Denominators up to 24 come back as written.
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1.0f / 12.0f, -5.0f / 24.0f, 11.0f / 12.0f}, "x+1/12,y-5/24,z+11/12"},
      {{-2, 0, 0, 0, 12, 0, 1, 1, -1}, {0, 0, -0.0002f}, "-2x,12y,x+y-z"},
      {{1000, -100, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, "***x***y,y,z"},
  };
  // Fractions with denominators up to 24 are written as such, and other values with four decimals:
  // 25/24 becomes 1.0417. A shift of 0.0002 disappears, but 0.00021 is written. A row with neither
  // coordinate nor shift leaves its field empty. The coefficients 1000 and -100, each four
  // characters long, come out as three stars.
  for (const auto& c : cases) {
    Fixed_Text<50> out("garbage");
    Write_SymOp_Triplet(from_rows(c.r), c.t, out);
    EXPECT_EQ(out.trimmed(), c.text);
  }
  // The denominator regression reads back as written.
  Matrix3<int> r;
  Vector3<float> t;
  Read_SymOp_String("x+1/12,y-5/24,z+11/12", 1, r, &t);
  Fixed_Text<50> out;
  Write_SymOp_Triplet(r, t, out);
  EXPECT_EQ(out.trimmed(), "x+1/12,y-5/24,z+11/12");
}

TEST(SymOpText, WritesTransformsTranslationsAndSiteCodes) {
  const Matrix3<int> hex = from_rows({1, 1, 0, -1, 1, 0, 0, 0, 1});
  const Matrix3<int> one = from_rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  const struct {
    Matrix3<int> r;
    Vector3<float> origin;
    bool form;
    const char* text;
  } transforms[] = {
      {hex, {0, 0.5f, -0.25f}, false, "(0,1/2,-1/4; a+b,-a+b,c)"},
      {hex, {0, 0.5f, -0.25f}, true, "(a+b,-a+b,c; 0,1/2,-1/4)"},
      {one, {0, 0, 0}, false, "(0,0,0; a,b,c)"},
      {one, {0, 0, 0}, true, "(a,b,c; 0,0,0)"},
      {one, {0.1234f, 2, -5.0f / 24}, true, "(a,b,c; 0.1234,2,-5/24)"},
  };
  // Each matrix row becomes one axis, so (1, 1, 0) is a+b. The flag puts the axes before the
  // origin; without it the origin comes first.
  for (const auto& c : transforms) {
    Fixed_Text<60> out;
    Write_Transform_Text(c.r, c.origin, out, c.form);
    EXPECT_EQ(out.trimmed(), c.text);
  }
  const struct {
    Vector3<float> v;
    const char* text;
  } translations[] = {
      {{0, 0.5f, -0.25f}, "(0, 1/2,-1/4)"},
      {{0.5f, 0.5f, 0}, "( 1/2, 1/2,0)"},
      {{-1, 2, 1.0f / 3}, "(-1, 2, 1/3)"},
  };
  // A positive component carries a blank where a negative one has its minus sign, while zero has
  // neither: hence "(0, 1/2,-1/4)".
  for (const auto& c : translations) {
    Fixed_Text<40> out;
    Write_Translation_Text(c.v, out);
    EXPECT_EQ(out.trimmed(), c.text);
  }
  const struct {
    int n;
    Vector3<float> t;
    const char* code;
  } codes[] = {
      {2, {0, 1, 0}, "_2.565"},   {1, {1, 0, -1}, "_1.654"},   {1, {0, 0, 1}, "_1.556"},
      {1, {0, 0, 0}, ""},         {3, {0, 0, 0}, "_3"},        {12, {-1, -1, 0}, "_12.445"},
      {0, {1, 1, 1}, ""},         {-4, {0, 0, 0}, ""},         {2, {0.4f, -0.4f, 0}, "_2"},
      {2, {5, -6, 4}, "_2.**9"},  {1000, {0, 0, 0}, "_***"},
      {2, {std::nanf(""), 0, 0}, "_2.*55"}, {2, {3.0e9f, 0, 0}, "_2.*55"},
  };
  // The inverse of the parser: shifts (-1, -1, 0) become 445. Operator 1 without shift needs no
  // code, nor does a number below 1, and a shift that rounds to zero drops its digits. A digit
  // outside 0 to 9 becomes a star, as with 5+5 = 10. NaN and 3.0e9 must be caught before
  // conversion to int, which is undefined for them.
  for (const auto& c : codes) {
    Fixed_Text<12> out("garbage");
    Format_Site_Symm_Code(c.n, c.t, out);
    EXPECT_EQ(out.trimmed(), c.code) << c.n;
  }
}

// Every writer cuts at the caller's length.
TEST(SymOpText, WritersCutAtTheCallersLength) {
  char buf[8];
  std::fill(std::begin(buf), std::end(buf), '#');
  // The writers see only the first four of the eight characters, so a write past the caller's
  // length would destroy a '#'.
  runtime::Text_Ref four(buf, 4);
  const Matrix3<int> r = from_rows({-1, 0, 0, 0, 1, 0, 0, 0, -1});
  Write_SymOp_Triplet(r, {0, 0.5f, 0.5f}, four);
  // The length is passed because the buffer has no terminating zero.
  EXPECT_EQ(std::string(buf, 8), "-x,y####");
  Write_Transform_Text(r, {0, 0.5f, 0.5f}, four, true);
  EXPECT_EQ(std::string(buf, 8), "(-a,####");
  Write_Translation_Text({0, 0.5f, 0.5f}, four);
  EXPECT_EQ(std::string(buf, 8), "(0, ####");
  Format_Site_Symm_Code(12, {-1, -1, 0}, four);
  EXPECT_EQ(std::string(buf, 8), "_12.####");
  runtime::Text_Ref none(buf, 0);
  Write_SymOp_Triplet(r, {0, 0, 0}, none);
  // With length zero nothing may be written, so the text of the previous call is still there.
  EXPECT_EQ(std::string(buf, 8), "_12.####");
}

}  // namespace
