// The annealing on the hand-worked phase of the Monte Carlo test (F² = 4 for
// every reflection, the scale Sc1 searched in [0, 4]): NumTemps 0 keeps the
// start as solution 1 and rates it on all reflections; Nre 0 is listed and
// makes no move; a phase with nothing observed in its range is named and
// not searched; a seeded search finds the scale that fits (every Fo is 2,
// so Sc1 = 0.5) and leaves its adapted steps in DVX.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "refinement/run_services/sinks.h"
#include "refinement/searches/start_config.h"
#include "refinement/searches/tests/search_fixture.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace st = search_test;
namespace fs = std::filesystem;

namespace {

constexpr int Top = 300;

class Annealing : public ::testing::Test {
 protected:
  void SetUp() override {
    st::Fresh(Top);
    st::Phase(1, 1, 2.0f);
    st::Rows(1, {{1, 0, 0, 2.0f, 1.0f}, {0, 1, 0, 2.0f, 1.0f}, {0, 0, 1, 2.0f, 1.0f}}, Top);
    tables::Integrated_Intensity_Tables(1, 1).SumF2 = 6.0f;
    st::Refine_Phase(1, 1, 1);
    st::Limit(1, 1, 0.0f, 4.0f, 0.5f, 0);
    auto& J = tables::Job_Controls;
    J.Cry = 3;
    J.Seed_Table.fill(9);
    J.T_ini = 10.0f, J.Anneal = 0.8f, J.Accept = 0.01f, J.NumTemps = 40, J.NCyclM = 20, J.Nsolu = 2;
    tables::Phase_Parameters.Value(1, 1, 1) = 3.0f;
    // Each test its own files: CTest runs the tests of this program side
    // by side in one folder.
    code_ = std::string("sa_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    tables::Run_File_Names.File_Code() = code_;
    run_services::Set_Message_Sink({[this](std::string_view t) { window_ += std::string(t) + "\n"; },
                                    [this](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      window_ += "BOX " + std::string(t) + "\n";
                                    }});
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    for (const char* f : {".anl", ".cfg", ".so1", ".so2"}) fs::remove(code_ + f);
    st::Release();
  }
  std::string window_;
  std::string code_;
};

TEST_F(Annealing, ASeededSearchFindsTheScaleAndLeavesItsSteps) {
  searches::Anneal_Start_Config(1, 1);
  // RF2 = 100 |2 - 4 Sc1| x 3 / 6, 0 at Sc1 = 0.5.
  EXPECT_NEAR(tables::Phase_Parameters.Value(1, 1, 1), 0.5f, 0.01f) << window_;
  EXPECT_LT(tables::Phase_Pattern_Tables(1, 1).R_Bragg, 2.0f);
  EXPECT_LE(dimensions::Solution_Costs[1], dimensions::Solution_Costs[2]);
  EXPECT_NE(window_.find("SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION"), std::string::npos);
  EXPECT_NE(dimensions::Refinement_Arrays.DVX(1), 0.5f);  // the adapted step
  EXPECT_TRUE(fs::exists(code_ + ".so2"));
}

TEST_F(Annealing, NoTemperatureKeepsTheStart) {
  auto& J = tables::Job_Controls;
  J.NumTemps = 0;
  J.InitConf = 1;
  searches::Anneal_Start_Config(1, 1);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 3.0f);
  // The start: RF2 = 100 |2 - 12| x 3 / 6 = 500.
  EXPECT_NEAR(dimensions::Solution_Costs[1], 500.0f, 1e-3f);
  EXPECT_NEAR(tables::Phase_Pattern_Tables(1, 1).R_Bragg, 500.0f, 1e-3f);
  EXPECT_EQ(dimensions::Refinement_Arrays.DVX(1), 4.0f);  // NAlgor 0: the whole range, never adapted
}

TEST_F(Annealing, NoLimitedParameterMakesNoMove) {
  tables::Job_Controls.InitConf = 1;
  searches::Anneal_Start_Config(1, 0);
  EXPECT_NE(window_.find("No parameter is limited (Nre = 0): the annealing makes no move"), std::string::npos);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 3.0f);
}

TEST_F(Annealing, APhaseWithNothingObservedIsNotSearched) {
  for (int r = Top; r > Top - 3; --r) dimensions::Refinement_Arrays.FOBS(r, 1) = -1.0f;
  searches::Anneal_Start_Config(1, 1);
  EXPECT_NE(window_.find("Phase 1 is not searched"), std::string::npos);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 3.0f);
}

}  // namespace
