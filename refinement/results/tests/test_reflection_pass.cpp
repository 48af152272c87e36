// Observed intensities by apportioning and the phase's R-factors on hand-
// built patterns: two overlapping Gaussian peaks whose profile is built by
// the fixture from the same peak formula.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "final_fixture.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/reflection_pass.h"

using namespace qv;
using qv::test::Final_Job;
using qv::test::Peak;

namespace {

auto& R = dimensions::Refinement_Arrays;

Final_Job two_peaks() { return Final_Job(200, {{10.80f, 0.1f, 400.0f, 1, 0, 4}, {10.95f, 0.12f, 900.0f, 1, 1, 3}}); }

TEST(ReflectionPass, ExactFitGivesCalculatedIntensitiesAndZeroR) {
  Final_Job job = two_peaks();
  test::Listing_Files files;
  for (int j = 1; j <= 2; ++j) {
    const auto v = results::Calc_Reflection_Intensity(1, 1, j);
    ASSERT_TRUE(v.in_range);
    EXPECT_NEAR(v.Sc, 1.0, 2e-3);
    EXPECT_NEAR(v.iobs, v.icalc, 1e-4 * v.icalc) << j;
    EXPECT_NEAR(v.icalc, v.Sc * job.icalc(j), 1e-4 * v.icalc);
    EXPECT_FLOAT_EQ(v.f, 1.0f);
  }
  const auto s = results::Write_Phase_Reflections(1, 1);
  EXPECT_EQ(s.listed, 2);
  EXPECT_NEAR(results::Phase_Summary_Tables.bragg_r[1][1], 0.0, 1e-3);
  EXPECT_NEAR(results::Phase_Summary_Tables.rf[1][1], 0.0, 1e-3);
}

// A column that must show its number whole: Fw.d while it fits, then fewer
// decimals, then the exponent form; never asterisks.
TEST(ReflectionPass, WholeNumbersInTheirColumns) {
  const struct {
    float v;
    int w, d;
    const char* text;
  } cases[] = {{1395.315f, 11, 3, "   1395.315"},   {12345678.0f, 11, 3, "12345678.00"},
               {123456789.0f, 11, 3, "123456792.0"}, {-1.5e11f, 11, 3, "-1.5000E+11"},
               {1.0e12f, 11, 1, " 1.0000E+12"},    {-0.26f, 11, 1, "       -0.3"}};
  for (const auto& c : cases) EXPECT_EQ(results::Whole_Fixed(c.v, c.w, c.d), c.text) << c.v;
}

// Intensities of ten million counts and more: every column of the list
// keeps its number (Icalc, Iobs and Sigma were asterisks, running into
// each other).
TEST(ReflectionPass, LargeIntensitiesAreListedWhole) {
  Final_Job job(200, {{10.80f, 0.1f, 4.0e10f, 1, 0, 4}});
  for (int i = 1; i <= job.npts; ++i) R.Y(i, 1) = 10.0f + 1.3f * (R.YC(i, 1) - 10.0f);
  test::Listing_Files files;
  results::Write_Phase_Reflections(1, 1);
  const auto out = files.lines(7);
  int rows = 0;
  for (const auto& l : out) {
    if (l.find("   1   0   4") == std::string::npos) continue;
    ++rows;
    EXPECT_EQ(l.find('*'), std::string::npos) << l;
  }
  EXPECT_EQ(rows, 1);
}

TEST(ReflectionPass, TenPercentMoreCountsGiveHandRFactors) {
  Final_Job job = two_peaks();
  for (int i = 1; i <= job.npts; ++i) R.Y(i, 1) = 10.0f + 1.1f * (R.YC(i, 1) - 10.0f);
  test::Listing_Files files;
  for (int j = 1; j <= 2; ++j) {
    const auto v = results::Calc_Reflection_Intensity(1, 1, j);
    EXPECT_NEAR(v.iobs, 1.1 * v.icalc, 2e-4 * v.icalc) << j;
    EXPECT_NEAR(v.fobs / v.fcalc, std::sqrt(1.1), 1e-4);
  }
  results::Write_Phase_Reflections(1, 1);
  EXPECT_NEAR(results::Phase_Summary_Tables.bragg_r[1][1], 100.0 * 0.1 / 1.1, 2e-3);  // 9.0909
  EXPECT_NEAR(results::Phase_Summary_Tables.rf[1][1], 100.0 * (1.0 - 1.0 / std::sqrt(1.1)), 2e-3);  // 4.6537
  EXPECT_NEAR(tables::Phase_Pattern_Tables(1, 1).R_Bragg, 9.0909, 2e-3);
}

TEST(ReflectionPass, SigmaOfOneReflectionByHand) {
  Final_Job job = two_peaks();
  for (int i = 1; i <= job.npts; ++i) R.BK(i, 1) = 0.0f;  // net intensities exact in single precision
  job.build_profile();
  const double guard = 1e-6 * tables::Pattern_Tables(1).Yobs_Max;
  const auto v = results::Calc_Reflection_Intensity(1, 1, 1);
  // V = sum over the window of (step * omega / net)^2 * VAR, net the
  // calculated intensity of both peaks; with Y = YC the difference is 0 and
  // sigma = sqrt(V) * Icalc'.
  double V = 0, Sc = 0;
  for (int p = 1; p <= job.npts; ++p) {
    const double x = R.TXV(p, 1);
    if (std::fabs(x - 10.80) > 0.8 + 1e-6) continue;
    const double step = p < job.npts ? R.TXV(p + 1, 1) - R.TXV(p, 1) : R.TXV(p, 1) - R.TXV(p - 1, 1);
    const double c = step * job.omega(1, x);
    const double net = job.icalc(1) * job.omega(1, x) + job.icalc(2) * job.omega(2, x);
    Sc += c;
    if (net >= guard) V += (c / net) * (c / net) * R.VAR(p, 1);
  }
  EXPECT_NEAR(v.Sc, Sc, 1e-4 * Sc);
  EXPECT_NEAR(v.sigma, std::sqrt(V) * Sc * job.icalc(1), 2e-3 * v.sigma);
}

TEST(ReflectionPass, RangeExcludedRegionsAndLowNet) {
  // Reflection 3 lies above Thmax, reflection 2 just below; reflection 4
  // sits beside an excluded region that only the width multiplier reaches;
  // reflection 5 is so weak that its net intensity falls below 1e-6 of the
  // largest count.
  Final_Job job(200, {{11.10f, 0.1f, 400.0f, 1, 0, 0},
                      {11.98f, 0.1f, 400.0f, 2, 0, 0},
                      {12.01f, 0.1f, 400.0f, 3, 0, 0},
                      {10.20f, 0.05f, 400.0f, 4, 0, 0},
                      {10.60f, 0.02f, 1.0e-9f, 5, 0, 0}});
  auto& P = tables::Pattern_Tables(1);
  P.Thmax = 11.99f;
  P.Nex = 1;
  P.LowT[1] = 10.0f;
  P.HighT[1] = 10.15f;  // 10.20 - 8 * 0.05 = 9.80: inside only when widened
  P.Dum_Pattern_Factor = 0.0f;
  EXPECT_TRUE(results::Calc_Reflection_Intensity(1, 1, 4).in_range);
  P.Dum_Pattern_Factor = 1.0f;
  EXPECT_FALSE(results::Calc_Reflection_Intensity(1, 1, 4).in_range);
  EXPECT_TRUE(results::Calc_Reflection_Intensity(1, 1, 2).in_range);
  EXPECT_FALSE(results::Calc_Reflection_Intensity(1, 1, 3).in_range);
  const auto weak = results::Calc_Reflection_Intensity(1, 1, 5);
  EXPECT_FLOAT_EQ(weak.V, 0.0f);
  EXPECT_NEAR(weak.Ir, weak.Sc, 1e-6 * weak.Sc + 1e-12);  // ratio 1 at every point
  test::Listing_Files files;
  const auto s = results::Write_Phase_Reflections(1, 1);
  EXPECT_EQ(s.listed, 3);  // 1, 2 and 5
  const auto out = files.lines(7);
  int lines = 0;
  for (const auto& l : out)
    if (l.size() > 20 && l.substr(7, 4) == "   1" && l.size() > 100) ++lines;
  EXPECT_EQ(lines, 3);
}

TEST(ReflectionPass, NoReflectionInRange) {
  Final_Job job(100, {{30.0f, 0.1f, 400.0f, 1, 0, 0}});
  test::Listing_Files files;
  const auto s = results::Write_Phase_Reflections(1, 1);
  EXPECT_EQ(s.listed, 0);
  EXPECT_NE(job.window.find("Sum(Iobs)=0 for one of the phases: have you really reflections?"), std::string::npos);
  EXPECT_FLOAT_EQ(results::Phase_Summary_Tables.bragg_r[1][1], 0.0f);
  EXPECT_FLOAT_EQ(results::Phase_Summary_Tables.rf[1][1], 0.0f);
}

TEST(ReflectionPass, SecondWavelengthByIoc) {
  struct Case {
    int ioc, listed;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    Final_Job job(200, {{10.80f, 0.1f, 400.0f, 1, 0, 4}, {10.83f, 0.1f, 400.0f, 1, 0, 4, 2}});
    tables::Pattern_Tables(1).Ioc = c.ioc;
    test::Listing_Files files;
    EXPECT_EQ(results::Write_Phase_Reflections(1, 1).listed, c.listed) << c.ioc;
  }
}

TEST(ReflectionPass, LastPointOfAFullPatternReadsNoFurther) {
  // NPTS = MaxPOINT and the abscissae end at the last point: the step there
  // is the one before it (AddressSanitizer would flag a read beyond).
  Final_Job job(50, {{10.49f, 0.05f, 400.0f, 1, 0, 0}});
  EXPECT_EQ(R.TXV.extent(1), 50);
  const auto v = results::Calc_Reflection_Intensity(1, 1, 1);
  EXPECT_TRUE(v.in_range);
  EXPECT_GT(v.Sc, 0.4f);
  EXPECT_TRUE(std::isfinite(v.sigma));
}

TEST(ReflectionPass, ZeroDenominatorsGiveZeroObservedValues) {
  Final_Job job = two_peaks();
  R.REFS(1, 3, 1) = 0.0f;
  tables::Phase_Parameters.Value(1, 1, 1) = 0.0f;
  const auto v = results::Calc_Reflection_Intensity(1, 1, 1);
  EXPECT_TRUE(std::isfinite(v.fobs));
  EXPECT_TRUE(std::isfinite(v.sfobs));
  EXPECT_FLOAT_EQ(v.fobs, 0.0f);
}

}  // namespace
