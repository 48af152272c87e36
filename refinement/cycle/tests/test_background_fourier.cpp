/*
 * Checks that Filter_Background_Fourier smooths what the fit leaves over, Y - YC - BK, and adds it
 * to BK, with the points of excluded regions counted as zero. The fixture builds a pattern with a
 * known slow residual and works out the expected background by calling Fourier_Filter itself. The
 * last test gives too small a work area and expects the program stop.
 */
#include "refinement/cycle/background_fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "refinement/cycle/tests/capture.h"
#include "refinement/cycle/tests/pattern_fixture.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/cycle/fourier_filter.h"
#include "refinement/tables/job_tables.h"

using namespace qv;

namespace {

class FourierBackground : public ::testing::Test {
 protected:
  static constexpr int N = 300;
  void SetUp() override {
    test::Fresh_Job({N, 4, 4, 4, 1});
    auto& P = test::Constant_Step_Pattern(N, 10.0f, 0.1f);
    P.Fourier_Filtering_Window = 20.0f;
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= N; ++i) {
      const float x = R.TXV(i, 1);
      R.BK(i, 1) = 100.0f;
      R.YC(i, 1) = 50.0f * std::exp(-(x - 20.0f) * (x - 20.0f));
      // The residual is 3 + 5 sin(0.02 i), less than one period over the 300 points, so the filter
      // should pass it nearly unchanged.
      R.Y(i, 1) = R.YC(i, 1) + R.BK(i, 1) + 5.0f * std::sin(0.02f * static_cast<float>(i)) + 3.0f;
    }
  }
  void TearDown() override { test::Release_Job(); }
  static int M() { return 4 * (N + 20); }
  // The residual blanked where `zero` says, filtered directly and doubled.
  static std::vector<float> expected(const std::vector<bool>& zero) {
    auto& R = dimensions::Refinement_Arrays;
    // The work area is longer than the pattern; what lies beyond point N stays zero.
    std::vector<float> w(static_cast<std::size_t>(M()), 0.0f);
    for (int i = 1; i <= N; ++i)
      w[static_cast<std::size_t>(i - 1)] = zero[static_cast<std::size_t>(i - 1)] ? 0.0f : R.Y(i, 1) - R.YC(i, 1) - R.BK(i, 1);
    cycle::Fourier_Filter(w, 2 * N, 20.0f, M(), M());
    std::vector<float> bk(static_cast<std::size_t>(N));
    for (int i = 1; i <= N; ++i) bk[static_cast<std::size_t>(i - 1)] = R.BK(i, 1) + 2.0f * w[static_cast<std::size_t>(i - 1)];
    return bk;
  }
};

}  // namespace

TEST_F(FourierBackground, PerfectFitLeavesTheBackground) {
  auto& R = dimensions::Refinement_Arrays;
  // The residual is now zero to within float rounding, too little to move 100.
  for (int i = 1; i <= N; ++i) R.Y(i, 1) = R.YC(i, 1) + R.BK(i, 1);
  cycle::Filter_Background_Fourier(1, M());
  for (int i = 1; i <= N; ++i) EXPECT_EQ(R.BK(i, 1), 100.0f) << i;
}

TEST_F(FourierBackground, SmoothResidualIsAddedAndExcludedPointsAreBlanked) {
  auto& P = tables::Pattern_Tables(1);
  P.Nex = 3;
  P.LowT[1] = 0.0f, P.HighT[1] = 5.0f;    // wholly below Thmin: skipped
  // (14 - 10)/0.1 + 1 = 41 and (15 - 10)/0.1 + 1 = 51; both ends are excluded.
  P.LowT[2] = 14.0f, P.HighT[2] = 15.0f;  // points 41 .. 51
  P.LowT[3] = 35.0f, P.HighT[3] = 50.0f;  // reaches the last point: ends the scan
  std::vector<bool> zero(N, false);
  for (int i = 41; i <= 51; ++i) zero[static_cast<std::size_t>(i - 1)] = true;
  for (int i = 251; i <= N; ++i) zero[static_cast<std::size_t>(i - 1)] = true;
  // Must be taken before the routine runs, because it reads the BK that the routine overwrites.
  const std::vector<float> want = expected(zero);
  // A fourth region after the one that reached the end is never examined.
  P.Nex = 4;
  // Points 1 to 21 would be blanked if this region were used, and the result would then miss the
  // expectation, which leaves them in.
  P.LowT[4] = 10.0f, P.HighT[4] = 12.0f;
  cycle::Filter_Background_Fourier(1, M());
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= N; ++i) EXPECT_NEAR(R.BK(i, 1), want[static_cast<std::size_t>(i - 1)], 1e-3f) << i;
  // Away from the blanked stretches the smooth residual (about 3 + 5 sin) is
  // recovered within the filter's smoothing.
  EXPECT_NEAR(R.BK(150, 1) - 100.0f, 3.0f + 5.0f * std::sin(3.0f), 0.6f);
}

TEST_F(FourierBackground, TooSmallAWorkAreaStops) {
  test::Capture cap;
  // Starts at a value the stop does not give, so a call that returns normally fails the check
  // below. The capture's exit handler turns the stop into the exception caught here.
  int status = -1;
  try {
    cycle::Filter_Background_Fourier(1, 512);  // needs 1024
  } catch (const test::Program_Stopped& s) {
    status = s.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], "=> Too many points for Fourier filtering!");
}
