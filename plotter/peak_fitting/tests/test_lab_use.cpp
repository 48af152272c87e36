// The simulated laboratory patterns run as a user runs them: the peaks
// detected with the default conditions (dialog 148), the fitting job made
// from them, dialog 170 confirmed and the fit run, on the background fixed
// where fityk had it. Every true peak is found with at most two spurious
// ones, each start has its width and area, and the fit ends within 1 % of
// the minimum fityk reaches from its own guess of the peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/messages/message_windows.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/pattern_operations/pattern_operations.h"
#include "plotter/pattern_operations/resources.h"
#include "plotter/peak_detection/peak_detection.h"
#include "plotter/peak_fitting/peak_fitting.h"
#include "plotter/peak_fitting/resources.h"
#include "plotter/peak_fitting/tests/fit_fixture.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/state_reset.h"

namespace {

namespace ps = qv::plot_state;
namespace pf = qv::peak_fitting;
namespace po = qv::pattern_operations;

const std::string data_dir = std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/";

qv::guikit::Resource_Set both_resources() {
  qv::guikit::Resource_Set r = peak_fitting_resources();
  for (const auto& d : pattern_operations_resources().dialogs) r.dialogs.push_back(d);
  return r;
}

struct LabUse : fit_test::Fitting {
  LabUse() : Fitting(both_resources()) {}
  // The pattern as profile 1 shown whole, variances the counts, and the
  // background of the comparison: its knots every 5 degrees, fixed.
  void load(const std::string& name, float lo, float hi) {
    ps::Reset_Plot_State();
    ps::Clear_Peak_List();
    ps::Selected_Peak_List.count = 0;
    qv::peak_detection::Detection_Settings = qv::peak_detection::Detection_Conditions{};
    pf::Fit_Vector = qv::least_squares::LSQ_Parameters_Type{};
    pf::Fit_Conditions = qv::least_squares::LSQ_Control_Type{};
    fit_test::load_lab_profile(name);
    ps::Profile_Pattern(1).wave[0] = ps::Profile_Pattern(1).wave[1] = 1.540599f;
    ps::Plot_Limits.x_min = lo;
    ps::Plot_Limits.x_max = hi;
    auto& B = ps::Background_Point_List;
    auto& T = ps::Peak_Mark_Table;
    B.count = T.N_Background = 0;
    for (float x = lo; x <= hi + 1e-3f; x += 5.0f) {
      const double u = x - 20.0;
      B.point[static_cast<std::size_t>(B.count)] = {x, static_cast<float>(150.0 - 1.2 * u + 0.015 * u * u)};
      T.Background_Flags[static_cast<std::size_t>(B.count++)] = 0;
    }
  }
};

double fityk_guess_wssr(const std::string& name) {
  std::ifstream in(data_dir + "fityk_" + name + "_guess.txt");
  std::string comment;
  std::getline(in, comment);
  double w = 0;
  in >> w;
  return w;
}

TEST_F(LabUse, DetectionStartsTheFitThatReachesFityksMinimum) {
  const struct { const char* name; float lo, hi; } cases[] = {{"lab_clean", 20, 60}, {"lab_dense", 20, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.name, c.lo, c.hi);
    h.script().expect_shown(148).press(148, 1);
    po::Prepare_Fit_Peaks();
    ASSERT_TRUE(h.passed()) << h.report();
    const auto truth = lab_test::read_lab_truth(c.name);
    const auto& T = ps::Peak_Mark_Table;
    // Each true peak within 0.02 degrees of a detected one.
    int spurious = T.count;
    for (const auto& t : truth) {
      bool found = false;
      for (int k = 0; k < T.count && !found; ++k) found = std::fabs(T.record[k].Position - t.c) < 0.02;
      EXPECT_TRUE(found) << "the peak at " << t.c;
      if (found) --spurious;
    }
    std::printf("%s: %d peaks detected for %zu true ones\n", c.name, T.count, truth.size());
    EXPECT_LE(spurious, 2);

    h.script().expect_shown(170).set_int(170, 1612, 2000).press(170, 1);
    bool failed = true;
    pf::Set_CW_Fit_Parameters(failed);
    ASSERT_FALSE(failed) << h.report();
    for (int k = 0; k < T.count; ++k) {
      EXPECT_GT(T.record[k].Intensity, 0.0f) << "peak " << k + 1;
      EXPECT_GT(T.record[k].Shift_Width, 0.0f) << "peak " << k + 1;
      EXPECT_EQ(T.record[k].Flags[3], 1) << "peak " << k + 1;
    }
    h.script().expect_box("Information Message").answer_box(1);
    int status = 1;
    pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
    ASSERT_EQ(status, 0) << h.report();
    const double ours = double(pf::Fit_Chi2) * (pf::Fit_Points.m - pf::Fit_Conditions.free_params);
    const double fityk = fityk_guess_wssr(c.name);
    std::printf("%s: WSSR %.3f from the detection, fityk %.3f from its guess\n", c.name, ours, fityk);
    EXPECT_LE(ours, 1.01 * fityk);
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// A weak peak whose mixing the data do not fix (strong_peak.py seed 8, eta
// 0, H 150,000: the peak at 41.0, 240 counts on 180, its mixing 0.41(13)
// free and its area then 12.6 % above the truth, 2.5 of its deviations):
// the automatic path holds it at the mixing of the well-determined peaks,
// says so in the box and the listing, and every area lands within 10 % of
// the truth. The job keeps the mixing held: the dialog shows it unticked.
TEST_F(LabUse, AWeakPeaksShapeThatTheDataDoNotFixIsHeld) {
  const std::string dir = std::string(QV_SOURCE_DIR) + "/plotter/peak_detection/tests/data/";
  load("lab_clean", 20, 60);
  auto& p = ps::Profile_Pattern(1);
  p = lab_test::read_lab_pattern("strong_peak_8", dir);
  p.title = "strong_peak_8";
  p.scat_var = "2theta";
  ps::Profile_Info(1).profile_file = "strong_peak_8.xy";
  ps::Plot_Limits.x_min = p.x.front();
  ps::Plot_Limits.x_max = p.x.back();
  ps::Background_Point_List.count = ps::Peak_Mark_Table.N_Background = 0;
  bool error = false;
  std::string message;
  h.script().expect_shown(149).press(149, 1);
  po::Detect_Background_Dialog(error, message);
  ASSERT_FALSE(error) << message;
  h.script().expect_shown(148).press(148, 1);
  po::Prepare_Fit_Peaks();
  h.script().expect_shown(170).set_int(170, 1612, 500).press(170, 1718).press(170, 1);
  bool failed = true;
  pf::Set_CW_Fit_Parameters(failed);
  ASSERT_FALSE(failed) << h.report();
  h.script().expect_box("Information Message").answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), p, status);
  ASSERT_EQ(status, 0) << h.report();
  ASSERT_TRUE(h.passed()) << h.report();
  namespace gt = qv::guikit_session::test;
  EXPECT_TRUE(gt::transcript_has("mixing held at")) << h.report();
  std::ifstream truth(dir + "strong_peak_8.truth");
  std::string comment;
  std::getline(truth, comment);
  const auto& T = ps::Peak_Mark_Table;
  int weak = -1;
  for (double c, w, e, a; truth >> c >> w >> e >> a;) {
    int k = -1;
    for (int q = 0; q < T.count; ++q)
      if (std::fabs(T.record[q].Position - c) < 0.05 && (k < 0 || std::fabs(T.record[q].Position - c) <
                                                                   std::fabs(T.record[k].Position - c)))
        k = q;
    ASSERT_GE(k, 0) << "the true peak at " << c;
    EXPECT_NEAR(T.record[k].Intensity / a, 1.0, 0.10) << "the true peak at " << c;
    if (std::fabs(c - 41.0) < 1e-3) weak = k;
  }
  ASSERT_GE(weak, 0);
  EXPECT_EQ(T.record[weak].Flags[3], 0);
  EXPECT_NE(fit_test::read_file("strong_peak_8_pf.out").find(" mixing held at"), std::string::npos);
  h.script().expect_shown(170).check_cell(170, pf::Grid_Peaks, 9, weak + 1, false).press(170, 2);
  pf::Set_CW_Fit_Parameters(failed);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
