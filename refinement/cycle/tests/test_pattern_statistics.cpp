/*
 * Checks the reliability statistics of one powder pattern against tabulated reference values and
 * against cases worked out by hand. The fixture fills global tables with a synthetic two-peak
 * pattern, and the tests then change single entries of it. Calls run in a fixed order: Calc_Scor
 * sums over the points, Calc_Pattern_Statistics goes on from those sums and the stored point
 * counts, and Calc_Conventional_R prints. Results are read back from the global statistics of
 * pattern 1, from the captured listing and from two output files.
 */
#include "refinement/cycle/pattern_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/cycle/tests/pattern_fixture.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"

using namespace qv;
using tables::Pattern_Statistics_Set;

namespace {

constexpr int Npts = 500;

// Keys join set and item with one space, as in "B Rwp"; a repeated key keeps its last value. A
// file that cannot be opened is recorded as a failure but still gives an empty map, so the later
// ref.at throws.
std::map<std::string, double> read_reference() {
  std::map<std::string, double> ref;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/cycle/tests/data/statistics_reference.txt");
  EXPECT_TRUE(in) << "statistics_reference.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string set, name;
    double v;
    s >> set >> name >> v;
    ref[set + " " + name] = v;
  }
  return ref;
}

// The formulas, limits and parameter count set up here belong to the stored reference values:
// changing any of them makes statistics_reference.txt and the literal numbers in the printed-block
// test stale.
class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Fresh_Job({Npts, 10, 20, 4, 2});
    // The statistics are global, so Undefined bits from one test would otherwise reach the next,
    // where they decide whether a warning is printed again.
    tables::Pattern_Statistics = {};
    tables::Job_Controls.Number_Of_Refined_Parameters = 13;
    tables::Job_Controls.NCY = 5;
    auto& P = test::Constant_Step_Pattern(Npts, 10.0f, 0.05f);
    P.Nba = 0;
    P.Nex = 2;
    P.LowT[1] = 12.01f, P.HighT[1] = 13.03f;
    P.LowT[2] = 30.02f, P.HighT[2] = 31.47f;
    auto& R = dimensions::Refinement_Arrays;
    auto& t = test::Set_Point_Ranges(Npts, 0, 0);
    int n_all = 0, n_bragg = 0;
    for (int i = 1; i <= Npts; ++i) {
      // Formed in float with the pattern's own start and step, then widened, so that the peaks are
      // evaluated at the rounded abscissa.
      const float x = 10.0f + 0.05f * static_cast<float>(i - 1);
      const double xd = x;
      const float bk = static_cast<float>(100.0 + 0.5 * (xd - 10.0));
      const double peaks = 80.0 * std::exp(-std::pow((xd - 18.0) / 0.3, 2)) + 60.0 * std::exp(-std::pow((xd - 27.0) / 0.25, 2));
      // The sine term stands in for noise and is the same on each run.
      float yo = static_cast<float>(static_cast<double>(bk) + peaks + 3.0 * std::sin(7.3 * i));
      // One observation of exactly zero exercises the variance fallback of 1 below.
      if (i == 300) yo = 0.0f;
      // The Bragg part alone, without background. The width 0.31 against 0.3 and the factor 0.97
      // keep the fit imperfect, so the residuals carry a real misfit besides the sine.
      const float ycb = static_cast<float>(80.0 * std::exp(-std::pow((xd - 18.0) / 0.31, 2)) +
                                           0.97 * 60.0 * std::exp(-std::pow((xd - 27.0) / 0.25, 2)));
      R.BK(i, 1) = bk;
      R.Y(i, 1) = yo;
      R.YC(i, 1) = ycb;
      R.VAR(i, 1) = yo > 0.0f ? yo : 1.0f;
      // Adding 1.5 and truncating gives the nearest 1-based point: 12.01 gives 41.7, so 41, and
      // 13.03 gives 62.1, so 62. That range drops 22 points; the second, 401 to 430, drops 30.
      auto index = [](float lim) { return static_cast<int>((static_cast<double>(lim) - 10.0f) / 0.05f + 1.5); };
      const bool excluded = (i >= index(12.01f) && i <= index(13.03f)) || (i >= index(30.02f) && i <= index(31.47f));
      const bool bragg = !(xd > 20.0 && xd < 23.0);
      // The point ranges count from 0, the run arrays from 1.
      const std::size_t k = static_cast<std::size_t>(i - 1);
      t.excluded[k] = excluded;
      if (bragg && !excluded) t.first[k] = t.last[k] = 1;
      if (!excluded) ++n_all;
      if (!excluded && bragg) ++n_bragg;
    }
    // The degrees of freedom come from these two counts, not from the flags, so a test that alters
    // the flags has to bring the counts into line itself.
    P.Points_Visited = n_all;
    P.Points_Contributing = n_bragg;
  }
  void TearDown() override { test::Release_Job(); }
  // Set A covers all non-excluded points, set B just those with a Bragg contribution.
  static const Pattern_Statistics_Set& A() { return tables::Pattern_Statistics[1].A; }
  static const Pattern_Statistics_Set& B() { return tables::Pattern_Statistics[1].B; }
};

// The names must match those in the reference file, since they form the lookup keys. Scor is
// absent because it is stored beside the two sets, not in them.
std::map<std::string, float> items_of(const Pattern_Statistics_Set& s) {
  return {{"SumYdif", s.SumYdif},   {"Residual", s.Residual},   {"SumYcal", s.SumYcal},
          {"SumYobs", s.SumYobs},   {"SumwYobsSQ", s.SumwYobsSQ}, {"SumYnet", s.SumYnet},
          {"SumwYnetSQ", s.SumwYnetSQ}, {"Deviance_Correction", s.Deviance_Correction},
          {"Rp", s.Rp},             {"Rwp", s.Rwp},             {"Conv_Rp", s.Conv_Rp},
          {"Conv_Rwp", s.Conv_Rwp}, {"Deviance", s.Deviance},   {"DW_Stat", s.DW_Stat},
          {"Rexp", s.Rexp},         {"DW_Exp", s.DW_Exp},       {"Dev_Star", s.Dev_Star},
          {"Dof", s.Dof},           {"Chi2", s.Chi2},           {"N_Sigma_GoF", s.N_Sigma_GoF},
          {"Conv_Rexp", s.Conv_Rexp}, {"Count", static_cast<float>(s.Count)}};
}

}  // namespace

TEST_F(Statistics, EveryItemOfBothSetsAgreesWithTheScript) {
  const auto ref = read_reference();
  test::Capture cap;
  cycle::Calc_Scor(1, 5, 0);  // cycle NCY: Scor as well
  cycle::Calc_Pattern_Statistics(1);
  cycle::Calc_Conventional_R(1, 0, 0, 5, {});
  for (const char* set : {"A", "B"}) {
    for (const auto& [name, value] : items_of(*set == 'A' ? A() : B())) {
      const double want = ref.at(std::string(set) + " " + name);
      // The relative part allows for float rounding; the small absolute part keeps the test usable
      // when the reference is zero.
      EXPECT_NEAR(value, want, 1e-4 * std::fabs(want) + 1e-6) << set << " " << name;
    }
  }
  EXPECT_NEAR(tables::Pattern_Statistics[1].Scor, ref.at("S Scor"), 1e-4);
  // Compared exactly: both must hold the same float.
  EXPECT_EQ(tables::Pattern_Tables(1).Wss_Pattern, B().Residual);
  EXPECT_EQ(A().Undefined, 0u);
  EXPECT_EQ(B().Undefined, 0u);
  // Scor on the listing and nothing else there (no listing switch).
  const auto lines = cap.listing();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "   Standard deviations have to be multiplied by: 1.0009");
  EXPECT_EQ(lines[3], "   (correlated residuals) See references:");
}

TEST_F(Statistics, AllPointsWithBraggContributionGiveEqualSets) {
  auto& t = cycle::Point_Ranges[1];
  // Excluded points get 0 and the rest 1, so both sets now run over the same points.
  for (int i = 0; i < Npts; ++i) t.first[i] = t.last[i] = t.excluded[i] ? 0 : 1;
  tables::Pattern_Tables(1).Points_Contributing = tables::Pattern_Tables(1).Points_Visited;
  cycle::Calc_Scor(1, 1, 0);
  cycle::Calc_Pattern_Statistics(1);
  const auto a = items_of(A()), b = items_of(B());
  for (const auto& [name, value] : a) EXPECT_NEAR(b.at(name), value, 2e-5f * std::fabs(value) + 1e-4f) << name;
}

TEST_F(Statistics, ThirteenParametersOverTwoPatternsAndTheBlocks) {
  // p = 13 div 2 = 6; few points make N - p negative while dof is |N - p|.
  auto& P = tables::Pattern_Tables(1);
  const auto ref = read_reference();
  tables::Job_Controls.Rpa = 1;
  test::Capture cap;
  // The process id keeps test processes running at the same time from sharing a file.
  const std::string sum_path = ::testing::TempDir() + "qv_stat_" + std::to_string(::getpid()) + ".sum";
  const std::string rpa_path = ::testing::TempDir() + "qv_stat_" + std::to_string(::getpid()) + ".rpa";
  runtime::Open_Unit(8, sum_path, {runtime::File_Status::Replace, runtime::File_Action::Write});
  runtime::Open_Unit(2, rpa_path, {runtime::File_Status::Replace, runtime::File_Action::Write});
  cycle::Calc_Scor(1, 2, 0);
  cycle::Calc_Pattern_Statistics(1);
  cycle::Refinement_Labels labels;
  labels[1] = "L.S.";
  cycle::Calc_Conventional_R(1, 1, 1, 2, labels);
  // Both units are closed before reading, so that buffered lines have reached the files.
  runtime::Close_Unit(8);
  runtime::Close_Unit(2);
  // Deletes the file after reading it, so each path can be read just once.
  auto read = [](const std::string& path) {
    std::vector<std::string> v;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    std::remove(path.c_str());
    return v;
  };
  const auto out = cap.listing(), sum = read(sum_path), rpa = read(rpa_path);
  // Fatal on purpose: the fixed indices below would otherwise run past a short listing.
  ASSERT_GE(out.size(), 20u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1");
  EXPECT_EQ(out[2], "");
  // Chi2 is the square of Rwp over Rexp: (48.7 / 9.51)^2 is about 26.2.
  EXPECT_EQ(out[3], " => R-Factors:   1.99      48.7     Chi2:  26.2     DW-Stat.:  1.9964   Patt#:  1");
  EXPECT_EQ(out[4], " => Expected :            9.51                                1.7313");
  // 500 points less 22 and 30 excluded leave 448, and less p = 6 gives 442.
  EXPECT_EQ(out[7], " => N-P+C:   442");
  EXPECT_EQ(out[9], " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition");
  EXPECT_EQ(out[13], " => Conventional Rietveld Rp,Rwp,Re and Chi2:   76.0      98.2      19.2      26.18    ");
  EXPECT_EQ(out[14], " => (Values obtained using Ynet, but true sigma(y))");
  const auto nsig = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind(" => N-sigma of the GoF: ", 0) == 0; });
  ASSERT_NE(nsig, out.end());
  // The label is 24 characters long, so the number starts at position 24.
  EXPECT_NEAR(std::stod(nsig->substr(24)), ref.at("A N_Sigma_GoF"), 0.05);
  EXPECT_EQ(nsig->size(), 32u);  // F8.3
  EXPECT_NE(std::find(out.begin(), out.end(),
                      " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:  1"),
            out.end());
  ASSERT_GE(sum.size(), 10u);
  EXPECT_EQ(sum[1], " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1");
  EXPECT_EQ(sum[3], "  => Cycle:  2 => MaxCycle:  5");
  EXPECT_EQ(sum[4], " => N-P+C:   442");
  EXPECT_EQ(sum[5], " =>  R-factors (not corrected for background) for Pattern:  1");
  EXPECT_EQ(sum[6], " => Rp:  1.99     Rwp:  48.7     Rexp:    9.51 Chi2:  26.2      L.S. refinement");
  ASSERT_EQ(rpa.size(), 6u);
  EXPECT_EQ(rpa[0].substr(0, 5), "RFAR ");
  EXPECT_EQ(rpa[1].substr(0, 5), "RFAC ");
  EXPECT_EQ(rpa[1].substr(rpa[1].size() - 8), "     442");
  EXPECT_EQ(rpa[3].substr(0, 5), "RFBR ");
  EXPECT_EQ(rpa[5].substr(0, 5), "DEVB ");
  EXPECT_NE(cap.window.find(" Conventional Rietveld R-factors for Pattern:       1"), std::string::npos) << cap.window;
  (void)ref;
  (void)P;
}

TEST_F(Statistics, NegativeNMinusPAndZeroDegreesOfFreedom) {
  auto& P = tables::Pattern_Tables(1);
  test::Capture cap;
  cycle::Calc_Scor(1, 1, 0);
  // Overwritten after the sums are formed, so the sums still cover the full pattern and just the
  // degrees of freedom change.
  P.Points_Visited = 4;       // N - p = -2: dof = 2
  P.Points_Contributing = 6;  // N_B - p = 0: dof_B = 0
  cycle::Calc_Pattern_Statistics(1);
  EXPECT_EQ(A().Dof, 2.0f);
  EXPECT_EQ(B().Dof, 0.0f);
  // Zero degrees of freedom: Rexp_B is 0, Chi2_B and DW-exp_B are undefined.
  EXPECT_EQ(B().Rexp, 0.0f);
  EXPECT_EQ(B().Chi2, 0.0f);
  EXPECT_EQ(B().DW_Exp, 0.0f);
  // A stored 0 could also be a real result; the item's bit in Undefined tells the two apart.
  EXPECT_TRUE(B().Undefined & (1u << tables::Item_Chi2));
  EXPECT_TRUE(B().Undefined & (1u << tables::Item_DW_Exp));
  const auto lines = cap.listing();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => WARNING: Pattern#  1: Chi2 (points with Bragg contribution) is undefined (zero divisor or no points): stored as 0");
  // The warning is not repeated while the item stays undefined.
  cycle::Calc_Pattern_Statistics(1);
  EXPECT_EQ(cap.listing().size(), 2u);
}

TEST_F(Statistics, ScorCasesAndVariancesThatAreNotPositive) {
  auto& R = dimensions::Refinement_Arrays;
  auto& P = tables::Pattern_Tables(1);
  // Residuals alternating in sign at every point, no exclusions: S + r^2 is
  // the weighted sum over all used points but the last.
  P.Nex = 0;
  auto& t = cycle::Point_Ranges[1];
  for (int i = 0; i < Npts; ++i) t.first[i] = t.last[i] = 1, t.excluded[i] = 0;
  for (int i = 1; i <= Npts; ++i) {
    R.YC(i, 1) = 100.0f;
    R.BK(i, 1) = 0.0f;
    R.Y(i, 1) = 100.0f + (i % 2 ? 2.0f : -2.0f);
    R.VAR(i, 1) = 4.0f;
  }
  test::Capture cap;
  cycle::Calc_Scor(1, 0, 123);
  // Each point adds 2^2 / 4 = 1 to the weighted sum, 500 in all, so the expected value is sqrt(498
  // / 500), about 0.998.
  const float want_alt = std::sqrt(static_cast<float>(Npts - 2) / static_cast<float>(Npts));
  EXPECT_NEAR(tables::Pattern_Statistics[1].Scor, want_alt, 1e-5f);
  EXPECT_LT(tables::Pattern_Statistics[1].Scor, 1.0f);
  // Fewer than two points: 0.
  P.Npts = 1;
  cycle::Calc_Scor(1, 0, 123);
  EXPECT_EQ(tables::Pattern_Statistics[1].Scor, 0.0f);
  // A perfect fit has Residual_B = 0: Scor guarded to 0 with its warning.
  P.Npts = Npts;
  for (int i = 1; i <= Npts; ++i) R.Y(i, 1) = 100.0f;
  cycle::Calc_Scor(1, 0, 123);
  EXPECT_EQ(tables::Pattern_Statistics[1].Scor, 0.0f);
  EXPECT_TRUE(A().Undefined & (1u << tables::Item_Scor));
  // Variances that are not positive: weight 0, one warning for the pattern.
  R.Y(7, 1) = 150.0f;
  R.VAR(3, 1) = 0.0f;
  R.VAR(9, 1) = -1.0f;
  cycle::Calc_Scor(1, 1, 0);
  // The second call shows that two bad points over two cycles still give one warning.
  cycle::Calc_Scor(1, 2, 0);
  EXPECT_FLOAT_EQ(A().Residual, 50.0f * 50.0f / 4.0f);
  EXPECT_TRUE(std::isfinite(A().DW_Stat));
  int warnings = 0;
  for (const auto& l : cap.listing()) warnings += l.find("variance <= 0") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(Statistics, NoPointsAtAllStoreNoNaN) {
  tables::Pattern_Tables(1).Npts = 0;
  tables::Pattern_Tables(1).Points_Visited = 0;
  tables::Pattern_Tables(1).Points_Contributing = 0;
  test::Capture cap;
  // Cycle 5 equals NCY, so the last-cycle Scor path also runs without points.
  cycle::Calc_Scor(1, 5, 0);
  cycle::Calc_Pattern_Statistics(1);
  cycle::Calc_Conventional_R(1, 1, 1, 5, {});
  for (const auto& set : {A(), B()})
    for (const auto& [name, value] : items_of(set)) EXPECT_TRUE(std::isfinite(value)) << name;
}
