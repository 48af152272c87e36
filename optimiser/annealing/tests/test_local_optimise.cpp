// Local optimisation of a configuration.
#include <cmath>
#include <limits>
#include <vector>

#include "anneal_fixture.h"

namespace qv::annealing {
namespace {

using testing::reference;

// Only the first n slots are filled; the rest stay zero. A bc of 0 keeps the limits fixed, so
// trials are clamped, while 1 makes the parameter periodic.
struct Limits {
  Anneal_Values low{}, high{};
  Anneal_Codes bcond{};
  Limits(int n, float lo, float hi, int bc = 0) {
    for (int i = 0; i < n; ++i) {
      low[i] = lo;
      high[i] = hi;
      bcond[i] = bc;
    }
  }
};

void seed(int s) {
  const int v[] = {s};
  Seed_Anneal_Random(v);
}

// The bowl sum w_i (x_i - c_i)^2 of the reference script.
float bowl(std::span<const float> v, const double (&c)[3]) {
  const double w[] = {1.0, 2.0, 0.5};
  double f = 0;
  // Summed in double and rounded once on return, so equal inputs give bit-identical costs and the
  // tests can compare them with EXPECT_EQ.
  for (int i = 0; i < 3; ++i) f += w[i] * (v[i] - c[i]) * (v[i] - c[i]);
  return static_cast<float>(f);
}

TEST(LocalOptimise, AtAMinimumReturnsAfterSevenHalvings) {
  const double centre[] = {0.25, -0.5, 0.75};
  int calls = 0;
  std::size_t trial_size = 0;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) {
    ++calls;
    // Call 1 evaluates the start, so only the sizes passed by trials are recorded.
    if (calls > 1) trial_size = v.size();
    c = bowl(v, centre);
  };
  Anneal_Values x{};
  // These three values are exact in binary, so the start costs exactly 0 and no trial can be
  // strictly lower.
  x[0] = 0.25f;
  x[1] = -0.5f;
  x[2] = 0.75f;
  const Anneal_Values x0 = x;
  const Limits lim(3, -1, 1);
  // A nonzero value here shows that the routine overwrites cost even when nothing improves.
  float cost = 123;
  seed(3);
  Local_Optimise_Config(f, 3, x, cost, lim.low, lim.high, lim.bcond);
  // Six halvings leave 1.5625e-5, still above 1e-5; the seventh gives 7.8125e-6. Three parameters
  // are in play, yet each halving costs four trials, hence 7 * 4 = 28.
  EXPECT_EQ(calls, 1 + 28);  // 0.001 * 0.5^7 < 1e-5, four trials a halving
  EXPECT_EQ(trial_size, 3u);  // trials pass npar values
  EXPECT_EQ(x, x0);
  float again = -1;
  f(x, again);
  EXPECT_EQ(cost, again);
}

TEST(LocalOptimise, ReachesTheMinimumOfABowl) {
  const double centre[] = {reference("bowl_x1"), reference("bowl_x2"), reference("bowl_x3")};
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) { c = bowl(v, centre); };
  // The target is used only for the check; the callback always descends towards centre.
  auto run = [&](const double (&target)[3], int s) {
    Anneal_Values x{};
    const Limits lim(3, -1, 1);
    float cost = 0;
    seed(s);
    Local_Optimise_Config(f, 3, x, cost, lim.low, lim.high, lim.bcond);
    float again = 0;
    f(x, again);
    EXPECT_EQ(cost, again);  // values and cost agree
    bool near = std::fabs(cost - reference("bowl_min")) < 1e-4;
    for (int i = 0; i < 3; ++i) near = near && std::fabs(x[i] - target[i]) < 1e-4;
    return near;
  };
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(run(centre, s)) << "seed " << s;
  // The comparison fails on a perturbed reference.
  const double moved[] = {centre[0] + 3e-4, centre[1], centre[2]};
  // The run still ends within 1e-4 of centre[0], which leaves it at least 2e-4 from the moved
  // target.
  EXPECT_FALSE(run(moved, 1));
}

TEST(LocalOptimise, FixedLimitsHoldEveryTrial) {
  // The bowl's minimum lies outside the box: every trial is clamped into it,
  // and a parameter with equal limits stays at them.
  const double centre[] = {1.5, -0.2, 3.0};
  Limits lim(3, -1, 1);
  lim.low[2] = lim.high[2] = 0.5f;
  bool inside = true;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) {
    // The flag is sticky: one value outside the box in any call, the start included, leaves it
    // false.
    for (int i = 0; i < 3; ++i) inside = inside && v[i] >= lim.low[i] && v[i] <= lim.high[i];
    c = bowl(v, centre);
  };
  Anneal_Values x{};
  // The start must already satisfy the equal limits, because the first call is checked too.
  x[2] = 0.5f;
  float cost = 0;
  seed(11);
  Local_Optimise_Config(f, 3, x, cost, lim.low, lim.high, lim.bcond);
  EXPECT_TRUE(inside);
  // The bowl is separable, so holding x[0] at its limit of 1 does not shift the best x[1] from
  // -0.2.
  EXPECT_NEAR(x[0], 1.0f, 1e-4f);
  EXPECT_NEAR(x[1], -0.2f, 1e-3f);
  EXPECT_EQ(x[2], 0.5f);
}

TEST(LocalOptimise, SmallFirstGainEndsAtTheNextHalving) {
  // Call 1 is the start, call 2 the first trial; every later trial is worse.
  auto run = [](float first_gain) {
    int calls = 0;
    const Cost_Function_Callback f = [&](std::span<const float>, float& c) {
      ++calls;
      // The cost depends on the call number alone, so the sequence of gains is the same whichever
      // directions are drawn.
      c = calls == 1 ? 1.0f : calls == 2 ? 1.0f - first_gain : 2.0f;
    };
    Anneal_Values x{};
    const Limits lim(2, -1, 1);
    float cost = 0;
    seed(5);
    Local_Optimise_Config(f, 2, x, cost, lim.low, lim.high, lim.bcond);
    EXPECT_EQ(cost, 1.0f - first_gain);
    // The evaluation of the start is not a trial.
    return calls - 1;
  };
  // The improvement, its doubled trial, then two failed directions and the halving.
  EXPECT_EQ(run(5e-6f), 1 + 1 + 2 + 2);
  EXPECT_GT(run(1e-3f), 20);
}

TEST(LocalOptimise, CostsThatAreNotNumbersNeverImprove) {
  const double centre[] = {0.3, 0.3, 0.3};
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) {
    // Minus infinity compares below every finite cost, so a bare less-than would accept it; NaN
    // fails every comparison.
    c = v[0] < 0.0f ? std::numeric_limits<float>::quiet_NaN()
        : v[1] < 0.0f ? -std::numeric_limits<float>::infinity()
                      : bowl(v, centre);
  };
  Anneal_Values x{};
  const Limits lim(3, -1, 1);
  float cost = 0;
  seed(2);
  Local_Optimise_Config(f, 3, x, cost, lim.low, lim.high, lim.bcond);
  EXPECT_TRUE(std::isfinite(cost));
  EXPECT_GE(x[0], 0.0f);
  EXPECT_GE(x[1], 0.0f);
  // The start at the origin costs 3.5 * 0.09 = 0.315, so the search must still descend beside the
  // forbidden regions.
  EXPECT_LT(cost, bowl(Anneal_Values{}, centre));
}

TEST(LocalOptimise, ACostThatAlwaysImprovesStillEnds) {
  int calls = 0;
  const Cost_Function_Callback f = [&](std::span<const float>, float& c) { c = -static_cast<float>(++calls); };
  Anneal_Values x{};
  const Limits lim(2, -1, 1, 1);
  float cost = 0;
  seed(4);
  Local_Optimise_Config(f, 2, x, cost, lim.low, lim.high, lim.bcond);
  // Counts up to this bound are below 2^24, so each is exact as a float and every call is strictly
  // lower than the last.
  EXPECT_LE(calls, 1000002);
  EXPECT_EQ(cost, -static_cast<float>(calls));
}

}  // namespace
}  // namespace qv::annealing
