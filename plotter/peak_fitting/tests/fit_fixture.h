// What the peak-fitter tests share: the headless kit with dialog 170 and a
// main window, an empty plotter state in a scratch folder of the test's
// own, and a constant-wavelength job put into the tables by hand.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/peak_detection/tests/lab_patterns.h"
#include "plotter/peak_fitting/peak_fitting.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/state_reset.h"

namespace fit_test {

namespace ps = qv::plot_state;
namespace pf = qv::peak_fitting;

// A fixture whose tests need more dialogs than the fitter's passes them all
// to the second constructor.
struct Fitting : ::testing::Test {
  qv::guikit_session::test::Harness h;
  Fitting() : Fitting(peak_fitting_resources()) {}
  explicit Fitting(const qv::guikit::Resource_Set& resources) : h{resources} {}
  std::filesystem::path home, scratch;
  void SetUp() override {
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    home = std::filesystem::current_path();
    scratch = home / ("scratch_" + std::string(t->test_suite_name()) + "_" + t->name());
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directory(scratch);
    std::filesystem::current_path(scratch);
    ps::Reset_Plot_State();
    ps::Clear_Peak_List();
    ps::Background_Point_List.count = 0;
    ps::Selected_Peak_List.count = 0;
    pf::Fit_Vector = qv::least_squares::LSQ_Parameters_Type{};
    pf::Fit_Conditions = qv::least_squares::LSQ_Control_Type{};
    qv::guikit::open_main_window("Serapont-2006", 800, 600);
  }
  // The job of the tables fitted in at most `cycles` evaluations, its
  // result box taken; the fit's status.
  int fit_cw_job(int cycles) {
    pf::Fit_Conditions.cycles = cycles;
    pf::Fill_CW_Fit_Vector();
    h.script().answer_box(1);
    int status = 1;
    pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
    return status;
  }
  void TearDown() override {
    qv::messages::Close_Info_Window();  // the next test's session opens its own
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
  }
};

// The laboratory pattern <name>.xy as profile 1, variances the counts,
// abscissa 2theta in steps of 0.02 degrees.
inline void load_lab_profile(const std::string& name) {
  auto& p = ps::Profile_Pattern(1);
  p = lab_test::read_lab_pattern(name);
  ps::Profile_Info(1) = ps::Profile_Info_Type{};
  p.title = name;
  p.scat_var = "2theta";
  p.step = 0.02f;
  ps::Profile_Info(1).profile_file = name + ".xy";
  ps::nperfiles = 1;
}

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
inline std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last final report in the info window, from its first rule on: the
// iteration lines before it depend on the best chi-square of the run.
inline std::string last_final_report() {
  std::string t;
  qv::guikit::editor_text(qv::messages::Info_Window_Handle, 0, t);
  const std::size_t at = t.rfind("  Final parameters and Standard Deviations");
  if (at == std::string::npos) return "";
  const std::size_t rule = t.rfind("  ----", at - 1);
  return t.substr(rule == std::string::npos ? at : t.rfind('\n', rule) + 1);
}

// A job of background points (x, height, flag) and peaks (position,
// intensity, width shift, eta shift; flags 1 1 1 0), globals U V W Z Eta0 X.
struct Peak { float pos, inten, dw, deta; };
inline void set_job(std::vector<std::array<float, 3>> bkg, std::vector<Peak> peaks, std::array<float, 6> globals,
                    float l1 = 1.540599f, float l2 = 1.540599f, float ratio = 0.0f) {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  B.count = T.N_Background = static_cast<int>(bkg.size());
  for (std::size_t i = 0; i < bkg.size(); ++i) {
    B.point[i] = {bkg[i][0], bkg[i][1]};
    T.Background_Flags[i] = static_cast<int>(bkg[i][2]);
  }
  T.Fitting_Range.x_lo = bkg.front()[0];
  T.Fitting_Range.x_hi = bkg.back()[0];
  T.count = static_cast<int>(peaks.size());
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    auto& r = T.record[k];
    r = ps::Fit_Peak_Record{};
    r.Position = peaks[k].pos;
    r.Intensity = peaks[k].inten;
    r.Shift_Width = peaks[k].dw;
    r.Shift_Eta = peaks[k].deta;
    r.Flags = {1, 1, 1, 0, 0, 0};
  }
  T.Profile_Globals = globals;
  T.Profile_Global_Flags = {0, 0, 0, 0, 0, 0};
  T.Lambda1 = l1;
  T.Lambda2 = l2;
  T.Ka2_Ratio = ratio;
  T.Pik_Inst = l1 == l2 ? 0 : 1;
  T.Lambda_Ratio = l2 / l1;
}

}  // namespace fit_test
