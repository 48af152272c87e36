#include "library/text/precise_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace qv;

TEST(PreciseField, TextsByValueAndField) {
  const struct {
    float value;
    int w, d;
    const char* text;
  } cases[] = {
      {0.25f, 9, 5, "  0.25000"},          // the field's own form when it keeps the value
      {0.0f, 9, 5, "  0.00000"},
      {10.0f, 9, 5, " 10.00000"},
      {0.41234567f, 9, 5, "  0.41235"},    // five figures already
      {0.0123456f, 9, 5, " 0.012346"},     // one decimal more
      {0.0416667f, 10, 5, "  0.041667"},   // five figures of an occupancy 1/24
      {1.5234e-4f, 10, 5, " 1.5234E-4"},   // a beta along a long axis
      {-1.5234e-4f, 10, 5, " -1.523E-4"},  // the blank costs a figure
      {1.2345e-6f, 10, 5, " 1.2345E-6"},
      {1.0e-6f, 10, 5, "  0.000001"},     // exact
      {-10.12345f, 9, 5, " -10.1235"},     // a blank before a sign too
      {123.456f, 9, 5, " 123.4560"},       // fewer decimals rather than no blank
      {1.5234e-4f, 9, 5, " 1.523E-4"},     // nine columns hold four figures: the nearest
      {1.0e30f, 9, 5, " 1.00E+30"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::Precise_Field(c.value, c.w, c.d), c.text) << c.value;
  EXPECT_EQ(text::Precise_Field(std::numeric_limits<float>::quiet_NaN(), 9, 5), "");
  EXPECT_EQ(text::Precise_Field(std::numeric_limits<float>::infinity(), 9, 5), "");
  // Nine columns widened by one when they cannot keep five figures.
  EXPECT_EQ(text::Precise_Field_Widened(1.5234e-4f, 9, 5), " 1.5234E-4");
  EXPECT_EQ(text::Precise_Field_Widened(-1.5234e-4f, 9, 5), " -1.5234E-4");
  EXPECT_EQ(text::Precise_Field_Widened(-0.0123456f, 9, 5), " -0.012346");
  EXPECT_EQ(text::Precise_Field_Widened(0.25f, 9, 5), "  0.25000");
  // Every figure the width holds: a value read from five decimals keeps
  // them, a computed one gets as many as fit.
  const struct {
    float value;
    int w, d;
    const char* text;
  } exact[] = {
      {0.4141f, 9, 5, "  0.41410"},
      {0.123456f, 9, 5, " 0.123456"},
      {1.0f / 24.0f, 10, 5, " 0.0416667"},
      {1.0f / 3.0f, 9, 5, " 0.333333"},
      {41.2345f, 11, 6, "  41.234501"},
  };
  for (const auto& c : exact) EXPECT_EQ(text::Precise_Field(c.value, c.w, c.d, text::All_Figures), c.text) << c.value;
}

// A value of a column file: the field's own form for counts, more decimals
// or the exponent form for a value it holds under four figures of.
TEST(PreciseField, DataFieldsKeepSmallValues) {
  const struct {
    float value;
    int w, d;
    const char* text;
  } cases[] = {
      {1234.5f, 16, 4, "       1234.5000"},    // counts: F16.4 as it stands
      {0.0f, 15, 5, "        0.00000"},
      {-12.3456f, 15, 5, "      -12.34560"},
      {0.1234f, 16, 4, "          0.1234"},    // four figures in F16.4 still
      {4.5678e-4f, 16, 4, "       0.0004568"}, // a count per monitor count
      {2.345e-5f, 15, 5, "     0.00002345"},   // its deviation, which F15.5 wrote as 0.00002
      {1.5e12f, 14, 5, " 1.5000000E+12"},   // no stars
  };
  for (const auto& c : cases) EXPECT_EQ(text::Data_Field(c.value, c.w, c.d), c.text) << c.value;
  EXPECT_EQ(text::Data_Field(std::numeric_limits<float>::quiet_NaN(), 15, 5), "            NaN");
}

// Values from 1e-6 to 10 of both signs: five figures kept, and a text read
// back and written again is the same text (a rewrite rounds nothing more).
TEST(PreciseField, RoundTripKeepsFiveFiguresAndIsStable) {
  const struct {
    int w, d;
    bool widened;
  } fields[] = {{10, 5, true}, {9, 5, true}, {11, 4, false}, {12, 6, false}};
  for (const auto& f : fields) {
    for (int k = 0; k <= 700; ++k) {
      for (float sign : {1.0f, -1.0f}) {
        const float v = sign * static_cast<float>(std::pow(10.0, -6.0 + k / 100.0) * (1.0 + 0.000731 * (k % 97)));
        const std::string t = f.widened ? text::Precise_Field_Widened(v, f.w, f.d) : text::Precise_Field(v, f.w, f.d);
        ASSERT_FALSE(t.empty()) << v;
        EXPECT_TRUE(text::Keeps_Figures(t, v)) << v << " '" << t << "'";
        EXPECT_EQ(t[0], ' ') << t;
        const float back = std::strtof(t.c_str(), nullptr);
        const std::string again =
            f.widened ? text::Precise_Field_Widened(back, f.w, f.d) : text::Precise_Field(back, f.w, f.d);
        EXPECT_EQ(again, t) << v;
      }
    }
  }
}
