// Dialog 170 played by the headless kit: the background list rebuilt from
// the window and the marks, the grids, the intensity estimate, the
// confirmation into the tables and the vector, its refusals, and the names.
#include <cmath>

#include "plotter/peak_fitting/tests/fit_fixture.h"

namespace {

using namespace fit_test;
using qv::guikit_session::test::transcript_has;

void marks(std::vector<std::array<float, 3>> m) {
  auto& M = ps::Selected_Peak_List;
  M.count = static_cast<int>(m.size());
  for (std::size_t k = 0; k < m.size(); ++k) M.peak[k] = {m[k][0], m[k][1], m[k][2]};
}

TEST_F(Fitting, DialogRebuildsBackgroundShowsGridsAndBuildsTheVector) {
  // Two background points and three marks: window start, one point between
  // marks 1 and 2 (no profile to take a valley from: midway, at the mean of
  // their backgrounds), window end.
  set_job({{20, 100, 1}, {35, 130, 1}}, {{24.0f, 100, 0.1f, 0}, {28.0f, 50, 0.1f, 0}, {30.0f, 80, 0.1f, 0}},
          {0, 0, 0.01f, 0, 0.3f, 0});
  ps::Peak_Mark_Table.Fitting_Range.y_lo = 100;
  ps::Peak_Mark_Table.Fitting_Range.y_hi = 130;
  marks({{24.0f, 100, 111}, {28.0f, 50, 115}, {30.0f, 80, 120}});
  h.script()
      .expect_shown(pf::Dialog_CW)
      .expect_rows(pf::Dialog_CW, pf::Grid_Peaks, 5)
      .expect_cell_state(pf::Dialog_CW, pf::Grid_Peaks, 4, 4, "readonly")
      .set_cell(pf::Dialog_CW, pf::Grid_Wave, 2, 1, "1.54439")
      .press(pf::Dialog_CW, 1729)  // vary all Shift-FWHM
      .check_cell(pf::Dialog_CW, pf::Grid_Peaks, 1, 2, false)
      .press(pf::Dialog_CW, 1);
  bool failed = true;
  pf::Set_CW_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  ASSERT_EQ(T.N_Background, 3);
  EXPECT_EQ(B.point[1].x, 26.0f);
  EXPECT_EQ(B.point[1].y, 113.0f);
  EXPECT_EQ(B.point[2].x, 35.0f);
  // 100 x 0.1 x 1.6064467 is stored as shown.
  EXPECT_NEAR(T.record[0].Intensity, 16.064467f, 1e-4f);
  EXPECT_EQ(T.record[1].Active, 0);
  EXPECT_EQ(T.Pik_Inst, 1);
  EXPECT_FLOAT_EQ(T.Lambda_Ratio, 1.54439f / 1.540599f);
  // 9 + 3 + 4 x 2 active: the inactive second peak takes no place.
  const auto& V = pf::Fit_Vector;
  EXPECT_EQ(V.np, 20);
  EXPECT_EQ(V.names[16].trimmed(), "Bragg_Pos_2");
  EXPECT_EQ(V.values[16], 30.0f);
  EXPECT_EQ(V.names[9].trimmed(), "background_1");
  EXPECT_FALSE(V.code_is_index);
}

// A mark with its width estimate (the mouse or the detection) starts its
// peak at the estimate, whatever the global law: the whole FWHM is the
// estimate, the area the height above the background line times the FWHM
// times 1.3176317 (a pseudo-Voigt of unit height and FWHM at eta 0.5), eta
// 0.5 refined. Opening the dialog again shows the area as it is.
TEST_F(Fitting, MarksStartWithTheirWidthAndArea) {
  set_job({{20, 100, 1}, {26, 106, 1}, {35, 130, 1}}, {{24.0f, 1100, 0, 0}}, {0.01f, -0.005f, 0.003f, 0.01f, 0.2f, 0.001f});
  auto& r = ps::Peak_Mark_Table.record[0];
  r.width = 0.12f;
  r.width_flag = true;
  const float law = pf::CW_Width_Law(24.0f, 0.01f, -0.005f, 0.003f, 0.01f);
  ASSERT_GT(law, 0.05f);
  for (int pass = 0; pass < 2; ++pass) {
    h.script().expect_shown(pf::Dialog_CW).press(pf::Dialog_CW, 1);
    bool failed = true;
    pf::Set_CW_Fit_Parameters(failed);
    ASSERT_FALSE(failed) << h.report();
    EXPECT_NEAR(r.Intensity, (1100 - 104) * 0.12f * 1.3176317f, 0.01f) << pass;
    EXPECT_NEAR(r.Shift_Width, 0.12f - law, 1e-6f) << pass;
    EXPECT_NEAR(r.Shift_Eta, 0.5f - (0.2f + 0.001f * 24.0f), 1e-6f) << pass;
    EXPECT_EQ(r.Flags[3], 1) << pass;
  }
  // The kernel's peak has the estimated FWHM and eta 0.5.
  auto v = pf::Fit_Vector;
  pf::CW_Profile_Kernel(1, 24.0f, v, false);
  EXPECT_NEAR(pf::CW_Peak(1).H, 0.12f, 1e-6f);
  EXPECT_NEAR(pf::CW_Peak(1).eta, 0.5f, 1e-6f);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Fitting, OneMarkKeepsJustTheWindowCorners) {
  set_job({{20, 100, 1}, {35, 130, 1}}, {{24.0f, 100, 0.1f, 0}}, {0, 0, 0.01f, 0, 0.3f, 0});
  ps::Peak_Mark_Table.Fitting_Range.y_lo = 100;
  ps::Peak_Mark_Table.Fitting_Range.y_hi = 130;
  marks({{24.0f, 100, 111}});
  h.script().press(pf::Dialog_CW, 1);
  bool failed = true;
  pf::Set_CW_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  EXPECT_EQ(ps::Peak_Mark_Table.N_Background, 2);
  EXPECT_EQ(ps::Background_Point_List.point[1].x, 35.0f);
  EXPECT_EQ(ps::Background_Point_List.point[1].y, 130.0f);
  EXPECT_EQ(pf::Fit_Vector.np, 9 + 2 + 4);
}

TEST_F(Fitting, DialogRefusalsAndCancel) {
  h.script().answer_box(1).expect_box("Error Message", "ERROR: The background line is not yet selected!");
  bool failed = false;
  pf::Set_CW_Fit_Parameters(failed);
  EXPECT_TRUE(failed);

  set_job({{20, 100, 1}, {25, 105, 1}, {35, 130, 1}}, {{24.0f, 100, 0.1f, 0}}, {0, 0, 0.01f, 0, 0.3f, 0});
  const ps::Peak_Mark_Table_Type before = ps::Peak_Mark_Table;
  h.script().press(pf::Dialog_CW, 2);
  pf::Set_CW_Fit_Parameters(failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ps::Peak_Mark_Table.record[0].Intensity, before.record[0].Intensity);

  h.script()
      .set_cell(pf::Dialog_CW, pf::Grid_Wave, 1, 1, "abc")
      .press(pf::Dialog_CW, 1)
      .answer_box(1)
      .expect_box("Error Message", " Error in the wavelength fields!");
  pf::Set_CW_Fit_Parameters(failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(h.passed()) << h.report();
}

// The user's background points with no fitting window to rebuild the list
// from (no job prepared: one point, or two with a zero window): refused
// before the dialog opens, the points kept, no vector for a fit.
TEST_F(Fitting, BackgroundWithoutAWindowIsRefusedAndKept) {
  const std::vector<std::vector<std::array<float, 2>>> cases = {{{28.2f, 100}}, {{21.0f, 90}, {33.0f, 95}}};
  for (const auto& points : cases) {
    SCOPED_TRACE(points.size());
    auto& B = ps::Background_Point_List;
    B.count = static_cast<int>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) B.point[i] = {points[i][0], points[i][1]};
    marks({{24.0f, 100, 111}});
    h.script().expect_box("Error Message", "ERROR: The background line is not yet selected!").answer_box(1);
    bool failed = false;
    pf::Set_CW_Fit_Parameters(failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(h.passed()) << h.report();
    EXPECT_EQ(h.steps_left(), 0u);
    ASSERT_EQ(B.count, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(B.point[i].x, points[i][0]);
      EXPECT_EQ(B.point[i].y, points[i][1]);
    }
    EXPECT_EQ(ps::Peak_Mark_Table.N_Background, 0);
    EXPECT_EQ(ps::Peak_Mark_Table.count, 0);
    EXPECT_EQ(pf::Fit_Vector.np, 0);
  }
  EXPECT_FALSE(transcript_has("dialog 170 shown"));
}

// The list rebuilt from two background points puts its inner points in the
// valleys of the pattern between the marks, at the pattern's level there,
// never under a peak: on two peaks of 1000 counts over 100, four marks give
// the window's corners and the valleys between marks 1 and 2 and between
// marks 3 and 4.
TEST_F(Fitting, RebuiltBackgroundLiesInTheValleysOfThePattern) {
  auto& p = ps::Profile_Pattern(1);
  p = qv::diffraction_patterns::Diffraction_Pattern_Type{};
  for (int i = 0; i <= 750; ++i) {
    const float x = 20.0f + 0.02f * static_cast<float>(i);
    float y = 100.0f;
    for (float c : {24.0f, 28.0f, 30.0f, 33.0f}) y += 1000.0f * std::exp(-2.7725887f * (x - c) * (x - c) / 0.04f);
    p.x.push_back(x);
    p.y.push_back(y);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = true;
  ps::nperfiles = 1;
  set_job({{20, 100, 1}, {35, 100, 1}}, {{24.0f, 100, 0.1f, 0}, {28.0f, 100, 0.1f, 0}}, {0, 0, 0.01f, 0, 0.3f, 0});
  ps::Peak_Mark_Table.Fitting_Range.y_lo = ps::Peak_Mark_Table.Fitting_Range.y_hi = 100;
  marks({{24.0f, 1100, 100}, {28.0f, 1100, 100}, {30.0f, 1100, 100}, {33.0f, 1100, 100}});
  h.script().expect_shown(pf::Dialog_CW).expect_rows(pf::Dialog_CW, pf::Grid_Background, 4).press(pf::Dialog_CW, 1);
  bool failed = true;
  pf::Set_CW_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  const auto& B = ps::Background_Point_List;
  ASSERT_EQ(ps::Peak_Mark_Table.N_Background, 4);
  EXPECT_EQ(B.point[0].x, 20.0f);
  EXPECT_EQ(B.point[3].x, 35.0f);
  const float between[2][2] = {{24.0f, 28.0f}, {30.0f, 33.0f}};
  for (int q = 0; q < 2; ++q) {
    SCOPED_TRACE(q);
    const auto& b = B.point[static_cast<std::size_t>(q + 1)];
    // Off both peaks (2.5 FWHM of 0.2), at the background itself.
    EXPECT_GT(b.x, between[q][0] + 0.5f);
    EXPECT_LT(b.x, between[q][1] - 0.5f);
    EXPECT_NEAR(b.y, 100.0f, 1e-3f);
  }
}

// With a window the list is rebuilt for the dialog (the window's corners and
// a point between marks 1 and 2), but Cancel gives back the user's point and the job as they were,
// the starts the dialog made from the marks included.
TEST_F(Fitting, CancelKeepsTheUserPointAndTheJob) {
  set_job({{20, 100, 1}, {35, 130, 1}}, {{24.0f, 1100, 0, 0}}, {0, 0, 0.01f, 0, 0.3f, 0});
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  T.Fitting_Range.y_lo = 100;
  T.Fitting_Range.y_hi = 130;
  B.count = 1;
  B.point[0] = {28.2f, 100};
  T.record[0].width = 0.12f;
  T.record[0].width_flag = true;
  marks({{24.0f, 1100, 111}, {28.0f, 500, 115}, {30.0f, 800, 120}});
  const ps::Peak_Mark_Table_Type before = T;
  h.script()
      .expect_shown(pf::Dialog_CW)
      .expect_rows(pf::Dialog_CW, pf::Grid_Background, 3)
      .press(pf::Dialog_CW, 2);
  bool failed = false;
  pf::Set_CW_Fit_Parameters(failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(B.count, 1);
  EXPECT_EQ(B.point[0].x, 28.2f);
  EXPECT_EQ(B.point[0].y, 100.0f);
  EXPECT_EQ(T.N_Background, before.N_Background);
  EXPECT_EQ(T.count, before.count);
  EXPECT_EQ(T.Fitting_Range.x_lo, 20.0f);
  EXPECT_EQ(T.Fitting_Range.x_hi, 35.0f);
  EXPECT_EQ(T.record[0].Intensity, 1100.0f);
  EXPECT_TRUE(T.record[0].width_flag);
  // OK takes the rebuilt list: the window's corners, never (0, 0).
  h.script().press(pf::Dialog_CW, 1);
  failed = true;
  pf::Set_CW_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  ASSERT_EQ(T.N_Background, 3);
  EXPECT_EQ(B.point[0].x, 20.0f);
  EXPECT_EQ(B.point[0].y, 100.0f);
  EXPECT_EQ(B.point[1].x, 26.0f);
  EXPECT_EQ(B.point[2].x, 35.0f);
  EXPECT_EQ(B.point[2].y, 130.0f);
  EXPECT_EQ(T.Fitting_Range.x_lo, 20.0f);
  EXPECT_EQ(T.Fitting_Range.x_hi, 35.0f);
}

TEST_F(Fitting, DialogTakesTheResolutionFileGroups) {
  set_job({{20, 100, 1}, {25, 105, 1}, {35, 130, 1}}, {{24.0f, 100, 0.1f, 0}}, {0, 0, 0.01f, 0, 0.3f, 0});
  const std::string irf = std::string(QV_SOURCE_DIR) + "/plotter/datafiles/tests/data/irf/cw.irf";
  h.script()
      .press(pf::Dialog_CW, pf::Button_Load_IRF)
      .cancel_file()
      .expect_text(pf::Dialog_CW, pf::Field_IRF_File, " ")
      .press(pf::Dialog_CW, pf::Button_Load_IRF)
      .answer_file(irf)
      .expect_text(pf::Dialog_CW, pf::Field_IRF_File, irf)
      .press(pf::Dialog_CW, 1);
  bool failed = true;
  pf::Set_CW_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
  const auto& T = ps::Peak_Mark_Table;
  EXPECT_EQ(T.Lambda1, 1.594f);
  EXPECT_EQ(T.Pik_Inst, 0);
  EXPECT_EQ(T.Asym_SL, 0.02f);
  EXPECT_EQ(T.Asym_DL, 0.03f);
  // The first row's U V W X Eta0 Z as U V W Z Eta0 X.
  EXPECT_EQ(T.Profile_Globals, (std::array<float, 6>{0.01f, -0.02f, 0.03f, 0.0f, 0.5f, 0.004f}));
}

TEST_F(Fitting, NamesNumberBackgroundAndActivePeaks) {
  pf::Set_CW_Parameter_Names(12, 10);
  const auto& n = pf::Fit_Vector.names;
  EXPECT_EQ(n[0].trimmed(), "Ka2/Ka1-ratio");
  EXPECT_EQ(n[8].trimmed(), "X-PV");
  EXPECT_EQ(n[15].trimmed(), "background_7");
  EXPECT_EQ(n[20].trimmed(), "background_12");
  EXPECT_EQ(n[57].trimmed(), "Bragg_Pos_10");
  EXPECT_EQ(n[60].trimmed(), "Shf_EtaPV_10");
  EXPECT_EQ(n[61].trimmed(), "");
}

}  // namespace
