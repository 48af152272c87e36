/*
 * Checks the normal, exponential, Cauchy, Weibull and multivariate normal deviates, the random
 * permutation, the per-thread error state and the console seeding routine. The uniform source
 * keeps its state between calls, so checks that compare samples or sequences seed it first, which
 * makes each verdict repeatable. Distribution checks reduce many draws to a chi-square or sample
 * moments and compare them with a limit. The other checks put marker values in the outputs before
 * a call, so that a result left alone can be told from one written.
 */
#include "library/random/random_deviates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "library/random/tests/random_test_support.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"

using namespace qv;

using namespace deviates;
using random_test::draws;
using random_test::reference;

namespace {

float leva() {
  float x;
  Normal_Deviate(x);
  return x;
}
// The start value matters: for a method other than 2 or 3 the routine leaves x alone, and this
// would otherwise return an uninitialised float.
float by_method(int m) {
  float x = 0;
  Normal_Deviate_By_Method(m, x);
  return x;
}

}  // namespace

TEST(RandomDeviates, ContinuousDeviatesFollowTheirDistributions) {
  const struct {
    const char* ref;
    std::function<float()> draw;
  } cases[] = {
      {"normal", leva},
      {"normal", [] { return by_method(2); }},
      {"normal", [] { return by_method(3); }},
      {"exponential", [] { float x; Exponential_Deviate(x); return x; }},
      {"cauchy", [] { float x; Cauchy_Deviate(x); return x; }},
      {"weibull_0.5", [] { float x; Weibull_Deviate(0.5f, x); return x; }},
      {"weibull_2", [] { float x; Weibull_Deviate(2.0f, x); return x; }},
  };
  // Twenty equal-probability bins with a fixed total leave 19 degrees of freedom. The limit is the
  // chi-square value exceeded with probability 1e-3.
  const double crit = reference().crit.at(19);
  int i = 0;
  for (const auto& c : cases) {
    ++i;
    // The seed depends on the position in the table: the first case gets (1001, 77), the second
    // (1002, 154). Inserting a case in the middle reseeds those after it and so changes their
    // statistics.
    runtime::Set_Random_Seed(1000 + i, 77 * i);
    const double chi2 = random_test::chi_square_continuous(c.ref, c.draw);
    EXPECT_LT(chi2, crit) << "case " << i << " against " << c.ref;
  }
}

TEST(RandomDeviates, ZeroUniformNeverGivesAnInfiniteDeviate) {
  const struct {
    const char* name;
    std::function<float()> draw;
  } cases[] = {
      {"Leva", leva},
      {"Box-Muller", [] { return by_method(2); }},
      {"ratio of uniforms", [] { return by_method(3); }},
      {"exponential", [] { float x; Exponential_Deviate(x); return x; }},
      {"Weibull", [] { float x; Weibull_Deviate(0.5f, x); return x; }},
  };
  for (const auto& c : cases) {
    random_test::seed_first_uniform_zero();
    // Confirms that the seed pair still yields 0; otherwise the check below would pass without
    // testing anything. This draw uses up the zero, hence the second seeding.
    ASSERT_EQ(runtime::Random_Uniform(), 0.0f);
    random_test::seed_first_uniform_zero();
    EXPECT_TRUE(std::isfinite(c.draw())) << c.name;
  }
}

TEST(RandomDeviates, OtherMethodsAndBadWeibullShapeAreDocumentedValues) {
  for (int method : {0, 1, 4, -2}) {
    float x = 42.5f;
    Normal_Deviate_By_Method(method, x);
    EXPECT_EQ(x, 42.5f) << method;
  }
  // a <= 0 describes no distribution: NaN, and no uniform is used.
  for (float a : {0.0f, -1.0f, NAN}) {
    runtime::Set_Random_Seed(5, 6);
    float x = 1;
    Weibull_Deviate(a, x);
    EXPECT_TRUE(std::isnan(x)) << a;
    // If the call used no uniform, the next one is the first of the seed (5, 6), which the
    // reseeding below reproduces.
    const float next = runtime::Random_Uniform();
    runtime::Set_Random_Seed(5, 6);
    EXPECT_EQ(next, runtime::Random_Uniform()) << a;
  }
}

TEST(RandomDeviates, SameSeedSameSequence) {
  auto run = [] {
    std::vector<float> v;
    float x;
    int order[7];
    for (int i = 0; i < 50; ++i) {
      Normal_Deviate(x), v.push_back(x);
      Cauchy_Deviate(x), v.push_back(x);
      Normal_Deviate_By_Method(3, x), v.push_back(x);
      Random_Permutation(order, 7), v.push_back(static_cast<float>(order[0]));
    }
    return v;
  };
  runtime::Set_Random_Seed(12345, 67890);
  const auto a = run();
  runtime::Set_Random_Seed(12345, 67890);
  EXPECT_EQ(run(), a);
  // One seed word changed by 1 must already change the sequence, so the second word does take part
  // in the seeding.
  runtime::Set_Random_Seed(12345, 67891);
  EXPECT_NE(run(), a);
}

TEST(RandomDeviates, MultiNormalOneVariableIsMeanPlusSigmaZ) {
  const float mean[1] = {1.0f}, cov[1] = {4.0f};
  float factor[1], x[1];
  for (int i = 0; i < 20; ++i) {
    runtime::Set_Random_Seed(31, i);
    const float z = leva();
    runtime::Set_Random_Seed(31, i);
    int ier = -5;
    Multi_Normal_Deviate(1, mean, cov, factor, true, x, ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(factor[0], 2.0f);
    // Exact equality is intended: the factor of variance 4 is exactly 2, and reseeding makes the
    // routine draw the same z as Normal_Deviate, so x is 1 + 2z with the same rounding.
    EXPECT_EQ(x[0], 1.0f + z * 2.0f);
  }
}

TEST(RandomDeviates, MultiNormalSampleMomentsMatchTheCovariance) {
  // cov = [[4, 1.2, -0.6], [1.2, 2.25, 0.9], [-0.6, 0.9, 1]], packed upper by columns.
  const double c[3][3] = {{4, 1.2, -0.6}, {1.2, 2.25, 0.9}, {-0.6, 0.9, 1}};
  const float mean[3] = {1, -2, 0.5f};
  const float cov[6] = {4, 1.2f, 2.25f, -0.6f, 0.9f, 1};
  float factor[6], x[3];
  int ier = -1;
  runtime::Set_Random_Seed(2024, 11);
  double s[3] = {}, ss[3][3] = {};
  for (int k = 0; k < draws; ++k) {
    // Only the first call factorises cov; the remaining 99999 reuse the factor, which must
    // therefore stay untouched between calls.
    Multi_Normal_Deviate(3, mean, cov, factor, k == 0, x, ier);
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < 3; ++i) {
      s[i] += x[i] - mean[i];
      for (int j = 0; j < 3; ++j) ss[i][j] += (x[i] - mean[i]) * (x[j] - mean[j]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Four standard errors of the mean: for the first variable, of variance 4, 4 sqrt(4 / 100000)
    // is about 0.025.
    EXPECT_NEAR(s[i] / draws, 0.0, 4 * std::sqrt(c[i][i] / draws)) << i;
    for (int j = 0; j < 3; ++j) {
      // The product of two centred normals has variance c_ii c_jj + c_ij^2. For i = j = 0 that is
      // 16 + 16 = 32, so sigma is about 0.018 and the tolerance about 0.072.
      const double sigma = std::sqrt((c[i][i] * c[j][j] + c[i][j] * c[i][j]) / draws);
      EXPECT_NEAR(ss[i][j] / draws, c[i][j], 4 * sigma) << i << "," << j;
    }
  }
  // Without `first` the caller's factor is used and cov is not read.
  const float junk[6] = {-1, -1, -1, -1, -1, -1};
  ier = 7;
  // The negative diagonal of junk would give ier = 1 if it were factorised, so ier = 0 shows that
  // it was ignored.
  Multi_Normal_Deviate(3, mean, junk, factor, false, x, ier);
  EXPECT_EQ(ier, 0);
}

TEST(RandomDeviates, MultiNormalFailuresLeaveTheResults) {
  const float mean[2] = {1, 2};
  float factor[3] = {9, 9, 9}, x[2] = {-7, -7};
  int ier = 5;
  Reset_Random_Error();
  Multi_Normal_Deviate(0, mean, mean, factor, true, x, ier);
  EXPECT_TRUE(Random_Error_State.flag);
  EXPECT_EQ(Random_Error_State.message.view(), random_test::padded("Size Of Vector Is Non Positive"));
  EXPECT_EQ(ier, 5);
  Multi_Normal_Deviate(3, mean, mean, factor, true, x, ier);  // views of 2 and 3 for n = 3
  EXPECT_EQ(runtime::Trim_Right(Random_Error_State.message.view()), "Size Of Vector Exceeds The Array Extents");
  EXPECT_EQ(ier, 5);

  // Not positive definite: ier = 1, no error flag, x and factor unchanged.
  const std::vector<std::vector<float>> bad = {
      {-1, 0, 1},        // negative leading element
      {0, 1, 1},         // zero leading element, non-zero column
      {1, 2, 1},         // indefinite: second pivot -3
      {NAN, 0, 1},       // NaN
      {1, 1, 1 - 1e-7f}, // a tiny negative pivot
  };
  // These failures are reported the other way round from those above: ier is set and the flag is
  // clear. In the last matrix 1 - 1e-7f rounds to about 1 - 1.19e-7, so the second pivot is about
  // -1.19e-7 and must still be refused.
  for (const auto& cov : bad) {
    ier = 5;
    Multi_Normal_Deviate(2, mean, cov, factor, true, x, ier);
    EXPECT_EQ(ier, 1) << cov[0] << " " << cov[1] << " " << cov[2];
    EXPECT_FALSE(Random_Error_State.flag);
    EXPECT_EQ(x[0], -7.0f);
    EXPECT_EQ(x[1], -7.0f);
    EXPECT_EQ(factor[0], 9.0f);
  }
  const float minus_one[1] = {-1};
  float x1[1] = {3};
  Multi_Normal_Deviate(1, mean, minus_one, factor, true, x1, ier);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(x1[0], 3.0f);
}

TEST(RandomDeviates, MultiNormalSemidefiniteCovarianceGivesFiniteDeviates) {
  // Variable 2 is twice variable 1 (a zero second pivot with a zero column
  // below it), and variable 3 is fixed: cov = [[1, 2, 0], [2, 4, 0], [0, 0, 0]].
  const float mean[3] = {0, 1, 5};
  const float cov[6] = {1, 2, 4, 0, 0, 0};
  float factor[6], x[3];
  runtime::Set_Random_Seed(8, 9);
  for (int k = 0; k < 1000; ++k) {
    int ier = -1;
    Multi_Normal_Deviate(3, mean, cov, factor, true, x, ier);
    ASSERT_EQ(ier, 0);
    ASSERT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]));
    // The tolerance grows with x[0], because the single-precision rounding error does.
    EXPECT_NEAR(x[1], 1.0f + 2.0f * x[0], 1e-6f * (1 + std::fabs(x[0])));
    EXPECT_EQ(x[2], 5.0f);
  }
  // The factor is packed lower by columns, unlike cov, which is packed upper by columns: L(2,2) is
  // factor[3], while cov(2,2) is cov[2]. Here L(2,1) = 2 / 1 = 2 and the second pivot is 4 - 2 * 2
  // = 0.
  EXPECT_EQ(factor[0], 1.0f);  // L(1,1)
  EXPECT_EQ(factor[1], 2.0f);  // L(2,1)
  EXPECT_EQ(factor[3], 0.0f);  // L(2,2)
  EXPECT_EQ(factor[5], 0.0f);  // L(3,3)
}

TEST(RandomDeviates, RandomPermutationIsUniform) {
  int one[1] = {0};
  Random_Permutation(one, 1);
  EXPECT_EQ(one[0], 1);

  // All 120 orders of 5 equally often.
  std::map<std::vector<int>, long long> seen;
  runtime::Set_Random_Seed(55, 5);
  const int n_draws = 60000;
  for (int k = 0; k < n_draws; ++k) {
    // Starting from zeros shows that the routine writes 1..n itself and does not shuffle what it
    // is given.
    std::vector<int> order(5, 0);
    Random_Permutation(order, 5);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
    seen[order]++;
  }
  // The sum below runs only over orders that occurred, so a missing order would add nothing to it;
  // this count has to catch that. Each order is expected 60000 / 120 = 500 times.
  ASSERT_EQ(seen.size(), 120u);
  const double e = n_draws / 120.0;
  double chi2 = 0;
  for (const auto& [order, c] : seen) chi2 += (c - e) * (c - e) / e;
  EXPECT_LT(chi2, reference().crit.at(119));

  // n beyond the view is cut to it; n <= 0 writes nothing.
  int three[3] = {0, 0, 0};
  Random_Permutation(three, 10);
  std::sort(three, three + 3);
  EXPECT_EQ(std::vector<int>(three, three + 3), (std::vector<int>{1, 2, 3}));
  int none[2] = {-4, -4};
  Random_Permutation(none, 0);
  EXPECT_EQ(none[0], -4);
}

TEST(RandomDeviates, ErrorStateIsPerThreadAndUntouchedByUntestedRoutines) {
  Reset_Random_Error();
  float x = 0;
  int ier;
  Multi_Normal_Deviate(-1, lib::Vector_View<const float>(), lib::Vector_View<const float>(),
                       lib::Vector_View<float>(), true, lib::Vector_View<float>(), ier);
  ASSERT_TRUE(Random_Error_State.flag);
  Normal_Deviate(x);
  Exponential_Deviate(x);
  // A bad shape is answered with NaN alone, so the flag raised above must survive this call too.
  Weibull_Deviate(-1, x);
  EXPECT_TRUE(Random_Error_State.flag);  // untested routines leave it

  bool other_flag = true;
  // The new thread sees its own state, with the flag clear. Joining before other_flag is read
  // keeps the two threads from racing on it.
  std::thread([&] { other_flag = Random_Error_State.flag; }).join();
  EXPECT_FALSE(other_flag);
  Reset_Random_Error();
  EXPECT_FALSE(Random_Error_State.flag);
  EXPECT_EQ(Random_Error_State.message.view(), std::string(150, ' '));
}

TEST(RandomDeviates, SeedRandomNumbersPromptsReadsAndEchoes) {
  runtime::Connect_Unit_To_Memory(5, "12345 67890\n");
  runtime::Connect_Unit_To_Memory(6);
  EXPECT_EQ(Seed_Random_Numbers(), runtime::Io_Ok);
  EXPECT_EQ(runtime::Memory_Unit_Output(6),
            " Enter  2 integers for random no. seeds: \n"
            " Random no. seeds:      12345     67890\n");
  std::int32_t s1, s2;
  runtime::Get_Random_Seed(s1, s2);
  EXPECT_EQ(s1, 12345);
  EXPECT_EQ(s2, 67890);
  // The first deviate after seeding, kept to compare with the one drawn after the second seeding.
  const float a = leva();

  // Other units; the prompt stays on the console. Seeding again with the
  // same integers repeats the sequence.
  runtime::Connect_Unit_To_Memory(6);
  // The list read accepts a comma as separator and goes on to the next line for the second
  // integer.
  runtime::Connect_Unit_To_Memory(20, "12345,\n 67890\n");
  runtime::Connect_Unit_To_Memory(21);
  EXPECT_EQ(Seed_Random_Numbers(20, 21), runtime::Io_Ok);
  EXPECT_EQ(runtime::Memory_Unit_Output(6), " Enter  2 integers for random no. seeds: \n");
  EXPECT_EQ(runtime::Memory_Unit_Output(21), " Random no. seeds:      12345     67890\n");
  EXPECT_EQ(leva(), a);

  // A failed read changes nothing and echoes nothing.
  for (const char* input : {"", "12 abc\n", "7\n"}) {
    // Known seeds to find again afterwards. In the last two inputs the first integer is readable,
    // yet it must not reach the generator: the seed is set only after the whole read succeeds.
    runtime::Set_Random_Seed(1, 2);
    runtime::Connect_Unit_To_Memory(20, input);
    runtime::Connect_Unit_To_Memory(21);
    EXPECT_NE(Seed_Random_Numbers(20, 21), runtime::Io_Ok) << input;
    EXPECT_EQ(runtime::Memory_Unit_Output(21), "") << input;
    runtime::Get_Random_Seed(s1, s2);
    EXPECT_EQ(s1, 1) << input;
    EXPECT_EQ(s2, 2) << input;
  }
  // Drops the memory connections so that they do not outlast this test.
  runtime::Reset_All_Units();
}
