// The efficiency correction from a file (against numpy, and the refusals
// of damaged files) and the multiply-shift grid of dialog 159 with its
// totals and its save file, played by the headless kit.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/pattern_operations/efficiency_correction.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::grid;

struct Corrections : pattern_test::Commands {
  void SetUp() override {
    Commands::SetUp();
    po::Total_Shift.fill(0.0f);
    po::Total_Multiplier.fill(1.0f);
  }
};

std::string data(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The two profiles of corrections.txt, before and after numpy's correction.
struct Expected {
  std::vector<float> x, y, xc, yc;
};
std::vector<Expected> read_expected() {
  std::ifstream in(data("corrections.txt"));
  std::vector<Expected> out;
  std::string word;
  while (in >> word) {
    int k = 0, n = 0;
    in >> k >> n;
    Expected e;
    for (int i = 0; i < n; ++i) {
      std::string a, b, c, d;
      in >> a >> b >> c >> d;
      e.x.push_back(std::strtof(a.c_str(), nullptr));
      e.y.push_back(std::strtof(b.c_str(), nullptr));
      e.xc.push_back(std::strtof(c.c_str(), nullptr));
      e.yc.push_back(std::strtof(d.c_str(), nullptr));
    }
    out.push_back(std::move(e));
  }
  return out;
}

TEST_F(Corrections, CommittedFileAppliedToTwoProfilesEqualsNumpy) {
  const auto e = read_expected();
  ASSERT_EQ(e.size(), 2u);
  add_profile("long.dat", "DATA", e[0].x, e[0].y, std::vector<float>(12, 4.0f));
  add_profile("short.dat", "DATA", e[1].x, e[1].y);
  h.script().answer_file(data("corrections.eff"));
  bool error = true;
  std::string message;
  po::Apply_Efficiency_Correction(error, message);
  ASSERT_FALSE(error) << message;
  for (int k = 1; k <= 2; ++k) {
    const auto& p = ps::Profile_Pattern(k);
    const auto& want = e[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(p.x, want.xc) << k;
    EXPECT_EQ(p.y, want.yc) << k;
    // The ranges follow the points.
    EXPECT_EQ(p.xmin, *std::min_element(want.xc.begin(), want.xc.end()));
    EXPECT_EQ(p.xmax, *std::max_element(want.xc.begin(), want.xc.end()));
    EXPECT_EQ(p.ymax, *std::max_element(want.yc.begin(), want.yc.end()));
  }
  // Variances follow the intensities: point 1 (efficiency 0.5) times 4.
  EXPECT_EQ(ps::Profile_Pattern(1).sigma[0], 16.0f);
  EXPECT_EQ(ps::Profile_Pattern(1).sigma[1], 4.0f);  // efficiency 0 taken as 1
  auto wrong = e[0].yc;
  wrong[3] *= 1.0001f;
  EXPECT_NE(ps::Profile_Pattern(1).y, wrong) << "a perturbed reference must fail";

  // Cancelled choice: nothing changes, "Cancelled".
  h.script().cancel_file();
  po::Apply_Efficiency_Correction(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Corrections, DamagedFilesAreRefusedWholeNamingLineAndField) {
  add_profile("a.dat", "DATA", grid(5), {1, 2, 3, 4, 5});
  add_profile("b.dat", "DATA", grid(3), {1, 2, 3});
  const auto before = ps::Profile_Pattern(1).y;
  struct Row {
    const char* text;
    std::string message;
  };
  const std::string start = "ERROR in the efficiency file bad.eff, line ";
  const Row rows[] = {
      {"1 0.1 2\n0 0 1\n", start + "2, field 1 (point number): 0 lies outside 1 to 5"},
      {"6 0 1\n", start + "1, field 1 (point number): 6 lies outside 1 to 5"},
      {"1 0 1\n2 0 1\n3 0 1\n4 x 1\n", start + "4, field 2 (additive correction): no number can be read"},
      {"1 0 1\n\n2 0\n", start + "3, field 3 (efficiency): no number can be read"},
      {"a 0 1\n", start + "1, field 1 (point number): no number can be read"},
      {"2.5 0 1\n", start + "1, field 1 (point number): no number can be read"},
      {"2 0 nan\n", start + "1, field 3 (efficiency): the value is not finite"},
  };
  for (const Row& r : rows) {
    write("bad.eff", r.text);
    h.script().answer_file("bad.eff");
    bool error = false;
    std::string message;
    po::Apply_Efficiency_Correction(error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, r.message);
    EXPECT_EQ(ps::Profile_Pattern(1).y, before);
    EXPECT_EQ(ps::Profile_Pattern(1).x, grid(5));
  }
  // Blank lines, commas, a tail after the third value and CR LF are read.
  write("good.eff", "\n 2, 0.5, 2 tail\r\n\n3 0 4\r\n");
  h.script().answer_file("good.eff");
  bool error = true;
  std::string message;
  po::Apply_Efficiency_Correction(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{1, 1, 0.75f, 4, 5}));
  EXPECT_EQ(ps::Profile_Pattern(2).x[1], grid(3)[1] + 0.5f);
  h.script().answer_file("missing.eff");
  po::Apply_Efficiency_Correction(error, message);
  EXPECT_EQ(message, "ERROR opening the file missing.eff");
  std::filesystem::remove("bad.eff");
  std::filesystem::remove("good.eff");

  // No points at all; an empty list returns at once.
  ps::Reset_Plot_State();
  add_profile("empty.dat", "DATA", {}, {});
  po::Apply_Efficiency_Correction(error, message);
  EXPECT_EQ(message, "ERROR zero points in profiles!");
  ps::Reset_Plot_State();
  po::Apply_Efficiency_Correction(error, message);
  po::Multiply_Shift_Normalize(error, message);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Corrections, GridAppliedTwiceMovesScalesAndSavesTheTotals) {
  for (int k = 1; k <= 4; ++k) add_profile("p" + std::to_string(k) + ".dat", "DATA", grid(5), {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1});
  auto& info3 = ps::Profile_Info(3);
  info3.n_excl = 1;
  info3.excl_low[0] = 10.05f;
  info3.excl_high[0] = 10.1f;
  ps::Profile_Pattern(3).xmin = 10.0f;
  ps::Profile_Pattern(3).xmax = 10.2f;
  ps::Profile_Pattern(3).ymin = 1.0f;
  ps::Profile_Pattern(3).ymax = 5.0f;
  std::filesystem::remove(std::string(po::Efficiency_File_Name));
  h.script()
      .expect_shown(159)
      .expect_rows(159, 1527, 4)
      .expect_cell(159, 1527, 1, 3, "p3.dat")
      .set_real(159, 1530, 0.5)
      .press(159, 1528)
      .set_real(159, 1531, 2.0)
      .press(159, 1529)
      .check_cell(159, 1527, 2, 3, true)
      .press(159, 1532)
      .press(159, 1532)
      .press(159, 1534)
      .press(159, 1533);
  bool error = false;
  std::string message;
  po::Multiply_Shift_Normalize(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  const auto& p = ps::Profile_Pattern(3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(p.x[static_cast<std::size_t>(i)], grid(5)[static_cast<std::size_t>(i)] + 1.0f);
    EXPECT_EQ(p.y[static_cast<std::size_t>(i)], 4.0f * static_cast<float>(i + 1));
    EXPECT_EQ(p.sigma[static_cast<std::size_t>(i)], 16.0f);
  }
  EXPECT_FLOAT_EQ(p.xmin, 11.0f);
  EXPECT_FLOAT_EQ(p.xmax, 11.2f);
  EXPECT_EQ(p.ymax, 20.0f);
  EXPECT_FLOAT_EQ(info3.excl_low[0], 11.05f);
  EXPECT_FLOAT_EQ(info3.excl_high[0], 11.1f);
  EXPECT_EQ(ps::Profile_Pattern(2).y, (std::vector<float>{1, 2, 3, 4, 5}));
  const auto saved = lines_of(std::string(po::Efficiency_File_Name));
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[2], "    3       1.00000       0.25000");
  EXPECT_EQ(saved[0], "    1       0.00000       1.00000");

  // The saved file read by the efficiency correction: point k of every
  // profile takes the totals of position k; for point 3 the shift 1 and
  // the efficiency 0.25, which multiplies by 4 what the grid multiplied.
  h.script().answer_file(std::string(po::Efficiency_File_Name));
  po::Apply_Efficiency_Correction(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{1, 2, 12, 4, 5}));
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[2], grid(5)[2] + 1.0f);
  std::filesystem::remove(std::string(po::Efficiency_File_Name));

  // Apply with nothing ticked closes the dialog with its message.
  h.script().expect_shown(159).press(159, 1532);
  po::Multiply_Shift_Normalize(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR: No profile selected to multiply");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Corrections, NormalizeMaximaKeepsOneForEmptyMaximaAndSaveFailuresAreSaid) {
  add_profile("half.dat", "DATA", grid(3), {100, 500, 250});
  add_profile("flat.dat", "DATA", grid(3), {0, 0, 0});
  ps::Profile_Pattern(1).ymax = 500.0f;
  ps::Profile_Pattern(2).ymax = 0.0f;
  std::filesystem::create_directory(std::string(po::Efficiency_File_Name));
  h.script()
      .expect_shown(159)
      .set_real(159, 1666, 1000.0)
      .press(159, 1665)
      .expect_box("Warning Message", "The maximum of these profiles is zero or below: their Y-Multp stays 1\r  2. flat.dat")
      .answer_box(1)
      .expect_cell(159, 1527, 4, 1, "2.00000")
      .expect_cell(159, 1527, 4, 2, "1.00000")
      .press(159, 1332)
      .press(159, 1532)
      .press(159, 1534)
      .expect_box("Error Message", "Unable to write the file serapont-2006.eff")
      .answer_box(1)
      .press(159, 1533);
  bool error = false;
  std::string message;
  po::Multiply_Shift_Normalize(error, message);
  std::filesystem::remove(std::string(po::Efficiency_File_Name));
  EXPECT_EQ(ps::Profile_Pattern(1).ymax, 1000.0f);
  EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{200, 1000, 500}));
  EXPECT_EQ(ps::Profile_Pattern(2).y, (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Corrections, TheGridHasARowForEveryProfile) {
  for (int k = 1; k <= 1200; ++k) add_profile("p.dat", "DATA", grid(2), {1, 2});
  h.script().expect_shown(159).expect_rows(159, 1527, 1200).check_cell(159, 1527, 2, 1200, true)
      .set_cell(159, 1527, 4, 1200, "3").press(159, 1532).press(159, 1533);
  bool error = false;
  std::string message;
  po::Multiply_Shift_Normalize(error, message);
  EXPECT_EQ(ps::Profile_Pattern(1200).y, (std::vector<float>{3, 6}));
  EXPECT_EQ(po::Total_Multiplier(1200), 3.0f);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
