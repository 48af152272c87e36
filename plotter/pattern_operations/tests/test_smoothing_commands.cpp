// The polynomial and Fourier commands through dialog 140, played by the
// headless kit: profile 1 into a new profile or in place, every profile
// with a refused one among them, the window value, the plot mode, the full
// list and the efficiency file against numpy's golden.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/smoothing.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::grid;

const std::string CR = "\r";

// A sine with a jagged part on top, so that smoothing visibly changes the values: (i * 37) % 11
// runs 0, 4, 8, 1 for the first four points. The sum stays between 50 and 160, and the phase makes
// profiles of equal length differ.
std::vector<float> bumpy(int n, float phase) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    y[static_cast<std::size_t>(i)] = 100.0f + 50.0f * std::sin(0.9f * static_cast<float>(i) + phase) +
                                     static_cast<float>((i * 37) % 11);
  return y;
}

// Takes the values by copy and returns the smoothed copy, so the caller's original stays usable.
// The dialog tests compare with these two helpers: they check which profile was filtered and with
// which parameter, not the filter's arithmetic.
std::vector<float> sg5(std::vector<float> y) {
  po::Smooth_SG5(y);
  return y;
}
std::vector<float> fourier(std::vector<float> y, float pts) {
  po::Fourier_Smoothing_Filter(y, static_cast<int>(y.size()), pts);
  return y;
}

TEST_F(Commands, PolynomialOnProfileOneIntoANewProfileOrInPlace) {
  const std::string long_name(250, 'n');
  add_profile(long_name, "DATA", grid(40), bumpy(40, 0.0f));
  // A copy and not a reference, because the second run overwrites profile 1 and the expected
  // values are computed from the original.
  const auto y1 = ps::Profile_Pattern(1).y;
  h.script()
      .expect_shown(140)
      .expect_text(140, 1329, "Select order polynomial")
      .expect_state(140, 1282, "disabled")
      .expect_check(140, 1330, true)
      .press(140, 1);
  po::Smooth_Polynomial();
  ASSERT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(ps::Profile_Pattern(1).y, y1);
  EXPECT_EQ(ps::Profile_Pattern(2).y, sg5(y1));
  // view() shows the whole field of ten characters, blanks included; trimmed() on the next line
  // drops them.
  EXPECT_EQ(std::string(ps::Profile_Info(2).origin.view()), "SMOO      ");
  EXPECT_EQ(std::string(ps::Profile_Info(2).profile_file.trimmed()), "<smoothing>");
  // The title holds 180 characters: the leading text takes 21, so 159 of the 250 characters of the
  // name fit. The long name is there to reach this limit.
  EXPECT_EQ(std::string(ps::Profile_Pattern(2).title.view()), "Smoothing Fourier of " + std::string(159, 'n'));
  EXPECT_EQ(ps::Profile_Pattern(2).x, ps::Profile_Pattern(1).x);

  // Without a new profile: profile 1 in place, the list unchanged.
  h.script().expect_shown(140).check(140, 1330, false).press(140, 1);
  po::Smooth_Polynomial();
  EXPECT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(ps::Profile_Pattern(1).y, sg5(y1));
  // Cancel changes nothing.
  h.script().expect_shown(140).press(140, 2);
  po::Smooth_Polynomial();
  // The values are still smoothed once. Had the cancelled dialog run the filter, they would be
  // sg5(sg5(y1)).
  EXPECT_EQ(ps::Profile_Pattern(1).y, sg5(y1));
  EXPECT_TRUE(h.passed()) << h.report();
}

// With radio button 1021 chosen, each accepted profile is changed in place: the new-profile box is
// disabled and the count stays at 3. A refused profile gets a box and is skipped, and the loop
// goes on to the next.
TEST_F(Commands, AllProfilesWithARefusedOneAmongThem) {
  add_profile("a.dat", "DATA", grid(30), bumpy(30, 0.0f));
  add_profile("b.prf", "PRF", grid(30), bumpy(30, 1.0f));
  add_profile("c.dat", "SUMM", grid(30), bumpy(30, 2.0f));
  std::vector<std::vector<float>> before;
  for (int k = 1; k <= 3; ++k) before.push_back(ps::Profile_Pattern(k).y);
  h.script()
      .expect_shown(140)
      .select_radio(140, 1021)
      .expect_state(140, 1330, "disabled")
      .press(140, 1)
      .expect_box("Error Message", "Profile b.prf" + CR + "is of PRF type. It will be ignored")
      .answer_box(1);
  po::Smooth_Polynomial();
  EXPECT_EQ(ps::nperfiles, 3);
  EXPECT_EQ(ps::Profile_Pattern(1).y, sg5(before[0]));
  EXPECT_EQ(ps::Profile_Pattern(2).y, before[1]);
  EXPECT_EQ(ps::Profile_Pattern(3).y, sg5(before[2]));

  // The Fourier command takes DATA and SMOO only: one box for each other type.
  for (int k = 1; k <= 3; ++k) before[static_cast<std::size_t>(k - 1)] = ps::Profile_Pattern(k).y;
  h.script()
      .expect_shown(140)
      .expect_text(140, 1329, "No. points for Fourier window")
      .expect_state(140, 1282, "enabled")
      .set_int(140, 1282, 7)
      .select_radio(140, 1021)
      .press(140, 1)
      .expect_box("Error Message", "Profile b.prf" + CR + "is not of DATA type. It will be ignored")
      .answer_box(1)
      .expect_box("Error Message", "Profile c.dat" + CR + "is not of DATA type. It will be ignored")
      .answer_box(1);
  po::Smooth_Fourier();
  EXPECT_EQ(ps::Profile_Pattern(1).y, fourier(before[0], 7.0f));
  EXPECT_EQ(ps::Profile_Pattern(3).y, before[2]);

  // A calculated profile 1 is refused by both commands.
  ps::Profile_Info(1).origin = "MONO";
  for (bool fourier_command : {false, true}) {
    h.script().expect_shown(140).press(140, 1).expect_box("Error Message", "Operation not permitted over this profile type").answer_box(1);
    if (fourier_command) po::Smooth_Fourier();
    else po::Smooth_Polynomial();
  }
  EXPECT_EQ(ps::nperfiles, 3);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, FourierWindowValuesModesAndTheEmptyList) {
  // An empty list: no dialog at all.
  po::Smooth_Fourier();
  po::Smooth_Polynomial();
  // No dialog was scripted, so both calls must return without waiting for one.
  EXPECT_EQ(h.steps_left(), 0u);

  add_profile("a.dat", "SMOO", grid(64), bumpy(64, 0.5f));
  const auto y1 = ps::Profile_Pattern(1).y;
  struct Row {
    int value;
    bool taken;
  };
  // The limits of the window are 1 and 250, both included, with their outer neighbours 0 and 251
  // refused. 250 is accepted although the profile has only 64 points.
  for (const Row r : {Row{0, false}, Row{251, false}, Row{1, true}, Row{250, true}}) {
    const int before = ps::nperfiles;
    h.script().expect_shown(140).set_int(140, 1282, r.value).press(140, 1);
    if (!r.taken) h.script().expect_box("Error Message", "Incorrect value of parameter ").answer_box(1);
    po::Smooth_Fourier();
    // A refused value adds nothing, an accepted one adds exactly one profile. The count is taken
    // again in each row because the list keeps growing.
    ASSERT_EQ(ps::nperfiles, before + (r.taken ? 1 : 0)) << r.value;
    if (r.taken) {
      EXPECT_EQ(ps::Profile_Pattern(ps::nperfiles).y, fourier(y1, static_cast<float>(r.value)));
    }
  }
  EXPECT_EQ(ps::Profile_Pattern(1).y, y1);
  // Without a new profile: profile 1 filtered in place, no efficiency file
  // even when asked for.
  std::remove(std::string(po::Efficiency_File_Name).c_str());
  const int before = ps::nperfiles;
  h.script().expect_shown(140).set_int(140, 1282, 5).check(140, 1330, false).check(140, 1647, true).press(140, 1);
  po::Smooth_Fourier();
  EXPECT_EQ(ps::nperfiles, before);
  EXPECT_EQ(ps::Profile_Pattern(1).y, fourier(y1, 5.0f));
  EXPECT_FALSE(std::filesystem::exists(std::string(po::Efficiency_File_Name)));

  // In the single mode the radio buttons are disabled.
  ps::Plot_Mode = "single";
  h.script().expect_shown(140).expect_state(140, 1020, "disabled").expect_state(140, 1021, "disabled").press(140, 2);
  po::Smooth_Fourier();
  EXPECT_TRUE(h.passed()) << h.report();
}

// Only the new profile needs a free place. Filtering in place must therefore still work when the
// list is full.
TEST_F(Commands, AFullListRefusesANewProfileButSmoothsInPlace) {
  for (int k = 1; k <= ps::Max_Profiles; ++k) add_profile("p.dat", "DATA", grid(8), bumpy(8, 0.1f * k));
  const auto y1 = ps::Profile_Pattern(1).y;
  h.script().expect_shown(140).press(140, 1).expect_box("Error Message", "The maximum number of profiles has been attained!").answer_box(1);
  po::Smooth_Polynomial();
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  EXPECT_EQ(ps::Profile_Pattern(1).y, y1);
  h.script().expect_shown(140).check(140, 1330, false).press(140, 1);
  po::Smooth_Polynomial();
  EXPECT_EQ(ps::Profile_Pattern(1).y, sg5(y1));
  EXPECT_TRUE(h.passed()) << h.report();
}

// A file that cannot be opened gives an empty list.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Lines differing from the golden file outside the lines listed as near a
// rounding boundary (where the fifth decimal may differ by one).
int golden_mismatches(const std::vector<std::string>& ours, const std::vector<std::string>& golden,
                      const std::set<int>& ties) {
  // A different number of lines counts as one mismatch; the loop then compares only the lines that
  // both have.
  int bad = ours.size() != golden.size();
  for (std::size_t i = 0; i < std::min(ours.size(), golden.size()); ++i) {
    if (ours[i] == golden[i]) continue;
    // The listed ties count lines from 1, hence the + 1. A tie must still agree in its first 19
    // characters, and the number after them may differ by one in the fifth decimal: 1.23456
    // against 1.23457 passes, 1.23458 does not. The extra 0.01e-5 absorbs the error of the
    // subtraction. The length is tested first, so that substr(19) has text to convert.
    const bool close = ties.count(static_cast<int>(i) + 1) && ours[i].size() == 33 &&
                       ours[i].substr(0, 19) == golden[i].substr(0, 19) &&
                       std::fabs(std::stod(ours[i].substr(19)) - std::stod(golden[i].substr(19))) <= 1.01e-5;
    bad += !close;
  }
  return bad;
}

TEST_F(Commands, EfficiencyFileOfATwoPeakPatternEqualsNumpysGolden) {
  const std::string dir = QV_TEST_DATA_DIR;
  std::vector<float> x, y;
  {
    std::ifstream in(dir + "/two_peaks.txt");
    for (std::string a, b; in >> a >> b;) {
      // Converts the decimal text straight to float, without rounding to double on the way.
      x.push_back(std::strtof(a.c_str(), nullptr));
      y.push_back(std::strtof(b.c_str(), nullptr));
    }
  }
  // Stops here if the data did not load; the golden file only fits the complete pattern.
  ASSERT_EQ(x.size(), 256u);
  add_profile("two_peaks.dat", "DATA", x, y);
  std::remove(std::string(po::Efficiency_File_Name).c_str());
  h.script().expect_shown(140).set_int(140, 1282, 10).check(140, 1647, true).press(140, 1);
  po::Smooth_Fourier();
  ASSERT_EQ(ps::nperfiles, 2);
  const auto ours = lines_of(std::string(po::Efficiency_File_Name));
  const auto golden = lines_of(dir + "/two_peaks_golden.eff");
  std::set<int> ties;
  {
    std::ifstream in(dir + "/two_peaks_ties.txt");
    for (int i; in >> i;) ties.insert(i);
  }
  for (const auto& l : ours) EXPECT_EQ(l.size(), 33u);
  EXPECT_EQ(golden_mismatches(ours, golden, ties), 0);
  int exact = 0;
  for (std::size_t i = 0; i < std::min(ours.size(), golden.size()); ++i) exact += ours[i] == golden[i];
  // Every line that is not listed as a tie has to match character for character; ties may match or
  // not.
  EXPECT_GE(exact, static_cast<int>(golden.size() - ties.size()));
  auto perturbed = golden;
  perturbed[100].back() = perturbed[100].back() == '1' ? '2' : '1';
  perturbed[100][30] = perturbed[100][30] == '3' ? '4' : '3';
  EXPECT_GT(golden_mismatches(ours, perturbed, {}), 0) << "a perturbed golden must fail";

  // Ratio 1 where the smoothed value is 0 or below; a failed write is said
  // and the new profile stays.
  ps::Reset_Plot_State();
  // A constant -5 stays below 0 at each point when smoothed, so the whole file must show the ratio
  // 1.
  add_profile("dip.dat", "DATA", grid(40), std::vector<float>(40, -5.0f));
  h.script().expect_shown(140).check(140, 1647, true).press(140, 1);
  po::Smooth_Fourier();
  for (const auto& l : lines_of(std::string(po::Efficiency_File_Name))) EXPECT_EQ(l.substr(19), "       1.00000");
  std::remove(std::string(po::Efficiency_File_Name).c_str());
  // A folder in the way of the file: the write fails, is said, and the new
  // profile stays.
  std::filesystem::create_directory(std::string(po::Efficiency_File_Name));
  h.script().expect_shown(140).check(140, 1647, true).press(140, 1)
      .expect_box("Error Message", "Unable to write the file serapont-2006.eff").answer_box(1);
  po::Smooth_Fourier();
  // The dip profile and the two new ones, the second of them added although its file could not be
  // written.
  EXPECT_EQ(ps::nperfiles, 3);
  // The folder has to go again, or later writes of this file in the same directory would fail too.
  std::filesystem::remove(std::string(po::Efficiency_File_Name));
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
