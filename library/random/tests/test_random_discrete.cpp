/*
 * Checks the Poisson, binomial and negative binomial generators, the binomial probability function
 * and the log-gamma function. Distribution tests seed the runtime generator, draw repeatedly and
 * hold a chi-square statistic to a tabulated limit; exact tests replay one seed through two routes
 * and expect equal sequences. The binomial routines hold their set-up in kept globals and the
 * negative binomial reports through a global error state. Order therefore matters: a set-up call
 * normally precedes draws with `first` false, and the error state is read straight after the call
 * it belongs to.
 */
#include "library/random/random_discrete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "library/random/random_kept.h"
#include "library/random/tests/random_test_support.h"
#include "platform/runtime/uniform_random.h"

using namespace qv;

using namespace deviates;
using random_test::sequence;
using random_test::draws;

namespace {

// Turns a routine with a first-call flag into a plain draw function. The flag sits behind a
// shared_ptr because std::function copies its target: copies of the draw share one flag, so only
// the first draw among them asks for a set-up.
std::function<int()> with_first(std::function<void(bool, int&)> f) {
  auto first = std::make_shared<bool>(true);
  return [f, first] {
    int k = 0;
    f(*first, k);
    *first = false;
    return k;
  };
}

}  // namespace

// Entries with the same ref hold different routines to the same reference bins, so a direct
// routine and its alternative must both fit one distribution.
TEST(RandomDiscrete, DeviatesFollowTheirDistributions) {
  const struct {
    const char* ref;
    std::function<int()> draw;
  } cases[] = {
      {"poisson_0.5", [] { int k; return Poisson_By_Products(0.5f, k); }},
      {"poisson_5", [] { int k; return Poisson_By_Products(5.0f, k); }},
      {"poisson_29.9", [] { int k; return Poisson_By_Products(29.9f, k); }},
      {"poisson_29.9", [] { int k; Poisson_Deviate(29.9f, k); return k; }},
      // pp = 0.9: inversion for p = 0.1 (n p = 10), returning 100 - ix
      {"binomial_100_0.9", with_first([](bool f, int& k) { Binomial_Deviate(100, 0.9f, f, k); })},
      {"binomial_1000_0.5", with_first([](bool f, int& k) { Binomial_Deviate(1000, 0.5f, f, k); })},  // BTPE
      {"binomial_50_0.3", with_first([](bool f, int& k) { Binomial_Deviate_From_Mode(50, 0.3f, f, k); })},
      {"binomial_1000_0.5", with_first([](bool f, int& k) { Binomial_Deviate_From_Mode(1000, 0.5f, f, k); })},
      {"negbinomial_2.5_0.4", [] { int k = -1; Neg_Binomial_Deviate(2.5f, 0.4f, k); return k; }},
      // p > 0.7: three geometric counts, then 0.3 by inversion
      {"negbinomial_3.3_0.8", [] { int k = -1; Neg_Binomial_Deviate(3.3f, 0.8f, k); return k; }},
  };
  int i = 0;
  for (const auto& c : cases) {
    ++i;
    // Seeding from the case number gives repeatable streams, (7001, 13) for the first case and
    // (7002, 26) for the second. Inserting an entry shifts the seeds of those after it.
    runtime::Set_Random_Seed(7000 + i, 13 * i);
    const double chi2 = random_test::chi_square_discrete(c.ref, c.draw);
    EXPECT_LT(chi2, random_test::reference().bins_crit.at(c.ref)) << "case " << i << " against " << c.ref;
  }
}

// The means sit on both sides of the switching points: 29.9 must use products, 30 and 86.9 method
// 2 with transform 1, 87 and 499 method 3 with transform 1, and 500 method 2 with transform 0.
TEST(RandomDiscrete, PoissonDeviateSwitchesMethodByMean) {
  const struct {
    float mean;
    std::function<int()> same;
  } cases[] = {
      {29.9f, [] { int k; return Poisson_By_Products(29.9f, k); }},
      {30.0f, [] { int k; Poisson_Normal_Approx(30.0f, 2, 1, k); return k; }},
      {86.9f, [] { int k; Poisson_Normal_Approx(86.9f, 2, 1, k); return k; }},
      {87.0f, [] { int k; Poisson_Normal_Approx(87.0f, 3, 1, k); return k; }},
      {499.0f, [] { int k; Poisson_Normal_Approx(499.0f, 3, 1, k); return k; }},
      {500.0f, [] { int k; Poisson_Normal_Approx(500.0f, 2, 0, k); return k; }},
  };
  for (const auto& c : cases) {
    runtime::Set_Random_Seed(17, 4);
    const auto want = sequence(c.same, 200);
    // Going back to the same seed allows an exact comparison; a route that used a different number
    // of uniforms would drift out of step.
    runtime::Set_Random_Seed(17, 4);
    EXPECT_EQ(sequence([&] { int k; Poisson_Deviate(c.mean, k); return k; }, 200), want) << c.mean;
  }
}

TEST(RandomDiscrete, PoissonApproximationsKeepMeanAndVariance) {
  for (float mean : {30.0f, 60.0f, 87.0f, 200.0f, 500.0f, 5000.0f}) {
    runtime::Set_Random_Seed(123, static_cast<int>(mean));
    double s = 0, ss = 0;
    int lowest = INT_MAX;
    for (int i = 0; i < draws; ++i) {
      int k;
      Poisson_Deviate(mean, k);
      s += k, ss += static_cast<double>(k) * k;
      lowest = std::min(lowest, k);
    }
    // The sums are double because at mean 5000 a square is near 25 million, while the difference
    // taken here is only about 5000.
    const double m = s / draws, var = ss / draws - m * m;
    // The square-root transform is built to be off by about -0.08.
    const double tol = mean < 500 ? 0.25 : 4 * std::sqrt(mean / draws);
    // Below 500 the fixed 0.25 leaves room for that bias. From 500 on the bound is four standard
    // errors, as a Poisson variance equals its mean.
    EXPECT_NEAR(m, mean, tol) << mean;
    EXPECT_NEAR(var, mean, 0.03 * mean) << mean;
    EXPECT_GE(lowest, 0) << mean;
  }
}

TEST(RandomDiscrete, PoissonCountsAreNeverNegativeOrUndefined) {
  // Means <= 0 (a negative calculated intensity) and NaN give 0.
  for (float mean : {-2.7f, -0.5f, 0.0f, -INFINITY, NAN}) {
    for (int i = 0; i < 100; ++i) {
      // -9 is no possible count, so a call that returned without writing k would fail.
      int k = -9;
      Poisson_Deviate(mean, k);
      ASSERT_EQ(k, 0) << mean;
    }
  }
  // Counts beyond 32 bits saturate instead of converting out of range.
  for (float mean : {3e9f, 1e30f, INFINITY}) {
    int k = -9;
    Poisson_Deviate(mean, k);
    EXPECT_EQ(k, INT_MAX) << mean;
  }
  // The product method on a mean whose e^-mean underflows hands over.
  runtime::Set_Random_Seed(9, 9);
  double s = 0;
  for (int i = 0; i < 1000; ++i) {
    int k = -1;
    // The count comes back both as the return value and through k. The mean of the 1000 counts is
    // then allowed 4 * sqrt(0.2), about 1.8.
    const int v = Poisson_By_Products(200.0f, k);
    ASSERT_EQ(v, k);
    s += v;
  }
  EXPECT_NEAR(s / 1000, 200, 4 * std::sqrt(200.0 / 1000));

  // The approximation never goes below 0, whatever its inputs.
  runtime::Set_Random_Seed(10, 10);
  // Calls the approximation directly, past the choice made by Poisson_Deviate, so that it meets
  // small, negative and NaN means. Transform 2 must give 0 for each of these means.
  for (int method : {1, 2, 3})
    for (int transform : {-1, 0, 1, 2})
      for (float mean : {0.01f, 0.5f, -4.0f, NAN}) {
        for (int i = 0; i < 200; ++i) {
          int k = -9;
          Poisson_Normal_Approx(mean, method, transform, k);
          ASSERT_GE(k, 0) << mean << " " << method << " " << transform;
          if (transform == 2) {
            ASSERT_EQ(k, 0);
          }
        }
      }
}

TEST(RandomDiscrete, BinomialRangesAndDefinedValues) {
  // No inversion result above 110, even where 110 is a plausible count.
  runtime::Set_Random_Seed(1, 2);
  int most = 0;
  for (int i = 0; i < 2000; ++i) {
    int k;
    Binomial_Deviate(3000, 0.01f, i == 0, k);  // n p = 30: inversion
    most = std::max(most, k);
  }
  EXPECT_LE(most, 110);
  // The standard deviation is about 5.45 around a mean of 30, so 2000 draws are practically sure
  // to pass 40. This shows that the draws do spread upwards below the cap.
  EXPECT_GT(most, 40);

  const struct {
    int n;
    float pp;
    int lo, hi;
  } cases[] = {
      {-5, 0.5f, 0, 0},   {10, -0.1f, 0, 0},   {10, 1.5f, 0, 0},  {10, NAN, 0, 0},
      {0, 0.3f, 0, 0},    {10, 0.0f, 0, 0},    {10, 1.0f, 10, 10}, {3, 0.5f, 0, 3},
      {1, 0.999f, 0, 1},  {1000000, 0.5f, 0, 1000000},
  };
  for (int i = 0; i < 200; ++i) {  // BTPE at the top of the integer range
    int k = -9;
    Binomial_Deviate(INT_MAX, 0.5f, i == 0, k);
    // Any int is at most INT_MAX, so only the lower bound can tell something here.
    ASSERT_GE(k, 0);
  }
  for (const auto& c : cases) {
    for (int i = 0; i < 200; ++i) {
      int k = -9;
      // `first` stays true because a kept set-up could belong to the previous case. Resetting k
      // before both calls keeps one routine's result from passing for the other's.
      Binomial_Deviate(c.n, c.pp, true, k);
      ASSERT_TRUE(k >= c.lo && k <= c.hi) << c.n << " " << c.pp << ": " << k;
      k = -9;
      Binomial_Deviate_From_Mode(c.n, c.pp, true, k);
      ASSERT_TRUE(k >= c.lo && k <= c.hi) << "from mode " << c.n << " " << c.pp << ": " << k;
    }
  }
}

TEST(RandomDiscrete, BinomialFirstFalseWithoutASetUpPerformsIt) {
  // Emptying the kept structures removes whatever set-up earlier tests left behind.
  kept::binomial = {};
  kept::binomial_mode = {};
  int k = -1;
  Binomial_Deviate(50, 0.3f, false, k);
  EXPECT_TRUE(kept::binomial.valid);
  EXPECT_EQ(kept::binomial.xnp, 50 * 0.3f);
  EXPECT_TRUE(k >= 0 && k <= 50);
  k = -1;
  Binomial_Deviate_From_Mode(50, 0.3f, false, k);
  EXPECT_TRUE(kept::binomial_mode.valid);
  // The mode is the whole part of (n + 1) p = 51 * 0.3 = 15.3.
  EXPECT_EQ(kept::binomial_mode.m, 15);
  EXPECT_TRUE(k >= 0 && k <= 50);
}

TEST(RandomDiscrete, BinomialFromModeRules) {
  // A first uniform below the mode's probability returns the mode.
  int k;
  Binomial_Deviate_From_Mode(40, 0.25f, true, k);
  const int mode = kept::binomial_mode.m;
  EXPECT_EQ(mode, 10);
  float p;
  Binomial_Probability(40, 0.25f, 10, p);
  EXPECT_NEAR(kept::binomial_mode.pm, p, 1e-6f);
  // Seeding has to follow the set-up call, which draws a count itself and would use up the
  // prepared uniform. The next call passes `first` as false to work from the kept values.
  random_test::seed_first_uniform_zero();
  k = -1;
  Binomial_Deviate_From_Mode(40, 0.25f, false, k);
  EXPECT_EQ(k, mode);

  // A search that passes both ends starts again: with the largest uniform
  // the single-precision probabilities of (100, 0.5) sum to less than it.
  for (auto [n, pp] : {std::pair{100, 0.5f}, {20, 0.1f}, {500, 0.9f}}) {
    Binomial_Deviate_From_Mode(n, pp, true, k);
    random_test::seed_first_uniform_max();
    k = -1;
    Binomial_Deviate_From_Mode(n, pp, false, k);
    EXPECT_TRUE(k >= 0 && k <= n) << n << " " << pp;
  }
  // Kept values whose probabilities add up to 0.27 only: every uniform
  // above that passes both ends, and the search still ends inside 0..n.
  kept::binomial_mode = {2, 0.1f, 1.0f, true};
  // From 0.1 at the mode 2, the counts 1 and 3 get 0.1 * 2/3 = 0.067 each, and 0 and 4 get a
  // quarter of that, 0.017. These altered values stay behind, so a later user must set up again.
  runtime::Set_Random_Seed(4, 4);
  for (int i = 0; i < 1000; ++i) {
    k = -1;
    Binomial_Deviate_From_Mode(4, 0.5f, false, k);
    ASSERT_TRUE(k >= 0 && k <= 4) << k;
  }
}

TEST(RandomDiscrete, BinomialProbability) {
  float p;
  Binomial_Probability(10, 0.5f, 3, p);
  // C(10, 3) = 120 of the 2^10 = 1024 equally likely outcomes.
  EXPECT_NEAR(p, 120.0f / 1024.0f, 1e-7f);
  double sum = 0;
  for (int k = 0; k <= 30; ++k) {
    Binomial_Probability(30, 0.3f, k, p);
    sum += p;
  }
  EXPECT_NEAR(sum, 1.0, 1e-5);
  // Zero powers contribute 1.
  Binomial_Probability(7, 0.0f, 0, p);
  EXPECT_EQ(p, 1.0f);
  Binomial_Probability(7, 1.0f, 7, p);
  EXPECT_EQ(p, 1.0f);
}

TEST(RandomDiscrete, NegBinomialFailuresAndEdges) {
  const struct {
    float sk, p;
    const char* message;
  } failures[] = {
      {0.0f, 0.5f, "impermissible distribution parameter values"},
      {-1.0f, 0.5f, "impermissible distribution parameter values"},
      {2.0f, 0.0f, "impermissible distribution parameter values"},
      {2.0f, 1.0f, "impermissible distribution parameter values"},
      {NAN, 0.5f, "impermissible distribution parameter values"},
      {2.0f, NAN, "impermissible distribution parameter values"},
      {3e9f, 0.8f, "impermissible distribution parameter values"},
      {200.0f, 0.5f, " P Is Too Large For This Value Of Sk"},  // (1/2)^200 underflows
      {80.0f, 0.7f, " P Is Too Large For This Value Of Sk"},
  };
  for (const auto& c : failures) {
    // 77 is a marker: a rejected call must leave k as it was.
    int k = 77;
    Neg_Binomial_Deviate(c.sk, c.p, k);
    EXPECT_TRUE(Random_Error_State.flag) << c.sk << " " << c.p;
    EXPECT_EQ(Random_Error_State.message.view(), random_test::padded(c.message)) << c.sk << " " << c.p;
    EXPECT_EQ(k, 77);
  }
  // A good call clears the state.
  int k = -1;
  // The probability of a zero count is (1 - p)^sk. Here 0.3^72 is about 2.3e-38, still a normal
  // float, while 0.3^80 from the table, about 1.5e-42, is below that range.
  Neg_Binomial_Deviate(72.0f, 0.7f, k);
  EXPECT_FALSE(Random_Error_State.flag);
  EXPECT_GE(k, 0);

  // The largest uniform, where the single-precision probabilities sum short
  // of it, still ends.
  for (auto [sk, p] : {std::pair{2.0f, 0.1f}, {0.5f, 0.6f}, {10.0f, 0.6f}}) {
    // There is no `first` argument, so no set-up call comes before the seeding. With p at most 0.7
    // the prepared uniform goes to the inversion, not to a geometric count.
    random_test::seed_first_uniform_max();
    k = -1;
    Neg_Binomial_Deviate(sk, p, k);
    EXPECT_FALSE(Random_Error_State.flag);
    EXPECT_GE(k, 0) << sk << " " << p;
  }
}

TEST(RandomDiscrete, LogGamma) {
  // At 1 and 2 the logarithm really is 0; at 0 and the negative integers, where Gamma has poles, 0
  // is the value returned by convention.
  for (double x : {1.0, 2.0, 0.0, -1.0, -2.0, -7.0}) EXPECT_EQ(Log_Gamma(x), 0.0) << x;
  EXPECT_NEAR(Log_Gamma(0.5), 0.5 * std::log(3.141592653589793), 1e-14);
  // The negative arguments lie where Gamma is positive, such as Gamma(-1.5) = 2.36, so the real
  // logarithm exists and equals std::lgamma, which takes the absolute value.
  for (double x : {1e-5, 0.1, 0.5, 1.5, 3.0, 7.25, 10.0, 10.5, 11.0, 25.0, 170.3, 1e5, 1e300, -1.5, -3.5, -9.5}) {
    const double want = std::lgamma(x);
    EXPECT_NEAR(Log_Gamma(x), want, 1e-12 * std::fabs(want)) << x;
  }
  // ln of a negative Gamma(x) is not real.
  EXPECT_TRUE(std::isnan(Log_Gamma(-0.5)));
}
