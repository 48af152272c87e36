// The point tables: insertion limits, deletion tolerances, the background
// of a new peak, the three states of the fitting window, the widths of the
// fitting peaks, the clear, and the exchange sort of the columns.
#include "plotter/plot_state/point_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/guikit_session/harness.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/sort_points.h"
#include "plotter/plot_state/state_reset.h"

using namespace qv;
using namespace qv::plot_state;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;

namespace {

class PointTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plot_State();
    Plot_Limits.x_min = 0;
    Plot_Limits.x_max = 100;
    Plot_Limits.y_min = 0;
    Plot_Limits.y_max = 1000;
  }
  void TearDown() override { Reset_Plot_State(); }
};

std::vector<float> xs_of_background() {
  std::vector<float> out;
  for (int i = 0; i < Background_Point_List.count; ++i) out.push_back(Background_Point_List.point[i].x);
  return out;
}

// Gaussian peaks of FWHM 0.6 at 45 and 50 (the width search reaches 0.5 each side) on 0.05-degree steps, background 10.
void load_peak_profile(const char* var) {
  nperfiles = 1;
  Diffraction_Pattern_Type& p = Profile_Pattern(1);
  p.scat_var = var;
  p.npts = 401;
  p.has_x = p.has_y = true;
  for (int i = 0; i < p.npts; ++i) {
    const float x = 40.0f + 0.05f * static_cast<float>(i);
    p.x.push_back(x);
    const auto g = [x](float c) { return 100.0f * std::exp(-4.0f * std::log(2.0f) * (x - c) * (x - c) / 0.36f); };
    p.y.push_back(10.0f + g(45.0f) + g(50.0f));
  }
}

}  // namespace

TEST_F(PointTables, ThreeHundredEntriesThenTheLimitMessage) {
  for (int which = 0; which < 2; ++which) {
    Harness h;
    h.script().answer_box(1);
    for (int i = 1; i <= Max_Table_Points; ++i) {
      const float x = static_cast<float>(Max_Table_Points - i);  // descending: every insert sorts
      which == 0 ? Insert_Delete_Background_Point(x, 1, true, false) : Insert_Delete_Peak(x, 1, true, false);
    }
    EXPECT_EQ(which == 0 ? Background_Point_List.count : Selected_Peak_List.count, 300);
    EXPECT_FALSE(transcript_has("box")) << "the 300th insert succeeds";
    which == 0 ? Insert_Delete_Background_Point(7.5f, 1, true, false) : Insert_Delete_Peak(7.5f, 1, true, false);
    EXPECT_EQ(which == 0 ? Background_Point_List.count : Selected_Peak_List.count, 300);
    EXPECT_TRUE(transcript_has(which == 0 ? "The limit number of background points has been attained!"
                                          : "The limit number of peaks has been attained!"));
    EXPECT_TRUE(h.passed()) << h.report();
    if (which == 0) {
      EXPECT_EQ(Background_Point_List.point[0].x, 0.0f);
      EXPECT_EQ(Background_Point_List.point[299].x, 299.0f);
    }
  }
}

TEST_F(PointTables, DeletionTolerancesAndBothSwitches) {
  Harness h;
  Insert_Delete_Background_Point(20, 500, true, false);
  Insert_Delete_Background_Point(30, 500, true, false);
  // Within 1 % of the width in x, 1.5 % of the height in y: kept, with the box.
  h.script().answer_box(1);
  Insert_Delete_Background_Point(20.5f, 515, false, true);
  EXPECT_EQ(Background_Point_List.count, 2);
  EXPECT_TRUE(transcript_has("No background point found in this position for removing"));
  Insert_Delete_Background_Point(20.5f, 505, false, true);
  EXPECT_EQ(xs_of_background(), (std::vector<float>{30}));
  // Both or neither switch: nothing.
  Insert_Delete_Background_Point(40, 500, true, true);
  Insert_Delete_Background_Point(30, 500, false, false);
  EXPECT_EQ(xs_of_background(), (std::vector<float>{30}));

  // Two peaks within 1 % of the click: the first in the list (the left one) goes; y plays no part.
  Insert_Delete_Peak(49.5f, 1, true, false);
  Insert_Delete_Peak(50.5f, 1, true, false);
  Insert_Delete_Peak(50.0f, 999, false, true);
  ASSERT_EQ(Selected_Peak_List.count, 1);
  EXPECT_EQ(Selected_Peak_List.peak[0].position, 50.5f);
  h.script().answer_box(1);
  Insert_Delete_Peak(10.0f, 1, false, true);
  EXPECT_TRUE(transcript_has("No peaks found in this position for removing"));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(PointTables, BackgroundOfANewPeakFromItsNeighbours) {
  // Empty list, fewer than two background points: 0; two or more: the line.
  Insert_Delete_Peak(10, 100, true, false);
  EXPECT_EQ(Selected_Peak_List.peak[0].background, 0.0f);
  Selected_Peak_List.count = 0;
  Insert_Delete_Background_Point(0, 10, true, false);
  Insert_Delete_Background_Point(100, 30, true, false);
  Insert_Delete_Peak(25, 100, true, false);
  EXPECT_FLOAT_EQ(Selected_Peak_List.peak[0].background, 15.0f);
  // One peak: the new one takes its background, wherever it lies.
  Insert_Delete_Peak(5, 100, true, false);
  EXPECT_FLOAT_EQ(Selected_Peak_List.peak[0].background, 15.0f);
  // Set distinct backgrounds, then insert left of all, between, beyond.
  Selected_Peak_List.peak[0] = {10, 100, 2};
  Selected_Peak_List.peak[1] = {20, 100, 4};
  Selected_Peak_List.peak[2] = {30, 100, 8};
  Selected_Peak_List.count = 3;
  const struct {
    float x, want;
  } cases[] = {{1, 3}, {15, 3}, {25, 6}, {90, 8}};
  for (const auto& c : cases) {
    auto saved = Selected_Peak_List;
    Insert_Delete_Peak(c.x, 50, true, false);
    float got = -1;
    for (int i = 0; i < Selected_Peak_List.count; ++i)
      if (Selected_Peak_List.peak[i].position == c.x) got = Selected_Peak_List.peak[i].background;
    EXPECT_FLOAT_EQ(got, c.want) << c.x;
    // Sorted by position, intensity and background moved along.
    for (int i = 1; i < Selected_Peak_List.count; ++i)
      EXPECT_LT(Selected_Peak_List.peak[i - 1].position, Selected_Peak_List.peak[i].position);
    Selected_Peak_List = saved;
  }
}

TEST_F(PointTables, FittingWindowStatesWidthsAndRemovals) {
  Harness h;
  guikit::open_main_window("Serapont-2006", 800, 500);
  guikit::status_bar_set_parts({2000, 2000, 2000, 2000, guikit::Status_Rest});
  load_peak_profile("2theta");
  Select_Fit_Peak(45, 10, false);
  EXPECT_EQ(guikit::status_bar_text(1), "Select now the upper limit on background points");
  // The upper limit at the lower x: refused with the two lines, asked again.
  h.script().expect_box("Error Message", "ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value")
      .answer_box(1);
  Select_Fit_Peak(45, 12, false);
  EXPECT_FALSE(Peak_Mark_Table.Fitting_Range.hi_chosen);
  EXPECT_EQ(guikit::status_bar_text(1), "From now, you only need add/delete peaks into the range defined previously");
  Select_Fit_Peak(55, 10, false);
  EXPECT_TRUE(Peak_Mark_Table.Fitting_Range.hi_chosen);
  // Outside the window: nothing; on its limit: inside.
  Select_Fit_Peak(56, 100, false);
  EXPECT_EQ(Peak_Mark_Table.count, 0);
  Select_Fit_Peak(50, 110, false);
  ASSERT_EQ(Peak_Mark_Table.count, 1);
  const Fit_Peak_Record& r = Peak_Mark_Table.record[0];
  EXPECT_TRUE(r.position_flag && r.width_flag);
  EXPECT_NEAR(r.width, 0.6f, 0.01f);  // the Gaussian's FWHM
  EXPECT_NEAR(r.hm_x, 50.0f - r.width / 2, 1e-5f);
  EXPECT_NEAR(r.hm_y, 60.0f, 1e-4f);  // background 10 on the window's line, top 110
  EXPECT_EQ(guikit::status_bar_text(1), "A peak was added");
  Select_Fit_Peak(45, 110, false);  // the window's lower limit counts as inside
  EXPECT_EQ(Peak_Mark_Table.count, 2);
  Peak_Mark_Table.record[1].Label = "second";
  // A second click within 0.001 of the window's width removes the first; the next moves down whole.
  Select_Fit_Peak(50.009f, 110, false);
  ASSERT_EQ(Peak_Mark_Table.count, 1);
  EXPECT_EQ(Peak_Mark_Table.record[0].Position, 45.0f);
  EXPECT_EQ(std::string(Peak_Mark_Table.record[0].Label.trimmed()), "second");
  EXPECT_EQ(guikit::status_bar_text(1), "A peak was deleted");
  // The table full: the information box, inside or outside the window.
  Peak_Mark_Table.count = Max_Table_Points;
  h.script().expect_box("Information Message", "The maximum number of peaks to fit was reached!").answer_box(1);
  Select_Fit_Peak(99, 1, false);
  EXPECT_EQ(Peak_Mark_Table.count, Max_Table_Points);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(PointTables, TimeOfFlightPeaksKeepTheSlotsWidthFields) {
  Harness h;
  load_peak_profile("TOF");
  Peak_Mark_Table.record[0].width = 3.5f;
  Peak_Mark_Table.record[0].hm_x = -1;
  Select_Fit_Peak(41, 10, true);
  Select_Fit_Peak(59, 10, true);
  Select_Fit_Peak(50, 110, true);
  ASSERT_EQ(Peak_Mark_Table.count, 1);
  const Fit_Peak_Record& r = Peak_Mark_Table.record[0];
  EXPECT_TRUE(r.position_flag);
  EXPECT_FALSE(r.width_flag);
  EXPECT_EQ(r.width, 3.5f);
  EXPECT_EQ(r.hm_x, -1.0f);
  // A failed width estimate (a click left of the profile's points) adds nothing, silently.
  Peak_Mark_Table.Fitting_Range.x_lo = 30;
  Select_Fit_Peak(35, 10, false);
  EXPECT_EQ(Peak_Mark_Table.count, 1);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(PointTables, ClearResetsTheJobAndLeavesTheLists) {
  Background_Point_List.count = 4;
  Selected_Peak_List.count = 2;
  Peak_Mark_Table.count = 7;
  Peak_Mark_Table.fit_cycles = 5;
  Peak_Mark_Table.fit_result_available = true;
  Peak_Mark_Table.Fit_Tables_Ready = true;
  Peak_Mark_Table.Fitting_Range = {1, 2, true, 3, 4, true};
  Peak_Mark_Table.Profile_Globals[2] = 0.5f;
  Peak_Mark_Table.Asym_DL_Flag = 1;
  Fit_Peak_Record& r = Peak_Mark_Table.record[299];
  r.Label = "p";
  r.Position = r.width = r.Spare_1 = r.Shift_Eta = 3;
  r.Active = 0;
  r.Flags = {0, 0, 0, 1, 1, 1};
  r.position_flag = r.width_flag = true;
  Clear_Peak_List();
  EXPECT_EQ(Peak_Mark_Table.count, 0);
  EXPECT_EQ(Peak_Mark_Table.fit_cycles, 30);
  EXPECT_FALSE(Peak_Mark_Table.fit_result_available || Peak_Mark_Table.Fit_Tables_Ready);
  EXPECT_FALSE(Peak_Mark_Table.Fitting_Range.lo_chosen || Peak_Mark_Table.Fitting_Range.hi_chosen);
  EXPECT_EQ(Peak_Mark_Table.Fitting_Range.x_hi, 0.0f);
  EXPECT_EQ(Peak_Mark_Table.Profile_Globals[2], 0.0f);
  EXPECT_EQ(Peak_Mark_Table.Asym_DL_Flag, 0);
  EXPECT_TRUE(r.Label.is_blank());
  EXPECT_EQ(r.Position + r.width + r.Spare_1 + r.Shift_Eta, 0.0f);
  EXPECT_EQ(r.Active, 1);  // code 1
  EXPECT_EQ(r.Flags, (std::array<int, 6>{1, 1, 1, 0, 0, 0}));  // codes 2..4 = 1, 5..7 = 0
  EXPECT_FALSE(r.position_flag || r.width_flag);
  EXPECT_EQ(Background_Point_List.count, 4);
  EXPECT_EQ(Selected_Peak_List.count, 2);
}

TEST(SortPoints, ExchangesOnlyStrictlyGreaterAndCarriesTheColumns) {
  // Against a hand trace of the exchange rule: equal keys never exchanged.
  struct Row {
    float a;
    int b;
    float c;
  };
  std::vector<Row> rows{{3, 30, 0.30f}, {1, 11, 0.11f}, {3, 31, 0.31f}, {1, 12, 0.12f}, {2, 20, 0.20f}};
  const int n = static_cast<int>(rows.size());
  Sort_Points(lib::Vector_View<float>(&rows[0].a, n, 3), lib::Vector_View<int>(&rows[0].b, n, 3), n,
              lib::Vector_View<float>(&rows[0].c, n, 3));
  std::vector<int> got;
  for (const Row& r : rows) {
    got.push_back(r.b);
    EXPECT_FLOAT_EQ(r.c, static_cast<float>(r.b) / 100.0f) << r.b;
  }
  // i=1: (3,1) swap -> 1 3 3 1 2 (b 11 30 31 12 20); then 1 vs 1: no.
  // i=2: 3>3 no; 3>1 swap -> 1 1 3 3 2 (11 12 31 30 20); 1 vs 2 no.
  // i=3: 3>3 no; 3>2 swap -> 1 1 2 3 3 (11 12 20 30 31). i=4: 3>3 no.
  EXPECT_EQ(got, (std::vector<int>{11, 12, 20, 30, 31}));
  std::vector<float> one{5};
  std::vector<float> b1{1};
  Sort_Points(lib::Vector_View<float>(one), lib::Vector_View<float>(b1), 1);
  EXPECT_EQ(one[0], 5.0f);
}
