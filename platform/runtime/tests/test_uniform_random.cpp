/*
 * Checks the range and mean of the draws, and that restoring saved seeds repeats them.
 */
#include "platform/runtime/uniform_random.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(UniformRandom, RangeAndSeedRoundTrip) {
  runtime::Set_Random_Seed(12345, 67890);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) {
    const float u = runtime::Random_Uniform();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    sum += u;
  }
  // The mean of 100000 uniform draws has a standard error near 0.0009, so 0.005 allows more than
  // five.
  EXPECT_NEAR(sum / 100000, 0.5, 0.005);

  std::int32_t s1, s2;
  runtime::Get_Random_Seed(s1, s2);
  const float a = runtime::Random_Uniform(), b = runtime::Random_Uniform();
  runtime::Set_Random_Seed(s1, s2);
  EXPECT_EQ(runtime::Random_Uniform(), a);
  EXPECT_EQ(runtime::Random_Uniform(), b);
  runtime::Reset_Random_Seed();
}
