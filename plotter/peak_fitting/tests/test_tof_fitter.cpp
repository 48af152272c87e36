// The time-of-flight fitter: every kernel derivative against a central
// difference, with the Lorentzian part off and on and with a variance law
// at or below 1e-4; a fit of the committed numpy/scipy pattern
// (tests/data/make_patterns.py) that finds its peaks and globals; and
// dialog 178 played headless.
#include <cmath>
#include <fstream>
#include <sstream>

#include "library/peaks/peak_shapes_state.h"
#include "plotter/peak_fitting/tests/fit_fixture.h"

namespace {

using namespace fit_test;

void tof_job(std::vector<std::array<float, 3>> bkg, std::vector<std::array<float, 6>> peaks,
             std::array<float, 6> globals, std::array<int, 6> gflags = {0, 0, 0, 0, 0, 0}) {
  set_job(bkg, {}, globals);
  auto& T = ps::Peak_Mark_Table;
  T.D2tof = 6000.0f;
  T.Profile_Global_Flags = gflags;
  T.count = static_cast<int>(peaks.size());
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    auto& r = T.record[k];
    r = ps::Fit_Peak_Record{};
    r.Position = peaks[k][0];
    r.Intensity = peaks[k][1];
    r.Shift_Width = peaks[k][2];
    r.Shift_Alpha = peaks[k][3];
    r.Shift_Beta = peaks[k][4];
    r.Shift_Eta = peaks[k][5];
    r.Flags = {1, 1, 1, 1, 1, 1};
  }
  pf::Fill_TOF_Fit_Vector();
}

// `moved` receives the value the vector holds: the step rounded to single
// precision is the step the difference divides by.
double kernel_at(float x, int j, double dv, float* moved = nullptr) {
  auto v = pf::Fit_Vector;
  v.values[j - 1] = static_cast<float>(v.values[j - 1] + dv);
  if (moved) *moved = v.values[j - 1];
  return pf::TOF_Profile_Kernel(1, x, v, false);
}

TEST_F(Fitting, TofKernelDerivativesMatchCentralDifferences) {
  const struct { const char* name; float eta, sig0; } cases[] = {
      {"Gaussian", 0.0f, 20.0f}, {"Lorentzian on", 0.3f, 20.0f}, {"variance law below 1e-4", 0.3f, 0.0f}};
  for (const auto& c : cases) {
    const float sig1 = c.sig0 == 0 ? 0.0f : 200.0f;
    tof_job({{5000, 50, 1}, {7000, 60, 1}, {9000, 55, 1}},
            {{6000, 60000, c.sig0 == 0 ? 150.0f : 5.0f, 0.002f, 0.001f, 0.0f},
             {7500, 40000, 10.0f, -0.001f, 0.0f, c.eta == 0 ? 0.0f : 0.05f}},
            {0.05f, 0.02f, 0.0f, sig1, c.sig0, c.eta});
    if (c.eta == 0) {
      for (int j : {6, 6 + 3 + 6, 6 + 3 + 12}) pf::Fit_Vector.codes[j - 1] = 0;  // every eta fixed at 0
    }
    const int np = pf::Fit_Vector.np;
    ASSERT_EQ(np, 6 + 3 + 12);
    // Points clear of the cut at 15 (ln 4 / a + H), where a peak's
    // contribution drops to 0 and no difference is a derivative.
    for (float x : {5950.0f, 6010.0f, 6080.0f, 7460.0f, 7490.0f, 7000.0f}) {
      auto v = pf::Fit_Vector;
      pf::TOF_Profile_Kernel(1, x, v, true);
      EXPECT_EQ(qv::peaks::Peak_Shapes.Tof_Lorentz_Active, c.eta != 0) << c.name;
      for (int j = 1; j <= np; ++j) {
        if (j == 3) continue;  // Sig-2: d^4 with d near 1 is Sig-1's twin; covered by the law below
        // Moving a zero eta switches the Lorentzian part on: not a derivative.
        if (c.eta == 0 && (j == 6 || (j > 9 && (j - 10) % 6 == 5))) continue;
        // At s2 <= 1e-4 the law gives no derivative by design (checked below).
        if (c.sig0 == 0 && j >= 3 && j <= 5) continue;
        const double val = pf::Fit_Vector.values[j - 1];
        const bool pos = j > 9 && (j - 10) % 6 == 0, inten = j > 9 && (j - 10) % 6 == 1;
        const double h = inten ? 100.0 : (j >= 7 && j <= 9 ? 1.0 : (pos ? 0.5 : std::max(1e-3 * std::fabs(val), 1e-4)));
        float up = 0, down = 0;
        const double f_up = kernel_at(x, j, h, &up), f_down = kernel_at(x, j, -h, &down);
        const double fd = (f_up - f_down) / (double(up) - double(down));
        const double an = v.derivatives[j - 1];
        const double y = kernel_at(x, j, 0);
        const double noise = 3e-7 * std::fabs(y) / h;
        EXPECT_NEAR(an, fd, 1e-3 * std::max(std::fabs(an), std::fabs(fd)) + noise)
            << c.name << " x=" << x << " " << pf::Fit_Vector.names[j - 1].trimmed();
      }
      if (c.eta == 0) {
        EXPECT_EQ(v.derivatives[5], 0.0f) << "Eta";
      }
      if (c.sig0 == 0) {
        EXPECT_EQ(v.derivatives[3], 0.0f) << "Sig-1 with s2 <= 1e-4";
      }
    }
  }
}

TEST_F(Fitting, TofFitFindsThePeaksOfTheScipyPattern) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/tof_two_peaks.dat");
  ASSERT_TRUE(in);
  auto& p = ps::Profile_Pattern(1);
  auto& info = ps::Profile_Info(1);
  p = ps::Diffraction_Pattern_Type{};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    float x, y, var;
    s >> x >> y >> var;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(var);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  p.title = "tof synthetic";
  p.scat_var = "tof";
  info.profile_file = "tofsyn.dat";
  ps::nperfiles = 1;
  // Truth: alpha 0.05, beta 0.02, Sig-1 200, Sig-0 20, areas 60000 and
  // 40000 at 6000 and 7500 on 50 + 0.002 (t - 5000).
  tof_job({{5000, 45, 1}, {7000, 52, 1}, {9000, 60, 1}}, {{5990, 50000, 0, 0, 0, 0}, {7510, 45000, 0, 0, 0, 0}},
          {0.04f, 0.025f, 0.0f, 150.0f, 20.0f, 0.0f}, {1, 1, 0, 1, 0, 0});
  for (int k = 0; k < 2; ++k) {
    const int b = 6 + 3 + 6 * k;
    for (int q = 2; q < 6; ++q) pf::Fit_Vector.codes[b + q] = 0;  // shifts fixed
  }
  pf::Fit_Conditions.cycles = 300;
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_TOF_Peaks(info, p, status);
  ASSERT_EQ(status, 0) << h.report();
  const auto& V = pf::Fit_Vector;
  const struct { int j; float want; } truth[] = {{1, 0.05f}, {2, 0.02f}, {4, 200.0f}, {10, 6000.0f},
                                                 {11, 60000.0f}, {16, 7500.0f}, {17, 40000.0f}};
  for (const auto& t : truth) {
    EXPECT_GT(V.sigmas[t.j - 1], 0.0f) << t.j;
    EXPECT_NEAR(V.values[t.j - 1], t.want, 4 * V.sigmas[t.j - 1]) << V.names[t.j - 1].trimmed();
  }
  EXPECT_LT(pf::Fit_Chi2, 1.5f);
  // fityk with a function of the same Gaussian part and the same ties
  // (make_fityk_references.py) reaches the same minimum.
  {
    std::ifstream ref(std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/fityk_tof_gauss.txt");
    std::string comment;
    std::getline(ref, comment);
    double wssr = 0;
    ref >> wssr;
    EXPECT_NEAR(pf::Fit_Chi2 * (pf::Fit_Points.m - pf::Fit_Conditions.free_params), wssr, 1e-4 * wssr);
    for (int j : {1, 2, 4, 11, 10, 17, 16}) {
      double v = 0, e = 0;
      ref >> v >> e;
      ASSERT_TRUE(ref);
      EXPECT_NEAR(V.values[j - 1], v, 0.05 * V.sigmas[j - 1]) << "fityk " << V.names[j - 1].trimmed();
    }
  }
  EXPECT_EQ(ps::Peak_Mark_Table.record[0].Position, V.values[9]);
  const std::string listing = read_file("tofsyn_pf.out");
  EXPECT_NE(listing.find("                  --- PROGRAM: Zeveno ---"), std::string::npos);
  // The listing and the final report of the info window, byte for byte.
  EXPECT_EQ(listing, read_file(std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/golden_tof_listing.txt"));
  EXPECT_EQ(last_final_report(),
            read_file(std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/golden_tof_final_report.txt"));
  EXPECT_TRUE(std::filesystem::exists("tofsyn.pik"));
  // A second fit never replaces the first one's file.
  h.script().answer_box(1);
  pf::Fit_TOF_Peaks(info, p, status);
  EXPECT_TRUE(std::filesystem::exists("tofsyn_01.pik"));
  // A point the fit leaves out (variance 0) on the background shows the
  // model there, the mean of its neighbours' on the straight background,
  // not its observed value.
  const auto at = static_cast<std::size_t>(std::lower_bound(p.x.begin(), p.x.end(), 5200.0f) - p.x.begin());
  ASSERT_GT(at, 0u);
  p.sigma[at] = 0.0f;
  h.script().answer_box(1);
  pf::Fit_TOF_Peaks(info, p, status);
  ASSERT_EQ(status, 0) << h.report();
  ASSERT_EQ(p.y_calc.size(), p.y.size());
  EXPECT_NEAR(p.y_calc[at], 0.5f * (p.y_calc[at - 1] + p.y_calc[at + 1]), 0.05f);
  EXPECT_GT(std::fabs(p.y_calc[at] - p.y[at]), 0.5f);
}

// With the Lorentzian part on: scipy.optimize.least_squares (MINPACK
// Levenberg-Marquardt) on a numpy model of the same function, cut as the
// kernel cuts (tests/data/make_tof_lorentz.py). Both reach one minimum.
TEST_F(Fitting, TofLorentzianFitReachesScipysMinimum) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/tof_lorentz.dat");
  ASSERT_TRUE(in);
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    float x, y, var;
    s >> x >> y >> var;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(var);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  ps::Profile_Info(1).profile_file = "tofl.dat";
  ps::nperfiles = 1;
  tof_job({{5000, 45, 1}, {7000, 52, 1}, {9000, 60, 1}}, {{5990, 50000, 0, 0, 0, 0}, {7510, 45000, 0, 0, 0, 0}},
          {0.04f, 0.025f, 0.0f, 150.0f, 20.0f, 0.2f}, {1, 1, 0, 1, 0, 1});
  for (int k = 0; k < 2; ++k)
    for (int q = 2; q < 6; ++q) pf::Fit_Vector.codes[9 + 6 * k + q] = 0;
  pf::Fit_Conditions.cycles = 500;
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_TOF_Peaks(ps::Profile_Info(1), p, status);
  ASSERT_EQ(status, 0) << h.report();
  std::ifstream ref(std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/scipy_tof_lorentz.txt");
  std::string comment;
  std::getline(ref, comment);
  double wssr = 0;
  ref >> wssr;
  const int m = pf::Fit_Points.m, n = pf::Fit_Conditions.free_params;
  ASSERT_EQ(n, 11);
  EXPECT_NEAR(pf::Fit_Chi2 * (m - n), wssr, 1e-4 * wssr);
  const auto& V = pf::Fit_Vector;
  for (int j : {1, 2, 4, 6, 7, 8, 9, 10, 11, 16, 17}) {
    double v = 0, e = 0;
    ref >> v >> e;
    ASSERT_TRUE(ref);
    EXPECT_NEAR(V.values[j - 1], v, 0.05 * V.sigmas[j - 1]) << V.names[j - 1].trimmed();
  }
}

TEST_F(Fitting, TofDialogSetsUpAndConfirms) {
  tof_job({{5000, 50, 1}, {9000, 55, 0}}, {{6000, 60000, 4.0f, 0, 0, 0}, {7500, 40000, 6.0f, 0, 0, 0}},
          {0.0f, 0.0f, 0.0f, 0.0f, 20.0f, 0.0f});
  ps::Peak_Mark_Table.Peaks_Just_Detected = true;
  h.script()
      .expect_shown(pf::Dialog_TOF)
      .expect_rows(pf::Dialog_TOF, pf::Grid_TOF_Peaks, 5)
      .expect_cell_state(pf::Dialog_TOF, pf::Grid_TOF_Peaks, 13, 3, "readonly")
      .set_text(pf::Dialog_TOF, pf::Field_D2tof, "5.0")
      .set_cell(pf::Dialog_TOF, pf::Grid_TOF_Globals, 9, 1, "x")
      .press(pf::Dialog_TOF, 1)
      .answer_box(1)
      .expect_box("Error Message", "Profiles values were undefined! Please check it!")
      .set_cell(pf::Dialog_TOF, pf::Grid_TOF_Globals, 9, 1, "25")
      .press(pf::Dialog_TOF, 1);
  bool failed = true;
  pf::Set_TOF_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
  const auto& T = ps::Peak_Mark_Table;
  EXPECT_EQ(T.D2tof, 6000.0f);
  EXPECT_EQ(T.Profile_Globals[0], 0.7f);
  EXPECT_EQ(T.Profile_Globals[1], 0.3f);
  EXPECT_EQ(T.Profile_Globals[4], 25.0f);
  // Sig-1 from the widths: (10000 / 4000 / 2.35482)^2 x (4 + 6) / 2.
  const float v = 10000.0f / 4000.0f / 2.35482f;
  EXPECT_FLOAT_EQ(T.Profile_Globals[3], v * v * 5.0f);
  EXPECT_EQ(T.Profile_Global_Flags[3], 1);
  EXPECT_EQ(T.record[0].Shift_Width, 0.0f);
  EXPECT_EQ(T.Background_Flags[1], 1);
  EXPECT_FALSE(T.Peaks_Just_Detected);
  EXPECT_EQ(pf::Fit_Vector.np, 6 + 2 + 12);
  EXPECT_EQ(pf::Fit_Vector.names[8].trimmed(), "TOF___Pos_1");
  EXPECT_EQ(pf::Fit_Vector.names[19].trimmed(), "Shf___Eta_2");
}

// The shape's whole FWHM and top: with rise and decay a thousand times
// faster than the Gaussian is wide, a Gaussian's (FWHM H, top 0.9394 / H);
// with them slow, wider and lower.
TEST_F(Fitting, TofPeakShapeWidthAndTop) {
  const pf::TOF_Shape g = pf::TOF_Peak_Shape(500.0f, 500.0f, 30.0f, 0.0f);
  EXPECT_NEAR(g.fwhm, 30.0f, 0.05f);
  EXPECT_NEAR(g.top, 0.9394372f / 30.0f, 2e-4f / 30.0f);
  const pf::TOF_Shape e = pf::TOF_Peak_Shape(0.2f, 0.05f, 30.0f, 0.0f);
  EXPECT_GT(e.fwhm, 31.0f);
  EXPECT_LT(e.top, g.top);
  EXPECT_EQ(pf::TOF_Peak_Shape(0.2f, 0.0f, 30.0f, 0.0f).fwhm, 0.0f) << "no decay, no shape";
}

// Peaks just detected start from what the detection measured: Sig-1 such
// that the shape at the global rise and decay has the measured FWHM (the
// median over the peaks), the rise, decay and Sig-1 refined, and each
// mark's top over the background line turned into the area of that height.
TEST_F(Fitting, TofDialogStartsFromTheMeasuredWidths) {
  tof_job({{8000, 100, 1}, {14000, 100, 1}}, {{10000, 1100, 0, 0, 0, 0}, {12000, 600, 0, 0, 0, 0}},
          {0.2f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f});
  auto& T = ps::Peak_Mark_Table;
  T.Fitting_Range.y_lo = T.Fitting_Range.y_hi = 100.0f;  // the window's corners: the background line
  const float widths[2] = {36.0f, 40.0f};
  for (int k = 0; k < 2; ++k) {
    T.record[k].width = widths[k];
    T.record[k].width_flag = true;
  }
  T.Peaks_Just_Detected = true;
  h.script().expect_shown(pf::Dialog_TOF).press(pf::Dialog_TOF, 1);
  bool failed = true;
  pf::Set_TOF_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  EXPECT_EQ(T.D2tof, 5000.0f);
  EXPECT_EQ(T.Profile_Global_Flags[0], 1);
  EXPECT_EQ(T.Profile_Global_Flags[1], 1);
  EXPECT_EQ(T.Profile_Global_Flags[3], 1);
  // The upper of the two: the peak at 12000 (d = 2.4) has its width.
  const float sig1 = T.Profile_Globals[3];
  auto shape_at = [&](float pos) {
    const float d = pos / 5000.0f;
    return pf::TOF_Peak_Shape(0.2f, 0.05f, 2.35482f * std::sqrt(sig1 * d * d), 0.0f);
  };
  EXPECT_NEAR(shape_at(12000).fwhm, 40.0f, 0.05f);
  EXPECT_LT(shape_at(10000).fwhm, 36.5f);
  for (int k = 0; k < 2; ++k) {
    const float pos = T.record[k].Position, top = k == 0 ? 1000.0f : 500.0f;
    EXPECT_NEAR(T.record[k].Intensity * shape_at(pos).top, top, 1e-3f * top) << pos;
    EXPECT_TRUE(T.record[k].start_is_area);
  }
}

// Dialog 178 as dialog 170: one background point and no window is refused
// before the dialog opens; with a window, Cancel gives back the point and
// the job, the changes made at opening included.
TEST_F(Fitting, TofDialogKeepsTheUserPoint) {
  tof_job({{5000, 50, 1}, {9000, 55, 0}}, {{6000, 60000, 4.0f, 0, 0, 0}}, {0.0f, 0.0f, 0.0f, 0.0f, 20.0f, 0.0f});
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  T.Peaks_Just_Detected = true;
  B.count = 1;
  B.point[0] = {7100.0f, 52};
  const ps::Peak_Mark_Table_Type with_window = T;
  T.Fitting_Range = {};
  h.script().expect_box("Error Message", "ERROR: The background line is not yet selected!").answer_box(1);
  bool failed = false;
  pf::Set_TOF_Fit_Parameters(failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("dialog 178 shown"));
  ASSERT_EQ(B.count, 1);
  EXPECT_EQ(B.point[0].x, 7100.0f);
  EXPECT_TRUE(T.Peaks_Just_Detected);

  T = with_window;
  h.script().expect_shown(pf::Dialog_TOF).expect_rows(pf::Dialog_TOF, pf::Grid_TOF_Background, 2).press(pf::Dialog_TOF, 2);
  pf::Set_TOF_Fit_Parameters(failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(B.count, 1);
  EXPECT_EQ(B.point[0].x, 7100.0f);
  EXPECT_EQ(B.point[0].y, 52.0f);
  EXPECT_EQ(T.D2tof, 6000.0f);
  EXPECT_EQ(T.record[0].Shift_Width, 4.0f);
  EXPECT_EQ(T.Profile_Globals[0], 0.0f);
  EXPECT_EQ(T.Background_Flags[1], 0);
  EXPECT_TRUE(T.Peaks_Just_Detected);
}

}  // namespace
