#include "refinement/cycle/cycle_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "refinement/cycle/cycle_stages.h"
#include "refinement/cycle/opt_profile.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/cycle/pv_profile.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/prepared_state.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::cycle;
using qv::test::Capture;
using qv::test::Program_Stopped;

// ---- Recorders of the later stages ------------------------------------------

namespace {
std::vector<double> params;                       // the model's parameters, 1-based at [j-1]
std::vector<std::pair<int, int>> results_calls;   // (cycle, final-pass code)
std::vector<int> scene_calls;                     // cycles
std::function<float(int n, int cycle)> scripted;  // the weighted sum of squares per pattern, when set
std::function<void(int cycle)> on_results;
}  // namespace

namespace {
void record_cycle_results(int cycle, int code) {
  results_calls.emplace_back(cycle, code);
  const auto& R = dimensions::Refinement_Arrays;
  for (std::size_t j = 0; j < params.size(); ++j) params[j] += R.VX(static_cast<int>(j) + 1);
  if (on_results) on_results(cycle);
}
// Linked into this program, the recorders take the places of the real stages.
[[maybe_unused]] const bool recorders_installed = [] {
  cycle::Stages.Write_Cycle_Results = record_cycle_results;
  cycle::Stages.Write_Cycle_Scene_Files = [](int cycle) { scene_calls.push_back(cycle); };
  return true;
}();
}  // namespace

namespace {

// The model of the test kind: kind 0 a line a + b x + c x^2 (three
// parameters), kind 1 one Gaussian peak of area, position and width.
int model = 0;
bool report_negative_for_pattern1 = false;

void model_value(double x, std::vector<double>& d, double& v, int n) {
  d.assign(params.size(), 0.0);
  if (model == 0) {
    const double t = x - 30.0;
    d = {1.0, t, t * t};
    v = params[0] + params[1] * t + params[2] * t * t;
    return;
  }
  auto& S = tables::Profile_Shape_State;
  const double A = params[0], pos = params[1], H = params[2];
  S.Shape_Phase = 1;
  S.Shape_Fwhm = static_cast<float>(H);
  const double delta = x - pos;
  S.Shape_Delta = static_cast<float>(delta);
  const float r = static_cast<float>(delta / H);
  const double g = Calc_Profile_Value_Shift(n, 0, r * r, static_cast<float>(pos));
  const double dlog = S.Shape_Dlog;
  v = A * g;
  d[0] = g;
  d[1] = A * g * dlog * 2.0 * delta / (H * H);
  d[2] = A * (-g / H + dlog * g * 2.0 * delta * delta / (H * H * H));
}

void test_reflection(int, int n, bool& neg_g, bool&) {
  if (report_negative_for_pattern1 && n == 1) neg_g = true;
}

// The residual of point i that gives a weighted sum of squares of `wss` over
// points of unit variance: the integers of wss's greedy sum of squares on the
// first points, 0 on the others. Sums of whole numbers below 2^24 are exact
// in float, so the pattern statistics give wss exactly.
float scripted_residual(int i, float wss) {
  auto rest = static_cast<long long>(wss);
  for (int k = 1; rest > 0; ++k) {
    auto d = static_cast<long long>(std::sqrt(static_cast<double>(rest)));
    while (d * d > rest) --d;
    while ((d + 1) * (d + 1) <= rest) ++d;
    if (k == i) return static_cast<float>(d);
    rest -= d * d;
  }
  return 0.0f;
}

void test_point(int& i, int n, float x) {
  auto& R = dimensions::Refinement_Arrays;
  std::vector<double> d;
  double v = 0;
  model_value(x, d, v, n);
  if (scripted) {
    // The calculated value that leaves the scripted residual.
    const float wss = scripted(n, tables::Job_Controls.Current_Cycle);
    v = R.Y(i, n) - R.BK(i, n) - scripted_residual(i, wss);
  }
  R.YC(i, n) = static_cast<float>(v);
  const double w = 1.0 / R.VAR(i, n);
  const double res = R.Y(i, n) - v - R.BK(i, n);
  const int np = tables::Job_Controls.Number_Of_Refined_Parameters;
  for (int j = 1; j <= np; ++j) {
    R.VX(j) += static_cast<float>(w * res * d[static_cast<std::size_t>(j - 1)]);
    for (int k = j; k <= np; ++k)
      R.RJAC(j, k) += static_cast<float>(w * d[static_cast<std::size_t>(j - 1)] * d[static_cast<std::size_t>(k - 1)]);
  }
}

class CycleDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    Register_Pattern_Routines(Pattern_Kind::General, {test_reflection, test_point});
    results_calls.clear();
    scripted = nullptr;
    on_results = nullptr;
    report_negative_for_pattern1 = false;
  }
  void TearDown() override {
    Reset_Pattern_Routines();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
    scripted = nullptr;
    on_results = nullptr;
  }
  // npatt patterns of 401 points from 20 to 40, observed from the model
  // with `truth`, one reflection at 30 covering the whole pattern.
  void job(int kind, std::vector<double> truth, std::vector<double> start, int npatt = 1) {
    model = kind;
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {401, 4, 8, 4, npatt};
    dimensions::Allocate_Refinement_Arrays();
    auto& J = tables::Job_Controls;
    J.NCY = 10;
    J.Eps = 0.1f;
    J.Convergence_Tests = 1;
    J.Nph = 1;
    J.Number_Of_Refined_Parameters = static_cast<int>(start.size());
    auto& R = dimensions::Refinement_Arrays;
    for (int n = 1; n <= npatt; ++n) {
      auto& P = tables::Pattern_Tables(n);
      P.Npts = 401;
      P.Thmin = 20.0f;
      P.Step = 0.05f;
      P.Thmax = 40.0f;
      P.Job = 0;
      P.Nba = 0;
      P.Bkpos = 30.0f;
      P.Wdt = 1.0f;
      P.Yobs_Max = 1e9f;
      tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)] = 1.0f;
      tables::Phase_Pattern_Tables(1, n).Nref = 1;
      R.IREFS(1, n) = ((1 + 8) * 256 + 128) * 65536 + 128 * 256 + 128;
      R.REFS(1, 1, n) = 30.0f;
      R.REFS(1, 2, n) = 30.0f;
      params = truth;
      for (int i = 1; i <= 401; ++i) {
        const float x = 20.0f + 0.05f * static_cast<float>(i - 1);
        R.TXV(i, n) = x;
        std::vector<double> d;
        double v = 0;
        model_value(x, d, v, n);
        R.Y(i, n) = static_cast<float>(v);
        R.VAR(i, n) = static_cast<float>(std::max(1.0, std::fabs(v)));
      }
    }
    for (int j = 1; j <= static_cast<int>(start.size()); ++j) R.NAMPAR(j).assign("Par_" + std::to_string(j));
    params = start;
  }
  // The weighted sum of squares of each pattern and cycle set through the
  // residuals of its points, each of unit variance.
  static void script(std::function<float(int n, int cycle)> wss) {
    auto& R = dimensions::Refinement_Arrays;
    for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n)
      for (int i = 1; i <= tables::Pattern_Tables(n).Npts; ++i) R.VAR(i, n) = 1.0f;
    scripted = std::move(wss);
  }
  static int run(int& status) {
    try {
      Run_LSQ_Cycles(status, tables::Job_Controls.Number_Of_Refined_Parameters);
    } catch (const Program_Stopped& s) {
      return s.status;
    }
    return -1;
  }
  static bool has(const std::string& window, const std::string& text) { return window.find(text) != std::string::npos; }
};

}  // namespace

TEST_F(CycleDriver, LinearModelConvergesAndRunsThePassAfterConvergence) {
  Capture cap;
  job(0, {100.0, 2.0, 0.5}, {90.0, 0.0, 0.0});
  int status = 0;
  const unsigned generation = magnetic_sf::detail::Full_Generation(1);
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 0);
  // Every cycle starts with the magnetic moments to be prepared again.
  std::size_t cycles = 0;
  for (std::size_t at = cap.window.find(">>> CYCLE:"); at != std::string::npos; at = cap.window.find(">>> CYCLE:", at + 1))
    ++cycles;
  EXPECT_EQ(magnetic_sf::detail::Full_Generation(1) - generation, cycles);
  // Cycle 1 solves the linear problem; cycle 2 finds shifts far below sigma.
  ASSERT_GE(results_calls.size(), 2u);
  EXPECT_EQ(results_calls.back().second, 123);
  EXPECT_EQ(results_calls[results_calls.size() - 2].second, 0);
  EXPECT_EQ(results_calls.size(), 3u);
  EXPECT_NEAR(params[0], 100.0, 1e-3);
  EXPECT_NEAR(params[1], 2.0, 1e-4);
  EXPECT_NEAR(params[2], 0.5, 1e-5);
  EXPECT_EQ(tables::Job_Controls.Current_Cycle, 10);
  EXPECT_TRUE(has(cap.window, "Normal end, final calculations and writing..."));
  EXPECT_TRUE(has(cap.window, " ===================>>> CYCLE:       2"));
  EXPECT_EQ(tables::Pattern_Tables(1).Points_Contributing, 401);
}

// Ls2 5 of the first pattern: the scene files after every cycle, not after
// the pass that follows convergence.
TEST_F(CycleDriver, SceneFilesAfterEveryCycle) {
  Capture cap;
  job(0, {100.0, 2.0, 0.5}, {90.0, 0.0, 0.0});
  tables::Pattern_Tables(1).Ls2 = 5;
  scene_calls.clear();
  int status = 0;
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(scene_calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(results_calls.size(), 3u);
  tables::Pattern_Tables(1).Ls2 = 0;
  scene_calls.clear();
  EXPECT_EQ(run(status), -1);
  EXPECT_TRUE(scene_calls.empty());
}

// The results mark a cycle they could not apply (a non-finite value, a cell
// that can no longer be formed): the cycles end at once with status 1.
TEST_F(CycleDriver, UnusableCycleResultsEndTheCycles) {
  Capture cap;
  job(0, {100.0, 2.0, 0.5}, {90.0, 0.0, 0.0});
  on_results = [](int) { tables::Cycle_Results_Failed = true; };
  int status = 0;
  EXPECT_EQ(run(status), -1);
  on_results = nullptr;
  tables::Cycle_Results_Failed = false;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(results_calls.size(), 1u);
  EXPECT_TRUE(has(cap.window, "==> Cycle results not usable, the cycles stop at cycle:       1"));
}

TEST_F(CycleDriver, GaussianPeakConvergesToTheGeneratingValues) {
  Capture cap;
  job(1, {1000.0, 30.0, 0.3}, {900.0, 30.03, 0.27});
  int status = 0;
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(results_calls.back().second, 123);
  EXPECT_NEAR(params[0], 1000.0, 1e-4 * 1000.0);
  EXPECT_NEAR(params[1], 30.0, 1e-4 * 30.0);
  EXPECT_NEAR(params[2], 0.3, 1e-4 * 0.3);
}

TEST_F(CycleDriver, NoCycles) {
  Capture cap;
  job(0, {1, 0, 0}, {1, 0, 0});
  tables::Job_Controls.NCY = 0;
  int status = 0;
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(results_calls.empty());
  EXPECT_TRUE(has(cap.window, "Normal end, final calculations and writing..."));
}

TEST_F(CycleDriver, DivergenceAboveFiveThousandTimesTheFirstChiSquare) {
  Capture cap;
  job(0, {1, 0, 0}, {1, 0, 0});
  tables::Job_Controls.Convergence_Tests = 0;  // the chi-square-change test
  const float chi2s[] = {1.0f, 5000.0f, 5000.5f};
  // 401 contributing points less 3 parameters.
  script([&](int, int c) { return chi2s[c - 1] * 398.0f; });
  int status = 0;
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(results_calls.size(), 2u) << "exactly 5000 times is not a divergence";
  EXPECT_EQ(tables::Job_Controls.Chi2_Current, 5000.5f);
  const auto lines = cap.listing();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[lines.size() - 5], " ==> Strong DIVERGENCE!!, at cycle no.:  3");
  EXPECT_EQ(lines[lines.size() - 2], " => Chi2_Previous:      0.100E+01");
  EXPECT_TRUE(has(cap.window, "==> Strong DIVERGENCE!!, at cycle no.:       3"));
  EXPECT_TRUE(has(cap.window, "WARNING: Abnormal end, final calculations and writing..."));
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], "Unrecoverable divergence!!");
}

TEST_F(CycleDriver, EqualChiSquareWithDumTwoStopsTheProgram) {
  Capture cap;
  job(0, {100.0, 2.0, 0.5}, {90.0, 0.0, 0.0});
  tables::Job_Controls.Dum = 2;
  script([](int, int) { return 400.0f; });
  int status = 0;
  EXPECT_EQ(run(status), 1);
  EXPECT_TRUE(has(cap.window, " STOP at cycle       2"));
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], " STOP because of divergence");
}

TEST_F(CycleDriver, FinishRequestAtCycleThree) {
  Capture cap;
  const std::string dir = ::testing::TempDir() + "qv_cycle_finish_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  setenv("QUORVANE", dir.c_str(), 1);
  job(0, {100.0, 2.0, 0.5}, {90.0, 0.0, 0.0});
  tables::Pattern_Tables(1).Ls2 = -4;
  tables::Job_Controls.Convergence_Tests = 0;
  script([](int, int c) { return std::round(1000.0f / static_cast<float>(c)); });  // never converges
  on_results = [&](int c) {
    if (c == 3) std::ofstream(dir + "/quorvane.tmp") << "QUORVANE FINISH REQUIRED\n";
  };
  int status = 0;
  EXPECT_EQ(run(status), -1);
  unsetenv("QUORVANE");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(results_calls.size(), 3u);
  EXPECT_TRUE(has(cap.window, " Termination forced by user at cycle       3"));
  EXPECT_TRUE(has(cap.window, " The program proceeds with final calculations"));
  EXPECT_EQ(tables::Job_Controls.Current_Cycle, 11);
}

TEST_F(CycleDriver, TwoPatternsDenominatorsAndNegativeWidthWarnings) {
  Capture cap;
  job(0, {100.0, 2.0, 0.5, 0.0, 0.0}, {100.0, 2.0, 0.5, 0.0, 0.0}, 2);
  // Five parameters, the last two unused by the model: keep them regular.
  tables::Job_Controls.NCY = 1;
  auto& R = dimensions::Refinement_Arrays;
  report_negative_for_pattern1 = true;
  script([](int n, int) { return n == 1 ? 399.0f : 798.0f; });
  auto point_with_extra = [](int& i, int n, float x) {
    test_point(i, n, x);
    auto& Rr = dimensions::Refinement_Arrays;
    Rr.RJAC(4, 4) += 1.0f;
    Rr.RJAC(5, 5) += 1.0f;
  };
  static decltype(point_with_extra) keep = point_with_extra;
  Register_Pattern_Routines(Pattern_Kind::General,
                            {test_reflection, [](int& i, int n, float x) { keep(i, n, x); }});
  int status = 0;
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 0);
  // 401 contributing points less 5 div 2 = 2 in each pattern.
  EXPECT_FLOAT_EQ(tables::Job_Controls.Chi2_Current, 399.0f / 399.0f + 798.0f / 399.0f);
  EXPECT_TRUE(has(cap.window, " W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:       1"));
  EXPECT_FALSE(has(cap.window, "negative GAUSSIAN FWHM somewhere in pattern:       2"));
  EXPECT_FALSE(has(cap.window, "Negative GAUSSIAN and/or LORENTZIAN FWHM detected ..."));
  (void)R;
}

TEST_F(CycleDriver, SingularAndNonFiniteDiagonalEndWithStatusOne) {
  for (float bad : {0.0f, NAN}) {
    Capture cap;
    job(0, {100.0, 2.0, 0.5}, {90.0, 0.0, 0.0});
    static float injected;
    injected = bad;
    Register_Pattern_Routines(Pattern_Kind::General, {test_reflection, [](int& i, int n, float x) {
                                                        test_point(i, n, x);
                                                        if (i == 401) dimensions::Refinement_Arrays.RJAC(2, 2) = injected;
                                                      }});
    int status = 0;
    EXPECT_EQ(run(status), -1);
    EXPECT_EQ(status, 1) << bad;
    EXPECT_TRUE(has(cap.window, " ==> Singular matrix!!, problem with Par_2 no.:       2")) << cap.window;
    EXPECT_TRUE(has(cap.window, " ==> Cycle:       1"));
    EXPECT_TRUE(results_calls.empty());
  }
}

TEST_F(CycleDriver, KindsWithoutRoutinesAndUnbuiltFeaturesAreRefused) {
  const struct {
    int uni, ls2, cry, nli;
    const char* line;
  } cases[] = {
      {3, 0, 0, 0, " => Pattern   1: no calculation routines for Uni = 3 in this program: job refused"},
      {7, 0, 0, 0, " => Pattern   1: no calculation routines for Uni = 7 in this program: job refused"},
  };
  for (const auto& c : cases) {
    Capture cap;
    job(0, {1, 0, 0}, {1, 0, 0});
    tables::Pattern_Tables(1).Uni = c.uni;
    tables::Pattern_Tables(1).Ls2 = c.ls2;
    tables::Job_Controls.Cry = c.cry;
    tables::Job_Controls.NLI = c.nli;
    int status = 0;
    EXPECT_EQ(run(status), -1);
    EXPECT_EQ(status, 1) << c.line;
    const auto lines = cap.listing();
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0], c.line);
    EXPECT_TRUE(results_calls.empty());
  }
}

// A parameter that no stage of this program moves is refused by name; so
// are more vectors or axes than the results hold. The slots the results
// move (betas of a phase that lists them, rigid-group coordinates, the waves
// of a modulated phase) are refined.
TEST_F(CycleDriver, ParametersNoStageMovesAreRefusedAndTheOthersRefine) {
  const char* refused = " is moved by no stage of this program: job refused";
  const struct {
    int jbt, slot, nvk, naxes, isy, level, nt, nki, laue;
    const char* line;  // nullptr: the job runs
  } cases[] = {
      // A beta of a phase that lists none (its atoms isotropic): nothing moves it.
      {0, 13, 0, 0, 0, 0, 0, 0, 0, " => Refined parameter Par_2 (atom Cu1, slot 13)"},
      {0, 9, 0, 0, 0, 1, 2, 0, 0, " => Refined parameter Par_2 (atom Cu1, slot 9)"},
      // The moments of a nuclear and magnetic phase outside a magnetic group
      // are no magnetic-results slots.
      {10, 6, 0, 0, 0, 0, 0, 0, 0, " => Refined parameter Par_2 (atom Cu1, slot 6)"},
      {0, 0, 25, 0, 0, 0, 0, 0, 0, " => Phase   1: 25 propagation vectors, at most 24 are refined: job refused"},
      {0, 0, 0, 9, 0, 0, 0, 0, 0, " => Phase   1, pattern   1: more than 8 preferred-orientation axes: job refused"},
      {-1, 6, 0, 0, -2, 0, 0, 0, 0,
       " => Phase   1 (Mag): basis functions (Isy = -2) with spherical moments (Jbt = -1): job refused"},
      // Waves beyond the atom's Nki, or of a phase without a Laue class.
      {15, 26, 0, 0, 0, 1, 2, 1, 3, " => Refined parameter Par_2 (atom Cu1, slot 26)"},
      {15, 19, 0, 0, 0, 1, 2, 1, 0, " => Refined parameter Par_2 (atom Cu1, slot 19)"},
      // Refined: the six betas of an anisotropic atom, an N_t 3 atom's betas,
      // the rigid-group coordinates and the extra betas of a free atom of a
      // rigid-body phase, a wave of a modulated phase.
      {0, 13, 0, 0, 0, 1, 2, 0, 0, nullptr},
      {0, 18, 0, 0, 0, 1, 2, 0, 0, nullptr},
      {0, 16, 0, 0, 0, 0, 3, 0, 0, nullptr},
      {4, 9, 0, 0, 0, 1, 0, 0, 0, nullptr},
      {4, 15, 0, 0, 0, 1, 0, 0, 0, nullptr},
      {4, 17, 0, 0, 0, 1, 2, 0, 0, nullptr},
      {15, 25, 0, 0, 0, 1, 2, 1, 3, nullptr},
  };
  for (const auto& c : cases) {
    Capture cap;
    job(0, {1, 0, 0}, {1, 0, 0});
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = c.jbt;
    ph.Nat = 1;
    ph.Nvk = c.nvk;
    ph.Isy = c.isy;
    ph.Name = "Mag";
    ph.Atom_Term_Level = c.level;
    tables::Phase_Symmetry_Tables(1).Laue_Class_Number = c.laue;
    tables::Phase_Line_Tables(1, 1).naxes = c.naxes;
    auto& atom = tables::Atom_Tables(1);
    atom.Label = "Cu1";
    atom.N_t = c.nt;
    atom.Nki = c.nki;
    atom.Number = {};
    atom.Number[5] = 1;  // an occupancy: moved by the atom step
    if (c.slot != 0) atom.Number[static_cast<std::size_t>(c.slot)] = 2;
    int status = 0;
    EXPECT_EQ(run(status), -1);
    std::string want = c.line == nullptr ? "" : c.line;
    if (want.starts_with(" => Refined parameter")) want += refused;
    if (c.line != nullptr) {
      EXPECT_EQ(status, 1) << want;
      const auto lines = cap.listing();
      ASSERT_EQ(lines.size(), 1u) << want;
      EXPECT_EQ(lines[0], want);
      EXPECT_TRUE(results_calls.empty());
    } else {
      EXPECT_EQ(status, 0) << "Jbt " << c.jbt << " slot " << c.slot;
      EXPECT_FALSE(results_calls.empty()) << "Jbt " << c.jbt << " slot " << c.slot;
    }
    ph = tables::Phase_Entry{};
    tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 0;
    tables::Phase_Line_Tables(1, 1).naxes = 0;
    atom = tables::Atom_Entry{};
    results_calls.clear();
  }
}

// A line refined with one distance restraint on its slope converges to the
// minimiser scipy finds for the same stacked residuals and weights (the
// restraint weighted by the cycle's chi-square), with the same sigmas.
TEST_F(CycleDriver, RestrainedRefinementAgreesWithScipy) {
  Capture cap;
  job(0, {100.0, 2.0, 0.5}, {90.0, 1.0, 0.0});
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= 401; ++i) R.Y(i, 1) += static_cast<float>(3.0 * std::sin(0.7 * i));
  auto& J = tables::Job_Controls;
  J.NCY = 40;
  J.Eps = 1.0e-6f;
  J.Soft_Restraints_On = true;
  auto& ph = tables::Phase_Tables(1);
  ph.Nat = 2;
  ph.Dis = 1;
  tables::Phase_Line_Tables(1, 1).Pattern_Cell = {10, 10, 10, 90, 90, 90};
  auto& row = tables::Soft_Constraints[1].Distances;
  row.assign(1, {});
  row[0].I = 1, row[0].J = 2, row[0].Code = 1, row[0].Target = 2.5f, row[0].Sigma = 0.05f;
  auto& atom = tables::Atom_Tables(1);
  atom.Number[1] = 2;
  atom.Code[1] = 0.1f;
  on_results = [](int) { tables::Atom_Tables(1).Value[1] = static_cast<float>(0.1 * params[1]); };
  on_results(0);
  int status = 0;
  EXPECT_EQ(run(status), -1);
  EXPECT_EQ(status, 0);
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/cycle/tests/data/restrained_refinement.txt");
  for (int k = 0; k < 3; ++k) {
    double value = 0, sigma = 0;
    in >> value >> sigma;
    EXPECT_NEAR(params[static_cast<std::size_t>(k)], value, 1e-4 * std::fabs(value)) << k;
    EXPECT_NEAR(std::sqrt(R.RJAC(k + 1, k + 1)), sigma, 1e-3 * sigma) << k;
  }
  EXPECT_EQ(tables::Restraint_Summaries[1].Distance.Count, 1);
  row.clear();
  on_results = nullptr;
}

// Modes 1 and 5 run the optimised pair, 10 and above the pseudo-Voigt pair,
// the others the general pair.
TEST(CycleDispatch, ModesChooseTheirPairs) {
  auto& pat = tables::Pattern_Tables(1);
  pat.Uni = 0;
  struct C { int mode; void (*point)(int&, int, float); } cases[] = {
      {0, Calc_Profile_Sum_General}, {1, Calc_Profile_Sum_Opt}, {2, Calc_Profile_Sum_General},
      {5, Calc_Profile_Sum_Opt}, {9, Calc_Profile_Sum_General}, {10, Calc_Profile_Sum_PV},
      {15, Calc_Profile_Sum_PV}, {18, Calc_Profile_Sum_PV}};
  for (const auto& c : cases) {
    pat.Calculation_Mode = c.mode;
    EXPECT_EQ(Routines_For_Pattern(1).point, c.point) << "mode " << c.mode;
  }
  pat.Calculation_Mode = 0;
}
