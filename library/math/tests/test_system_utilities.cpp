/*
 * Pins the exact wording of the time stamp and the answers of the directory check. The stamp tests
 * replace the clock by a fixed source and read the result back from memory units and fixed-length
 * texts. The directory test builds a real tree below the test output directory, asks about
 * variants of its names and removes the tree again.
 */
#include "library/math/system_utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/clock.h"
#include "platform/runtime/units.h"

using namespace qv;

namespace {

// The clock fixed at 5 March 2026, 09:07:04.250.
struct TimeStamp : ::testing::Test {
  void SetUp() override {
    runtime::Set_Clock_Source([] {
      runtime::Date_Time d;
      d.year = 2026;
      d.month = 3;
      d.day = 5;
      d.hour = 9;
      d.minute = 7;
      d.second = 4;
      d.millisecond = 250;
      return d;
    });
  }
  void TearDown() override {
    // The clock source and the units outlive a single test, so both are put back here; otherwise
    // the fixed time and the connected units would reach later tests.
    runtime::Set_Clock_Source({});
    runtime::Reset_All_Units();
  }
};

}  // namespace

TEST_F(TimeStamp, OnAUnitAndInTexts) {
  const int unit = 21;
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(unit), runtime::Io_Ok);
  math::Write_Time_Stamp(unit);
  EXPECT_EQ(runtime::Memory_Unit_Output(unit), "\n => Date: 05/03/2026  Time: 09:07:04.250\n");

  runtime::Fixed_Text<40> exact;
  math::Write_Time_Stamp(exact);
  // The stamp is 40 characters long and fills this text exactly. The text of 10 below is cut after
  // 'Date: ' and the one of 45 gets five blanks.
  EXPECT_EQ(exact.view(), "#   Date: 05/03/2026  Time: 09:07:04.250");
  runtime::Fixed_Text<10> short_text;
  math::Write_Time_Stamp(short_text);
  EXPECT_EQ(short_text.view(), "#   Date: ");
  runtime::Fixed_Text<45> long_text;
  // The old characters make it visible that the tail is blanked and not merely left alone.
  long_text.fill('x');
  math::Write_Time_Stamp(long_text);
  EXPECT_EQ(long_text.view(), "#   Date: 05/03/2026  Time: 09:07:04.250     ");

  // Both at once; with only a text nothing reaches the unit.
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(22), runtime::Io_Ok);
  runtime::Fixed_Text<40> both;
  math::Write_Time_Stamp(22, both);
  EXPECT_EQ(runtime::Memory_Unit_Output(22), "\n => Date: 05/03/2026  Time: 09:07:04.250\n");
  EXPECT_EQ(both.view(), exact.view());
  math::Write_Time_Stamp(both);
  // With neither a unit nor a text there is nowhere to write, and the output of unit 22 still
  // holds its single stamp.
  math::Write_Time_Stamp();
  EXPECT_EQ(runtime::Memory_Unit_Output(22), "\n => Date: 05/03/2026  Time: 09:07:04.250\n");
}

TEST(SystemUtilities, DirectoryPresent) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(QV_TEST_OUTPUT_DIR) / "directory_present";
  // Clears what an interrupted run may have left behind.
  fs::remove_all(base);
  // The blank inside the name has to survive, while blanks at the end of a name are ignored.
  fs::create_directories(base / "data store");
  std::ofstream(base / "plain.txt") << "x";
  const std::string dir = (base / "data store").string();
  // Longer than the 512 characters a fixed name buffer would keep.
  const fs::path deep = base / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
  fs::create_directories(deep);
  // Three names of 200 characters and their separators already make 603. Cut at 512, the deep path
  // and the same path with an 'x' added would look alike, yet the table expects different answers
  // for them.
  ASSERT_GT(deep.string().size(), 512u);

  const struct {
    std::string name;
    bool present;
  } cases[] = {
      {dir, true},
      {dir + "/", true},
      {dir + "\\", true},
      {dir + "   ", true},
      {dir + "/   ", true},
      {base.string() + "\\data store\\", true},
      {(base / "plain.txt").string(), false},
      {(base / "missing").string(), false},
      {deep.string(), true},
      {deep.string() + "x", false},
      {"", false},
      {"     ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(math::Directory_Present(c.name), c.present) << "'" << c.name << "'";
  fs::remove_all(base);
}
