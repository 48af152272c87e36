#include "refinement/results/cycle_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "golden_jobs.h"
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
// middle cycle with Sho 1 lists nothing, not even the chi-square.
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
  P1.Iwg = 1;
  tables::Pattern_Tables(2).Pattern_Used = true;
  tables::Pattern_Tables(2).Uni = 10;
  tables::Pattern_Tables(2).Int_Pattern = true;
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
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "statistics(1)", "formfactor(1,0,FF)", "magnetic(1,3,3,1,FF)",
                       "conventional_r(1,FF,3,M.L.)", "bragg(F,3)",
                       "fourier(1,416)"}));
  EXPECT_EQ(files.lines(7), std::vector<std::string>{});
  EXPECT_TRUE(files.lines(8).empty());
  EXPECT_TRUE(files.lines(2).empty());

  // Opt set and the last phase handled not profile matching: no Bragg R-factors.
  test::Calls.clear();
  J.Opt = 1;
  results::Write_Cycle_Results(4, 0);
  EXPECT_EQ(std::count(test::Calls.begin(), test::Calls.end(), "bragg(F,4)"), 0);
  tables::Phase_Tables(3).Jbt = 2;
  test::Calls.clear();
  results::Write_Cycle_Results(5, 0);
  EXPECT_EQ(std::count(test::Calls.begin(), test::Calls.end(), "bragg(T,5)"), 1);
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
