/*
 * Checks the gamma, chi-square, beta, t, inverse Gaussian and von Mises generators, and the
 * integration rule that von Mises relies on. Chi-square tests cover the shapes of the
 * distributions, while replayed seeds show which routines share a path or a set-up. Most of these
 * routines keep their set-up in globals under `kept` and redo it when `first` is true or none is
 * valid; T_Deviate instead compares its m with the kept one. Failures go to the global
 * Random_Error_State, which has to be read before another call replaces it, and they must leave
 * both the result and the last good set-up alone.
 */
#include "library/random/random_shaped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/random/random_kept.h"
#include "library/random/tests/random_test_support.h"
#include "platform/runtime/uniform_random.h"

using namespace qv;

using namespace deviates;
using random_test::sequence;
using random_test::reference;

namespace {

constexpr float pi_f = 3.1415927f;

// A draw from a routine with `first`: true on the first call only.
std::function<float()> with_first(std::function<void(bool, float&)> f) {
  // Held by shared_ptr so that copies of the returned std::function use the same flag and do not
  // each begin with a set-up.
  auto first = std::make_shared<bool>(true);
  return [f, first] {
    float x = 0;
    f(*first, x);
    *first = false;
    // Checked on each draw, because a failed routine leaves x alone and the 0 set above would
    // otherwise enter the statistics as a genuine value.
    EXPECT_FALSE(Random_Error_State.flag);
    return x;
  };
}

}  // namespace

// Several refs appear twice, once through the general routine and once through the one for small
// or large shapes, so both entry points are held to the same distribution. The t cases ignore the
// flag since T_Deviate has no such argument.
TEST(RandomShaped, DeviatesFollowTheirDistributions) {
  const struct {
    const char* ref;
    std::function<float()> draw;
  } cases[] = {
      {"gamma_0.3", with_first([](bool f, float& x) { Gamma_Deviate(0.3f, f, x); })},
      {"gamma_0.3", with_first([](bool f, float& x) { Gamma_Deviate_Small_Shape(0.3f, f, x); })},
      {"gamma_1", with_first([](bool f, float& x) { Gamma_Deviate(1.0f, f, x); })},
      {"gamma_5", with_first([](bool f, float& x) { Gamma_Deviate(5.0f, f, x); })},
      {"gamma_5", with_first([](bool f, float& x) { Gamma_Deviate_Large_Shape(5.0f, f, x); })},
      {"chi2_1", with_first([](bool f, float& x) { Chi_Square_Deviate(1, f, x); })},
      {"chi2_2", with_first([](bool f, float& x) { Chi_Square_Deviate(2, f, x); })},
      {"chi2_7", with_first([](bool f, float& x) { Chi_Square_Deviate(7, f, x); })},
      {"beta_0.5_0.5", with_first([](bool f, float& x) { Beta_Deviate(0.5f, 0.5f, f, x); })},
      {"beta_2_2", with_first([](bool f, float& x) { Beta_Deviate(2.0f, 2.0f, f, x); })},
      {"beta_2_5", with_first([](bool f, float& x) { Beta_Deviate(2.0f, 5.0f, f, x); })},
      {"beta_5_2", with_first([](bool f, float& x) { Beta_Deviate(5.0f, 2.0f, f, x); })},
      {"t_1", with_first([](bool, float& x) { T_Deviate(1, x); })},
      {"t_2", with_first([](bool, float& x) { T_Deviate(2, x); })},
      {"t_3", with_first([](bool, float& x) { T_Deviate(3, x); })},
      {"t_30", with_first([](bool, float& x) { T_Deviate(30, x); })},
      {"invgauss_0_3", with_first([](bool f, float& x) { Inv_Gaussian_Deviate(0.0f, 3.0f, f, x); })},
      {"invgauss_0.5_1", with_first([](bool f, float& x) { Inv_Gaussian_Deviate(0.5f, 1.0f, f, x); })},
      {"invgauss_2_0.2", with_first([](bool f, float& x) { Inv_Gaussian_Deviate(2.0f, 0.2f, f, x); })},
      {"vonmises_0.3", with_first([](bool f, float& x) { random_von_Mises(0.3f, f, x); })},
      {"vonmises_2", with_first([](bool f, float& x) { random_von_Mises(2.0f, f, x); })},
      {"vonmises_9.5", with_first([](bool f, float& x) { random_von_Mises(9.5f, f, x); })},
  };
  const double crit = reference().crit.at(19);
  int i = 0;
  for (const auto& c : cases) {
    ++i;
    runtime::Set_Random_Seed(4000 + i, 31 * i);
    const std::string ref = c.ref;
    // Starting from reversed infinities lets the first draw set both ends.
    float lo = INFINITY, hi = -INFINITY;
    // The wrapper records the extremes while the draws pass on to the chi-square count, so the
    // range checks below cover the same sample without drawing again.
    const double chi2 = random_test::chi_square_continuous(ref, [&] {
      const float x = c.draw();
      lo = std::min(lo, x), hi = std::max(hi, x);
      return x;
    });
    EXPECT_LT(chi2, crit) << "case " << i << " against " << ref;
    // rfind with position 0 can match only at the start, which makes it a prefix test on the ref
    // name. The t distributions match none of the three tests because they are unbounded on both
    // sides.
    if (ref.rfind("beta", 0) == 0) {
      EXPECT_TRUE(lo >= 0 && hi <= 1) << ref;
    }
    if (ref.rfind("vonmises", 0) == 0) {
      EXPECT_TRUE(lo >= -pi_f && hi <= pi_f) << ref;
    }
    if (ref.rfind("gamma", 0) == 0 || ref.rfind("chi2", 0) == 0 || ref.rfind("invgauss", 0) == 0) {
      EXPECT_GE(lo, 0.0f) << ref;
    }
  }
}

// Gamma with shape 1 is the exponential distribution, and chi-square with 2 degrees of freedom is
// twice that. The three sequences start from one seed and must agree bit for bit, so the routines
// have to use the same uniforms, even with `first` true on each call.
TEST(RandomShaped, UnitShapesAreExponential) {
  runtime::Set_Random_Seed(71, 72);
  const auto e = sequence([] { float x; Exponential_Deviate(x); return x; }, 100);
  runtime::Set_Random_Seed(71, 72);
  EXPECT_EQ(sequence([] { float x; Gamma_Deviate(1.0f, true, x); return x; }, 100), e);
  runtime::Set_Random_Seed(71, 72);
  const auto c = sequence([] { float x; Chi_Square_Deviate(2, true, x); return x; }, 100);
  // Exact equality is fair here because doubling a binary float loses nothing short of overflow.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(c[i], 2.0f * e[i]);
}

TEST(RandomShaped, GammaRoutinesShareTheirKeptValues) {
  // s = 2 with `first` false after a set-up with s = 5 draws shape 5, in
  // whichever of the three routines the set-up was made.
  auto shape5 = [] {
    // Builds the reference sequence: one draw with a set-up and 200 without. The comma operator
    // finishes each draw before x is stored.
    float x;
    Gamma_Deviate(5.0f, true, x);
    std::vector<float> v{x};
    for (int i = 0; i < 200; ++i) Gamma_Deviate(5.0f, false, x), v.push_back(x);
    return v;
  };
  runtime::Set_Random_Seed(90, 1);
  const auto want = shape5();

  runtime::Set_Random_Seed(90, 1);
  float x;
  Gamma_Deviate_Large_Shape(5.0f, true, x);
  std::vector<float> got{x};
  // The 2 passed here only has to select the routine for shapes above 1; the kept values still
  // belong to shape 5. If s were used for more than that choice, the sequences would part.
  for (int i = 0; i < 200; ++i) Gamma_Deviate(2.0f, false, x), got.push_back(x);
  EXPECT_EQ(got, want);

  runtime::Set_Random_Seed(90, 1);
  Gamma_Deviate(5.0f, true, x);
  got = {x};
  // 4 degrees of freedom mean shape 2, which again leads to the large-shape routine and its kept
  // 5. Chi-square returns twice the gamma value, so halving recovers it exactly.
  for (int i = 0; i < 200; ++i) Chi_Square_Deviate(4, false, x), got.push_back(x / 2.0f);
  EXPECT_EQ(got, want);

  // The small-shape values are separate: s = 0.3 then s = 0.7 without `first`.
  runtime::Set_Random_Seed(91, 1);
  // One draw with a set-up and 49 without, which is why the loop below starts at 1 after storing
  // its first value.
  const auto small = sequence(with_first([](bool f, float& y) { Gamma_Deviate(0.3f, f, y); }), 50);
  runtime::Set_Random_Seed(91, 1);
  Gamma_Deviate_Small_Shape(0.3f, true, x);
  got = {x};
  // 0.7 is below 1 and so selects the small-shape routine, which goes on with the values kept for
  // 0.3. The large-shape set-up made earlier in this test must not interfere.
  for (int i = 1; i < 50; ++i) Gamma_Deviate(0.7f, false, x), got.push_back(x);
  EXPECT_EQ(got, small);
}

TEST(RandomShaped, SetUpRules) {
  // T_Deviate redoes its set-up only for a new m; m = 1 uses G = 1.
  float x;
  T_Deviate(1, x);
  // The kept m is what decides whether the next call needs a set-up, so it must always match the
  // other kept values.
  EXPECT_EQ(kept::t.m, 1);
  EXPECT_EQ(kept::t.g, 1.0f);
  T_Deviate(3, x);
  EXPECT_EQ(kept::t.m, 3);
  kept::t.a = -99.0f;  // a marker that only a set-up would overwrite
  T_Deviate(3, x);
  EXPECT_EQ(kept::t.a, -99.0f);
  T_Deviate(4, x);
  EXPECT_NE(kept::t.a, -99.0f);

  // Beta with equal shapes does not swap; von Mises with k = 0.5 uses one
  // interval, with 9.5 twenty.
  Beta_Deviate(2.0f, 2.0f, true, x);
  EXPECT_FALSE(kept::beta.swap);
  Beta_Deviate(2.0f, 5.0f, true, x);
  EXPECT_TRUE(kept::beta.swap);
  random_von_Mises(0.5f, true, x);
  // The interval counts seen here and in the next test, 7 for k = 3 and 20 for k = 9.5, fit 2k +
  // 1; k = 0.5 is the single-interval case instead.
  EXPECT_EQ(kept::von_mises.nk, 1);
  EXPECT_EQ(kept::von_mises.x[1], pi_f);
  random_von_Mises(9.5f, true, x);
  EXPECT_FALSE(Random_Error_State.flag);
  EXPECT_EQ(kept::von_mises.nk, 20);
  // Interval ends run from x[0] to x[nk] and the probabilities from p[0] to p[nk - 1], so the last
  // end has index 20 but the last probability 19. The final end must be exactly pi in float, or
  // draws could miss part of the range or leave it.
  EXPECT_EQ(kept::von_mises.x[20], pi_f);
  float sum = 0;
  for (int j = 0; j < 20; ++j) sum += kept::von_mises.p[j];
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

TEST(RandomShaped, FirstFalseWithoutASetUpPerformsIt) {
  // With no set-up made, a call with `first` false sets up from its own
  // parameters instead of drawing from zero kept values (which would loop).
  kept::gamma_large = {};
  kept::gamma_small = {};
  kept::beta = {};
  kept::inv_gaussian = {};
  kept::von_mises = {};
  // Each entry pairs a call with a test of the structure it should fill. Where a field is
  // compared, its value comes from the call's own parameter: b = 5 - 1 = 4 for the large shape and
  // a = 1 - 0.4 for the small one.
  const struct {
    const char* name;
    std::function<void(float&)> call;
    std::function<bool()> valid;
  } cases[] = {
      {"large shape", [](float& x) { Gamma_Deviate_Large_Shape(5.0f, false, x); },
       [] { return kept::gamma_large.valid && kept::gamma_large.b == 4.0f; }},
      {"small shape", [](float& x) { Gamma_Deviate(0.4f, false, x); },
       [] { return kept::gamma_small.valid && kept::gamma_small.a == 1.0f - 0.4f; }},
      {"beta", [](float& x) { Beta_Deviate(2.0f, 3.0f, false, x); }, [] { return kept::beta.valid; }},
      {"inverse Gaussian", [](float& x) { Inv_Gaussian_Deviate(1.0f, 2.0f, false, x); },
       [] { return kept::inv_gaussian.valid; }},
      {"von Mises", [](float& x) { random_von_Mises(3.0f, false, x); },
       [] { return kept::von_mises.valid && kept::von_mises.nk == 7; }},
  };
  for (const auto& c : cases) {
    // -1 marks an unwritten result; the gamma, beta and inverse Gaussian draws cannot be negative.
    float x = -1;
    c.call(x);
    EXPECT_FALSE(Random_Error_State.flag) << c.name;
    EXPECT_TRUE(std::isfinite(x) && x != -1) << c.name;
    EXPECT_TRUE(c.valid()) << c.name;
  }
  // ... and such a set-up tests its parameters as a `first` call does.
  kept::von_mises = {};
  // k = 12 is outside the accepted range. The structure was emptied first because a valid set-up
  // would let a call with `first` false go on without looking at k.
  float x = 8;
  random_von_Mises(12.0f, false, x);
  // The message is stored with trailing blanks, which are cut off before the comparison.
  EXPECT_EQ(runtime::Trim_Right(Random_Error_State.message.view()), "Error in argument k for random_von_Mises");
  EXPECT_EQ(x, 8.0f);
}

TEST(RandomShaped, FailedSetUpKeepsTheLastGoodOne) {
  float x;
  Inv_Gaussian_Deviate(1.0f, 2.0f, true, x);
  // A copy, not a reference: the failing call must be compared with the values as they were before
  // it.
  const kept::Inv_Gaussian_Setup good = kept::inv_gaussian;
  Inv_Gaussian_Deviate(1e7f, 1e10f, true, x);  // "The Value Of H Is Too Large", after c and d
  ASSERT_TRUE(Random_Error_State.flag);
  // The failure is found only after some of the new values have been worked out. None of them may
  // reach the kept structure, or later draws would mix two parameter sets.
  EXPECT_EQ(kept::inv_gaussian.c, good.c);
  EXPECT_EQ(kept::inv_gaussian.d, good.d);
  EXPECT_EQ(kept::inv_gaussian.r, good.r);

  Gamma_Deviate_Small_Shape(0.5f, true, x);
  const kept::Gamma_Small_Setup small = kept::gamma_small;
  // 1e-39 is positive but below the smallest normal float, about 1.18e-38, so it passes a test for
  // zero and fails a later one.
  Gamma_Deviate_Small_Shape(1e-39f, true, x);  // "Too Small", after a and p
  ASSERT_TRUE(Random_Error_State.flag);
  EXPECT_EQ(kept::gamma_small.a, small.a);
  EXPECT_EQ(kept::gamma_small.p, small.p);
}

// `first` is true in the entries that take it, so that the parameters are examined even when an
// earlier test left a valid set-up. Chi-square reports the gamma messages because it works through
// shape ndf / 2: -3 becomes -1.5. NaN is refused although it compares false with everything, so a
// plain test for s <= 0 would let it through.
TEST(RandomShaped, FailuresGiveTheirMessagesAndLeaveTheResult) {
  const struct {
    const char* call;
    std::function<void(float&)> f;
    const char* message;
  } cases[] = {
      {"Gamma s=0", [](float& x) { Gamma_Deviate(0.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"Gamma s=-1", [](float& x) { Gamma_Deviate(-1.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"Gamma s=NaN", [](float& x) { Gamma_Deviate(NAN, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"Gamma s=inf", [](float& x) { Gamma_Deviate(INFINITY, true, x); }, "Impermissible Shape Parameter Value"},
      {"Chi2 ndf=0", [](float& x) { Chi_Square_Deviate(0, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"Chi2 ndf=-3", [](float& x) { Chi_Square_Deviate(-3, true, x); }, "Shape Parameter Value Must Be Positive"},
      {"Large s=1", [](float& x) { Gamma_Deviate_Large_Shape(1.0f, true, x); }, "Impermissible Shape Parameter Value"},
      {"Large s=3e38", [](float& x) { Gamma_Deviate_Large_Shape(3e38f, true, x); },
       "Impermissible Shape Parameter Value"},
      {"Small s=0", [](float& x) { Gamma_Deviate_Small_Shape(0.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {"Small s=1", [](float& x) { Gamma_Deviate_Small_Shape(1.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {"Small s=1e-39", [](float& x) { Gamma_Deviate_Small_Shape(1e-39f, true, x); },
       "Shape Parameter Value Too Small"},
      {"Gamma s=1e-39", [](float& x) { Gamma_Deviate(1e-39f, true, x); }, "Shape Parameter Value Too Small"},
      {"Beta aa=0", [](float& x) { Beta_Deviate(0.0f, 1.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
      {"Beta bb=-1", [](float& x) { Beta_Deviate(1.0f, -1.0f, true, x); },
       "Impermissible Shape Parameter Value(s)"},
      {"Beta 1e30,1e30", [](float& x) { Beta_Deviate(1e30f, 1e30f, true, x); },
       "Impermissible Shape Parameter Value(s)"},
      {"T m=0", [](float& x) { T_Deviate(0, x); }, "Impermissible Degrees Of Freedom"},
      {"IG h=0 b=0", [](float& x) { Inv_Gaussian_Deviate(0.0f, 0.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"IG h=-1 b=1", [](float& x) { Inv_Gaussian_Deviate(-1.0f, 1.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"IG h=1 b=1e-19", [](float& x) { Inv_Gaussian_Deviate(1.0f, 1e-19f, true, x); },
       "The Ratio H:B Is Too Small"},
      {"IG h=0 b=1e-38", [](float& x) { Inv_Gaussian_Deviate(0.0f, 1e-38f, true, x); },
       "The Value Of B Is Too Small"},
      {"IG h=1e7 b=1e10", [](float& x) { Inv_Gaussian_Deviate(1e7f, 1e10f, true, x); },
       "The Value Of H Is Too Large"},
      {"IG h=1 b=1e30", [](float& x) { Inv_Gaussian_Deviate(1.0f, 1e30f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"von Mises k=-1", [](float& x) { random_von_Mises(-1.0f, true, x); },
       "Error in argument k for random_von_Mises"},
      {"von Mises k=10", [](float& x) { random_von_Mises(10.0f, true, x); },
       "Error in argument k for random_von_Mises"},
      {"von Mises k=1e30", [](float& x) { random_von_Mises(1e30f, true, x); },
       "Error in argument k for random_von_Mises"},
  };
  for (const auto& c : cases) {
    // 123.25 has an exact float form, so the comparison after the call detects any write to x.
    float x = 123.25f;
    c.f(x);
    EXPECT_TRUE(Random_Error_State.flag) << c.call;
    EXPECT_EQ(Random_Error_State.message.view(), random_test::padded(c.message)) << c.call;
    EXPECT_EQ(x, 123.25f) << c.call;
  }
  // A good call clears the state.
  float x;
  random_von_Mises(9.5f, true, x);
  EXPECT_FALSE(Random_Error_State.flag);
  // A cleared message is 150 blanks, not an empty string.
  EXPECT_EQ(Random_Error_State.message.view(), std::string(150, ' '));
}

// Parameters near the ends of the accepted range must neither fail nor loop for ever. For t the
// bounds are infinite, so the range check there only rules out NaN.
TEST(RandomShaped, ExtremeButValidParametersEnd) {
  runtime::Set_Random_Seed(3, 3);
  const struct {
    const char* name;
    std::function<void(bool, float&)> f;
    float lo, hi;
  } cases[] = {
      {"Beta(1e-30, 1e-30)", [](bool f, float& x) { Beta_Deviate(1e-30f, 1e-30f, f, x); }, 0, 1},
      {"Beta(1e-30, 5)", [](bool f, float& x) { Beta_Deviate(1e-30f, 5.0f, f, x); }, 0, 1},
      {"Beta(1e30, 5)", [](bool f, float& x) { Beta_Deviate(1e30f, 5.0f, f, x); }, 0, 1},
      {"Gamma(1e-30)", [](bool f, float& x) { Gamma_Deviate(1e-30f, f, x); }, 0, INFINITY},
      {"Gamma(1e30)", [](bool f, float& x) { Gamma_Deviate(1e30f, f, x); }, 0, INFINITY},
      {"t(2147483647)", [](bool, float& x) { T_Deviate(2147483647, x); }, -INFINITY, INFINITY},
      {"IG(1e8, 1e8)", [](bool f, float& x) { Inv_Gaussian_Deviate(1e8f, 1e8f, f, x); }, 0, INFINITY},
      {"von Mises(9.9999)", [](bool f, float& x) { random_von_Mises(9.9999f, f, x); }, -pi_f, pi_f},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 100; ++i) {
      // NaN fails both comparisons below, so a call that did not write x is caught even where the
      // bounds are infinite.
      float x = NAN;
      // Only the first of the 100 draws makes the set-up; the others show that the kept values
      // remain usable.
      c.f(i == 0, x);
      ASSERT_FALSE(Random_Error_State.flag) << c.name;
      ASSERT_TRUE(x >= c.lo && x <= c.hi) << c.name << ": " << x;
    }
  }
  // The largest uniform as the interval choice of von Mises, whose float
  // probabilities may sum to just under it.
  for (float k : {2.0f, 9.5f}) {
    float x;
    random_von_Mises(k, true, x);
    // Placed after the set-up call, which makes a draw of its own and would use up the prepared
    // uniform. The search must still settle on an interval when the probabilities add up to less
    // than that uniform.
    random_test::seed_first_uniform_max();
    x = NAN;
    random_von_Mises(k, false, x);
    EXPECT_TRUE(x >= -pi_f && x <= pi_f) << k;
  }
}

TEST(RandomShaped, IntegrateExpKCosMatchesBessel) {
  // Over the intervals of the von Mises set-up the rule adds up to the
  // integral of exp(k cos t) over [0, pi], which is pi I0(k).
  for (float k : {0.75f, 2.0f, 9.5f}) {
    float x;
    // Called for its set-up alone; the drawn x is not used. It fills the interval ends that the
    // loop below integrates over.
    random_von_Mises(k, true, x);
    const auto& vm = kept::von_mises;
    double sum = 0;
    for (int j = 1; j <= vm.nk; ++j) {
      float r;
      // r is the integral over one interval, from x[j - 1] to x[j]. Because neighbouring intervals
      // share an end, the results cover 0 to pi without gap or overlap and can simply be added.
      Integrate_Exp_K_Cos(vm.x[j - 1], vm.x[j], r, k);
      sum += r;
    }
    const double exact = 3.141592653589793 * std::cyl_bessel_i(0.0, static_cast<double>(k));
    // The tolerance is relative because the integral grows quickly with k. For k = 2, I0 is about
    // 2.2796, so the exact value is about 7.1615 and the permitted error about 1.4e-5.
    EXPECT_NEAR(sum, exact, 2e-6 * exact) << k;
  }
}
