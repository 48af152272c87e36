#include "refinement/results/cycle_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "golden_jobs.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/results/results_stages.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_exports/tests/listing_files.h"

using namespace qv;

namespace {

std::vector<std::string> read_lines(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void expect_lines(const std::vector<std::string>& got, const std::string& golden) {
  const auto want = read_lines(golden);
  EXPECT_EQ(got.size(), want.size()) << golden;
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    EXPECT_EQ(got[i], want[i]) << golden << " line " << i + 1;
  }
}

}  // namespace

// Byte for byte against the listings of gen_cycle_blocks.f90.
TEST(CycleResults, GoldenConstantWavelengthBlocks) {
  test::Job_Fixture job(6);
  test::Listing_Files files;
  test::golden_cw();
  test::golden_cw_solution(false);
  results::Write_Cycle_Results(3, 0);
  test::golden_cw_solution(true);
  results::Write_Cycle_Results(4, 123);
  for (const char* ext : {"out", "sum", "rpa"}) {
    const int unit = std::string(ext) == "out" ? 7 : std::string(ext) == "sum" ? 8 : 2;
    expect_lines(files.lines(unit), std::string("golden_cw.") + ext);
  }
  // SVALX keeps the true sigma of the occupancy the listings cap at 0.999999.
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.SVALX(6), 2.5f);
}

TEST(CycleResults, GoldenTimeOfFlightBlocks) {
  test::Job_Fixture job(5);
  test::Listing_Files files;
  test::golden_tof();
  test::golden_tof_solution(false);
  results::Write_Cycle_Results(3, 0);
  test::golden_tof_solution(true);
  results::Write_Cycle_Results(4, 123);
  for (const char* ext : {"out", "sum", "rpa"}) {
    const int unit = std::string(ext) == "out" ? 7 : std::string(ext) == "sum" ? 8 : 2;
    expect_lines(files.lines(unit), std::string("golden_tof.") + ext);
  }
  // The halved multiplier of the restored Cp is still halved after the convergence call.
  EXPECT_EQ(tables::Global_Parameters.Code(11, 1), 0.5f);
}

// What one call hands to the later steps, in order, with the switches: a
// middle cycle with Sho 1 lists nothing, not even the chi-square. Pattern 1
// holds 100 points as the cycle leaves them (statistics summed, every point
// with Bragg contribution, a residual for its Fourier-filtered background);
// pattern 2 is a Laue pattern.
TEST(CycleResults, CallOrderAndSwitches) {
  test::Job_Fixture job(2);
  test::Listing_Files files;
  auto& J = tables::Job_Controls;
  J.NCY = 5;
  J.Sho = 1;
  J.Nph = 3;
  tables::Run_Dimensions.NPATT = 2;
  auto& P1 = tables::Pattern_Tables(1);
  P1.Nba = 2;  // Fourier filtered: Nba -2 in the file
  P1.Background_Sign = -1;
  P1.Fourier_Filtering_Window = 3.5f;
  P1.Npts = 100;
  P1.Thmin = 10.0f;
  P1.Step = 0.1f;
  P1.Iwg = 1;
  P1.Points_Visited = P1.Points_Contributing = 100;
  auto& R = dimensions::Refinement_Arrays;
  for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) a->allocate({100, 2});
  auto& ranges = cycle::Point_Ranges[1];
  ranges.first.assign(100, 1);
  ranges.last.assign(100, 1);
  ranges.excluded.assign(100, 0);
  for (int i = 1; i <= 100; ++i) {
    R.TXV(i, 1) = 10.0f + 0.1f * static_cast<float>(i - 1);
    R.Y(i, 1) = 200.0f + static_cast<float>(i % 7);
    R.YC(i, 1) = 90.0f;
    R.BK(i, 1) = 100.0f;
    R.VAR(i, 1) = R.Y(i, 1);
  }
  cycle::Calc_Scor(1, 0, 0);
  tables::Pattern_Tables(2).Pattern_Used = true;
  tables::Pattern_Tables(2).Uni = 10;
  tables::Pattern_Tables(2).Int_Pattern = true;
  tables::Pattern_Tables(2).Npts = 0;
  // Phase 1 nuclear in pattern 1 (atoms 1, 2); phase 2 in no pattern (atom
  // 3); phase 3 magnetic (|Jbt| 1, atom 4) in patterns 1 and 2.
  tables::Phase_Tables(1).Nat = 2;
  tables::Phase_Tables(1).Atom_Term_Level = 3;
  tables::Phase_Tables(2).Nat = 1;
  tables::Phase_Tables(3).Nat = 1;
  tables::Phase_Tables(3).Jbt = -1;
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  tables::Phase_Pattern_Tables(3, 1).Contribution = 1;
  tables::Phase_Pattern_Tables(3, 2).Contribution = 1;
  for (int p = 1; p <= 3; ++p) test::golden_cubic_cell(p, 4.0f);
  for (int j = 6; j <= 8; ++j) tables::Phase_Parameters.Value(3, j, 2) = 1.0f / 16.0f;
  results::Write_Cycle_Results(3, 0);
  std::vector<std::string> calls = test::Calls;
  // The cell and vector recorders stand in for the cell step until it is linked.
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.rfind("vectors(", 0) == 0 || c.rfind("cell(", 0) == 0; }),
              calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"formfactor(1,0,FF)", "magnetic(1,3,3,1,FF)"}));
  EXPECT_EQ(files.lines(7), std::vector<std::string>{});
  EXPECT_TRUE(files.lines(8).empty());
  EXPECT_TRUE(files.lines(2).empty());
  // The statistics of pattern 1 alone, from its counts: 100 points less
  // its share of the 2 refined parameters of 2 patterns, Rexp =
  // 100 sqrt(99 / Sum(w Yobs^2)).
  const auto& st = tables::Pattern_Statistics[1];
  EXPECT_EQ(st.A.Count, 100);
  EXPECT_EQ(st.B.Count, 100);
  EXPECT_FLOAT_EQ(st.A.Dof, 99.0f);
  EXPECT_NEAR(st.A.Rexp, 100.0 * std::sqrt(99.0 / st.A.SumwYobsSQ), 1e-4);
  EXPECT_EQ(tables::Pattern_Statistics[2].A.Count, 0);
  // The conventional R-factors of pattern 1 on the window, then its Bragg
  // R-factors, the magnetic phase 3 in pattern 2 as well; nothing listed.
  const std::string& w = job.window;
  const auto conventional = w.find(" Conventional Rietveld R-factors for Pattern:       1");
  const auto bragg1 = w.find(" => ---------> Pattern#       1");
  const auto bragg2 = w.find(" => ---------> Pattern#       2");
  ASSERT_NE(conventional, std::string::npos) << w;
  EXPECT_EQ(w.find(" Conventional Rietveld R-factors for Pattern:       2"), std::string::npos);
  EXPECT_EQ(w.find("R-Factors:"), w.rfind("R-Factors:"));
  ASSERT_NE(bragg1, std::string::npos) << w;
  ASSERT_NE(bragg2, std::string::npos) << w;
  EXPECT_LT(conventional, bragg1);
  EXPECT_LT(bragg1, bragg2);
  EXPECT_NE(w.find("Magnetic R-factor:", bragg2), std::string::npos);
  // The residual of pattern 1 (between 10 and 16 at every point) filtered
  // into its background.
  int moved = 0;
  for (int i = 1; i <= 100; ++i) moved += R.BK(i, 1) != 100.0f;
  EXPECT_GT(moved, 90);

  // Opt set and the last phase handled not profile matching: no Bragg R-factors.
  test::Calls.clear();
  J.Opt = 1;
  job.window.clear();
  results::Write_Cycle_Results(4, 0);
  EXPECT_EQ(job.window.find("---------> Pattern#"), std::string::npos);
  // The last cycle: the Bragg R-factors listed, the summary with the
  // pattern's maximum-likelihood label.
  tables::Phase_Tables(3).Jbt = 2;
  job.window.clear();
  results::Write_Cycle_Results(5, 0);
  EXPECT_NE(job.window.find("---------> Pattern#"), std::string::npos);
  const auto out = files.lines(7), sum = files.lines(8);
  EXPECT_EQ(std::count(out.begin(), out.end(), " => ---------> Pattern#  1"), 1);
  EXPECT_EQ(std::count(sum.begin(), sum.end(), "  => Cycle:  5 => MaxCycle:  5"), 1);
  EXPECT_EQ(std::count_if(sum.begin(), sum.end(), [](const std::string& l) { return l.ends_with("  M.L. refinement"); }),
            2);
  dimensions::Free_Refinement_Arrays();
}

namespace {

// The magnetic steps lie above the cycle results: until the program installs
// them, a call through their entries stops the run naming the entry.
TEST(CycleResults, MagneticStepsStopUntilInstalled) {
  const results::Results_Stages stages;  // as a program that installed nothing
  const std::string fault = " => Program fault: the stage ";
  auto got = run_services_test::Outcome_Of([&] { stages.Update_Form_Factor_Parameters(1, 0, true, true); });
  EXPECT_EQ(got.box, fault + "Update_Form_Factor_Parameters was not installed before the run");
  EXPECT_EQ(got.status, 1);
  int limits = 0;
  bool flags[4]{};
  got = run_services_test::Outcome_Of([&] { stages.Update_Magnetic_Parameters(1, 1, 0, limits, 0, true, true, flags); });
  EXPECT_EQ(got.box, fault + "Update_Magnetic_Parameters was not installed before the run");
  EXPECT_EQ(got.status, 1);
}

}  // namespace
