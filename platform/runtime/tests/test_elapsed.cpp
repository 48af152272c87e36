#include "platform/runtime/elapsed.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace qv::runtime;

TEST(Elapsed, SystemClockMovesForwardFinerThanATenthOfAMillisecond) {
  // Successive readings never go back, and some pair of readings a few
  // microseconds apart differs by less than 1e-4 s but more than 0.
  double prev = Elapsed_Seconds();
  double smallest_step = 1.0;
  for (int k = 0; k < 100000; ++k) {
    const double t = Elapsed_Seconds();
    ASSERT_GE(t, prev);
    if (t > prev && t - prev < smallest_step) smallest_step = t - prev;
    prev = t;
  }
  EXPECT_LT(smallest_step, 1.0e-4);

  const double t0 = Elapsed_Seconds();
  const timespec pause{0, 20'000'000};  // 20 ms
  nanosleep(&pause, nullptr);
  EXPECT_GE(Elapsed_Seconds() - t0, 0.019);
}

TEST(Elapsed, InjectedSourceIsUsedUntilRemoved) {
  Set_Elapsed_Source([] { return 86399.5; });
  EXPECT_EQ(Elapsed_Seconds(), 86399.5);
  Set_Elapsed_Source({});
  EXPECT_NE(Elapsed_Seconds(), 86399.5);
}
