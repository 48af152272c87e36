#include "library/diffraction_patterns/background.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/core/tests/kept_message.h"
#include "library/core/tests/reference_data.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// n points from x0 at `step`, intensities y.
Diffraction_Pattern_Type pattern(int n, float x0, float step, float y = 100.0f) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, n);
  for (int i = 0; i < n; ++i) {
    p.x[static_cast<std::size_t>(i)] = x0 + step * static_cast<float>(i);
    p.y[static_cast<std::size_t>(i)] = y;
  }
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  p.step = step;
  return p;
}

}  // namespace

TEST(Background, ClippedSpikeAndIteratedMeans) {
  Diffraction_Pattern_Type p = pattern(21, 1.0f, 1.0f);
  p.y[10] = 1000.0f;
  // Mean 142.857, minimum 100: the clip level is m + 2 (m - v) = 228.571.
  Calc_Background_In_Range(p, 0, 2);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_NEAR(p.y_back[10], 100.0f + 3.0f * 900.0f / 21.0f, 1e-3f);
  for (int i : {0, 9, 11, 20}) EXPECT_FLOAT_EQ(p.y_back[static_cast<std::size_t>(i)], 100.0f) << i;

  // Iterations bring the spike down towards its neighbours, never above the
  // observed values.
  Calc_Background_In_Range(p, 5, 2);
  EXPECT_LT(p.y_back[10], 110.0f);
  for (int i = 0; i < 21; ++i)
    EXPECT_LE(p.y_back[static_cast<std::size_t>(i)], p.y[static_cast<std::size_t>(i)]) << i;
  EXPECT_FLOAT_EQ(p.y_back[0], 100.0f);
}

TEST(Background, RangeLimitsBetweenPoints) {
  // Limits strictly between points: the first point at or above 3.5 and the
  // last at or below 7.5; y_back is 0 outside them.
  Diffraction_Pattern_Type p = pattern(10, 1.0f, 1.0f);
  p.y_back.assign(10, -1.0f);
  Calc_Background_In_Range(p, 1, 1, 3.5f, 7.5f);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  const std::vector<float> want = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0};
  EXPECT_EQ(p.y_back, want);
}

TEST(Background, RangeFailures) {
  Diffraction_Pattern_Type unordered = pattern(5, 1.0f, 1.0f);
  unordered.x = {1, 2, 9, 3, 4};
  const struct {
    const char* what;
    Diffraction_Pattern_Type p;
    int half_width;
    std::optional<float> lo, hi;
    const char* message;
  } cases[] = {
      {"no points", Diffraction_Pattern_Type{}, 2, std::nullopt, std::nullopt, "No Pattern points are defined"},
      {"half-width 0", pattern(5, 1, 1), 0, std::nullopt, std::nullopt,
       "The half-width of the background window must be from 1 to the number of points"},
      {"half-width past the points", pattern(5, 1, 1), 6, std::nullopt, std::nullopt,
       "The half-width of the background window must be from 1 to the number of points"},
      {"empty range", pattern(5, 1, 1), 1, 2.2f, 2.8f, "No background points was determined into the range"},
      {"one point", pattern(5, 1, 1), 1, 2.5f, 3.5f, "Lower and Upper index for Xmin and Xmax are the same"},
      {"x not ascending", unordered, 1, 1.0f, 4.0f, "Error in total numbers of points into the defined range"},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = c.p;
    const std::vector<float> before = p.y_back;
    Calc_Background_In_Range(p, 1, c.half_width, c.lo, c.hi);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_EQ(p.y_back, before) << c.what;
  }
}

TEST(Background, InterpolationThroughPoints) {
  Diffraction_Pattern_Type p = pattern(11, 0.0f, 1.0f);
  p.y_back.assign(11, -5.0f);
  // First position after xmin: the points up to the one below it take its
  // value, and that one then lies on the first segment extended (x = 1: 0).
  // Last position before xmax: (xmax, last value) is added, and the point at
  // xmax itself finds no position beyond it and keeps its value.
  const float pos[] = {2.0f, 4.0f, 4.00005f, 8.0f};
  const float val[] = {10.0f, 30.0f, 50.0f, 90.0f};
  Set_Background_From_Points(p, val, pos, 4);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  const std::vector<float> want = {10, 0, 10, 20, 30, 60, 70, 80, 90, 90, -5};
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(p.y_back[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-3f) << i;
  // Two positions closer than 1e-4: the segment between them is flat. With a
  // point 4.00002 between them the background there is the first value.
  Diffraction_Pattern_Type q = pattern(3, 4.0f, 0.00002f);
  const float close_pos[] = {4.0f, 4.00005f, 5.0f};
  Set_Background_From_Points(q, val, close_pos, 3);
  EXPECT_FLOAT_EQ(q.y_back[1], 10.0f);

  Set_Background_From_Points(p, val, pos, 0);
  EXPECT_EQ(message(), "No background points to interpolate");
  Set_Background_From_Points(p, val, pos, 5);
  EXPECT_EQ(message(), "The background points number more than their arrays hold");
}

TEST(Background, PolynomialFromTheOrigin) {
  Diffraction_Pattern_Type p = pattern(11, 0.0f, 10.0f);
  const float c[] = {100.0f, 2.0f};
  Set_Background_Polynomial(p, 50.0f, c, 2);
  ASSERT_FALSE(Pattern_Error_State.flag);
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(p.y_back[static_cast<std::size_t>(i)], 100.0f + 2.0f * (p.x[static_cast<std::size_t>(i)] / 50.0f - 1.0f));
  EXPECT_FLOAT_EQ(p.y_back[5], 100.0f);
  Set_Background_Polynomial(p, 50.0f, c, 0);
  EXPECT_EQ(p.y_back, std::vector<float>(11, 0.0f));
  Set_Background_Polynomial(p, 0.0f, c, 2);
  EXPECT_EQ(message(), "The origin of the background polynomial is zero");
}

TEST(Background, FileInterpolationAgainstNumpy) {
  const test_data::Reference ref("background_interp.txt");
  const auto x = ref["x"].floats();
  const auto want = ref["back"].floats();
  for (const char* mode : {"INT", "int", "Interpolate"}) {
    Diffraction_Pattern_Type p = pattern(81, 10.0f, 0.25f);
    ASSERT_EQ(p.x, x);
    Read_Background_File(data_file("background_points.bgr"), mode, p);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    // Between the points (from the first position, 11.3, on) numpy's values;
    // the point just below the first position lies on the first segment
    // extended, those before it take the first value; the point at xmax
    // keeps its value.
    for (int i = 6; i < 80; ++i)
      EXPECT_NEAR(p.y_back[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-4f) << mode << " " << x[static_cast<std::size_t>(i)];
    EXPECT_NEAR(p.y_back[5], 120.0f - 0.05f * 30.5f / 2.7f, 1e-4f) << mode;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.y_back[static_cast<std::size_t>(i)], 120.0f) << mode;
    EXPECT_EQ(p.y_back[80], 0.0f) << mode;
  }
}

TEST(Background, FilePolynomialAndFailures) {
  const std::string file = scratch("poly.bgr");
  write_file(file, "! Position      Background_value\n100.0 1\n\n # comment\n2.0 1\n");
  Diffraction_Pattern_Type p = pattern(3, 25.0f, 25.0f);
  Read_Background_File(file, "Polynomial", p);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.y_back, (std::vector<float>{99.0f, 100.0f, 101.0f}));

  write_file(scratch("empty.bgr"), "! nothing\n");
  Read_Background_File(scratch("empty.bgr"), "POL", p);
  EXPECT_FALSE(Pattern_Error_State.flag);
  EXPECT_EQ(p.y_back, std::vector<float>(3, 0.0f));

  write_file(scratch("bad.bgr"), "1 2\n3\n");
  const struct {
    std::string file, mode, message;
  } cases[] = {
      {scratch("missing.bgr"), "INT", " The file " + scratch("missing.bgr") + " doesn't exist"},
      {scratch("bad.bgr"), "INT", " Error reading background file! (line 2)"},
      {file, "SPL", " Not a valid mode"},
      {scratch("empty.bgr"), "INT", " No background points in the file: " + scratch("empty.bgr")},
  };
  for (const auto& c : cases) {
    p.y_back.assign(3, 7.0f);
    Read_Background_File(c.file, c.mode, p);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.file;
    EXPECT_EQ(message(), lib_test::kept_message(c.message));
    EXPECT_EQ(p.y_back, std::vector<float>(3, 7.0f)) << c.file;
  }
}
