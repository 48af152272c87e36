// The run clock with injected clocks: the date and time texts and stamp, the
// timer's lines across a month's end, the listing units it writes, and the
// seed of the uniform source.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"

namespace em = qv::editor_model;
namespace rt = qv::runtime;

namespace {

class RunClock : public ::testing::Test {
 protected:
  void SetUp() override {
    em::Reset_Run_Clock();
    rt::Set_Clock_Source([this] { return now_; });
    rt::Set_Elapsed_Source([this] { return elapsed_; });
  }
  void TearDown() override {
    rt::Set_Clock_Source({});
    rt::Set_Elapsed_Source({});
    rt::Close_Unit(7);
    rt::Close_Unit(8);
    rt::Reset_Random_Seed();
  }
  void listings() {
    ASSERT_EQ(rt::Connect_Unit_To_Memory(7), rt::Io_Ok);
    ASSERT_EQ(rt::Connect_Unit_To_Memory(8), rt::Io_Ok);
  }
  rt::Date_Time now_{2026, 3, 7, 4, 5, 6, 78};
  double elapsed_ = 5000.0;
};

}  // namespace

// A timer never started starts at its first reading (the monotonic clock's
// origin means nothing).
TEST_F(RunClock, TimerNeverStartedShowsNoTime) {
  listings();
  em::Editor_Write_CPU_Time(2);
  EXPECT_EQ(rt::Memory_Unit_Output(7), "\n \n              CPU Time:     0.000 seconds\n" + std::string(23, ' ') +
                                           "     0.000 minutes\n");
}

TEST_F(RunClock, DateTimeTextsAndStamp) {
  qv::runtime::Fixed_Text<10> date, time;
  em::Editor_Write_Date_Time(date, time);
  EXPECT_EQ(std::string(date.view()), "20260307  ");
  EXPECT_EQ(std::string(time.view()), "040506.078");
  EXPECT_EQ(std::string(em::Date_Time_Stamp.trimmed()), "    Date: 07/03/2026  Time: 04:05:06.078");
  EXPECT_EQ(em::Date_Time_Stamp.capacity(), 70);
  EXPECT_EQ(em::Date_Time_Values[0], 2026);
  EXPECT_EQ(em::Date_Time_Values[1], 3);
  EXPECT_EQ(em::Date_Time_Values[2], 7);
  EXPECT_EQ(em::Date_Time_Values[4], 4);
  EXPECT_EQ(em::Date_Time_Values[5], 5);
  EXPECT_EQ(em::Date_Time_Values[6], 6);
  EXPECT_EQ(em::Date_Time_Values[7], 78);
}

// From the last day of a month to the first of the next the day of the month
// falls by 30: the time is still the monotonic clock's difference.
TEST_F(RunClock, TimerAcrossAMonthsEnd) {
  listings();
  now_ = {2026, 1, 31, 23, 59, 50, 0};
  elapsed_ = 1000.0;
  em::Editor_Write_CPU_Time(1);
  now_ = {2026, 2, 1, 0, 1, 5, 500};
  elapsed_ = 1075.5;
  em::Editor_Write_CPU_Time(2);
  const std::string blanks23(23, ' ');
  const std::string want =
      "\n \n              CPU Time:    75.500 seconds\n" + blanks23 + "     1.258 minutes\n";
  EXPECT_EQ(rt::Memory_Unit_Output(7), want);
  EXPECT_EQ(rt::Memory_Unit_Output(8), want);
  EXPECT_EQ(em::Date_Time_Values[2], 1);

  // Only the open listing is written; mode 0 and 3 write nothing.
  rt::Close_Unit(8);
  rt::Close_Unit(7);
  ASSERT_EQ(rt::Connect_Unit_To_Memory(7), rt::Io_Ok);
  elapsed_ = 1000.0 + 3600.0;
  em::Editor_Write_CPU_Time(0);
  em::Editor_Write_CPU_Time(3);
  EXPECT_EQ(rt::Memory_Unit_Output(7), "");
  EXPECT_EQ(em::Date_Time_Values[2], 1);
  em::Editor_Write_CPU_Time(2);
  EXPECT_EQ(rt::Memory_Unit_Output(7),
            "\n \n              CPU Time:  3600.000 seconds\n" + blanks23 + "    60.000 minutes\n");
  EXPECT_FALSE(rt::Unit_Is_Open(8));
}

TEST_F(RunClock, SeedTakenOrFromTheClock) {
  const std::int32_t given[] = {12345, -678};
  em::Editor_Set_Random_Seed(qv::lib::Vector_View<const std::int32_t>(given, 2));
  std::int32_t s1 = 0, s2 = 0;
  rt::Get_Random_Seed(s1, s2);
  EXPECT_EQ(s1, 12345);
  EXPECT_EQ(s2, -678);

  // A first element 0 takes the clock, whatever the second is: the same
  // clocks give the same seed, another reading another.
  const std::int32_t zero[] = {0, 99};
  em::Editor_Set_Random_Seed(qv::lib::Vector_View<const std::int32_t>(zero, 2));
  std::int32_t a1 = 0, a2 = 0;
  rt::Get_Random_Seed(a1, a2);
  EXPECT_FALSE(a1 == 0 && a2 == 99);
  em::Editor_Set_Random_Seed(qv::lib::Vector_View<const std::int32_t>(zero, 2));
  std::int32_t b1 = 0, b2 = 0;
  rt::Get_Random_Seed(b1, b2);
  EXPECT_EQ(a1, b1);
  EXPECT_EQ(a2, b2);
  elapsed_ += 0.001;
  em::Editor_Set_Random_Seed(qv::lib::Vector_View<const std::int32_t>(zero, 2));
  rt::Get_Random_Seed(b1, b2);
  EXPECT_FALSE(a1 == b1 && a2 == b2);
}
