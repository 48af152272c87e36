// The detection dialogs and the preparation of the fitting job, played
// headless: the conditions kept on Cancel, the wavelengths set by the peak
// type, the 300-entry limits, the window made from the plot limits and the
// widths of the fitter's entries.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "pattern_fixture.h"
#include "plotter/pattern_operations/detection_dialogs.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/peak_detection/peak_detection.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/point_tables.h"
#include "platform/guikit/kit_types.h"

namespace {

using namespace pattern_test;
namespace po = qv::pattern_operations;
namespace pd = qv::peak_detection;

// Gaussian peaks of height 1000 and FWHM 0.1 at the given positions on a
// flat 100, 2-theta 10 to 80 in 0.01 steps.
int peaks_profile(const std::vector<float>& at) {
  std::vector<float> x, y;
  for (int i = 0; i <= 7000; ++i) {
    const float xi = 10.0f + 0.01f * static_cast<float>(i);
    float v = 100.0f;
    for (float p : at) v += 1000.0f * std::exp(-4.0f * std::log(2.0f) * std::pow((xi - p) / 0.1f, 2.0f));
    x.push_back(xi);
    y.push_back(v);
  }
  const int k = add_profile("peaks.dat", "DATA", x, y);
  auto& p = ps::Profile_Pattern(k);
  p.scat_var = "2theta";
  p.file_name = "peaks.dat";
  p.step = 0.01f;
  p.xmin = 10.0f;
  p.xmax = 80.0f;
  p.wave[0] = 1.5406f;
  ps::Plot_Limits.x_min = 10.0f;
  ps::Plot_Limits.x_max = 80.0f;
  return k;
}

struct Detection_Dialogs : Commands {
  void SetUp() override {
    Commands::SetUp();
    pd::Detection_Settings = {};
    ps::Selected_Peak_List.count = 0;
    ps::Background_Point_List.count = 0;
    ps::Clear_Peak_List();
  }
  void TearDown() override {
    pd::Detection_Settings = {};
    Commands::TearDown();
  }
};

TEST_F(Detection_Dialogs, CancelKeepsTheConditions) {
  peaks_profile({20.0f});
  pd::Detection_Settings.peak_type = 3;
  pd::Detection_Settings.peak_threshold = 0.07f;
  h.script().expect_shown(148).set_real(148, 1356, 0.5).select_radio(148, 1021).press(148, 2);
  bool error = false;
  std::string message;
  po::Detect_Peaks_Dialog(error, message);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(pd::Detection_Settings.peak_type, 3);
  EXPECT_FLOAT_EQ(pd::Detection_Settings.peak_threshold, 0.07f);
  h.script().expect_shown(149).press(149, 2);
  po::Detect_Background_Dialog(error, message);
  EXPECT_EQ(message, "Cancelled");
}

TEST_F(Detection_Dialogs, PeaksGoIntoTheSelectedPeaks) {
  peaks_profile({20.0f, 35.0f, 60.0f});
  h.script().expect_shown(148).set_int(148, 1359, 2).press(148, 1);
  bool error = true;
  std::string message;
  po::Detect_Peaks_Dialog(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(pd::Detection_Settings.Iterations, 2);
  ASSERT_EQ(ps::Selected_Peak_List.count, 3);
  EXPECT_NEAR(ps::Selected_Peak_List.peak[1].position, 35.0f, 0.005f);
  EXPECT_NEAR(ps::Selected_Peak_List.peak[1].background, 100.0f, 1.0f);
  // Background points likewise; a non-finite threshold is refused and the
  // old one kept.
  h.script().expect_shown(149).set_text(149, 1358, "nan").press(149, 1);
  po::Detect_Background_Dialog(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_FLOAT_EQ(pd::Detection_Settings.bkg_threshold, 0.05f);
  // A flat background: its two ends and a point between, from 10 to 80.
  const auto& B = ps::Background_Point_List;
  ASSERT_GE(B.count, 3);
  EXPECT_LT(B.point[0].x, 11.0f);
  EXPECT_GT(B.point[static_cast<std::size_t>(B.count - 1)].x, 79.0f);
  for (int i = 0; i < B.count; ++i) EXPECT_NEAR(B.point[static_cast<std::size_t>(i)].y, 100.0f, 0.1f) << i;
}

// The detection's files go beside the pattern file, not into the working
// directory; a folder that cannot take them fails the detection with a
// message that names the path, and the tables keep what they had.
TEST_F(Detection_Dialogs, FilesGoBesideThePattern) {
  peaks_profile({20.0f, 35.0f});
  std::filesystem::remove_all("beside");
  std::filesystem::create_directories("beside");
  std::filesystem::remove("peak.aps");
  std::filesystem::remove("background.xy");
  ps::Profile_Info(1).profile_dir = "beside";
  h.script().expect_shown(148).press(148, 1).expect_shown(149).press(149, 1);
  bool error = true;
  std::string message;
  po::Detect_Peaks_Dialog(error, message);
  ASSERT_FALSE(error) << message;
  po::Detect_Background_Dialog(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_TRUE(std::filesystem::exists("beside/peak.aps"));
  EXPECT_TRUE(std::filesystem::exists("beside/background.xy"));
  EXPECT_FALSE(std::filesystem::exists("peak.aps"));
  EXPECT_FALSE(std::filesystem::exists("background.xy"));
  const int points = ps::Background_Point_List.count;
  ps::Profile_Info(1).profile_dir = "beside/gone";
  h.script().expect_shown(149).press(149, 1);
  po::Detect_Background_Dialog(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, " Problem opening the 'background.xy' file (beside/gone/background.xy)");
  EXPECT_EQ(ps::Background_Point_List.count, points);
}

// A file under the detection's name that the detection did not write (a
// background the user measured, the plotter's saved peak list) is replaced
// only on Yes; No keeps it byte for byte and the tables are filled all the
// same. A detection's file, of this profile or another, is replaced
// unasked.
TEST_F(Detection_Dialogs, AFileOfAnotherKindIsReplacedOnlyOnYes) {
  peaks_profile({20.0f, 35.0f});
  std::filesystem::remove_all("kept");
  std::filesystem::create_directories("kept");
  ps::Profile_Info(1).profile_dir = "kept";
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* file;
    std::string text;
    int answer;  // 0: no question
  };
  const std::string own_background = "! Data file: peaks.dat\n! Format:    DATA\n! position      background_value\n";
  const Case cases[] = {
      {"background.xy", "  10.0  97.5\n  80.0  98.0\n", qv::guikit::Answer_No},
      {"background.xy", "  10.0  97.5\n  80.0  98.0\n", qv::guikit::Answer_Yes},
      {"background.xy", "! Data file: other.dat\n! Format:    DATA\n! position      background_value\n", 0},
      {"background.xy", own_background, 0},
      {"peak.aps", "! Data file : kept/peaks.dat\n! Format    : DATA\n! peak_position   peak_intensity    peak_background\n",
       qv::guikit::Answer_No},
      {"peak.aps", "! Data file: peaks.dat\n! Format:    DATA\n! peak_position   peak_intensity   background\n", 0},
  };
  for (const Case& c : cases) {
    const std::string path = std::string("kept/") + c.file;
    write(path, c.text);
    const bool background = std::string(c.file) == "background.xy";
    const int dialog = background ? 149 : 148;
    h.script().expect_shown(dialog).press(dialog, 1);
    if (c.answer != 0) h.script().expect_box("Auto Detection", path + " already exists. Do you want to replace it?").answer_box(c.answer);
    ps::Background_Point_List.count = 0;
    ps::Selected_Peak_List.count = 0;
    bool error = true;
    std::string message;
    if (background)
      po::Detect_Background_Dialog(error, message);
    else
      po::Detect_Peaks_Dialog(error, message);
    EXPECT_TRUE(h.passed()) << h.report();
    ASSERT_FALSE(error) << message;
    EXPECT_GE(background ? ps::Background_Point_List.count : ps::Selected_Peak_List.count, 2) << c.text;
    const std::string now = read(path);
    if (c.answer == qv::guikit::Answer_No)
      EXPECT_EQ(now, c.text);
    else
      EXPECT_EQ(now.rfind("! Data file: peaks.dat\n", 0), 0u) << now;
  }
  EXPECT_FALSE(std::filesystem::exists("background.xy"));
}

TEST_F(Detection_Dialogs, MoDoubletsSetTheWavelengthsEvenWhenTheDetectionFails) {
  add_profile("short.dat", "DATA", {1, 2, 3}, {5, 6, 7});
  h.script().expect_shown(148).select_radio(148, 1022).press(148, 1);
  bool error = false;
  std::string message;
  po::Detect_Peaks_Dialog(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, " The number of determined background points is too low, peak search impossible!");
  EXPECT_EQ(pd::Detection_Settings.peak_type, 3);
  EXPECT_FLOAT_EQ(ps::Peak_Mark_Table.Lambda1, 0.70926f);
  EXPECT_FLOAT_EQ(ps::Peak_Mark_Table.Lambda2, 0.71354f);
  EXPECT_FLOAT_EQ(ps::Peak_Mark_Table.Ka2_Ratio, 0.5f);
  // The satellites leave them.
  ps::Peak_Mark_Table.Lambda1 = 9.0f;
  h.script().press(148, 1);
  po::Detect_Satellites_Dialog(error, message);
  EXPECT_FLOAT_EQ(ps::Peak_Mark_Table.Lambda1, 9.0f);
}

TEST_F(Detection_Dialogs, ThreeHundredPeaksTakenThreeHundredAndOneRefused) {
  struct Case {
    int n;
    bool error;
    int count;
    const char* message;
  };
  for (const Case& c : {Case{300, false, 300, " "}, Case{301, true, 7, "Maximum number of peaks reached!"}}) {
    const int n = c.n;
    ps::nperfiles = 0;
    std::vector<float> at;
    for (int i = 0; i < n; ++i) at.push_back(10.5f + 0.22f * static_cast<float>(i));
    peaks_profile(at);
    ps::Selected_Peak_List.count = 7;
    h.script().press(148, 1);
    bool error = true;
    std::string message;
    po::Detect_Peaks_Dialog(error, message);
    EXPECT_EQ(error, c.error) << n;
    EXPECT_EQ(message, c.message) << n;
    EXPECT_EQ(ps::Selected_Peak_List.count, c.count) << n;
  }
}

TEST_F(Detection_Dialogs, PrepareFitPeaksMakesTheWindowAndTheWidths) {
  peaks_profile({20.0f, 35.0f});
  ps::Selected_Peak_List.count = 2;
  ps::Selected_Peak_List.peak[0] = {20.0f, 1100.0f, 100.0f};
  ps::Selected_Peak_List.peak[1] = {35.0f, 1100.0f, 100.0f};
  po::Prepare_Fit_Peaks();
  // Two background points at the plot limits, with the y located there.
  ASSERT_EQ(ps::Background_Point_List.count, 2);
  EXPECT_FLOAT_EQ(ps::Background_Point_List.point[0].x, 10.0f);
  EXPECT_FLOAT_EQ(ps::Background_Point_List.point[1].x, 80.0f);
  EXPECT_NEAR(ps::Background_Point_List.point[1].y, 100.0f, 1e-3f);
  const auto& t = ps::Peak_Mark_Table;
  EXPECT_TRUE(t.Fitting_Range.lo_chosen && t.Fitting_Range.hi_chosen);
  EXPECT_FLOAT_EQ(t.Fitting_Range.x_hi, 80.0f);
  ASSERT_EQ(t.count, 2);
  EXPECT_NEAR(t.record[0].width, 0.1f, 0.01f);
  EXPECT_NEAR(t.record[0].hm_x, 20.0f - 0.5f * t.record[0].width, 1e-5f);
  EXPECT_FLOAT_EQ(t.record[0].hm_y, 600.0f);
  EXPECT_TRUE(t.record[1].width_flag && t.record[1].position_flag);

  // d-space: the widths stay; those not positive take the mean of the others.
  ps::Profile_Pattern(1).scat_var = "d-space";
  ps::Peak_Mark_Table.record[0].width = 0.2f;
  ps::Peak_Mark_Table.record[1].width = 0.0f;
  po::Prepare_Fit_Peaks();
  EXPECT_FLOAT_EQ(t.record[0].width, 0.2f);
  EXPECT_FLOAT_EQ(t.record[1].width, 0.2f);
}

// Two peaks one FWHM apart measure at half height as one of both (about
// twice as wide): each starts at the width of the peaks that stand alone.
TEST_F(Detection_Dialogs, PrepareFitPeaksGivesAPairTheWidthOfThePeaksAlone) {
  peaks_profile({20.0f, 30.0f, 40.0f, 40.1f, 50.0f, 60.0f});
  const float at[] = {20.0f, 30.0f, 40.0f, 40.1f, 50.0f, 60.0f};
  ps::Selected_Peak_List.count = 6;
  for (int i = 0; i < 6; ++i) ps::Selected_Peak_List.peak[i] = {at[i], 1100.0f, 100.0f};
  po::Prepare_Fit_Peaks();
  const auto& t = ps::Peak_Mark_Table;
  ASSERT_EQ(t.count, 6);
  for (int i : {0, 1, 4, 5}) EXPECT_NEAR(t.record[i].width, 0.1f, 0.01f) << i;
  for (int i : {2, 3}) {
    EXPECT_NEAR(t.record[i].width, 0.1f, 0.01f) << i;
    EXPECT_NEAR(t.record[i].hm_x, at[i] - 0.5f * t.record[i].width, 1e-5f) << i;
  }
}

TEST_F(Detection_Dialogs, PrepareFitPeaksNeedsTwoPoints) {
  add_profile("one.dat", "DATA", {5.0f}, {1.0f});
  ps::Plot_Limits.x_min = 1.0f;
  ps::Plot_Limits.x_max = 9.0f;
  ps::Selected_Peak_List.count = 1;
  h.script().expect_box("Error Message", " The first profile has too few points for fitting ").answer_box(1);
  po::Prepare_Fit_Peaks();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::Background_Point_List.count, 0);
  EXPECT_EQ(ps::Peak_Mark_Table.count, 0);
}

}  // namespace
