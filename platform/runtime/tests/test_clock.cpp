/*
 * Checks the clock texts and the CPU time first with injected sources, whose results are known
 * exactly, then with the real ones, which can only be held to ranges. An empty function passed to
 * a setter puts the real source back, so each test does that before its second half.
 */
#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace qv;

using namespace runtime;

TEST(Clock, InjectedDateAndTimeGiveFixedTexts) {
  const struct {
    Date_Time d;
    const char* date;
    const char* time;
  } cases[] = {
      {{2024, 2, 29, 23, 59, 59, 7}, "20240229", "235959.007"},
      {{1, 1, 1, 0, 0, 0, 0}, "00010101", "000000.000"},
      {{1999, 12, 31, 9, 5, 3, 999}, "19991231", "090503.999"},
  };
  for (const auto& c : cases) {
    // The source refers to `c`, an element of a local array, so it must be replaced before the
    // test returns.
    Set_Clock_Source([&] { return c.d; });
    std::string date, time;
    Date_And_Time_Texts(date, time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
  Set_Clock_Source({});

  // The system clock again: eight digits, then hhmmss.sss, within range.
  std::string date, time;
  Date_And_Time_Texts(date, time);
  // Fatal checks, since the loops below index up to these lengths.
  ASSERT_EQ(date.size(), 8u);
  ASSERT_EQ(time.size(), 10u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << date;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(std::isdigit(static_cast<unsigned char>(time[i])) != 0, i != 6) << time;
  }
  EXPECT_EQ(time[6], '.');
  const Date_Time now = Current_Date_Time();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

TEST(Clock, InjectedCpuSecondsAndTheRealCount) {
  Set_Cpu_Source([] { return 12.5; });
  EXPECT_EQ(Cpu_Seconds(), 12.5);
  Set_Cpu_Source({});
  const double t0 = Cpu_Seconds();
  // Volatile, so that the loop is really executed and uses CPU time between the two readings.
  volatile double sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + 1.0 / (i + 1);
  const double t1 = Cpu_Seconds();
  EXPECT_GE(t0, 0.0);
  EXPECT_GT(t1, t0);
  EXPECT_LT(t1 - t0, 60.0);
}
