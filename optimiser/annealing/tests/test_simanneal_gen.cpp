// Conventional simulated annealing of one configuration: the trial and
// Metropolis rules, known minima, the listing and log, reproducibility, the
// scene writer, costs that are not numbers.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "anneal_fixture.h"
#include "optimiser/annealing/anneal_run.h"
#include "platform/runtime/uniform_random.h"

namespace qv::annealing {
namespace {

using testing::Captured_Output;
using testing::contains;
using testing::make_conditions;
using testing::make_state;
using testing::reference;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void seed(int s) {
  const int v[] = {s};
  Seed_Anneal_Random(v);
}

TEST(AnnealTrials, RulesOfTheLimits) {
  // A zero step tries the current value itself.
  EXPECT_EQ(trial_value(0.3f, 0, 0, 1, 0), 0.3f);  // inside fixed limits: kept exactly
  EXPECT_NEAR(trial_value(-0.3f, 0, 0, 1, 1), 0.7f, 1e-7f);
  EXPECT_NEAR(trial_value(1.2f, 0, 0, 1, 1), 0.2f, 1e-7f);
  EXPECT_NEAR(trial_value(-1.5f, 0, 0, 1, 1), -0.5f, 1e-7f);
}

// Chi-square of 10^4 values in ten equal bins of [0, 1) against `expected`
// (the fraction of each bin).
double chi_square(const std::vector<float>& xs, const std::vector<double>& expected) {
  std::vector<double> counts(10, 0);
  for (float x : xs) counts[std::min(9, static_cast<int>(x * 10))] += 1;
  double chi2 = 0;
  for (int b = 0; b < 10; ++b) {
    const double e = expected[b] * static_cast<double>(xs.size());
    chi2 += (counts[b] - e) * (counts[b] - e) / e;
  }
  return chi2;
}

TEST(AnnealTrials, OutsideFixedLimitsIsUniformBetweenThem) {
  seed(17);
  std::vector<float> xs;
  int outside = 0;
  for (int i = 0; i < 10000; ++i) {
    // From the lower limit with a step of 50, a trial leaves [0, 1] 99% of the time.
    const float x = trial_value(0.0f, 50.0f, 0.0f, 1.0f, 0);
    ASSERT_GE(x, 0.0f);
    ASSERT_LE(x, 1.0f);
    xs.push_back(x);
  }
  for (float x : xs) outside += x > 0.01f;
  EXPECT_GT(outside, 9000);
  const std::vector<double> uniform(10, 0.1);
  EXPECT_LT(chi_square(xs, uniform), 27.88);  // 9 degrees of freedom, p = 0.001
  // The same test fails against a density rising linearly over the interval.
  std::vector<double> rising;
  for (int b = 0; b < 10; ++b) rising.push_back((2 * b + 1) / 100.0);
  EXPECT_GT(chi_square(xs, rising), 27.88);
}

// The state of the uniform source whose next draw is exactly 0: the
// generator's multiplier inverted, then its three xorshift steps undone.
void next_draw_zero() {
  const std::uint64_t mul = 0x2545F4914F6CDD1DULL;
  std::uint64_t inv = mul;  // Newton's iteration for the inverse modulo 2^64
  for (int i = 0; i < 6; ++i) inv *= 2 - mul * inv;
  auto undo_right = [](std::uint64_t y, int s) {
    std::uint64_t x = y;
    for (int i = 0; i < 64 / s + 1; ++i) x = y ^ (x >> s);
    return x;
  };
  auto undo_left = [](std::uint64_t y, int s) {
    std::uint64_t x = y;
    for (int i = 0; i < 64 / s + 1; ++i) x = y ^ (x << s);
    return x;
  };
  const std::uint64_t state = undo_right(undo_left(undo_right(inv, 27), 25), 12);
  runtime::Set_Random_Seed(static_cast<std::int32_t>(state >> 32), static_cast<std::int32_t>(state & 0xFFFFFFFFu));
}

TEST(AnnealMetropolis, RiseBeyondTheCutIsNeverAccepted) {
  next_draw_zero();
  ASSERT_EQ(runtime::Random_Uniform(), 0.0f);
  // With a draw of 0 every probability above 0 accepts: e^-88 does, the cut
  // at 88.7228 does not, although e^-89 is still above zero in single precision.
  next_draw_zero();
  EXPECT_TRUE(metropolis_accepts(88.0f, 1.0f));
  next_draw_zero();
  EXPECT_FALSE(metropolis_accepts(89.0f, 1.0f));
  next_draw_zero();
  EXPECT_FALSE(metropolis_accepts(8.9f, 0.1f));
  EXPECT_TRUE(metropolis_accepts(-1.0f, 1e-30f));
  EXPECT_TRUE(metropolis_accepts(0.0f, 1.0f));
}

// A periodic parameter on [0, 1) with cost 0 on [0, 1/2) and `rise` on
// [1/2, 1), and a second one that changes nothing: while it is tried the cost
// routine sees the first where the chain stands after each cycle. Steps of
// 1/2 make every trial uniform on the circle; nalgor 2 and anneal 1 keep T.
// Returns the fraction of cycles spent in the high half.
double high_fraction(float rise, float t, int cycles, float start = 0.25f) {
  Anneal_State_Type s = make_state({{"x", 0, 1, 0.5f, start, 1}, {"dummy", 0, 1, 0.5f, 0.5f, 1}});
  Anneal_Conditions_Type c = make_conditions(t, 1.0f, cycles / 1000, 1000, 2, -1.0f, 99);
  c.initconfig = 1;
  long calls = 0, high = 0, seen = 0;
  const long trials = 2L * cycles;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& cost) {
    if (calls >= 1 && calls <= trials && calls % 2 == 0) {  // the dummy's trial
      ++seen;
      high += v[0] >= 0.5f;
    }
    ++calls;
    cost = v[0] >= 0.5f ? rise : 0.0f;
  };
  Captured_Output out;
  Simanneal_Gen(f, c, s, testing::listing_unit);
  EXPECT_EQ(seen, cycles);
  return static_cast<double>(high) / static_cast<double>(seen);
}

TEST(AnnealMetropolis, TimeInTheHighHalfFollowsBoltzmann) {
  const int cycles = 100000;
  for (double beta : {0.5, 1.0, 3.0}) {
    const double f = high_fraction(static_cast<float>(beta) * 2.0f, 2.0f, cycles);
    auto within = [&](double b) {
      const double p = std::exp(-b) / (1 + std::exp(-b));
      return std::fabs(f - p) < 4 * std::sqrt(p * (1 - p) / cycles);
    };
    EXPECT_TRUE(within(beta)) << "delta/T " << beta << ": fraction " << f;
    EXPECT_FALSE(within(beta + 0.1)) << "a perturbed reference passes: " << beta;
  }
  EXPECT_EQ(high_fraction(100.0f, 1.0f, 10000), 0.0);
}

struct Minimum_Case {
  const char* name;
  float (*cost)(std::span<const float>);
  std::vector<testing::Parameter> ps;
  float threshold;
  std::string reference_key;
};

// The best cost of each seed 1..n.
std::vector<float> best_costs(const Minimum_Case& m, int n) {
  std::vector<float> best;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) { c = m.cost(v); };
  for (int seed = 1; seed <= n; ++seed) {
    Anneal_State_Type s = make_state(m.ps);
    Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 60, 20, 0, m.threshold, seed);
    Captured_Output out;
    Simanneal_Gen(f, c, s, testing::listing_unit);
    float again = 0;
    f(s.config, again);
    EXPECT_EQ(again, s.cost) << m.name << " seed " << seed;
    best.push_back(s.cost);
  }
  return best;
}

int hits(const std::vector<float>& costs, double target, std::size_t n) {
  return static_cast<int>(
      std::count_if(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(std::min(n, costs.size())),
                    [&](float c) { return std::fabs(c - target) < 1e-4; }));
}

// At least 18 of the seeds 1-20 reach the minimum within 1e-4, and at least
// 90% of 200 seeds: 20 alone measure the rate to +-6%.
TEST(AnnealMinima, CamelAndBranin) {
  const Minimum_Case cases[] = {
      {"six-hump camel", testing::camel, {{"x", -3, 3, 1, 0}, {"y", -2, 2, 1, 0}}, -0.9f, "camel_min"},
      {"Branin", testing::branin, {{"x", -5, 10, 1, 0}, {"y", 0, 15, 1, 0}}, 0.6f, "branin_min"},
  };
  for (const auto& m : cases) {
    const std::vector<float> costs = best_costs(m, 200);
    const double target = reference(m.reference_key);
    const int all = hits(costs, target, 200);
    EXPECT_GE(all, 180) << m.name;
    EXPECT_GE(hits(costs, target, 20), 18) << m.name;
    EXPECT_LT(hits(costs, target + 2e-4, 200), 180) << m.name << ": a perturbed reference passes";
    std::printf("%s: %d of 200 seeds within 1e-4, %d of seeds 1-20\n", m.name, all, hits(costs, target, 20));
  }
}

struct Run_Record {
  std::string console, listing, log;
  Anneal_State_Type state;
};

Run_Record run_branin(int seed_value, const std::string& log_name, float threshold = 0.6f) {
  Run_Record r;
  r.state = make_state({{"x", -5, 10, 1, 0}, {"y", 0, 15, 1, 0}, {"z_unused", 0, 1, 0.1f, 0.5f}});
  Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 12, 10, 0, threshold, seed_value);
  const Cost_Function_Callback f = [](std::span<const float> v, float& cost) { cost = testing::branin(v); };
  Captured_Output out;
  Simanneal_Gen(f, c, r.state, testing::listing_unit, log_name);
  r.console = out.console();
  r.listing = out.listing();
  r.log = read_file(log_name + ".anl");
  return r;
}

TEST(AnnealRuns, SeedSevenTwiceIsTheSameRun) {
  const Run_Record a = run_branin(7, "scratch_anneal_seed7_a");
  const Run_Record b = run_branin(7, "scratch_anneal_seed7_b");
  EXPECT_EQ(a.console, b.console);
  EXPECT_EQ(a.listing, b.listing);
  EXPECT_EQ(a.log, b.log);
  EXPECT_FALSE(a.log.empty());
  EXPECT_EQ(a.state.state, b.state.state);
  EXPECT_EQ(a.state.config, b.state.config);
  EXPECT_EQ(a.state.step, b.state.step);
  EXPECT_EQ(a.state.cost, b.state.cost);
  const Run_Record z1 = run_branin(0, "scratch_anneal_seed0_a");
  const Run_Record z2 = run_branin(0, "scratch_anneal_seed0_b");
  EXPECT_NE(z1.listing, z2.listing);
  EXPECT_NE(z1.state.config, z2.state.config);
}

TEST(AnnealRuns, LogHoldsOneRecordPerTemperature) {
  const Run_Record r = run_branin(3, "scratch_anneal_log", -1.0f);
  const std::vector<std::string> lines = testing::lines_of(r.log);
  ASSERT_EQ(lines.size(), 2u + 12u);  // no threshold, Corana's step test not met in 12 temperatures
  EXPECT_EQ(lines[0], "! Simulated Anneling Run with cost function: Test cost");
  // The names as stored: right-adjusted in 15 characters.
  EXPECT_EQ(lines[1], "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   " + std::string(16, ' ') + "x" +
                          std::string(16, ' ') + "y" + std::string(9, ' ') + "z_unused");
  // Nine numbers: I4, then T, four statistics and three mean values in F10.4.
  EXPECT_EQ(lines[2].size(), 4u + 8u * 10u);
  EXPECT_EQ(lines[2].substr(0, 14), "   1    5.0000");
  EXPECT_EQ(lines[3].substr(0, 14), "   2    4.5000");
  EXPECT_EQ(lines[4].substr(0, 14), "   3    4.0500");
}

TEST(AnnealRuns, ListingOfARun) {
  // Two temperatures of four cycles so cold that nothing is accepted: the
  // start is the minimum of a bowl.
  Anneal_State_Type s = make_state({{"alpha", -1, 1, 0.5f, 0.0f}, {"beta", -1, 1, 0.5f, 0.0f}});
  Anneal_Conditions_Type c = make_conditions(1e-6f, 0.5f, 2, 4, 1, -1.0f, 5);
  c.initconfig = 1;
  const Cost_Function_Callback f = [](std::span<const float> v, float& cost) { cost = v[0] * v[0] + v[1] * v[1] + 1; };
  Captured_Output out;
  Simanneal_Gen(f, c, s, testing::listing_unit);
  const std::string listing = out.listing();
  const std::string start =
      "\n"
      " ---- Simulated Annealing to minimize General Cost Functions ----\n"
      "     Cost-function name:  Test cost\n"
      "\n"
      " => Initial configuration cost:      1.00000\n"
      " => Initial configuration state vector:\n"
      "     1          alpha         0.00000\n"
      "     2           beta         0.00000\n"
      "\n"
      // Nothing accepted: acceptance 100 / (npar ncyc), the mean cost the current one.
      " => NT:   1 Temp:   0.000 (%Acc):  12.500  <Step>:   0.50000  <Test cost>:  1.000000\n"
      "    Cost-val:";
  EXPECT_EQ(listing.substr(0, start.size()), start);
  EXPECT_TRUE(contains(listing, "     Cp:  0.000000         Num-Cost-Evaluations:          8\n"
                                " => Average value of parameters, sigmas and steps:\n"
                                "     1          alpha         0.00000         0.00000         0.50000\n"
                                "     2           beta         0.00000         0.00000         0.50000\n"
                                "\n"
                                " => NT:   2 Temp:   0.000 (%Acc):  12.500  <Step>:   0.16667  <Test cost>:  1.000000\n"))
      << listing;
  EXPECT_TRUE(contains(listing, "         Num-Cost-Evaluations:         16\n"));
  const std::string end =
      "\n"
      "      => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):\n"
      "\n"
      "\n"
      " -> Best Solution Cost (before eventual local optimization)=          1.0000 ::\n"
      " -> Configuration parameters :\n"
      "\n"
      "     1            alpha         0.00000         0.00000\n"
      "     2             beta         0.00000         0.00000\n";
  ASSERT_GE(listing.size(), end.size());
  EXPECT_EQ(listing.substr(listing.size() - end.size()), end);
  // The console: the banner between blank lines, no listing-only lines.
  const std::string console = out.console();
  EXPECT_EQ(console.substr(0, 68), "\n ---- Simulated Annealing to minimize General Cost Functions ----\n\n");
  EXPECT_TRUE(contains(console, "\n => NT:   2 Temp:   0.000 (%Acc):  12.500  <Step>:   0.16667  <Test cost>:  1.000000\n"));
  EXPECT_FALSE(contains(console, "Cost-val"));
  EXPECT_FALSE(contains(console, "Cost-function name"));
  EXPECT_TRUE(contains(console, "\n\n => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):\n"
                                " -> Best Solution Cost (before eventual local optimization)=          1.0000 ::\n"
                                " -> Configuration parameters :\n"
                                "     1            alpha         0.00000         0.00000\n"));
  // nalgor 1 starts from the state's steps; no acceptance divides them by 3.
  EXPECT_FLOAT_EQ(s.step[0], 0.5f / 3 / 3);
}

TEST(AnnealRuns, StepsByAlgorithm) {
  const Cost_Function_Callback f = [](std::span<const float> v, float& cost) { cost = testing::branin(v); };
  for (int nalgor : {0, 2}) {
    Anneal_State_Type s = make_state({{"x", -5, 10, 0.3f, 0}, {"y", 0, 15, 0.7f, 0}});
    Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 5, 10, nalgor, -1.0f, 1);
    Captured_Output out;
    Simanneal_Gen(f, c, s, testing::listing_unit);
    if (nalgor == 2) {
      EXPECT_EQ(s.step[0], 0.3f);  // constant steps never change
      EXPECT_EQ(s.step[1], 0.7f);
      const std::string console = out.console();
      int temperatures = 0;
      for (std::size_t p = console.find(" => NT:"); p != std::string::npos; p = console.find(" => NT:", p + 1))
        ++temperatures;
      EXPECT_EQ(temperatures, 5);  // never ended by the step test
    } else {
      EXPECT_LE(s.step[0], 15.0f);  // started at the range, capped by it
      EXPECT_NE(s.step[0], 0.3f);
    }
  }
}

TEST(AnnealRuns, SceneIsWrittenAtEveryStrictImprovement) {
  for (float threshold : {-1.0f, 0.6f}) {
    float running_min = std::numeric_limits<float>::infinity();
    int improvements = 0;
    bool annealing = true;
    std::vector<float> last_evaluated;
    const Cost_Function_Callback f = [&](std::span<const float> v, float& cost) {
      cost = testing::branin(v);
      last_evaluated.assign(v.begin(), v.begin() + 2);
      // The annealing passes 80 slots, the local optimisation's trials npar:
      // from the first of those on, the calls are no annealing trials.
      annealing = annealing && v.size() == Max_Anneal_Params;
      if (!annealing) return;
      if (cost < running_min) {
        if (std::isfinite(running_min)) ++improvements;  // the start is no improvement
        running_min = cost;
      }
    };
    std::vector<float> scene_costs;
    Anneal_Scene scene{"scene text", [&](std::string_view text, std::span<const float, Max_Anneal_Params> values,
                                          float cost) {
                         EXPECT_EQ(text, "scene text");
                         EXPECT_FLOAT_EQ(testing::branin(values), cost);
                         // The cost routine has just seen the configuration written.
                         EXPECT_EQ(last_evaluated, std::vector<float>(values.begin(), values.begin() + 2));
                         scene_costs.push_back(cost);
                       }};
    Anneal_State_Type s = make_state({{"x", -5, 10, 1, 0}, {"y", 0, 15, 1, 0}});
    Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 40, 10, 0, threshold, 21);
    Captured_Output out;
    Simanneal_Gen(f, c, s, testing::listing_unit, std::nullopt, scene);
    const bool optimised = contains(out.listing(), "locally optimized");
    EXPECT_EQ(optimised, threshold > 0) << threshold;
    EXPECT_GT(improvements, 3);
    EXPECT_EQ(static_cast<int>(scene_costs.size()), improvements + (optimised ? 1 : 0)) << threshold;
    EXPECT_TRUE(std::is_sorted(scene_costs.rbegin(), scene_costs.rend()));
    EXPECT_EQ(scene_costs.back(), s.cost);
  }
}

TEST(AnnealRuns, CostsThatAreNotNumbers) {
  // The cost is no number on half of the box: those trials are rejected, and
  // the run anneals on the other half.
  const Cost_Function_Callback half = [](std::span<const float> v, float& cost) {
    cost = v[0] > 2.0f ? std::numeric_limits<float>::quiet_NaN() : testing::branin(v);
  };
  Anneal_State_Type s = make_state({{"x", -5, 10, 1, 0}, {"y", 0, 15, 1, 0}});
  Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 30, 10, 0, -1.0f, 4);
  c.initconfig = 1;  // start at x = 0
  {
    Captured_Output out;
    Simanneal_Gen(half, c, s, testing::listing_unit);
    EXPECT_FALSE(contains(out.listing(), "NaN"));
  }
  EXPECT_TRUE(std::isfinite(s.cost));
  EXPECT_LE(s.config[0], 2.0f);
  EXPECT_LT(s.cost, testing::branin(Anneal_Values{}));

  // A start that gives no number refuses the run.
  Anneal_State_Type t = make_state({{"x", -5, 10, 1, 5}, {"y", 0, 15, 1, 0}});
  const Anneal_State_Type t0 = t;
  Anneal_Conditions_Type c2 = c;
  lib::Clear_Error(Anneal_Error_State);
  Captured_Output out;
  Simanneal_Gen(half, c2, t, testing::listing_unit);
  EXPECT_TRUE(Anneal_Error_State.flag);
  EXPECT_EQ(Anneal_Error_State.message.trimmed(),
            " => The cost function gives no finite value for the initial configuration");
  EXPECT_EQ(out.console(), " => The cost function gives no finite value for the initial configuration\n");
  EXPECT_EQ(out.listing(), "");
  EXPECT_EQ(t.state, t0.state);
  EXPECT_EQ(t.step, t0.step);
}

TEST(AnnealRuns, RefusedCheckWritesOnlyItsMessage) {
  Anneal_State_Type s = make_state({{"x", 0, 1, 1, 0}});
  Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 3, 1, 0, 0, 1);
  std::filesystem::remove("scratch_anneal_refused.anl");
  int calls = 0;
  Captured_Output out;
  Simanneal_Gen([&](std::span<const float>, float& cost) { ++calls, cost = 0; }, c, s, testing::listing_unit,
                "scratch_anneal_refused");
  EXPECT_EQ(out.console(),
            " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL\n");
  EXPECT_EQ(out.listing(), "");
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists("scratch_anneal_refused.anl"));
}

TEST(AnnealRuns, UnwritableLogIsReportedOnceAndTheRunGoesOn) {
  Anneal_State_Type s = make_state({{"x", -5, 10, 1, 0}, {"y", 0, 15, 1, 0}});
  Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 4, 10, 0, -1.0f, 2);
  Captured_Output out;
  Simanneal_Gen([](std::span<const float> v, float& cost) { cost = testing::branin(v); }, c, s, testing::listing_unit,
                "scratch_no_such_directory/run");
  const std::string console = out.console();
  const std::string message = " => The annealing log scratch_no_such_directory/run.anl cannot be written";
  ASSERT_TRUE(contains(console, message)) << console;
  EXPECT_EQ(console.find(message), console.rfind(message));
  EXPECT_TRUE(contains(console, " => NT:   4"));
}

}  // namespace
}  // namespace qv::annealing
