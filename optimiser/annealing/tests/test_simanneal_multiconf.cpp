// Multi-configuration annealing, with and without local optimisation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "anneal_fixture.h"
#include "platform/runtime/edit_format.h"

namespace qv::annealing {
namespace {

using testing::Captured_Output;
using testing::contains;
using testing::make_conditions;
using testing::make_multi_state;
using testing::reference;

using Routine = void (*)(const Cost_Function_Callback&, Anneal_Conditions_Type&, Anneal_Multi_State_Type&, int,
                         std::optional<std::string_view>, const std::optional<Anneal_Scene>&);

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

TEST(AnnealMultiConf, BraninWithTenConfigurations) {
  const Cost_Function_Callback f = [](std::span<const float> v, float& c) { c = testing::branin(v); };
  const struct {
    const char* name;
    Routine routine;
    float threshold;
    double tolerance;
  } cases[] = {
      {"SimAnneal_MultiConf", SimAnneal_MultiConf, 0.0f, 1e-2},
      {"SimAnneal_MultiConf_LocOpt", SimAnneal_MultiConf_LocOpt, 0.6f, 1e-4},
  };
  const double target = reference("branin_min");
  for (const auto& r : cases) {
    std::vector<float> best;
    for (int seed = 1; seed <= 20; ++seed) {
      Anneal_Multi_State_Type s = make_multi_state({{"x", -5, 10, 1, 0}, {"y", 0, 15, 1, 0}}, 10);
      Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 60, 20, 0, r.threshold, seed, 10);
      Captured_Output out;
      r.routine(f, c, s, testing::listing_unit, std::nullopt, std::nullopt);
      best.push_back(testing::branin(s.config));
    }
    auto hits = [&](double t) {
      return std::count_if(best.begin(), best.end(), [&](float b) { return std::fabs(b - t) < r.tolerance; });
    };
    EXPECT_GE(hits(target), 18) << r.name;
    EXPECT_LT(hits(target + 2 * r.tolerance), 18) << r.name << ": a perturbed reference passes";
    std::printf("%s: %d of 20 seeds within %g\n", r.name, static_cast<int>(hits(target)), r.tolerance);
  }
}

// One periodic parameter on a flat cost with steps of 1/2: every chain is
// uniform on [0, 1), so any two configurations have the same mean values
// within their spread, and no mean cost ever changes.
Anneal_Multi_State_Type flat_state(int nconf) { return make_multi_state({{"u", 0, 1, 0.5f, 0.5f, 1}}, nconf); }

TEST(AnnealMultiConf, EqualAndStagnantConfigurationsDie) {
  for (int temps : {3, 6}) {
    Anneal_Multi_State_Type s = flat_state(3);
    Anneal_Conditions_Type c = make_conditions(1.0f, 0.9f, temps, 100, 2, -1.0f, 8, 3);
    Captured_Output out;
    SimAnneal_MultiConf([](std::span<const float>, float& cost) { cost = 0; }, c, s, testing::listing_unit);
    const std::string console = out.console();
    // The later configurations die, named after the earlier one, and get no
    // "Conf:" line at the temperature that kills them.
    EXPECT_TRUE(contains(console, " => Configuration #  2 dead, because it is equal to Configuration #  1\n")) << console;
    EXPECT_TRUE(contains(console, " => Configuration #  3 dead, because it is equal to Configuration #  1\n"));
    EXPECT_EQ(count_of(console, "     Conf:   2"), 0);
    EXPECT_EQ(count_of(console, "     Conf:   1"), std::min(temps, 4));
    const std::string stagnant = " => Configuration #  1 do not change anymore => dead in the algorithm!";
    const std::string converged = " => Convergence reached, look the list of configurations";
    if (temps == 3) {  // no stagnation test before NT = 4, and the temperatures run out
      EXPECT_FALSE(contains(console, stagnant));
      EXPECT_FALSE(contains(console, converged));
      EXPECT_TRUE(contains(console, "NT:     3"));
    } else {
      EXPECT_TRUE(contains(console, stagnant));
      EXPECT_TRUE(contains(out.listing(), converged));
      EXPECT_FALSE(contains(console, "NT:     5"));
      EXPECT_LT(console.find(stagnant), console.find(converged));
    }
  }
}

TEST(AnnealMultiConf, ConvergedConfigurations) {
  // Both start at the minimum of a bowl, too cold to accept any rise:
  // acceptance 100 / (npar ncyc) = 1% <= 2%. Their spreads are 0, so they
  // are not equal although they stand on the same point.
  Anneal_Multi_State_Type s = make_multi_state({{"x", -5, 10, 1, 1}, {"y", 0, 15, 1, 2}}, 2);
  Anneal_Conditions_Type c = make_conditions(1e-6f, 0.9f, 5, 51, 2, -1.0f, 3, 2);
  c.accept = 2;
  c.num_therm = 1;
  c.initconfig = 1;
  Captured_Output out;
  SimAnneal_MultiConf([](std::span<const float> v, float& cost) { cost = (v[0] - 1) * (v[0] - 1) + (v[1] - 2) * (v[1] - 2); },
                      c, s, testing::listing_unit);
  const std::string console = out.console();
  EXPECT_TRUE(contains(console, " => Initial configuration cost( 1):   0.0000\n")) << console;
  EXPECT_TRUE(contains(console, "     Conf:   1  (%Acc):   1.000  <Step( 1)>:   1.000  <Test cost>:  0.000000      -> Current Cost:  0.000000\n"));
  EXPECT_TRUE(contains(console, " => Configuration #  1 converged => dead in the algorithm!\n"));
  EXPECT_TRUE(contains(console, " => Configuration #  2 converged => dead in the algorithm!\n"));
  EXPECT_TRUE(contains(console, " => Convergence reached, look the list of configurations\n"));
  EXPECT_FALSE(contains(console, "equal"));
  EXPECT_FALSE(contains(console, "NT:     2"));
}

// Three flat chains of 100 cycles; the first trial of configuration 2 (call
// 3 + 100 + 1) costs -5, every other evaluation 0. Configuration 2 holds the
// best and dies at once, equal to configuration 1.
struct Best_Dies_Run {
  Anneal_Multi_State_Type s = flat_state(3);
  std::string console, listing;
  float special_value = -1;
};

Best_Dies_Run run_best_dies(Routine routine) {
  Best_Dies_Run r;
  Anneal_Conditions_Type c = make_conditions(1000.0f, 0.9f, 3, 100, 2, -1.0f, 12, 3);
  int calls = 0;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& cost) {
    ++calls;
    cost = calls == 104 ? -5.0f : 0.0f;
    if (calls == 104) r.special_value = v[0];
  };
  Captured_Output out;
  routine(f, c, r.s, testing::listing_unit, std::nullopt, std::nullopt);
  r.console = out.console();
  r.listing = out.listing();
  return r;
}

TEST(AnnealMultiConf, BestIsKeptAfterItsConfigurationDies) {
  const Best_Dies_Run r = run_best_dies(SimAnneal_MultiConf);
  EXPECT_TRUE(contains(r.console, " => Configuration #  2 dead, because it is equal to Configuration #  1")) << r.console;
  EXPECT_EQ(r.s.config[0], r.special_value);
  EXPECT_EQ(r.s.sigma[0], 0.0f);  // left as it was
  // Configuration 2 was not annealed at the last temperature: its spread is 0.
  const std::string tail = " -> Configuration parameters :\n     1                u" + runtime::Format_Text("(2F16.5)", {r.special_value, 0.0f}) + "\n";
  EXPECT_TRUE(contains(r.console, tail)) << r.console;
  EXPECT_TRUE(contains(r.console, " -> Best Solution Cost (before eventual local optimization)=           0.0000 ::\n"));
}

TEST(AnnealMultiConfLocOpt, SigmaFollowsTheBestConfiguration) {
  const Best_Dies_Run r = run_best_dies(SimAnneal_MultiConf_LocOpt);
  EXPECT_EQ(r.s.config[0], r.special_value);
  // The spread of configuration 2 at the first temperature, kept after it died.
  EXPECT_GT(r.s.sigma[0], 0.2f);
  EXPECT_LT(r.s.sigma[0], 0.4f);
  EXPECT_TRUE(contains(r.console, " -> Best Solution Cost (before eventual local optimization) =           0.0000 :: "
                                  "from configuration:  2\n"))
      << r.console;
  EXPECT_TRUE(contains(r.console, runtime::Format_Text("(2F16.5)", {r.special_value, r.s.sigma[0]})));
}

TEST(AnnealMultiConfLocOpt, StagnantAndGoodConfigurationsAreOptimised) {
  // Stagnant: the flat chain, optimised at NT 4 before it dies.
  {
    Anneal_Multi_State_Type s = flat_state(2);
    Anneal_Conditions_Type c = make_conditions(1.0f, 0.9f, 6, 100, 2, -1.0f, 8, 2);
    Captured_Output out;
    SimAnneal_MultiConf_LocOpt([](std::span<const float>, float& cost) { cost = 0; }, c, s, testing::listing_unit);
    EXPECT_TRUE(contains(out.console(), " => Configuration #  1 do not change anymore => dead in the algorithm after "
                                        "local optimization! Final cost:     0.00\n"))
        << out.console();
    EXPECT_TRUE(contains(out.console(), " => Convergence reached"));
  }
  // Good: any mean cost is below a threshold of 1e6, so each configuration
  // is optimised at the first temperature and dies.
  Anneal_Multi_State_Type s = make_multi_state({{"x", -5, 5, 1, 0}, {"y", -5, 5, 1, 0}}, 1);
  Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 10, 20, 0, 1e6f, 2, 1);
  const Cost_Function_Callback f = [](std::span<const float> v, float& cost) {
    cost = (v[0] - 1) * (v[0] - 1) + 2 * (v[1] + 2) * (v[1] + 2);
  };
  int scenes = 0;
  float last_scene_cost = 0;
  const Anneal_Scene scene{"scene", [&](std::string_view, std::span<const float, Max_Anneal_Params>, float cost) {
                             ++scenes;
                             last_scene_cost = cost;
                           }};
  Captured_Output out;
  SimAnneal_MultiConf_LocOpt(f, c, s, testing::listing_unit, std::nullopt, scene);
  const std::string console = out.console();
  EXPECT_TRUE(contains(console, " => Local Optimization of Configuration #  1   Average Cost: ")) << console;
  EXPECT_TRUE(contains(console, " => Configuration #  1 dead, because it has been locally optimized (cost < Threshold). "
                                "Final cost:     0.00\n"));
  EXPECT_TRUE(contains(console, " => It becomes the best configuration for the moment!\n"));
  EXPECT_TRUE(contains(console, " => Convergence reached"));
  EXPECT_FALSE(contains(console, "NT:     2"));
  EXPECT_NEAR(s.state[0][0], 1.0f, 1e-3f);
  EXPECT_NEAR(s.state[0][1], -2.0f, 1e-3f);
  EXPECT_EQ(s.config, s.state[0]);
  EXPECT_GT(scenes, 1);
  EXPECT_EQ(last_scene_cost, s.cost[0]);
}

TEST(AnnealMultiConf, RefusalsAndTheLog) {
  // A start whose cost is no number refuses the run and leaves the state.
  Anneal_Multi_State_Type s = make_multi_state({{"x", 0, 1, 1, 0}}, 4);
  const Anneal_Multi_State_Type s0 = s;
  Anneal_Conditions_Type c = make_conditions(5.0f, 0.9f, 3, 10, 0, 0, 1, 4);
  {
    Captured_Output out;
    SimAnneal_MultiConf([](std::span<const float> v, float& cost) {
      cost = v[0] > 0.5f ? std::numeric_limits<float>::infinity() : 0.0f;
    }, c, s, testing::listing_unit);
    EXPECT_EQ(out.console(), " => The cost function gives no finite value for the initial configuration\n");
    EXPECT_EQ(out.listing(), "");
    EXPECT_EQ(s.state, s0.state);
    EXPECT_EQ(s.step, s0.step);
  }
  // 40 parameters: a log record holds T, the best cost and 29 values.
  std::vector<testing::Parameter> ps;
  for (int i = 0; i < 40; ++i) ps.push_back({"p", 0, 1, 0.1f, 0.5f});
  Anneal_Multi_State_Type big = make_multi_state(ps, 2);
  Anneal_Conditions_Type c2 = make_conditions(5.0f, 0.9f, 2, 3, 2, -1.0f, 1, 2);
  Captured_Output out;
  SimAnneal_MultiConf([](std::span<const float> v, float& cost) { cost = v[0] + v[39]; }, c2, big,
                      testing::listing_unit, "scratch_anneal_multi");
  std::ifstream log("scratch_anneal_multi.anl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(log, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].size(), 54u + 26u * 17u);  // 26 names of 15 characters after two blanks
  EXPECT_EQ(lines[2].size(), 4u + 31u * 10u);
  EXPECT_EQ(lines[3].substr(0, 14), "   2    4.5000");
}

}  // namespace
}  // namespace qv::annealing
