// Whole search jobs through the engine: the annealing example (three atoms
// in P 21 21 21 from random starts, examples/anneal) must find its truth
// with a fixed seed, up to an origin shift and the enantiomorph; the
// control file is rewritten with that configuration; the solution file
// put in place of the job's phase block reads back with the same atoms
// and codes. The same job with seeds 1 to 20 reaches RF2 < 2 % in at least
// 16 runs. A Monte Carlo job (Cry 2) keeps its solutions in ascending
// RF2, each equal to the rating of its column; the grid heading (Cry -2)
// writes no solution.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/tests/whole_runs.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

using run_test::Exit_Called;

const fs::path Example = fs::path(QV_SOURCE_DIR) / "examples" / "anneal";

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Truth {
  std::array<double, 3> cell{};
  std::vector<std::array<double, 3>> xyz;
};

Truth read_truth() {
  Truth t;
  std::istringstream in(slurp(Example / "data" / "truth.txt"));
  std::string line;
  std::getline(in, line);
  std::istringstream c(line.substr(7));
  for (auto& v : t.cell) c >> v;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream a(line);
    std::string lab;
    std::array<double, 3> x{};
    a >> lab >> x[0] >> x[1] >> x[2];
    t.xyz.push_back(x);
  }
  return t;
}

// The largest distance (A) of the found atoms from the truth under the best
// origin shift of P 21 21 21 (0 or 1/2 along each axis) and hand, each atom
// compared with the nearest image of its true position.
double match(const Truth& t, const std::vector<std::array<double, 3>>& found) {
  const double ops[4][3][2] = {{{1, 0}, {1, 0}, {1, 0}},
                               {{-1, 0.5}, {-1, 0}, {1, 0.5}},
                               {{-1, 0}, {1, 0.5}, {-1, 0.5}},
                               {{1, 0.5}, {-1, 0.5}, {-1, 0}}};
  double best = 1e9;
  for (int o = 0; o < 8; ++o)
    for (int hand : {1, -1}) {
      double worst = 0;
      for (std::size_t a = 0; a < found.size(); ++a) {
        double near = 1e9;
        for (const auto& op : ops) {
          double d2 = 0;
          for (int c = 0; c < 3; ++c) {
            const double shift = (o >> c) & 1 ? 0.5 : 0.0;
            const double x = op[c][0] * (hand * found[a][static_cast<std::size_t>(c)] + shift) + op[c][1];
            double d = x - t.xyz[a][static_cast<std::size_t>(c)];
            d -= std::round(d);
            d2 += std::pow(d * t.cell[static_cast<std::size_t>(c)], 2);
          }
          near = std::min(near, std::sqrt(d2));
        }
        worst = std::max(worst, near);
      }
      best = std::min(best, worst);
    }
  return best;
}

std::vector<std::array<double, 3>> found_atoms() {
  std::vector<std::array<double, 3>> f;
  for (int a = 1; a <= 3; ++a) {
    const auto& v = tables::Atom_Tables(a).Value;
    f.push_back({v[1], v[2], v[3]});
  }
  return f;
}

class SearchJob : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) /
           ("search_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    run_test::Start_Whole_Runs(dir_, window_, boxes_);
    fs::copy_file(Example / "anneal.int", dir_ / "anneal.int");
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    runtime::Reset_All_Units();
    fs::current_path(home_);
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // The example's control file with `edit` applied to its lines, as code.pcr.
  void write_job(const std::string& code, const std::function<void(std::vector<std::string>&)>& edit = {}) {
    auto l = lines_of(slurp(Example / "anneal.pcr"));
    if (edit) edit(l);
    std::ofstream out(code + ".pcr");
    for (const auto& x : l) out << x << "\n";
  }
  int run(const std::string& code) {
    try {
      if (run::Job_From_Arguments(code, "anneal.int") == run::Job_Outcome::Refused) return -2;
      run::Run_Refinement(1);
    } catch (const Exit_Called& e) {
      return e.status;
    }
    return -1;
  }
  // The reader and the set-up of the job `code` alone, as the run driver
  // calls them before its search; the exit status when they ended the
  // program, else -1.
  int read_and_set_up(const std::string& code) {
    try {
      if (run::Job_From_Arguments(code, "anneal.int") == run::Job_Outcome::Refused) return -2;
      run_services::Open_Run_File(1, 0, 0);
      run_services::Open_Run_File(2, 0, 0);
      control_file::Read_Control_File(1);
      if (text::FindFMT_Error_Code != 0) return -3;
      setup::Setup_Run();
    } catch (const Exit_Called& e) {
      return e.status;
    }
    runtime::Reset_All_Units();
    return -1;
  }
  static void set_line(std::vector<std::string>& l, const std::string& head, const std::string& value) {
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
      if (l[i].rfind(head, 0) == 0) {
        l[i + 1] = value;
        return;
      }
    FAIL() << "no line " << head;
  }
  fs::path home_, dir_;
  std::string boxes_, window_;
};

TEST_F(SearchJob, AnnealingFindsTheTruthAndItsSolutionFileReadsBack) {
  write_job("anneal");
  ASSERT_EQ(run("anneal"), -1) << boxes_;
  const Truth t = read_truth();
  const float rf2 = tables::Phase_Pattern_Tables(1, 1).R_Bragg;
  EXPECT_LT(rf2, 2.0f) << window_.substr(window_.size() > 3000 ? window_.size() - 3000 : 0);
  EXPECT_LT(dimensions::Solution_Costs[1], 2.0f);
  const auto found = found_atoms();
  EXPECT_LT(match(t, found), 0.1);
  // The logs and the solution files of the five kept solutions.
  for (const char* f : {"anneal.anl", "anneal.cfg", "anneal.so1", "anneal.so5"}) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_FALSE(fs::exists("anneal.so6"));
  EXPECT_EQ(lines_of(slurp("anneal.anl"))[0], "! Simulated Anneling Run from Quorvane 2000");
  // The control file holds the configuration found.
  const std::string pcr = slurp("anneal.pcr");
  const std::string fe = runtime::Format_Text("(a,f10.5,2f9.5)", {"Fe1    FE   ", static_cast<float>(found[0][0]),
                                                                 static_cast<float>(found[0][1]),
                                                                 static_cast<float>(found[0][2])});
  EXPECT_NE(pcr.find(fe.substr(12, 26)), std::string::npos) << fe << "\n" << pcr;
  // The kept solution 1 in place of the phase block, read again.
  std::vector<std::array<float, 5>> values;
  std::vector<std::array<int, 5>> numbers;
  for (int a = 1; a <= 3; ++a) {
    const auto& at = tables::Atom_Tables(a);
    values.push_back({at.Value[1], at.Value[2], at.Value[3], at.Value[4], at.Value[5]});
    numbers.push_back({at.Number[1], at.Number[2], at.Number[3], at.Number[4], at.Number[5]});
  }
  const auto so = lines_of(slurp("anneal.so1"));
  ASSERT_GT(so.size(), 10u);
  EXPECT_EQ(so[0], "!");
  EXPECT_EQ(so[1].substr(0, 29), "!  Data for PHASE number:   1");
  write_job("spliced", [&](std::vector<std::string>& l) {
    std::size_t from = 0, to = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] == "Invented three-atom structure") from = i - 1;  // the separator line before the name
      if (l[i].rfind("!-------> Scale", 0) == 0) to = i;
    }
    ASSERT_GT(to, from);
    l.erase(l.begin() + static_cast<long>(from), l.begin() + static_cast<long>(to));
    l.insert(l.begin() + static_cast<long>(from), so.begin(), so.end());
  });
  ASSERT_EQ(read_and_set_up("spliced"), -1) << boxes_;
  for (int a = 1; a <= 3; ++a) {
    const auto& at = tables::Atom_Tables(a);
    for (int s = 1; s <= 5; ++s) {
      EXPECT_NEAR(at.Value[static_cast<std::size_t>(s)], values[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(s - 1)], 6e-6)
          << a << " " << s;
      EXPECT_EQ(at.Number[static_cast<std::size_t>(s)], numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(s - 1)])
          << a << " " << s;
    }
  }
}

TEST_F(SearchJob, DivisorsOfTheStatisticsAreCheckedBeforeAnyMove) {
  // Every Monte Carlo cycle a thermalisation cycle: refused, naming both.
  write_job("anneal", [&](std::vector<std::string>& l) {
    set_line(l, "! NCyclM", "      30       5       0       1       0");
    set_line(l, "!  T_ini", runtime::Format_Text("(f9.5,f9.4,f9.5,3i9,i13)", {10.0f, 0.9f, 0.002f, 80, 30, 0, 11}));
  });
  EXPECT_EQ(run("anneal"), 1);
  EXPECT_NE(boxes_.find("NCyclM = 30 and NumThCyc = 30"), std::string::npos) << boxes_;
  EXPECT_FALSE(fs::exists("anneal.so1"));
}

TEST_F(SearchJob, MonteCarloKeepsItsBestRatingsInOrder) {
  // The same data under Cry 2: 300 random configurations, three kept.
  write_job("mc", [&](std::vector<std::string>& l) {
    for (auto& x : l)
      if (x.rfind("   0   0   1   0   0   0   0   0   0   0   0   0   0   9   3", 0) == 0) x[59] = '2';
    std::vector<std::string> keep;
    for (const auto& x : l) {
      if (x.rfind("!  T_ini", 0) == 0) break;
      keep.push_back(x);
    }
    keep.push_back("! Nconfg   Nsolu  Num_Ref  Nscalef");
    keep.push_back("     300       3       0       1");
    l = keep;
  });
  ASSERT_EQ(run("mc"), -1) << boxes_;
  ASSERT_EQ(tables::Job_Controls.Cry, 2);
  const auto& c = dimensions::Solution_Costs;
  EXPECT_LE(c[1], c[2]);
  EXPECT_LE(c[2], c[3]);
  EXPECT_LT(c[3], 100.0f);
  for (const char* f : {"mc.so1", "mc.so3"}) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_FALSE(fs::exists("mc.so4"));
  EXPECT_NE(window_.find("MONTECARLO SEARCH FOR STARTING CONFIGURATION"), std::string::npos);
  EXPECT_EQ(tables::Job_Controls.Current_Cycle, 301);
}

TEST_F(SearchJob, TwentySeedsReachTheMinimumAtLeastSixteenTimes) {
  int reached = 0;
  long moves = 0;
  for (int seed = 1; seed <= 20; ++seed) {
    write_job("anneal", [&](std::vector<std::string>& l) {
      set_line(l, "!  T_ini", runtime::Format_Text("(f9.5,f9.4,f9.5,3i9,i13)", {10.0f, 0.9f, 0.002f, 80, 0, 0, seed}));
    });
    ASSERT_EQ(run("anneal"), -1) << boxes_;
    const bool ok = tables::Phase_Pattern_Tables(1, 1).R_Bragg < 2.0f;
    reached += ok ? 1 : 0;
    moves += tables::Job_Controls.Current_Cycle;
    std::cout << "seed " << seed << ": RF2 " << tables::Phase_Pattern_Tables(1, 1).R_Bragg << ", "
              << tables::Job_Controls.Current_Cycle << " evaluations\n";
  }
  std::cout << reached << " of 20 runs below 2 %, " << moves / 20 << " evaluations a run on average\n";
  EXPECT_GE(reached, 16);
}

}  // namespace
