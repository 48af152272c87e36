/*
 * Checks the number-to-text routines of `text::` in three ways: a data file of expected strings,
 * hand-written rows, and floats built from random bits. The helpers below each give one formatter
 * a text of fixed capacity and return it without trailing blanks, so the tests can compare plain
 * strings. That capacity is part of the expected results, since it decides when asterisks appear.
 * One test changes the global math tolerance and has to restore it for the others.
 */
#include "library/text/fraction_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "library/math/math_core.h"

using namespace qv;

using runtime::Fixed_Text;

namespace {

std::string fraction(float v) {
  // The rows with asterisks depend on this size: 1000000.5 gives a sign and nine asterisks, ten
  // characters in all.
  Fixed_Text<10> t;
  text::Fraction_Text(v, t);
  return std::string(t.trimmed());
}
std::string simple(float v) {
  Fixed_Text<8> t;
  text::Simple_Fraction_Text(v, t);
  return std::string(t.trimmed());
}
std::string vector_text(std::array<float, 3> v) {
  Fixed_Text<28> t;
  text::Fraction_Vector_Text(v, t);
  return std::string(t.trimmed());
}
std::string compact(std::array<float, 3> v) {
  Fixed_Text<40> t;
  text::Compact_Fraction_Vector_Text(v, t);
  return std::string(t.trimmed());
}

}  // namespace

// Every k/q with q <= 24 against Python's fractions: lowest terms while the
// numerator is at most 24, four decimals otherwise.
TEST(FractionText, MatchesPythonFractions) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/fraction_text.txt");
  std::string line;
  int ones = 0, vecs = 0;
  while (std::getline(in, line)) {
    // Skipped lines add to neither counter, so the totals after the loop count data records only.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string kind, want;
    s >> kind;
    if (kind == "one") {
      int k = 0, q = 0;
      s >> k >> q >> want;
      // The quotient is rounded to float first, so 1/3 arrives slightly off and must still come
      // back as a fraction.
      EXPECT_EQ(fraction(static_cast<float>(k) / static_cast<float>(q)), want) << k << "/" << q;
      ++ones;
    } else {
      int q = 0, k[3] = {};
      // Here the common denominator comes before the three numerators, the reverse of a "one"
      // record. Reading stops at a blank, so the expected text cannot contain one.
      s >> q >> k[0] >> k[1] >> k[2] >> want;
      const float fq = static_cast<float>(q);
      EXPECT_EQ(compact({k[0] / fq, k[1] / fq, k[2] / fq}), want) << line;
      ++vecs;
    }
  }
  // If the data file is missing, the loop ends at once without comparing anything; these totals
  // make that a failure.
  EXPECT_EQ(ones, 1224);
  EXPECT_EQ(vecs, 200);
}

TEST(FractionText, SingleValues) {
  // The two columns differ where the simple form stops using fractions: 7/24 stays "+7/24" in one
  // and becomes "+0.292" in the other.
  const struct { float v; const char* fraction; const char* simple; } cases[] = {
      {0.5f, "+1/2", "+1/2"},
      {-0.75f, "-3/4", "-3/4"},
      {1.0f / 12, "+1/12", "+0.083"},
      {7.0f / 24, "+7/24", "+0.292"},
      {2.0f, "+2", "+2"},
      {0.0f, "0", "0"},
      {-0.0f, "0", "0"},
      {-3.0f, "-3", "-3"},
      {0.1234f, "+0.1234", "+0.123"},
      {-0.1234f, "-0.1234", "-0.1234"},
      {1.5f, "+3/2", "+3/2"},
      {4.5f, "+9/2", "+9/2"},
      {5.5f, "+11/2", "+5.500"},
      {0.333335f, "+1/3", "+1/3"},  // within Math_Tolerance of 1/3
      {0.3334f, "+0.3334", "+0.333"},
      {150.0f, "+150", "+**"},        // the 2-digit integer field overflows
      {-1500.0f, "****", "***"},
      {1.0e6f + 0.5f, "+*********", "+*******"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fraction(c.v), c.fraction) << c.v;
    EXPECT_EQ(simple(c.v), c.simple) << c.v;
  }
}

TEST(FractionText, Vectors) {
  // Unlike single values, components carry no plus sign.
  const struct { std::array<float, 3> v; const char* vec; const char* compact; } cases[] = {
      {{0.5f, -1.0f / 3, 0}, "(1/2,-1/3,0)", "(1/2,-1/3,0)"},
      {{0.25f, 0, 1}, "(1/4,0,1)", "(1/4,0,1)"},
      {{0.1234f, 0, 0}, "(0.123,0,0)", "(0.1234,0,0)"},
      {{-0.1234f, 0, 0}, "(-0.1234,0,0)", "(-0.1234,0,0)"},
      {{0, 0, 0}, "(0,0,0)", "(0,0,0)"},
      {{-0.5f, 0.5f, 0.25f}, "(-1/2,1/2,1/4)", "(-1/2,1/2,1/4)"},
      {{0.2f, 0.4f, 0.6f}, "(1/5,2/5,3/5)", "(1/5,2/5,3/5)"},
      {{1.0f / 12, 0.5f, 0}, "(0.083,1/2,0)", "(1/12,1/2,0)"},
      {{0.333335f, 0.3334f, 2}, "(1/3,0.333,2)", "(1/3,0.3334,2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vector_text(c.v), c.vec) << c.vec;
    EXPECT_EQ(compact(c.v), c.compact) << c.compact;
  }
  // The tests read Math_Tolerance.
  math::Set_Math_Tolerance(1.0e-3f);
  // 0.3334 is about 0.00007 from 1/3, and the other two are 0.0004 from 1/2 and 1, all inside
  // 0.001.
  EXPECT_EQ(compact({0.3334f, 0.5004f, 0.9996f}), "(1/3,1/2,1)");
  // Without this, a later test in the same process would see 0.3334 as 1/3.
  math::Reset_Math_Tolerance();
}

// Texts shorter than the result are never written past: they are filled
// with asterisks, never cut to a misleading number.
TEST(FractionText, ShortTextsAreMarkedNotCut) {
  char buf[12];
  std::fill(buf, buf + 12, '#');
  // The view starts one character in, so a write past either end would change a '#'.
  runtime::Text_Ref four(buf + 1, 4);
  text::Fraction_Text(-11.0f / 24, four);
  EXPECT_EQ(std::string(buf, 12), "#****#######");
  // "+1/2" fills the four characters exactly, replacing the earlier asterisks.
  text::Fraction_Text(0.5f, four);
  EXPECT_EQ(std::string(buf, 12), "#+1/2#######");
  runtime::Text_Ref eight(buf + 1, 8);
  text::Fraction_Vector_Text({0.5f, -1.0f / 3, 0}, eight);
  EXPECT_EQ(std::string(buf, 12), "#********###");
  runtime::Text_Ref empty(buf + 1, 0);
  // A zero-length text takes nothing, so the asterisks of the previous call remain.
  text::Compact_Fraction_Vector_Text({0, 0, 0}, empty);
  EXPECT_EQ(std::string(buf, 12), "#********###");
}

TEST(FractionText, RealFieldText) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct { float v; int w; const char* want; } cases[] = {
      {3.14159f, 10, " 3.1415901"},
      {-2.5f, 8, " -2.5000"},
      {2.0e10f, 10, "0.2000E+11"},
      {nan, 6, "   NaN"},
      {inf, 5, "  INF"},
      {-inf, 3, "INF"},
      {123.456f, 10, " 123.45600"},
      {-0.0005f, 8, "-0.00050"},  // between -0.001 and 0: counted as positive
      {9.0f, 3, " 9."},
      {99.0f, 3, "***"},           // 99.001 is past the limit 99: E3.1 cannot hold it
      {12345.678f, 10, " 12345.678"},
      {-12345.678f, 10, " -12345.68"},  // one place less for the sign
      {5.0f, 2, "**"},             // widths outside 3..40
      {5.0f, 41, "****************************************"},
      {5.0f, 0, ""},
  };
  for (const auto& c : cases) {
    const auto t = text::Real_Field_Text(c.v, c.w);
    EXPECT_EQ(t.trimmed(), runtime::Trim_Right(c.want)) << c.v << " w=" << c.w;
    // Columns beyond the width must be blank. The clamp keeps the start within the 40 characters,
    // as `substr` throws past the end.
    EXPECT_EQ(t.view().substr(static_cast<std::size_t>(std::clamp(c.w, 0, 40))),
              std::string(static_cast<std::size_t>(40 - std::clamp(c.w, 0, 40)), ' '));
  }
}

TEST(FractionText, AnyFloatGivesADefinedText) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(2103);
  for (int n = 0; n < 3000; ++n) {
    const std::uint32_t b = static_cast<std::uint32_t>(rng());
    float f;
    // Copying raw bits also yields NaNs, infinities and denormals.
    std::memcpy(&f, &b, sizeof f);
    EXPECT_LE(fraction(f).size(), 10u);
    EXPECT_LE(simple(f).size(), 8u);
    EXPECT_LE(compact({f, -f, f / 3}).size(), 40u);
    // Widths run from -2 to 43, crossing both limits of 3..40. The cast precedes the subtraction
    // so that small values do not wrap as unsigned.
    const auto t = text::Real_Field_Text(f, static_cast<int>(rng() % 46) - 2);
    EXPECT_EQ(t.view().size(), 40u);
  }
}
