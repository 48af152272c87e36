// The Monte Carlo search on a phase whose RF2 the test can write down: one
// atom of constant form factor 2 in P 1 (F² = 4 for every reflection) and
// the scale Sc1 as the only limited parameter, drawn in [0, 4], so that a
// draw u gives RF2 = 100 Σ|Fo - 16 u| / Σ Fo. The kept list follows the
// strict insertion rule with the heading before the 1st, 5th, ...
// improvement; the grid heading (Cry -2) rates the start once and writes
// no solution; Num_Ref ends as the smallest reflection count met.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/uniform_random.h"
#include "refinement/run_services/sinks.h"
#include "refinement/searches/start_config.h"
#include "refinement/searches/tests/search_fixture.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace st = search_test;
namespace fs = std::filesystem;

namespace {

constexpr int Top = 300;
const float Fo[] = {10.0f, 6.0f, 8.0f};

class MonteCarlo : public ::testing::Test {
 protected:
  void SetUp() override {
    st::Fresh(Top);
    st::Phase(1, 1, 2.0f);
    st::Rows(1, {{1, 0, 0, Fo[0], 1.0f}, {0, 1, 0, Fo[1], 1.0f}, {0, 0, 1, Fo[2], 1.0f}}, Top);
    tables::Integrated_Intensity_Tables(1, 1).SumF2 = 24.0f;
    st::Refine_Phase(1, 1, 1);
    st::Limit(1, 1, 0.0f, 4.0f);
    auto& J = tables::Job_Controls;
    J.Cry = 2;
    J.Seed_Table.fill(5);
    // Each test its own solution files: CTest runs the tests of this
    // program side by side in one folder.
    code_ = std::string("mc_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    tables::Run_File_Names.File_Code() = code_;
    for (int k = 1; k <= 9; ++k) fs::remove(code_ + ".so" + std::to_string(k));
    run_services::Set_Message_Sink({[this](std::string_view t) { window_ += std::string(t) + "\n"; },
                                    [this](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      window_ += "BOX " + std::string(t) + "\n";
                                    }});
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    st::Release();
  }
  static double rf2(float u) {
    double s = 0;
    for (float f : Fo) s += std::fabs(f - 4.0f * 4.0f * u);
    return 100 * s / 24;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string window_;
  std::string code_;
};

TEST_F(MonteCarlo, KeepsTheBestInStrictOrderWithTheHeadingEveryFourImprovements) {
  auto& J = tables::Job_Controls;
  J.NCyclM = 40;
  J.Nsolu = 3;
  // The draws the search will make, and the kept list they must give.
  runtime::Set_Random_Seed(5, 5);
  std::vector<double> kept(3, 9.9999E24);
  int improvements = 0;
  for (int c = 0; c < J.NCyclM; ++c) {
    const double r = rf2(runtime::Random_Uniform());
    const auto at = std::find_if(kept.begin(), kept.end(), [&](double k) { return k > r; });
    if (at == kept.end()) continue;
    kept.insert(at, r);
    kept.pop_back();
    ++improvements;
  }
  ASSERT_GE(improvements, 5);
  searches::Search_Start_Config_MC(1);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(dimensions::Solution_Costs[static_cast<std::size_t>(k)], kept[k - 1], 1e-4) << k;
  // Each kept column rated again by hand.
  const auto& R = dimensions::Refinement_Arrays;
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(rf2(R.SOLUC(1, k) / 4), kept[k - 1], 1e-3) << k;
  EXPECT_EQ(count(window_, "MONTECARLO SEARCH FOR STARTING CONFIGURATION"), (improvements + 3) / 4);
  EXPECT_EQ(count(window_, "Sol#:"), 3);
  // The best is applied and rated on all reflections.
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 1, 1), R.SOLUC(1, 1));
  EXPECT_NE(window_.find(runtime::Format_Text("(a,f8.3)", {" => RF2-Factor for the best solution (all reflections): ",
                                                            static_cast<float>(kept[0])})),
            std::string::npos);
  EXPECT_TRUE(fs::exists(code_ + ".so3"));
  EXPECT_FALSE(fs::exists(code_ + ".so4"));
}

TEST_F(MonteCarlo, OneConfigurationIsKeptAndApplied) {
  auto& J = tables::Job_Controls;
  J.NCyclM = 1;
  J.Nsolu = 2;
  runtime::Set_Random_Seed(5, 5);
  const float u = runtime::Random_Uniform();
  searches::Search_Start_Config_MC(1);
  EXPECT_NEAR(dimensions::Solution_Costs[1], rf2(u), 1e-4);
  EXPECT_NEAR(tables::Phase_Parameters.Value(1, 1, 1), 4 * u, 1e-6);
  EXPECT_EQ(count(window_, "Sol#:"), 2);  // the second rank stays empty
  EXPECT_EQ(tables::Job_Controls.Current_Cycle, 2);
}

TEST_F(MonteCarlo, GridHeadingRatesTheStartOnceAndWritesNoSolution) {
  auto& J = tables::Job_Controls;
  J.Cry = -2;  // Nconfg, Nsolu, Num_Ref and Nscalef stay 0
  tables::Phase_Parameters.Value(1, 1, 1) = 0.5f;
  searches::Search_Start_Config_MC(1);
  EXPECT_EQ(count(window_, "Sol#:"), 0);
  EXPECT_EQ(count(window_, "GRID SEARCH"), 0);
  EXPECT_FALSE(fs::exists(code_ + ".so1"));
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 0.5f);
  EXPECT_NE(window_.find(runtime::Format_Text("(a,f8.3)", {" => RF2-Factor for the best solution (all reflections): ",
                                                            static_cast<float>(rf2(0.125f))})),
            std::string::npos);
  EXPECT_EQ(J.Current_Cycle, 1);
}

TEST_F(MonteCarlo, NumRefEndsAsTheSmallestCountAndNsoluIsCut) {
  // Phases of 120 and 80 reflections; Num_Ref 0: each rated on its own.
  st::Fresh(Top);
  st::Phase(1, 1, 2.0f);
  st::Phase(2, 1, 2.0f, 1);
  std::vector<st::Row> rows;
  for (int i = 0; i < 120; ++i) rows.push_back({1 + i % 5, i / 5, 1, 5.0f, 1.0f});
  st::Rows(1, rows, Top);
  rows.resize(80);
  st::Rows(2, rows, Top - 120);
  auto& J = tables::Job_Controls;
  J.Cry = -2;
  J.Nsolu = 12;
  tables::Run_File_Names.File_Code() = code_;
  searches::Search_Start_Config_MC(1);
  EXPECT_EQ(J.Num_Ref, 80);
  EXPECT_EQ(J.Nsolu, 10);
  EXPECT_NE(window_.find("Nsolu = 12 is above the 10 solutions a search keeps: cut to 10"), std::string::npos);
  for (int k = 1; k <= 9; ++k) fs::remove(code_ + ".so" + std::to_string(k));
}

}  // namespace
