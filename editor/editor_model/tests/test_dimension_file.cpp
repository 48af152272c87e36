/*
 * Runs the editor's reader of quorvane.dim on small files written in scratch directories and
 * checks the four dimensions it stores and the exact messages it sends. One table of cases varies
 * where the file lies and how the environment points to it, the other varies the text of its
 * lines. The second table also feeds the same text to the refinement program's reader through a
 * memory unit, so a change to either reader that splits their results fails here. Environment
 * variable, system tag, message recorder and dimensions are process-wide, so the fixture sets them
 * up and puts them back around each test.
 */
#include "editor/editor_model/dimension_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/tests/scratch_dir.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/dimension_file.h"
#include "refinement/tables/run_state.h"

namespace em = qv::editor_model;
using editor_model_test::Scratch_Dir;
using editor_model_test::write_file;
namespace fs = std::filesystem;

namespace {

// The four values differ from the standard 70000, 20000, 500 and 2024, so a fallback cannot pass
// for a successful read. The fifth line must not disturb the four before it.
const std::string Good =
    "MaxPOINT = 100000 ! Max. number of points\n"
    "MaxREFLX =  30000 ! Max. number of reflections\n"
    "MaxPARAM =    800 ! Max. number of parameters\n"
    "MaxOVERL =   3000 ! Max. number of overlapping reflections\n"
    "shorten  =    0.9 ! window factor\n";

// The messages are compared character for character: MaxPOINT is followed by one space before "in
// file", the other keys by two, although all the keys have eight letters.
std::vector<std::string> warning(const std::string& key, const std::string& standard) {
  return {"=>       WARNING: error reading " + key + (key == "MaxPOINT" ? " " : "  ") + "in file quorvane.dim",
          "                  Standard value " + key + " = " + standard + " adopted"};
}
// Joins warnings in the order of the file's lines, which is the order the reader must send them
// in. The left operand is a copy, so appending to it changes no caller's list.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DimensionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.enter("dims_");
    // A value inherited from the shell that starts the tests would otherwise steer the search.
    unsetenv("QUORVANE");
    em::Operating_System_Tag = "LIN";
    em::Set_Editor_Message_Recorder([this](std::string_view t) { messages_.emplace_back(t); });
  }
  void TearDown() override {
    // The recorder holds this fixture's address, so it has to go before the fixture does.
    em::Set_Editor_Message_Recorder({});
    unsetenv("QUORVANE");
    em::Operating_System_Tag = "LIN";
    em::Run_Dimensions = em::Run_Dimensions_Type{};
    scratch_.leave();
  }
  Scratch_Dir scratch_;
  std::vector<std::string> messages_;
};

}  // namespace

// Where the file is looked for, and what a file that cannot be used gives.
TEST_F(DimensionFile, SearchOrder) {
  // Values unlike those of Good, so the result tells which of two files was read.
  const std::string other = "MaxPOINT = 5 !\nMaxREFLX = 6 !\nMaxPARAM = 7 !\nMaxOVERL = 8 !\n";
  const std::vector<std::string> open_failure = {"=>       WARNING: error opening file quorvane.dim",
                                                 "                  Standard dimensions are adopted"};
  // LIN and SOL join the directory and the name with '/', WIN with a backslash, and XYZ with
  // nothing, which makes "inst" into "instquorvane.dim". On a POSIX file system the backslash is
  // an ordinary character of the name, so the WIN rows need no inst directory. A file that is not
  // found gives the standard values silently; only one that is found but cannot be opened gives a
  // message.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path, contents
    const char* quorvane;                                     // nullptr: unset
    const char* tag;
    int p, r, a, o;
    std::vector<std::string> messages;
    bool directory = false;  // a directory named quorvane.dim in the working directory
  } cases[] = {
      {"working directory wins", {{"quorvane.dim", Good}, {"inst/quorvane.dim", other}}, "inst", "LIN", 100000,
       30000, 800, 3000, {}},
      {"QUORVANE with its separator", {{"inst/quorvane.dim", other}}, "inst/", "LIN", 5, 6, 7, 8, {}},
      {"QUORVANE without it", {{"inst/quorvane.dim", other}}, "inst", "SOL", 5, 6, 7, 8, {}},
      {"the WIN separator", {{"inst\\quorvane.dim", other}}, "inst", "WIN", 5, 6, 7, 8, {}},
      {"WIN keeps a final backslash", {{"inst\\quorvane.dim", other}}, "inst\\", "WIN", 5, 6, 7, 8, {}},
      {"another tag adds none", {{"instquorvane.dim", other}}, "inst", "XYZ", 5, 6, 7, 8, {}},
      {"unset, no file", {}, nullptr, "LIN", 70000, 20000, 500, 2024, {}},
      {"blank, no file", {}, "   ", "LIN", 70000, 20000, 500, 2024, {}},
      {"QUORVANE names a directory without the file", {{"inst/other.dim", other}}, "inst", "LIN", 70000, 20000, 500,
       2024, {}},
      {"a directory of that name", {}, nullptr, "LIN", 70000, 20000, 500, 2024, open_failure, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own directory, because the rows that expect no file would otherwise find
    // the quorvane.dim of an earlier row.
    Scratch_Dir s;
    s.enter("search_");
    for (const auto& [path, text] : c.files) write_file(path, text);
    if (c.directory) fs::create_directory("quorvane.dim");
    // A null pointer means the variable is absent, while the row with blanks sets it to blanks;
    // both must lead to the same result.
    if (c.quorvane) setenv("QUORVANE", c.quorvane, 1);
    else unsetenv("QUORVANE");
    em::Operating_System_Tag = c.tag;
    messages_.clear();
    // None of the first four numbers is expected by a row, so a dimension the reader fails to set
    // is noticed. The 6 is the pattern count, which the file does not hold and the reader must
    // leave alone.
    em::Run_Dimensions = {1, 2, 3, 4, 6};
    em::Editor_Read_Dimension_File();
    EXPECT_EQ(em::Run_Dimensions.MaxPOINT, c.p);
    EXPECT_EQ(em::Run_Dimensions.MaxREFLX, c.r);
    EXPECT_EQ(em::Run_Dimensions.MaxPARAM, c.a);
    EXPECT_EQ(em::Run_Dimensions.MaxOVERL, c.o);
    EXPECT_EQ(em::Run_Dimensions.NPATT, 6);
    EXPECT_EQ(messages_, c.messages);
    // Holds after a failed open and a missing file as well as after a normal read.
    EXPECT_FALSE(qv::runtime::Unit_Is_Open(em::Dimension_File_Unit));
  }
}

// The four lines by position and their values; a dimension of 0 or below is
// unreadable, as the refinement's reader of the same file takes it, and both
// readers give the same four values for every file.
TEST_F(DimensionFile, LinesValuesAndWarnings) {
  // The text up to the number takes 17 columns and the blanks 70 more, which puts '!' in column
  // 88.
  const std::string far = std::string("MaxPOINT = 100000") + std::string(70, ' ') + "!\n";
  // Position decides, not the key: "MaxPARAM = 600" on the first line sets MaxPOINT to 600. Each
  // line that is missing or unreadable gives its own warning and standard value, and the lines
  // after it are still read.
  const struct {
    const char* what;
    std::string file;
    int p, r, a, o;
    std::vector<std::string> messages;
  } cases[] = {
      {"good file, five lines", Good, 100000, 30000, 800, 3000, {}},
      {"a value without '!'", "MaxPOINT = 100000\nMaxREFLX = 30000 !\nMaxPARAM = 800 !\nMaxOVERL = 3000 !\n", 70000,
       30000, 800, 3000, warning("MaxPOINT", "70000")},
      {"'!' before '='", "MaxPOINT ! = 100000\nMaxREFLX = 30000 !\nMaxPARAM = 800 !\nMaxOVERL = 3000 !\n", 70000,
       30000, 800, 3000, warning("MaxPOINT", "70000")},
      {"no '=': the integer before '!'", "50000 points ! comment\n 9 !\n8!\n7 !x\n", 50000, 9, 8, 7, {}},
      {"'!' beyond column 80", far + "MaxREFLX = 30000 !\nMaxPARAM = 800 !\nMaxOVERL = 3000 !\n", 70000, 30000, 800,
       3000, warning("MaxPOINT", "70000")},
      {"keys misspelt and swapped", "MaxPARAM = 600 !\nMxPOINT = 1000 !\nMaxOVERL = 50 !\nfoo = 40 !\n", 600, 1000,
       50, 40, {}},
      {"a third value of 0", "a = 1 !\nb = 2 !\nc = 0 !\nd = 4 !\n", 1, 2, 500, 4, warning("MaxPARAM", "500")},
      {"a third value of -5", "a = 1 !\nb = 2 !\nc = -5 !\nd = 4 !\n", 1, 2, 500, 4, warning("MaxPARAM", "500")},
      {"only the second unreadable", "a = 1 !\nb = two !\nc = 3 !\nd = 4 !\n", 1, 20000, 3, 4,
       warning("MaxREFLX", "20000")},
      {"two lines", "a = 11 !\nb = 12 !\n", 11, 12, 500, 2024, warning("MaxPARAM", "500") + warning("MaxOVERL", "2024")},
      {"empty file", "", 70000, 20000, 500, 2024,
       warning("MaxPOINT", "70000") + warning("MaxREFLX", "20000") + warning("MaxPARAM", "500") +
           warning("MaxOVERL", "2024")},
      {"20 digits, a real, text after the number, a comma",
       "a = 99999999999999999999 !\nb = 2.5 !\nc = 700 x !\nd = 12,13 !\n", 70000, 20000, 700, 12,
       warning("MaxPOINT", "70000") + warning("MaxREFLX", "20000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("quorvane.dim", c.file);
    messages_.clear();
    em::Run_Dimensions = {1, 2, 3, 4, 0};
    em::Editor_Read_Dimension_File();
    EXPECT_EQ(em::Run_Dimensions.MaxPOINT, c.p);
    EXPECT_EQ(em::Run_Dimensions.MaxREFLX, c.r);
    EXPECT_EQ(em::Run_Dimensions.MaxPARAM, c.a);
    EXPECT_EQ(em::Run_Dimensions.MaxOVERL, c.o);
    EXPECT_EQ(messages_, c.messages);

    // The refinement program reads the same lines to the same values.
    constexpr int unit = 55;
    // The unit number is used again by the next case, so the unit has to be closed after each
    // read.
    ASSERT_EQ(qv::runtime::Connect_Unit_To_Memory(unit, c.file), qv::runtime::Io_Ok);
    qv::tables::Run_Dimensions = {1, 2, 3, 4, 1};
    qv::dimensions::Read_Dimension_Unit(unit);
    qv::runtime::Close_Unit(unit);
    EXPECT_EQ(qv::tables::Run_Dimensions.MaxPOINT, c.p);
    EXPECT_EQ(qv::tables::Run_Dimensions.MaxREFLX, c.r);
    EXPECT_EQ(qv::tables::Run_Dimensions.MaxPARAM, c.a);
    EXPECT_EQ(qv::tables::Run_Dimensions.MaxOVERL, c.o);
  }
}
