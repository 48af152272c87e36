/*
 * Checks the background curve that Calc_Background writes to BK and the single value that
 * Get_Background_Point reads from it. Nba, Background_Sign and Background_Refined choose the form,
 * the global parameters from item 14 on hold its coefficients, and the results are compared with
 * values worked out by hand or by a separate recurrence. All of this is global state that the
 * fixture rebuilds for each test. Within a test the cases build on one another, so a setting stays
 * in force until a later step changes it.
 */
#include "refinement/cycle/background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::cycle;

namespace {

// Allocates room for 351 points, which several tests fill completely. The dimensions have to be
// set before the arrays are allocated, and the old arrays freed before that.
class Background : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {351, 10, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
  }
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // Pattern 1 from lo to hi in npts points.
  static tables::Pattern_Entry& pattern(float lo, float hi, int npts) {
    auto& P = tables::Pattern_Tables(1);
    P.Npts = npts;
    P.Thmin = lo;
    P.Thmax = hi;
    // npts points span npts - 1 steps: 0 to 70 in 351 points gives 0.2, and point i lies at lo +
    // 0.2 (i - 1).
    P.Step = (hi - lo) / static_cast<float>(npts - 1);
    P.Step_Const = true;
    P.Bkg_Analytic = true;
    P.Job = 2;  // a pattern calculation: no clipping
    for (int i = 1; i <= npts; ++i) dimensions::Refinement_Arrays.TXV(i, 1) = lo + P.Step * static_cast<float>(i - 1);
    return P;
  }
  // Returns a reference, so tests both set and read the coefficient: B(0) is item 14 of pattern 1,
  // B(23) item 37.
  static float& B(int k) { return tables::Global_Parameters.Value(14 + k, 1); }
  static float bk(int i) { return dimensions::Refinement_Arrays.BK(i, 1); }
};

}  // namespace

TEST_F(Background, ThePartsCases) {
  // Polynomial: Bkpos 40, B0 100, B1 50.
  auto& P = pattern(0.0f, 70.0f, 351);  // step 0.2
  P.Nba = 0;
  P.Bkpos = 40.0f;
  B(0) = 100.0f;
  B(1) = 50.0f;
  Calc_Background(1);
  // Point 301 lies at 0.2 x 300 = 60, so the value is 100 + 50 (60/40 - 1) = 125.
  EXPECT_FLOAT_EQ(bk(301), 125.0f);                               // 60 degrees
  EXPECT_FLOAT_EQ(bk(1), 100.0f + 50.0f * (0.1f / 40.0f - 1.0f));  // x = 0 taken as 0.1
  // Chebyshev at Thmin and at the centre.
  P.Nba = 5;
  P.Background_Sign = -1;
  for (int k = 0; k < 24; ++k) B(k) = 1.0f + 0.5f * static_cast<float>(k);
  Calc_Background(1);
  // At Thmin the reduced abscissa is -1, where T_k = (-1)^k; at point 176, the centre, it is 0,
  // where T_k = cos(k pi/2). With these coefficients both sums are -6.
  float alt = 0, centre = 0;
  for (int k = 0; k < 24; ++k) {
    alt += (k % 2 ? -1.0f : 1.0f) * B(k);
    centre += B(k) * std::cos(static_cast<float>(k) * 1.5707964f);
  }
  EXPECT_NEAR(bk(1), alt, 1e-4f * 24);
  EXPECT_NEAR(bk(176), centre, 1e-4f * 24);
  // Fourier cosine, time of flight, at Thmax: (-1)^m B_m.
  P.Nba = 4;
  // With Uni 1 the range is mapped so that Thmax falls at pi; the 18 terms then form nine pairs of
  // -0.5 each, -4.5 in all.
  P.Uni = 1;
  Calc_Background(1);
  alt = 0;
  for (int m = 0; m < 18; ++m) alt += (m % 2 ? -1.0f : 1.0f) * B(m);
  EXPECT_NEAR(bk(351), alt, 1e-3f);
  P.Uni = 0;
  // Clipping only for a refinement.
  P.Nba = 0;
  P.Background_Sign = 1;
  for (int k = 0; k < 12; ++k) B(k) = 0.0f;
  B(0) = -3.0f;
  Calc_Background(1);
  EXPECT_EQ(bk(5), -3.0f);
  P.Job = 0;
  P.Yobs_Max = 1000.0f;
  Calc_Background(1);
  EXPECT_EQ(bk(5), 0.0f);
  // Above the largest observed intensity: kept, and said once per cycle.
  B(0) = 1000.0f;
  B(1) = 1000.0f;  // 25 x
  // 25 x exceeds 1001 from x = 40.2 on, which is point 202; points 202 to 351 make the 150 of the
  // message.
  P.Yobs_Max = 1001.0f;
  tables::Job_Controls.Current_Cycle = 3;
  // Created only now, so the listing and the window hold the output of the next call alone.
  qv::test::Capture cap;
  Calc_Background(1);
  EXPECT_FLOAT_EQ(bk(351), 1750.0f);
  EXPECT_EQ(bk(1), 2.5f);
  const auto out = cap.listing();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], " => WARNING: cycle  3, pattern  1: the background exceeds the largest observed intensity at"
                    "    150 points (up to     1750.0000 at        70.000); check the background parameters");
  EXPECT_EQ(out[1], "    largest observed intensity:     1001.0000");
  EXPECT_EQ(cap.window, out[0] + "\r\n");
}

TEST_F(Background, InterpolatedPointsAndTheirExtension) {
  auto& P = pattern(5.0f, 40.0f, 351);  // step 0.1
  P.Background_Refined = true;
  P.Nba = 3;
  // Between positions the curve is linear, 5 + 2 x 0.5 = 6 at x = 15; before the first position it
  // keeps the first value. After the last it runs level to a point added at Thmax, whose position
  // goes to Bkg_Extension_Pos and not into item 17.
  P.Background_Position[1] = 10.0f;
  P.Background_Position[2] = 20.0f;
  P.Background_Position[3] = 30.0f;
  B(0) = 5.0f;
  B(1) = 7.0f;
  B(2) = 9.0f;
  B(3) = 123.0f;  // item 14 + M: a refined parameter, left alone
  Calc_Background(1);
  EXPECT_FLOAT_EQ(bk(1), 5.0f);
  EXPECT_FLOAT_EQ(bk(51), 5.0f);   // 10
  EXPECT_NEAR(bk(101), 6.0f, 1e-5f);  // 15
  EXPECT_NEAR(bk(201), 8.0f, 1e-5f);  // 25
  EXPECT_FLOAT_EQ(bk(251), 9.0f);  // 30
  EXPECT_FLOAT_EQ(bk(351), 9.0f);  // 40, through the appended point
  EXPECT_EQ(B(3), 123.0f);
  EXPECT_EQ(P.Bkg_Extension_Pos, 40.0f);
  // Two points closer than 1e-4: slope 0 on that segment.
  P.Background_Position[2] = 10.00005f;
  Calc_Background(1);
  EXPECT_NEAR(bk(52), 7.0f + (10.1f - 10.00005f) * 2.0f / (30.0f - 10.00005f), 1e-5f);
  EXPECT_FLOAT_EQ(bk(51), 5.0f) << "x = 10 on the segment of slope 0";
}

TEST_F(Background, FirstPositionBeyondThmaxWritesNothingPastThePattern) {
  // Npts = MaxPOINT: one element past it is outside the allocation.
  auto& P = pattern(5.0f, 40.0f, 351);
  P.Background_Refined = true;
  P.Nba = 2;
  // Both positions lie past Thmax = 40, so the whole pattern takes the first value, 4.
  P.Background_Position[1] = 90.0f;
  P.Background_Position[2] = 95.0f;
  B(0) = 4.0f;
  B(1) = 6.0f;
  Calc_Background(1);
  EXPECT_EQ(bk(351), 4.0f);
  EXPECT_EQ(bk(1), 4.0f);
}

TEST_F(Background, SeriesAgainstRecurrences) {
  // A fixed seed keeps the coefficients, and so any failure, repeatable.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  auto& P = pattern(3.0f, 120.0f, 300);
  P.Background_Sign = -1;
  for (int k = 0; k < 24; ++k) B(k) = u(rng);
  P.Nba = 5;
  Calc_Background(1);
  const auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= 300; i += 13) {
    // 61.5 is the middle of 3..120 and 117 its length. The clamp catches end points that rounding
    // puts just outside -1..1.
    const double t = std::clamp(2.0 * (R.TXV(i, 1) - 61.5) / 117.0, -1.0, 1.0);
    double t0 = 1, t1 = t, sum = B(0) + B(1) * t;
    for (int k = 2; k < 24; ++k) {
      const double t2 = 2 * t * t1 - t0;
      sum += B(k) * t2;
      t0 = t1;
      t1 = t2;
    }
    EXPECT_NEAR(bk(i), sum, 2e-4 * 24) << i;
  }
  P.Nba = 4;
  Calc_Background(1);
  for (int i = 1; i <= 300; i += 13) {
    double sum = 0;
    // Without time of flight the argument is m times the abscissa itself in degrees, not a
    // position within the range.
    for (int m = 0; m < 18; ++m) sum += B(m) * std::cos(m * R.TXV(i, 1) * M_PI / 180.0);
    EXPECT_NEAR(bk(i), sum, 2e-4 * 18) << i;
  }
}

TEST_F(Background, PointOfAPlainList) {
  auto& P = pattern(5.0f, 40.0f, 351);
  P.Nba = 1;
  P.Background_Sign = 1;
  P.Step_Const = false;
  auto& R = dimensions::Refinement_Arrays;
  // Each point holds its own number, so the result shows directly at which fractional point the
  // list was read.
  for (int i = 1; i <= 351; ++i) R.BK(i, 1) = static_cast<float>(i);
  tables::Global_Parameters.Value(14, 1) = 2.0f;
  tables::Global_Parameters.Value(15, 1) = 0.5f;
  EXPECT_FLOAT_EQ(Get_Background_Point(1, 1), 1.0f * 2.0f + 0.5f);
  // A shifted abscissa with constant steps: h = (x' - Thmin)/Step + 1.
  P.Step_Const = true;
  // Point 11 lies at 6.0 and is shifted to 6.05, so h = 1.05/0.1 + 1 = 11.5; scaled by item 14 and
  // offset by item 15 that gives 23.5.
  tables::Global_Parameters.Value(17, 1) = 0.05f;
  EXPECT_NEAR(Get_Background_Point(11, 1), (11.5f) * 2.0f + 0.5f, 1e-3f);
  // With Nba 0 the stored value comes back without scale, offset or shift.
  P.Nba = 0;
  EXPECT_EQ(Get_Background_Point(11, 1), 11.0f);
}
