// The cycle driver on a pattern of integrated intensities, with recorders
// in place of the stages above it: the intensities with their normal
// equations in every cycle (the twin-domain variant when some phase has
// domains), the mode-2 summary of every contributing phase, the summary's
// Chi2(Intens) times the pattern's weight in the joint chi-square, and the
// simulations under Cry 4.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/cycle/tests/pattern_fixture.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

std::vector<std::string> calls;
float p = 0.0f;  // the one parameter: T = p for one observation 3

void intensities(int n, int npar) {
  calls.push_back("Calc_Integrated_Intensities(" + std::to_string(n) + "," + std::to_string(npar) + ")");
  auto& R = dimensions::Refinement_Arrays;
  R.VX(1) += 3.0f - p;
  R.RJAC(1, 1) += 1.0f;
}

class CycleIntegrated : public ::testing::Test {
 protected:
  cycle::Cycle_Stages saved = cycle::Stages;
  void SetUp() override {
    test::Fresh_Job({100, 20, 4, 4, 1});
    calls.clear();
    p = 0.0f;
    auto& J = tables::Job_Controls;
    J.NCY = 5;
    J.Nph = 1;
    J.Number_Of_Refined_Parameters = 1;
    auto& P = tables::Pattern_Tables(1);
    P.Pattern_Used = true;
    P.Int_Pattern = true;
    P.Job = 0;  // X-rays, refined (2 is a calculation)
    tables::Control_File_Head.W_PAT[1] = 0.5f;
    tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
    tables::Phase_Pattern_Tables(1, 1).Irf = 4;
    auto& S = cycle::Stages;
    S.Check_Intensity_Phases = [](int, std::string&) { return true; };
    S.Calc_Integrated_Intensities = intensities;
    S.Calc_Integrated_Intensities_Domains = [](int n, int npar) {
      calls.push_back("Domains");
      intensities(n, npar);
    };
    S.Simulate_Crystal_Intensities = [](int n) { calls.push_back("Simulate_Crystal_Intensities(" + std::to_string(n) + ")"); };
    S.Simulate_Flipping_Ratios = [](int, std::array<float, 16>&) { calls.push_back("Simulate_Flipping_Ratios"); };
    S.Write_Intensity_Summary = [](int n, int k, int mode, int) {
      calls.push_back("Write_Intensity_Summary(" + std::to_string(n) + "," + std::to_string(k) + "," +
                      std::to_string(mode) + ")");
      tables::Integrated_Intensity_Tables(k, n).Variance_Factor = 4.0f;
    };
    S.Write_Cycle_Results = [](int, int) { p += dimensions::Refinement_Arrays.VX(1); };
    S.Check_Laue_Phases = [](int, std::string&) { return true; };
    S.Calc_Laue_Intensities = [](int n, int npar) {
      calls.push_back("Calc_Laue_Intensities");
      intensities(n, npar);
    };
    S.Calc_Laue_Intensities_Domains = [](int n, int npar) {
      calls.push_back("Laue domains");
      intensities(n, npar);
    };
    S.Write_Laue_Intensity_Summary = [](int n, int k, int mode, int) {
      calls.push_back("Write_Laue_Intensity_Summary(" + std::to_string(n) + "," + std::to_string(k) + "," +
                      std::to_string(mode) + ")");
      tables::Integrated_Intensity_Tables(k, n).Variance_Factor = 4.0f;
    };
  }
  void TearDown() override {
    cycle::Stages = saved;
    tables::Phase_Domains_Present = false;
    test::Release_Job();
  }
};

}  // namespace

TEST_F(CycleIntegrated, IntensitiesSummariesAndTheirChiSquare) {
  int status = 0;
  cycle::Run_LSQ_Cycles(status, 1);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(p, 3.0f);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "Calc_Integrated_Intensities(1,1)");
  EXPECT_EQ(calls[1], "Write_Intensity_Summary(1,1,2)");
  // The weight 0.5 times Chi2(Intens) 4 of the phase.
  EXPECT_FLOAT_EQ(tables::Job_Controls.Chi2_Current, 2.0f);
  // With domains the twin-domain variant.
  calls.clear();
  tables::Phase_Domains_Present = true;
  p = 0.0f;
  cycle::Run_LSQ_Cycles(status, 1);
  EXPECT_EQ(calls[0], "Domains");
}

TEST_F(CycleIntegrated, CalculationsSimulate) {
  tables::Job_Controls.Cry = 4;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.NCY = 1;
  int status = 0;
  cycle::Run_LSQ_Cycles(status, 0);
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0], "Simulate_Crystal_Intensities(1)");
  calls.clear();
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 2;
  cycle::Run_LSQ_Cycles(status, 0);
  EXPECT_EQ(calls[0], "Simulate_Flipping_Ratios");
}

// A Laue pattern (Uni 10) takes the Laue routines and summary; a phase the
// Laue check refuses refuses the job with its line.
TEST_F(CycleIntegrated, LauePatternsTakeTheLaueRoutines) {
  tables::Pattern_Tables(1).Uni = 10;
  int status = 0;
  cycle::Run_LSQ_Cycles(status, 1);
  EXPECT_EQ(status, 0);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "Calc_Laue_Intensities");
  EXPECT_EQ(calls[2], "Write_Laue_Intensity_Summary(1,1,2)");
  EXPECT_FLOAT_EQ(tables::Job_Controls.Chi2_Current, 2.0f);
  calls.clear();
  tables::Phase_Domains_Present = true;
  cycle::Run_LSQ_Cycles(status, 1);
  EXPECT_EQ(calls[0], "Laue domains");
  calls.clear();
  cycle::Stages.Check_Laue_Phases = [](int, std::string& why) {
    why = " => Pattern   1, phase   1: Jbt = 15 has no Laue-intensity kernel in this program";
    return false;
  };
  cycle::Run_LSQ_Cycles(status, 1);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(calls.empty());
}
