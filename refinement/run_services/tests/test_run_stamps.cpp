/*
 * Tests the run-time report, the date line and the random seeding with both clocks replaced by
 * lambdas, so that the expected text is exact. The tests move time by changing the variables those
 * lambdas read. Write_CPU_Time(1) marks the start and Write_CPU_Time(2) reports the time since
 * then, so the first must come before the second. The clock sources and the random generator are
 * global and are put back after use.
 */
#include "platform/runtime/tests/unit_output.h"
#include "refinement/run_services/run_stamps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/tests/recording_sink.h"

using namespace qv;
using namespace qv::run_services;
using run_services_test::Recording_Sink;

namespace {
// Drawing advances the shared generator, so two sequences can be compared only if the seed is set
// again before each.
std::vector<float> draws(int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(runtime::Random_Uniform());
  return v;
}

// Done in a destructor so that the sources, which refer to a test's local variables, are dropped
// however the test ends.
struct Clocks_Restored {
  ~Clocks_Restored() {
    runtime::Set_Clock_Source({});
    runtime::Set_Elapsed_Source({});
  }
};
}  // namespace

TEST(RunStamps, RunTimeComesFromTheMonotonicClockAcrossMidnight) {
  Clocks_Restored restore;
  // The wall clock passes midnight (23:59:30 to 00:00:45) while the
  // monotonic clock advances 75 s: the report must say 75 s.
  runtime::Date_Time wall{2026, 12, 19, 23, 59, 30, 0};
  double mono = 5000.0;
  runtime::Set_Clock_Source([&] { return wall; });
  runtime::Set_Elapsed_Source([&] { return mono; });
  Recording_Sink sink;
  // Units 7 and 8 are the two listings; both must receive the same lines.
  const auto listings = runtime_test::Unit_Outputs({7, 8}, [&] {
    Write_CPU_Time(1);
    wall = {2026, 12, 20, 0, 0, 45, 0};
    mono += 75.0;
    Write_CPU_Time(2);
    Write_CPU_Time(3);  // any other option does nothing
  });
  const std::string listing =
      "\n \n              CPU Time:    75.000 seconds\n                            1.250 minutes\n";
  EXPECT_EQ(listings[0], listing);
  EXPECT_EQ(listings[1], listing);
  EXPECT_EQ(sink.window, "\r\n\r\n => CPU Time:    75.000 seconds\r\n => 1.250 minutes\r\n");

  // A later report still measures from the same start; without listings open
  // only the window gets the lines.
  mono += 45.0;
  sink.window.clear();
  Write_CPU_Time(2);
  // 75 + 45 = 120 s, which is 2.000 minutes: reporting does not restart the count.
  EXPECT_EQ(sink.window, "\r\n\r\n => CPU Time:   120.000 seconds\r\n => 2.000 minutes\r\n");
}

TEST(RunStamps, DateTimeFromOneReading) {
  Clocks_Restored restore;
  int readings = 0;
  runtime::Set_Clock_Source([&] {
    ++readings;
    return runtime::Date_Time{2026, 12, 19, 4, 25, 7, 123};
  });
  runtime::Fixed_Text<10> date, time;
  Write_Date_Time(date, time);
  // With two readings, the date and the time could fall on either side of midnight.
  EXPECT_EQ(readings, 1);
  // The date has 8 digits and is padded to the 10 characters of the field.
  EXPECT_EQ(date.view(), "20261219  ");
  EXPECT_EQ(time.view(), "042507.123");
  EXPECT_EQ(Date_Time_Line.trimmed(), "    Date: 19/12/2026  Time: 04:25:07.123");
  EXPECT_EQ(Date_Time_Line.view().size(), 70u);
}

TEST(RunStamps, EqualSeedsRepeatAndAZeroSeedFollowsTheClock) {
  Clocks_Restored restore;
  const int seed[] = {12345, 678};
  Set_Random_Seed(seed);
  const auto a = draws(8);
  Set_Random_Seed(seed);
  EXPECT_EQ(draws(8), a);
  // Differs in the second number alone, so this shows that the whole seed counts and not just its
  // first element.
  const int other[] = {12345, 679};
  Set_Random_Seed(other);
  EXPECT_NE(draws(8), a);

  runtime::Date_Time wall{2026, 12, 19, 4, 25, 7, 123};
  runtime::Set_Clock_Source([&] { return wall; });
  // Held still, so that the millisecond changed below is the one difference between the clock
  // readings.
  runtime::Set_Elapsed_Source([] { return 42.0; });
  // A first element of 0 selects the clock, even with 999 beside it.
  const int zero[] = {0, 999};
  Set_Random_Seed(zero);
  const auto c1 = draws(8);
  Set_Random_Seed(zero);
  EXPECT_EQ(draws(8), c1);  // the same clock reading seeds the same way
  wall.millisecond = 124;
  Set_Random_Seed(zero);
  EXPECT_NE(draws(8), c1);  // another reading, another sequence
  runtime::Reset_Random_Seed();
}
