// Dialog 182 and the input file of Pul_Varo: the command line against the
// layout that Pul_Varo reads, the range found from a directory's names, the
// file written where its Browse button says, the confirmation, Cancel and
// an empty range.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "plotter/datafiles/numor_range.h"
#include "plotter/datafiles/tests/datafiles_fixture.h"

namespace {

namespace df = qv::datafiles;
namespace fs = std::filesystem;
using files_test::read_file;
using files_test::write_file;

// These tests check the text handed to Pul_Varo, the range read from file names, and dialog 182
// played by a script. The first two tests call their functions directly. The others queue steps
// and expected boxes on h, then call select(), which runs the dialog against that queue and takes
// the results back through the fixture's fields. The script must therefore be complete before
// select(), and the fields keep their values from one select() to the next within a test.
const std::string CR = "\r";

TEST(PulVaroLine, OptionsInTheirFixedFormsMovedLeft) {
  df::Pul_Varo_Options base;
  // The trailing blank is deliberate: the expected line has a single blank between Y5R and -dir.
  base.instrument = "Y5R ";
  base.directory = "C:\\nd";
  base.first = 123456;
  base.last = 123460;
  // The first number is moved left and the second is right-aligned in eight columns, so six digits
  // leave two blanks between them.
  const std::string head = "-ins Y5R -dir \"C:\\nd\" -num 123456  123460";
  // The changes are plain function pointers, so the lambdas cannot capture; each works only on the
  // options passed to it.
  const struct {
    const char* what;
    void (*change)(df::Pul_Varo_Options&);
    std::string line;
  } cases[] = {
      {"defaults", [](df::Pul_Varo_Options&) {}, head + " -nor 10000.00 -fmt 1"},
      {"monitor 99", [](df::Pul_Varo_Options& o) { o.monitor = 99; }, head + " -fmt 1"},
      {"single file", [](df::Pul_Varo_Options& o) { o.add_mode = 3; }, head + " -nor 10000.00 -fmt 1 -add"},
      {"blocks",
       [](df::Pul_Varo_Options& o) {
         // Mode 2 writes the letter N and the block length after -add, where mode 3 above writes
         // -add alone.
         o.add_mode = 2;
         o.block = 5;
         o.format = 2;
       },
       head + " -nor 10000.00 -fmt 2 -add N 5"},
      {"temperatures",
       [](df::Pul_Varo_Options& o) {
         // This case also covers rounding and trimming: 123456.789 becomes 123456.79, and " ni "
         // loses its blanks inside the quotes. The 0.500 after T is not set here, so it comes from
         // the defaults of the options.
         o.add_mode = 4;
         o.use_code_file = true;
         o.code_file = " ni ";
         o.temperature_labels = true;
         o.monitor = 123456.789;
       },
       head + " -nor 123456.79 -fmt 1 -cod \"ni\" -lab T -add T 0.500"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next expected line.
    df::Pul_Varo_Options o = base;
    c.change(o);
    EXPECT_EQ(df::Pul_Varo_Command_Line(o), c.line) << c.what;
  }
  // Numbers of fewer digits keep the second field's leading blanks.
  base.first = 7;
  // One digit in eight columns gives seven blanks before the 9, while the 7 stands directly after
  // -num.
  base.last = 9;
  EXPECT_EQ(df::Pul_Varo_Command_Line(base), "-ins Y5R -dir \"C:\\nd\" -num 7       9 -nor 10000.00 -fmt 1");
}

TEST(NumorRange, NamesThatReadAsIntegersWidenTheRange) {
  // The range starts inverted, so the first name that reads as a number sets both ends.
  int first = 999999, last = 0;
  df::Widen_Numor_Range({"100", "105", "readme", "000123.Z", "9999999999", std::string("\0\0", 2), "", "-"}, first,
                        last);
  // Had "000123.Z" counted, last would be 123. "9999999999" does not fit a 32-bit int and must be
  // passed over rather than wrapped, and a name without digits must not read as 0, which would
  // pull first down to 0.
  EXPECT_EQ(first, 100);
  EXPECT_EQ(last, 105);
  // Not reset: a second listing widens what the first found.
  df::Widen_Numor_Range({"0000000042", "12 ab"}, first, last);
  // "12 ab" reads as 12, since a blank ends the number, whereas the point in "000123.Z" rules that
  // name out. 42 lies inside 12 to 105 and moves neither end.
  EXPECT_EQ(first, 12);
  EXPECT_EQ(last, 105);
}

struct Range_Dialog : files_test::Files_Test {
  std::string home;
  std::string instrument, directory;
  // These starting values, and the two flags below, differ from what the Browse test expects, so
  // its checks pass only if the dialog really stores its results.
  int first = -1, last = -1;
  bool compressed = true, file_only = false;
  void SetUp() override {
    Files_Test::SetUp();
    home = qv::os::current_directory();
    // The dialog writes a bare pulvaro.inp relative to the current directory, so the test
    // directory has to be current before select(). The current directory belongs to the whole
    // process, which is why the old one is saved first and put back in TearDown.
    qv::os::change_directory(dir.string());
  }
  void TearDown() override { qv::os::change_directory(home); }
  // Dialog 182 with the Y5R numors 7 to 9 of "/nd", compressed, and the
  // input file to be written.
  qv::guikit_session::Script& numors_7_to_9() {
    // The script is left open, without the closing button, so that a test can add further steps
    // before it presses OK.
    return h.script()
        .expect_shown(182)
        .set_text(182, 1659, "/nd")
        .set_int(182, 1661, 7)
        .set_int(182, 1662, 9)
        .select_radio(182, 1021)
        .check(182, 1667, true);
  }
  void select() {
    // A script that breaks off throws out of the dialog. Turning that into a non-fatal failure
    // keeps the report and lets the checks after select() still run.
    try {
      df::Select_Numor_Range(instrument, directory, first, last, compressed, file_only);
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << a.report;
    }
  }
};

TEST_F(Range_Dialog, BrowseFindsTheRangeAndTheFileGoesWhereItsButtonSays) {
  // The blank in the directory name shows why the command line puts -dir in quotes.
  const fs::path data = dir / "numors dir";
  fs::create_directories(data);
  for (const char* n : {"100", "105", "readme"}) write_file(data / n, "x\n");
  fs::create_directories(dir / "out");
  // No step types 100 or 105: they come from the file names once the directory is chosen, and
  // "readme" adds nothing.
  const std::string line = "-ins Y83 -dir \"" + data.string() + "\" -num 100     105 -nor 10000.00 -fmt 1";
  h.script()
      .expect_shown(182)
      .choose_option(182, 1664, 2)
      .press(182, 1660)
      .answer_dir(data.string())
      .press(182, 1678)
      .answer_dir((dir / "out").string())
      .check(182, 1680, true)
      .press(182, 1)
      .expect_box("Information Message", "Input File for Pul_Varo: pulvaro.inp has been created " + CR +
                                             "The directory to store data files is: " + CR + (dir / "out").string() +
                                             CR + "The written command line is: " + CR + line)
      .answer_box(1);
  select();
  EXPECT_EQ(instrument, "Y83");
  EXPECT_EQ(directory, data.string());
  EXPECT_EQ(first, 100);
  EXPECT_EQ(last, 105);
  EXPECT_FALSE(compressed);
  EXPECT_TRUE(file_only);
  // The file holds the same line as the box, plus a line end.
  EXPECT_EQ(read_file(dir / "out" / "pulvaro.inp"), line + "\n");
  EXPECT_TRUE(h.passed()) << h.report();
}

// A pulvaro.inp of the user's under the name of the field is replaced only
// on Yes to a question that names it (it was once replaced unasked); No,
// the default, keeps it byte for byte. The file the dialog wrote is then
// written again without a question.
TEST_F(Range_Dialog, AnInputOfTheUsersIsReplacedOnlyWhenAsked) {
  const std::string users = "-ins Y5R -dir \"/my/data\" -num 1 2 -nor 1.0 -fmt 1\n";
  write_file(dir / "pulvaro.inp", users);
  const std::string question = "pulvaro.inp already exists. Do you want to replace it?";
  const std::string created = "Input File for Pul_Varo: pulvaro.inp has been created " + CR +
                              "The written command line is: " + CR +
                              "-ins Y5R -dir \"/nd\" -num 7       9 -nor 10000.00 -fmt 1";
  auto dialog = [&]() -> qv::guikit_session::Script& { return numors_7_to_9().press(182, 1); };
  // Answer 2 is No: no "created" box may follow, and the user's file must be unchanged.
  dialog().expect_box("Input File for Pul_Varo", question).answer_box(2);
  select();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file(dir / "pulvaro.inp"), users);
  dialog().expect_box("Input File for Pul_Varo", question).answer_box(1);
  h.script().expect_box("Information Message", created).answer_box(1);
  select();
  // No question is expected this time, although the file exists, because the run before wrote it.
  // A question here would not match the expected box.
  dialog().expect_box("Information Message", created).answer_box(1);
  select();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file(dir / "pulvaro.inp"), "-ins Y5R -dir \"/nd\" -num 7       9 -nor 10000.00 -fmt 1\n");
}

TEST_F(Range_Dialog, TypedDirectoryIsNotUsedCancelAndAnEmptyRange) {
  qv::os::change_directory(dir.string());
  // A directory typed into field 1679 has no effect: the file lands in the current directory, and
  // the box lacks the line about the data directory that appears after Browse.
  numors_7_to_9()
      .set_text(182, 1679, "/typed/only")
      .press(182, 1)
      .expect_box("Information Message", "Input File for Pul_Varo: pulvaro.inp has been created " + CR +
                                             "The written command line is: " + CR +
                                             "-ins Y5R -dir \"/nd\" -num 7       9 -nor 10000.00 -fmt 1")
      .answer_box(1);
  select();
  EXPECT_TRUE(compressed);
  EXPECT_FALSE(file_only);
  EXPECT_TRUE(fs::exists(dir / "pulvaro.inp"));

  h.script().expect_shown(182).press(182, 2);
  select();
  EXPECT_EQ(instrument, "");

  // First 9 above last 7 is an empty range, which is reported instead of written.
  h.script()
      .expect_shown(182)
      .set_int(182, 1661, 9)
      .set_int(182, 1662, 7)
      .press(182, 1)
      .expect_box("Information Message", "No Numors for allocating are present!!!")
      .answer_box(1);
  select();
  // The first run in this test left the flag true, so even a refused range resets it.
  EXPECT_FALSE(compressed);

  // An input file that cannot be written is reported.
  h.script()
      .expect_shown(182)
      .check(182, 1667, true)
      .set_text(182, 1670, "no/such/dir/p.inp")
      .press(182, 1)
      .expect_box("Error Message", "ERROR: the input file for Pul_Varo no/such/dir/p.inp could not be written")
      .answer_box(1);
  // The missing folders are not created; the write fails and the box repeats the name as typed.
  select();
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
