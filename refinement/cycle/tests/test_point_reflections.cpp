/*
 * Checks how reflections are assigned to the points of a diffraction pattern. A fixture sizes the
 * global run arrays, lays out an abscissa grid, and lets each test write reflection codes, widths
 * and positions straight into the shared arrays. Order_Point_Reflections then works on those
 * arrays, and point_range reads back the first and last reflection for a point, so it is
 * meaningful only after that call. Expected ranges come from an independent scan or from
 * hand-placed peaks. Cases that must halt are run through a helper that turns the stop into a
 * status, after which the captured listing and message boxes are compared.
 */
#include "refinement/cycle/point_reflections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::cycle;
using qv::test::Capture;
using qv::test::Program_Stopped;
using Kind = Point_Range::Kind;

namespace {

// The tables and arrays used here are global and outlive a test, so both ends of the fixture reset
// them.
class PointReflections : public ::testing::Test {
 protected:
  void SetUp() override { tables::Reset_Job_Data(); }
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // Can be called repeatedly within one test: the old arrays go first, and the new sizes must be
  // in Run_Dimensions before the allocation, which takes no arguments.
  static void allocate(int points, int reflections, int overlap) {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {points, reflections, 4, overlap, 1};
    dimensions::Allocate_Refinement_Arrays();
  }
  // Pattern 1 from 10 to 10 + (npts-1) step, phase codes for phase p.
  static void pattern(int npts, float step, bool constant) {
    auto& P = tables::Pattern_Tables(1);
    P.Npts = npts;
    P.Thmin = 10.0f;
    P.Step = step;
    // The last point, not one past it: 300 points with step 0.05 end at 10 + 299 * 0.05 = 24.95.
    P.Thmax = 10.0f + step * static_cast<float>(npts - 1);
    P.Step_Const = constant;
    P.Wdt = 2.0f;
    P.Uni = 0;
    P.AsyLim = 0.0f;
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= npts; ++i) R.TXV(i, 1) = 10.0f + step * static_cast<float>(i - 1);
  }
  // Each index is stored with 128 added, so the three 128 bytes mean h = k = l = 0; the top part
  // is 1 + 8 * phase, which gives 9 for phase 1 and 17 for phase 2.
  static int code_of(int phase) { return ((1 + 8 * phase) * 256 + 128) * 65536 + 128 * 256 + 128; }
  template <class F>
  static int stop_status(F f) {
    try {
      f();
    } catch (const Program_Stopped& s) {
      return s.status;
    }
    // Reached only when f returns normally; -1 keeps that apart from the status 1 expected of a
    // stop.
    return -1;
  }
};

}  // namespace

TEST_F(PointReflections, RangesEqualABruteForceWindowScan) {
  // A fixed seed, so a failing trial number can be reproduced.
  std::mt19937 rng(11);
  for (int trial = 0; trial < 6; ++trial) {
    const bool constant = trial % 2 == 0;
    const int npts = 300, nref = 60;
    allocate(npts, 100, 100);
    Capture cap;
    pattern(npts, 0.05f, true);
    auto& R = dimensions::Refinement_Arrays;
    auto& P = tables::Pattern_Tables(1);
    // Even trials keep the uniform grid; odd ones overwrite it below, and Thmax must then follow
    // the new last abscissa. Thmin stays valid because the irregular grid also starts at 10.
    P.Step_Const = constant;
    if (!constant) {  // irregular but increasing abscissae
      float x = 10.0f;
      for (int i = 1; i <= npts; ++i) {
        R.TXV(i, 1) = x;
        x += 0.02f + 0.06f * static_cast<float>(rng() % 100) / 100.0f;
      }
      P.Thmax = R.TXV(npts, 1);
    }
    tables::Job_Controls.Nph = 2;
    tables::Phase_Pattern_Tables(1, 1).Nref = 25;
    tables::Phase_Pattern_Tables(2, 1).Nref = nref - 25;
    for (int i = 1; i <= nref; ++i) {
      R.IREFS(i, 1) = code_of(i <= 25 ? 1 : 2);
      R.REFS(i, 1, 1) = 0.02f + 0.2f * static_cast<float>(rng() % 100) / 100.0f;
      // Only 40 distinct positions (9.0 to 28.5) for 60 reflections, so ties are certain.
      R.REFS(i, 2, 1) = 9.0f + static_cast<float>(rng() % 40) * 0.5f;  // ties, some outside
    }
    P.Nex = 1;
    P.LowT[1] = 14.0f;
    P.HighT[1] = 15.0f;
    Order_Point_Reflections(1, npts);
    // The sort happened (two phases): positions ascend.
    for (int i = 2; i <= nref; ++i) ASSERT_LE(R.REFS(i - 1, 2, 1), R.REFS(i, 2, 1));
    const float* x = &R.TXV(1, 1);
    bool set_first = false;
    for (int j = 1; j <= npts; ++j) {
      int lo = 0, hi = 0;
      for (int i = 1; i <= nref; ++i) {
        // The window is the position plus or minus Wdt widths: position 12, width 0.1 and Wdt 2
        // give 11.8 to 12.2.
        const float l = R.REFS(i, 2, 1) - R.REFS(i, 1, 1) * P.Wdt, r = R.REFS(i, 2, 1) + R.REFS(i, 1, 1) * P.Wdt;
        int j1, j2;
        if (constant) {
          // Adding 1.5 and truncating rounds to the nearest point, counted from 1. With Thmin 10
          // and step 0.1, the limit 11.8 gives 19.5, hence point 19.
          j1 = static_cast<int>((l - P.Thmin) / P.Step + 1.5f);
          j2 = static_cast<int>((r - P.Thmin) / P.Step + 1.5f);
        } else {  // the last point not above the limit, at least 1
          // Starting at 1 means that, on an irregular grid, a window wholly below the pattern
          // still covers point 1. On a constant step its j2 can fall below 1, and it then covers
          // nothing.
          j1 = j2 = 1;
          for (int k = 1; k < npts; ++k) {
            if (x[k - 1] <= l && (k == npts - 1 || l < x[k])) j1 = k;
            if (x[k - 1] <= r && (k == npts - 1 || r < x[k])) j2 = k;
          }
          if (l >= x[npts - 1]) j1 = npts;
          if (r >= x[npts - 1]) j2 = npts;
        }
        if (j1 < 2) j1 = 1;
        // Only the constant-step formula can exceed npts; the irregular search stops at the last
        // point.
        if (j1 > npts) continue;  // wholly beyond the last point
        j2 = std::min(j2, npts);
        if (j >= j1 && j <= j2) {
          // Only the outermost reflections count. Widths differ, so a narrow reflection between lo
          // and hi may not reach this point and is still inside the range.
          if (lo == 0) lo = i;
          hi = i;
        }
      }
      // An outer bound, widened because irregular steps reach almost 0.08. A point reported as
      // Excluded must lie in it; a point in it that is reported otherwise goes on to the range
      // comparison.
      const bool excluded = x[j - 1] >= 14.0f - 0.5f * 0.08f && x[j - 1] <= 15.0f + 0.08f;
      const Point_Range got = point_range(j, 1);
      if (got.kind == Kind::Excluded) {
        EXPECT_TRUE(excluded) << "trial " << trial << " point " << j;
        continue;
      }
      // Happens once per pattern. Excluded points have already been skipped, and points whose
      // range starts at 1 anyway do not use it up.
      if (!set_first && lo > 1) {
        lo = 1;  // the first point with first > 1 is set to 1
        set_first = true;
      } else if (lo >= 1) {
        set_first = set_first || lo > 1;
      }
      if (lo == 0) {
        EXPECT_EQ(got.kind, Kind::None) << "trial " << trial << " point " << j;
      } else {
        EXPECT_EQ(got.kind, Kind::Range) << "trial " << trial << " point " << j;
        EXPECT_EQ(got.first, lo) << "trial " << trial << " point " << j;
        EXPECT_EQ(got.last, hi) << "trial " << trial << " point " << j;
      }
    }
  }
}

TEST_F(PointReflections, OverlapLimitPassesAndOneMoreStops) {
  for (int extra : {0, 1}) {
    const int max_overl = 5, nref = max_overl + extra;
    allocate(50, 20, max_overl);
    Capture cap;
    pattern(50, 0.1f, true);
    tables::Job_Controls.Nph = 1;
    tables::Phase_Pattern_Tables(1, 1).Nref = nref;
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= nref; ++i) {
      R.IREFS(i, 1) = code_of(1);
      R.REFS(i, 1, 1) = 0.1f;
      R.REFS(i, 2, 1) = 12.0f;
    }
    const int status = stop_status([&] { Order_Point_Reflections(1, 50); });
    if (extra == 0) {
      EXPECT_EQ(status, -1);
      // Point 21 is at 12.0, the centre of all the windows, so its range holds every reflection:
      // exactly the limit.
      EXPECT_EQ(point_range(21, 1).last - point_range(21, 1).first + 1, max_overl);
      continue;
    }
    EXPECT_EQ(status, 1);
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0], " Excessive peak overlap");
    const auto lines = cap.listing();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], " => Excessive peak overlap for pattern   1");
    // The windows start at 11.8, which is point 19, so the first covered point is already over the
    // limit with 6 reflections against 5.
    EXPECT_EQ(lines[1], "    at the 19th step there are 6 reflections");
    // The cause found: where the point lies, which reflections reach it,
    // their positions, widths and the cut (a 2theta pattern has no d column).
    EXPECT_EQ(lines[2], "    Cause: the point at 2theta      11.800 lies in the windows of reflections      1 to      6");
    EXPECT_EQ(lines[3], "    at positions        12.0000 to        12.0000 with FWHM up to       0.1000, cut at Wdt =   2.000");
    EXPECT_EQ(lines[5], "    Decrease the value of *WDT* which is now    2.000");
    EXPECT_EQ(lines[9], "    to a single point is: 5");
  }
}

// Time of flight: the cause names the d range of the reflections that pile
// up and the DIFC that put them there.
TEST_F(PointReflections, TimeOfFlightOverlapNamesTheDRangeAndDifc) {
  allocate(50, 20, 5);
  Capture cap;
  pattern(50, 0.1f, true);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 1;
  P.Dtt1eff = 0.5f;
  tables::Job_Controls.Nph = 1;
  tables::Phase_Pattern_Tables(1, 1).Nref = 6;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= 6; ++i) {
    R.IREFS(i, 1) = code_of(1);
    R.REFS(i, 1, 1) = 0.1f;
    R.REFS(i, 2, 1) = 12.0f;
    // Runs from 0.10 for the first reflection to 0.20 for the sixth, the two ends the message must
    // quote.
    R.REFS(i, 4, 1) = 0.1f + 0.02f * static_cast<float>(i - 1);
    R.REFS(i, 5, 1) = R.REFS(i, 6, 1) = 1000.0f;  // no exponential tails
  }
  EXPECT_EQ(stop_status([&] { Order_Point_Reflections(1, 50); }), 1);
  const auto lines = cap.listing();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "    Cause: the point at TOF      11.800 lies in the windows of reflections      1 to      6");
  EXPECT_EQ(lines[3], "    whose d-spacings run from    0.10000 to    0.20000 A");
  EXPECT_EQ(lines[5], "    (d is turned into the abscissa through DIFC =        0.5000: a constant or a range that does not"
                      " fit the data makes reflections pile up)");
  // The cause must appear in the window text as well as in the listing.
  EXPECT_NE(cap.window.find(" => Cause: the point at TOF"), std::string::npos);
}

TEST_F(PointReflections, ListingHeadersAndNoReflections) {
  allocate(100, 300, 300);
  Capture cap;
  pattern(100, 0.1f, true);
  auto& P = tables::Pattern_Tables(1);
  P.Ls3 = 1;
  tables::Job_Controls.Nph = 1;
  tables::Phase_Pattern_Tables(1, 1).Nref = 250;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= 250; ++i) {
    R.IREFS(i, 1) = code_of(1);
    R.REFS(i, 1, 1) = 0.01f;
    // The last point is at 19.9, so every window starts past it and no point gets a reflection.
    R.REFS(i, 2, 1) = 200.0f;  // beyond the pattern
  }
  const int status = stop_status([&] { Order_Point_Reflections(1, 100); });
  EXPECT_EQ(status, 1);
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], " NO REFLECTIONS FOUND -> Check your input data");
  const auto lines = cap.listing();
  std::vector<std::size_t> heads;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].rfind(" No.  Code", 0) == 0) heads.push_back(k);
  }
  // The header is repeated every 100 reflections, so 250 rows need three. The rows are checked
  // after the stop, so they must have been written before it.
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(lines[heads[0] + 2].substr(0, 9), "    1   1");
  EXPECT_EQ(lines[heads[1] + 2].substr(0, 9), "  101   1");
  EXPECT_EQ(lines[heads[2] + 2].substr(0, 9), "  201   1");
  EXPECT_EQ(lines[heads[0] + 2], "    1   1      0   0   0     1       0.010     200.000       0.000       0.000       0.000       0.000");
}

TEST_F(PointReflections, LargeReflectionNumbersRoundTrip) {
  // 50000 reflections: a packed first + MaxREFLX x last would pass 2^31.
  const int nref = 50000, npts = 200;
  // The overlap limit equals the number of reflections, so even a range starting at 1 and ending
  // at the last one is within it.
  allocate(npts, nref, nref);
  Capture cap;
  pattern(npts, 0.1f, true);
  tables::Job_Controls.Nph = 1;
  tables::Phase_Pattern_Tables(1, 1).Nref = nref;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= nref; ++i) {
    R.IREFS(i, 1) = code_of(1);
    R.REFS(i, 1, 1) = 0.1f;
    R.REFS(i, 2, 1) = i < nref - 2 ? 5.0f : 25.0f;  // the last three reach the pattern
  }
  Order_Point_Reflections(1, npts);
  // The window of the peaks at 25 starts at 24.8: 14.8 / 0.1 + 1.5 = 149.5, hence point 149. Its
  // first reflection would be 49998 but is set to 1; point 150 shows the unaltered value.
  EXPECT_EQ(point_range(149, 1).first, 1) << "the first covered point starts at 1";
  const Point_Range r = point_range(150, 1);
  ASSERT_EQ(r.kind, Kind::Range);
  EXPECT_EQ(r.first, nref - 2);
  EXPECT_EQ(r.last, nref);
}
