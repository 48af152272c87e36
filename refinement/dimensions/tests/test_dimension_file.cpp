/*
 * Exercises the reader of quorvane.dim and the reader of its window size factor on small files
 * written into a scratch directory, comparing both the numbers and the exact text of the message
 * window. The fixture clears QUORVANE and resets the run state around each test, because both
 * outlive a single test. Before each dimension read the global dimensions are overwritten with
 * small numbers, so the values of the preceding case cannot pass for a fresh reading. The expected
 * results show that a value is assigned by its line's position and that an unusable one falls back
 * to its standard with a warning.
 */
#include "refinement/dimensions/dimension_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using run_services_test::Recording_Sink;
using run_services_test::write;
namespace fs = std::filesystem;

namespace {

constexpr const char* Good =
    "MaxPOINT = 100000 ! Max. number of points\n"
    "MaxREFLX =  30000 ! Max. number of reflections\n"
    "MaxPARAM =    800 ! Max. number of parameters\n"
    "MaxOVERL =   3000 ! Max. number of overlapping reflections\n"
    "shorten  =    0.9 ! window factor\n";

// The two window lines of a value that cannot be read.
std::string warning(const char* key, const char* standard) {
  // MaxPOINT is followed by one blank and the other keys by two; the window text is compared byte
  // for byte, so the difference matters.
  const std::string k(key);
  return "=>       WARNING: error reading " + k + (k == "MaxPOINT" ? " " : "  ") +
         "in file quorvane.dim\r\n => Standard value " + k + " = " + standard + " adopted\r\n";
}

class DimensionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.enter("dims_", {"work", "install"}, "work");
    unsetenv("QUORVANE");
    tables::Reset_Run_State();
    // Set after the reset, which could otherwise undo it. Under this tag a missing separator is
    // added behind the value of QUORVANE.
    tables::OS_Tag = "LIN";
  }
  void TearDown() override {
    scratch_.leave();
    unsetenv("QUORVANE");
    tables::Reset_Run_State();
  }
  static void expect_dims(int p, int r, int a, int o) {
    const auto& d = tables::Run_Dimensions;
    EXPECT_EQ(d.MaxPOINT, p);
    EXPECT_EQ(d.MaxREFLX, r);
    EXPECT_EQ(d.MaxPARAM, a);
    EXPECT_EQ(d.MaxOVERL, o);
  }
  // The fifth number, 7, is NPATT; the reader has to leave it alone, and the value cases check
  // that it does.
  static void spoil() { tables::Run_Dimensions = {1, 2, 3, 4, 7}; }

  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
};

}  // namespace

TEST_F(DimensionFile, ValuesAndTheirWarnings) {
  // With "a =" in front, 75 blanks put the 5 in column 79 and the '!' in column 81, behind the 80
  // that count. The line then has no '!' and gives the standard value.
  const std::string pad(75, ' ');
  // The fields p, r, a and o follow the order of the file's lines, whatever keys stand there: a
  // first line "MaxPARAM = 600 !" is expected as MaxPOINT 600.
  const struct {
    const char* what;
    std::string file;
    int p, r, a, o;
    std::string messages;
  } cases[] = {
      {"good file, a sixth line", std::string(Good) + "MaxPOINT = 1 ! never read\n", 100000, 30000, 800, 3000, ""},
      {"first line without '!'",
       "MaxPOINT = 100000\nMaxREFLX = 30000 !\nMaxPARAM = 800 !\nMaxOVERL = 3000 !\n", 70000, 30000, 800, 3000,
       warning("MaxPOINT", "70000")},
      {"no '=': the text before '!'", "50000 ! comment\n 9 !\n8!\n7 !x\n", 50000, 9, 8, 7, ""},
      {"keys in another order", "MaxPARAM = 600 !\nMaxPOINT = 1000 !\nMaxOVERL = 50 !\nMaxREFLX = 40 !\n", 600,
       1000, 50, 40, ""},
      {"zero and negative values", "a = 0 !\nb = -5 !\nc = 800 !\nd = 3000 !\n", 70000, 20000, 800, 3000,
       warning("MaxPOINT", "70000") + warning("MaxREFLX", "20000")},
      {"text, overflow, a real, '=' inside the comment",
       "a = abc !\nb = 99999999999 !\nc = 1.5 !\nd ! = 3000\n", 70000, 20000, 500, 2024,
       warning("MaxPOINT", "70000") + warning("MaxREFLX", "20000") + warning("MaxPARAM", "500") +
           warning("MaxOVERL", "2024")},
      {"only the first 80 characters count", "a =" + pad + "5 ! c\nb = 6 !\nc = 7 !\nd = 8 !" + pad + "x\n",
       70000, 6, 7, 8, warning("MaxPOINT", "70000")},
      {"two lines only", "a = 10 !\nb = 20 !\n", 10, 20, 500, 2024,
       warning("MaxPARAM", "500") + warning("MaxOVERL", "2024")},
      {"trailing words after the number, CR LF ends", "a = 10 20 !\r\nb = 20,x !\r\nc = 3 !\r\nd = 4 !\r\n", 10,
       20, 3, 4, ""},
      {"empty file", "", 70000, 20000, 500, 2024,
       warning("MaxPOINT", "70000") + warning("MaxREFLX", "20000") + warning("MaxPARAM", "500") +
           warning("MaxOVERL", "2024")},
  };
  for (const auto& c : cases) {
    write("quorvane.dim", c.file);
    spoil();
    // A new sink for each case, so the window text holds the messages of this read alone.
    Recording_Sink sink;
    dimensions::Read_Dimension_File();
    SCOPED_TRACE(c.what);
    expect_dims(c.p, c.r, c.a, c.o);
    EXPECT_EQ(tables::Run_Dimensions.NPATT, 7);  // not the reader's
    EXPECT_EQ(sink.window, c.messages);
  }
}

TEST_F(DimensionFile, WhereTheFileIsLookedFor) {
  // Nowhere: the standard values, silently.
  {
    spoil();
    Recording_Sink sink;
    dimensions::Read_Dimension_File();
    expect_dims(70000, 20000, 500, 2024);
    EXPECT_EQ(sink.window, "");
  }
  // In $QUORVANE, with and without its trailing separator.
  write(dir_ / "install" / "quorvane.dim", "a = 11 !\nb = 12 !\nc = 13 !\nd = 14 !\n");
  for (const std::string& value : {(dir_ / "install").string(), (dir_ / "install").string() + "/"}) {
    setenv("QUORVANE", value.c_str(), 1);
    spoil();
    dimensions::Read_Dimension_File();
    expect_dims(11, 12, 13, 14);
  }
  // Another tag takes no separator: the name then runs on and is not found.
  tables::OS_Tag = "XYZ";
  // Without the separator the path ends in "installquorvane.dim", which does not exist, so the
  // standard values are expected.
  setenv("QUORVANE", (dir_ / "install").string().c_str(), 1);
  spoil();
  dimensions::Read_Dimension_File();
  expect_dims(70000, 20000, 500, 2024);
  tables::OS_Tag = "LIN";
  // The working directory wins over $QUORVANE.
  write("quorvane.dim", Good);
  // QUORVANE still names the install directory with its 11, 12, 13, 14, so 100000 can come from
  // the working directory's file alone.
  spoil();
  dimensions::Read_Dimension_File();
  expect_dims(100000, 30000, 800, 3000);
  // Found but not readable as a file: the two opening warnings.
  fs::remove("quorvane.dim");
  // A directory of that name is found but gives no lines. The search does not go on to the usable
  // file in install, hence the standard values and not 11 to 14.
  fs::create_directory("quorvane.dim");
  spoil();
  Recording_Sink sink;
  dimensions::Read_Dimension_File();
  expect_dims(70000, 20000, 500, 2024);
  EXPECT_EQ(sink.window,
            "=>       WARNING: error opening file quorvane.dim\r\n => Standard dimensions are adopted\r\n");
}

TEST_F(DimensionFile, WindowSizeFactor) {
  const fs::path home = dir_ / "install";
  const std::string home_dir = home.string() + "/";
  const struct {
    const char* file;
    float factor;
  } cases[] = {
      {Good, 0.9f},
      {"shorten = 0.5 ! half\n", 0.5f},
      {"x\n y shorten= 1 \n", 1.0f},
      {"shorten = word\n", 0.7f},
      {"shorten 0.9\nshorten = 0.5\n", 0.7f},  // the first line found has no '='
      {"shorten = 1.5\n", 0.7f},
      {"shorten = 0\n", 0.7f},
      {"shorten = -0.5\n", 0.7f},
      {"shorten = nan\n", 0.7f},
      {"Shorten = 0.5\n", 0.7f},
      {"", 0.7f},
  };
  for (const auto& c : cases) {
    write(home / "quorvane.dim", c.file);
    EXPECT_EQ(dimensions::Read_Window_Size_Factor(home_dir), c.factor) << c.file;
  }
  fs::remove(home / "quorvane.dim");
  EXPECT_EQ(dimensions::Read_Window_Size_Factor(home_dir), 0.7f);
  // A blank home: the working directory's file.
  write("quorvane.dim", "shorten = 0.8\n");
  EXPECT_EQ(dimensions::Read_Window_Size_Factor("   "), 0.8f);
}
