/*
 * Checks the reading and writing of values with an uncertainty in parentheses, such as 1.2345(12),
 * whose digits count in units of the last written place. Text from a data file, a case table and a
 * random generator goes through Parse_Values_Sigmas, and the arrays, the count or the error text
 * are then compared. The writing direction goes through a helper that gives Value_Sigma_Text a
 * buffer of chosen length. Parsing reports failure only through the per-thread Text_Error_State,
 * which each parse clears on entry, so it has to be read before the next parse.
 */
#include "library/text/value_sigma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "library/text/text_basics.h"

using namespace qv;

using runtime::Fixed_Text;
using text::Text_Error_State;

namespace {

std::string message() { return std::string(Text_Error_State.message.trimmed()); }

// The length is the capacity the writer has to fit into; trailing padding is cut from the result,
// while the leading blank stays and is part of what the tests compare.
std::string vs(float v, float s, int length = 30) {
  // Filled with '#' so that a character the writer failed to overwrite or blank would show in the
  // result.
  std::string t(static_cast<std::size_t>(length), '#');
  text::Value_Sigma_Text(v, s, runtime::Text_Ref(t));
  return std::string(runtime::Trim_Right(t));
}

}  // namespace

// Against python3-uncertainties, exponent forms included.
TEST(ValueSigma, ParseMatchesUncertainties) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/values_sigmas.txt");
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    const std::string text = line.substr(0, tab);
    std::istringstream s(line.substr(tab + 1));
    std::vector<double> want;
    for (double x; s >> x;) want.push_back(x);
    float values[6], sigmas[6];
    // Starts at an impossible count, so a parse that never set it would be noticed.
    int count = -1;
    text::Parse_Values_Sigmas(text, values, sigmas, count);
    ASSERT_FALSE(Text_Error_State.flag) << text << ": " << message();
    // Has to stop the test here, since the loop below indexes the expected numbers by count.
    ASSERT_EQ(count * 2, static_cast<int>(want.size())) << text;
    for (int i = 0; i < count; ++i) {
      const double v = want[static_cast<std::size_t>(2 * i)], su = want[static_cast<std::size_t>(2 * i + 1)];
      // The tolerance is relative, so an expected 0 must be met exactly.
      EXPECT_NEAR(values[i], v, 1e-6 * std::fabs(v)) << text << " #" << i + 1;
      EXPECT_NEAR(sigmas[i], su, 1e-6 * su) << text << " #" << i + 1;
    }
    ++rows;
  }
  // A data file that cannot be opened gives no rows and no failure in the loop; only this count
  // catches it.
  EXPECT_EQ(rows, 250);
}

TEST(ValueSigma, ParseCasesAndFaults) {
  // The vectors hold just the first count entries. In '7 (12)' the blank ends the first word, so
  // '(12)' stands alone with an empty value text and is refused after 7 was stored.
  const struct {
    const char* text;
    int count;
    std::vector<float> v, s;
    const char* error;
  } cases[] = {
      {"1.2345(12) 123(4) 5.0", 3, {1.2345f, 123, 5}, {0.0012f, 4, 0}, ""},
      {"-0.5(1)", 1, {-0.5f}, {0.1f}, ""},
      {"12.3(10)", 1, {12.3f}, {1.0f}, ""},
      {"1.2E+03(4)", 1, {1200}, {400}, ""},  // not 4e-5: the exponent letters are no decimals
      {"1.2E-3(4)", 1, {0.0012f}, {0.0004f}, ""},
      {"12E3(4)", 1, {12000}, {4000}, ""},
      {"5.4309(3)xyz", 1, {5.4309f}, {0.0003f}, ""},  // after ')' nothing counts
      {"1.5 2.5 ! 3.5(1)", 2, {1.5f, 2.5f}, {0, 0}, ""},
      {"1.5 # 3.5", 1, {1.5f}, {0}, ""},
      {"1.5 2(1) ! a # b", 2, {1.5f, 2}, {0, 1}, ""},
      {"   ! only a comment", 0, {}, {}, ""},
      {"     ", 0, {}, {}, "Blank line"},
      {"1.0 2.0(3", 1, {1}, {0}, "Wrong format using Standard values"},
      {"1.0 2.0)3(", 1, {1}, {0}, "Wrong format using Standard values"},
      {"7 (12)", 1, {7}, {0}, "Bad format"},
      {"1.25(x) 4", 1, {1.25f}, {0}, "Bad format"},  // the value stays, counted
      {"abc", 0, {}, {}, "Bad format"},
      {"1E38(9999999) 2", 1, {1e38f}, {0}, "Bad format"},  // 1e45 is no float
  };
  for (const auto& c : cases) {
    float values[5], sigmas[5];
    // Nonzero filler proves that the parser zeroes the slots beyond count, also when it fails.
    std::fill(values, values + 5, 9.0f);
    std::fill(sigmas, sigmas + 5, 9.0f);
    int count = -1;
    text::Parse_Values_Sigmas(c.text, values, sigmas, count);
    EXPECT_EQ(message(), c.error) << c.text;
    ASSERT_EQ(count, c.count) << c.text;
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(values[i], i < count ? c.v[static_cast<std::size_t>(i)] : 0.0f) << c.text << " #" << i + 1;
      EXPECT_FLOAT_EQ(sigmas[i], i < count ? c.s[static_cast<std::size_t>(i)] : 0.0f) << c.text << " #" << i + 1;
    }
  }
  // A long line stops at the arrays' capacity, with a message naming it.
  float v3[3], s8[8];
  int count = 0;
  // The smaller array sets the capacity: 1, 2(1) and 3 are stored, and the word 4 raises the
  // error.
  text::Parse_Values_Sigmas("1 2(1) 3 4 5 6", v3, s8, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(message(), "Too many values in Parse_Values_Sigmas: the arrays hold 3");
  EXPECT_EQ(v3[2], 3.0f);
  // Strided views.
  float both[8] = {};
  // Values and sigmas interleave in one array, values at even indexes and sigmas at odd ones.
  text::Parse_Values_Sigmas("1.5(2) 2.5(3)", lib::Vector_View<float>(both, 4, 2), lib::Vector_View<float>(both + 1, 4, 2),
                            count);
  EXPECT_EQ(count, 2);
  EXPECT_FLOAT_EQ(both[0], 1.5f);
  EXPECT_FLOAT_EQ(both[1], 0.2f);
  EXPECT_FLOAT_EQ(both[2], 2.5f);
  EXPECT_FLOAT_EQ(both[3], 0.3f);
}

TEST(ValueSigma, WritesTheNotation) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Sigma is multiplied by ten until it reaches 2, and the number of steps gives the decimals:
  // 0.0012 takes four steps to 12, hence 1.2345(12), while 0.003 takes three to 3, hence 1.235(3).
  const struct { float v, s; const char* want; } cases[] = {
      {1.2345f, 0.0012f, " 1.2345(12)"},
      {1.2345f, 0.003f, " 1.235(3)"},
      {5.4309f, 0.0003f, " 5.4309(3)"},
      {1234.6f, 25.3f, " 1235(25)"},
      {123.0f, 4.0f, " 123(4)"},
      {12.5f, 0.015f, " 12.500(15)"},
      {-0.51234f, 0.0005f, "-0.5123(5)"},
      {1.2345f, 0.00123f, " 1.2345(12)"},
      {1.2345f, 0.0019f, " 1.2345(19)"},
      {1.2345f, 0.00196f, " 1.2345(20)"},
      {1.2345f, -0.0012f, " 1.2345(12)"},  // a negative sigma counts by its size
      {0.5f, 2.0f, " 0(2)"},  // F.0 rounds the half to even
      {5.0f, 0.0f, " 5.00000"},
      {12.5f, 0.0f, " 12.5000"},
      {9999999.0f, 0.0f, " 9999999."},
      {12345678.0f, 0.0f, " 0.12E+08"},
      {-3.2f, 0.0f, "-3.2000"},
      {-1234567.0f, 0.0f, "-0.1E+07"},
      {5.0f, 5e-8f, " 5.00000"},  // below 1e-7: no uncertainty
      {nan, 0.0f, " NaN"},
      {inf, 0.0f, " INF"},
      {-inf, 0.0f, " INF"},
      // Sigmas that are not numbers count as none; huge ones never overflow.
      {2.5f, nan, " 2.50000"},
      {2.5f, inf, " 2.50000"},
      {2.5e10f, 1.0e9f, " 24999999488(1000000000)"},
  };
  for (const auto& c : cases) EXPECT_EQ(vs(c.v, c.s), c.want) << c.v << " " << c.s;
  // Sigma alone has 39 digits here, more than the default length of 30 could hold.
  EXPECT_EQ(vs(2.5f, 3.0e38f, 80), " 2(300000000549775575777803994281145270272)");
  // Texts too short: the value loses its last character, the digits what does
  // not fit; the leading blank gives way last.
  EXPECT_EQ(vs(1.2345f, 0.0012f, 11), " 1.2345(12)");
  EXPECT_EQ(vs(1.2345f, 0.0012f, 10), "1.2345(12)");
  // After '1.2345(' and the closing parenthesis one place is left for two digits, so the value
  // drops its 5 and the digits are cut to 1.
  EXPECT_EQ(vs(1.2345f, 0.0012f, 9), " 1.234(1)");
  EXPECT_EQ(vs(1.2345f, 0.0012f, 8), " 1.234()");
  EXPECT_EQ(vs(1.2345f, 0.0012f, 3), "1.(");
  EXPECT_EQ(vs(1.2345f, 0.0012f, 0), "");
  // Leaves the error state alone.
  lib::Set_Error(Text_Error_State, "kept");
  (void)vs(1.0f, 0.1f);
  EXPECT_EQ(message(), "kept");
  // The state outlives this test, so the planted message is removed for whatever runs next on the
  // thread.
  text::Reset_Text_Error();
}

TEST(ValueSigma, JunkNeverBreaksEitherWay) {
  // A fixed seed keeps the generator's sequence the same from run to run.
  std::mt19937 rng(2106);
  const std::string alphabet = "0123456789.()-+eE !#x";
  for (int n = 0; n < 3000; ++n) {
    std::string s(rng() % 30, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    float v[4], sg[4];
    int count = -1;
    text::Parse_Values_Sigmas(s, v, sg, count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, 4);
    // Any bit pattern as value and sigma, into texts of any length.
    const auto bits = [&] {
      const std::uint32_t b = static_cast<std::uint32_t>(rng());
      float f;
      // Copying the bytes yields NaNs, infinities and subnormals too, without breaking the
      // aliasing rules.
      std::memcpy(&f, &b, sizeof f);
      return f;
    };
    // About half the sigmas are 0, which keeps the branch without an uncertainty in play; lengths
    // run from 0 to 39.
    const std::string t = vs(bits(), rng() % 2 ? bits() : 0.0f, static_cast<int>(rng() % 40));
    EXPECT_LE(t.size(), 40u);
  }
}
