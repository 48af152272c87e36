// quorvane.dim: what the dialog shows, what OK writes (read back by the
// refinement program's own readers), the lines kept, Cancel, and the
// values refused.
#include "launcher/launcher_shell/tests/launcher_fixture.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/dimension_file.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/run_state.h"

using namespace launcher_test;

namespace {

// The numbers here are not placed as the dialog places them. It writes a value right-justified in
// the seven columns after "=", so " 50000     !" becomes "  50000    !" with the "!" in the same
// column. A rewrite therefore changes this text even when no value changes.
constexpr const char* Standard =
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 20000     ! Maximum number of reflections\n"
    "MaxPARAM  =   300     ! Maximum number of free parameters\n"
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point\n"
    "shorten   =  0.7      ! Control the size of the window corresponding to the wzq2k program\n";

}  // namespace

class DimensionDialog : public Launcher {
 protected:
  // The fixture points QUORVANE at the q folder, so this is the file the dialog reads and writes.
  fs::path dim() const { return dir / "q" / "quorvane.dim"; }
  // The dialog played with its steps (ending with a press of OK or Cancel).
  void play(const std::string& steps) {
    // The steps are loaded before the command because the dialog is played while Launcher_Command
    // runs. A failed ASSERT here leaves only play(), not the test that called it.
    ASSERT_TRUE(h->load_script(steps)) << h->report();
    ls::Launcher_Command(40071);
    passed();
  }
  // The refinement program's reading of the file: the four dimensions and
  // its warning lines.
  std::string refinement_reads(std::array<int, 4>& dims) {
    std::string messages;
    qv::run_services::Set_Message_Sink({[&](std::string_view t) { messages += t; }, {}});
    qv::tables::OS_Tag = "LIN";
    // The dimensions start at -1, a value the dialog refuses, so one that the reader did not set
    // stands out in the result.
    qv::tables::Run_Dimensions = {-1, -1, -1, -1, 1};
    constexpr int unit = 71;
    EXPECT_EQ(qv::runtime::Open_Unit(unit, dim().string()), qv::runtime::Io_Ok);
    qv::dimensions::Read_Dimension_Unit(unit);
    qv::runtime::Close_Unit(unit);
    // The sink set above holds a reference to the local messages, so it has to be taken out before
    // this function returns.
    qv::run_services::Set_Message_Sink({});
    const auto& d = qv::tables::Run_Dimensions;
    dims = {d.MaxPOINT, d.MaxREFLX, d.MaxPARAM, d.MaxOVERL};
    return messages;
  }
};

// Without a file the dialog shows the default values, and OK alone, with nothing edited, creates
// the file with all five lines.
TEST_F(DimensionDialog, NoFileWritesTheStandardLines) {
  play("expect-text 101 1048 \"50000\"\npress 101 1\n");
  EXPECT_EQ(read(dim()),
            "MaxPOINT  =  50000    ! Maximum number of data points per pattern\n"
            "MaxREFLX  =  20000    ! Maximum number of reflections\n"
            "MaxPARAM  =    300    ! Maximum number of free parameters\n"
            "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
            "shorten   =  0.700    ! Control the size of the window corresponding to the wzq2k program\n");
}

TEST_F(DimensionDialog, RefinementReadsWhatTheDialogGave) {
  write(dim(), Standard);
  // The values include both ends of the accepted range, 1 and 9999999; the latter fills all seven
  // columns, leaving no blank after "=".
  play("set-int 101 1048 123456\nset-int 101 1049 9999999\nset-int 101 1050 1\nset-int 101 1051 777\n"
       "set-real 101 1052 0.45\npress 101 1\n");
  std::array<int, 4> dims{};
  // An empty text means that the refinement program read the lines without a warning.
  EXPECT_EQ(refinement_reads(dims), "");
  EXPECT_EQ(dims, (std::array<int, 4>{123456, 9999999, 1, 777}));
  // The fraction has a reader of its own, which takes the directory with its closing "/" and not
  // the open unit.
  EXPECT_FLOAT_EQ(qv::dimensions::Read_Window_Size_Factor((dir / "q").string() + "/"), 0.45f);
}

TEST_F(DimensionDialog, LinesKeptAndTheirCases) {
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += "! line " + std::to_string(i) + "\n";
  // The first four lines are taken by position, whatever their key, so "a", "b", "c" and "d" serve
  // as the four dimensions. The shorten line is found by its key, and none is added to a file that
  // lacks it. A dimension line without "=", without "!" or with too little room between them is
  // replaced by the standard line holding the value read, or the default if there was none. A
  // tight shorten line is widened instead: "shorten=0.9 !" becomes "shorten=  0.900 !".
  const struct {
    const char* what;
    std::string file;
    std::string shown;   // field 1048 as the dialog shows it
    // The field shows five decimals, whereas the line gets three when these are enough: 0.60000 is
    // written as 0.600.
    std::string shorten; // field 1052
    std::string written;
  } cases[] = {
      {"a comment as line 1 is rebuilt as MaxPOINT",
       "! my dimensions\nMaxREFLX  = 20000     ! r\nMaxPARAM  =   300     ! p\nMaxOVERL  =  2000     ! o\n", "50000",
       "0.70000",
       "MaxPOINT  =  50000    ! Maximum number of data points per pattern\nMaxREFLX  =  20000    ! r\n"
       "MaxPARAM  =    300    ! p\nMaxOVERL  =   2000    ! o\n"},
      {"a four-line file stays four lines", "a =  11     !x\nb =  12     !x\nc =  13     !x\nd =  14     !x\n", "11",
       "0.70000", "a =     11  !x\nb =     12  !x\nc =     13  !x\nd =     14  !x\n"},
      {"comments after line 5 survive; the first shorten line is taken",
       std::string("a = 1        !\nb = 2        !\nc = 3        !\nd = 4        !\n"
           "MaxOTHER = 5 ! another key\n! a comment\nshorten   =  0.6      ! first\nshorten   =  0.5      ! second\n"),
       "1", "0.60000",
       "a =      1   !\nb =      2   !\nc =      3   !\nd =      4   !\nMaxOTHER = 5 ! another key\n! a comment\n"
       "shorten   =  0.600    ! first\nshorten   =  0.5      ! second\n"},
      {"40 lines are all kept", "a = 1        !\nb = 2        !\nc = 3        !\nd = 4        !\n" + forty, "1",
       "0.70000", "a =      1   !\nb =      2   !\nc =      3   !\nd =      4   !\n" + forty},
      {"no room for the value: rebuilt", "MaxPOINT=5!\nMaxREFLX = 6 !\nMaxPARAM = 300\nMaxOVERL 2000 !\nshorten=0.9 !\n",
       "5", "0.90000",
       "MaxPOINT  =      5    ! Maximum number of data points per pattern\n"
       "MaxREFLX  =      6    ! Maximum number of reflections\n"
       "MaxPARAM  =    300    ! Maximum number of free parameters\n"
       "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
       "shorten=  0.900 !\n"},
      {"a shorten value glued to its =", "a = 1        !\nb = 2        !\nc = 3        !\nd = 4        !\nshorten =0.85 tail\n",
       "1", "0.85000", "a =      1   !\nb =      2   !\nc =      3   !\nd =      4   !\nshorten =  0.850 tail\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(dim(), c.file);
    play("expect-text 101 1048 \"" + c.shown + "\"\nexpect-text 101 1052 \"" + c.shorten + "\"\npress 101 1\n");
    EXPECT_EQ(read(dim()), c.written);
  }
}

// Whatever the lines held, a rewrite reads back to exactly the values typed:
// a digit of the old value next to "!" (found by fuzzing) no longer joins
// the new one, and a fraction keeps every decimal typed.
TEST(DimensionLines, WrittenLinesReadBackToTheValuesTyped) {
  using namespace qv::launcher_shell;
  // These are lines that are hard to rewrite: a stray "=" in a key, a "!" inside a number, values
  // right against "!" and beyond the seven columns the new value fills, and lines with no room at
  // all.
  const std::string files[] = {
      Standard,
      "MaxPOIN=T  = 500!00     ! a\nMaxREFLX  = 20000     ! b\nM-xPARAM  =   300     ! c\nMaxOVERL  =  2000     !d\n"
      "shorten   =  0.7      ! e\n",
      "a =        9!\nb =        9!\nc =        9!\nd =        9!\nshorten =     0.9!\n",
      "a=1!\nb=2!\nc=3!\nd=4!\nshorten=0.5\n",
      "",
  };
  // Three decimals would not do for these fractions: 0.1234 needs four, and a third has to be
  // written with enough digits to read back as the same floating-point number, since the
  // comparison below is exact.
  const Dimension_Values values[] = {{{1234567, 1, 9999999, 42}, 0.125}, {{7, 8, 9, 10}, 0.1234}, {{50000, 20000, 300, 2000}, 1.0 / 3.0}};
  for (const std::string& f : files)
    for (const Dimension_Values& v : values) {
      SCOPED_TRACE(f);
      // The text is split into lines, rewritten with the values and read again, all in memory, so
      // neither the dialog nor a file takes part.
      const Dimension_Values back = Read_Dimension_Lines(Rewrite_Dimension_Lines(Dimension_File_Lines(f), v));
      EXPECT_EQ(back.max, v.max);
      EXPECT_EQ(back.shorten, v.shorten);
    }
}

TEST_F(DimensionDialog, CancelAndRefusalsLeaveTheFile) {
  // This is the standard text with its first line exchanged for one holding a nine-digit number.
  // The dialog shows such a value as it stands and refuses it only when OK is pressed.
  const std::string before = "MaxPOINT  = 123456789 ! too wide\n" + std::string(Standard).substr(std::string(Standard).find('\n') + 1);
  write(dim(), before);
  play("expect-text 101 1048 \"123456789\"\nset-int 101 1049 1\npress 101 2\n");
  EXPECT_EQ(read(dim()), before);
  // Most cases first set field 1048 to 5, because the 123456789 from the file would itself be
  // refused and hide the field being tested. The refused 0 and 10000000 lie just outside the range
  // 1 to 9999999; for shorten, 0 and 1.5 are refused.
  const struct {
    const char* steps;
    const char* message;
  } refusals[] = {
      {"press 101 1\n", "MaxPOINT (field 1048, Maximum number of data points per pattern) must lie between 1 and 9999999, "
                        "not 123456789"},
      {"set-int 101 1048 0\npress 101 1\n", "MaxPOINT (field 1048"},
      {"set-int 101 1048 5\nset-int 101 1051 -4\npress 101 1\n", "MaxOVERL (field 1051"},
      {"set-int 101 1048 5\nset-int 101 1049 10000000\npress 101 1\n", "MaxREFLX (field 1049"},
      {"set-int 101 1048 5\nset-real 101 1052 0\npress 101 1\n", "shorten (field 1052"},
      {"set-int 101 1048 5\nset-real 101 1052 1.5\npress 101 1\n", "shorten (field 1052"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.steps);
    // The dialog stays open after the refusal; Cancel then closes it.
    play(std::string(r.steps) + "expect-box \"Error Message\"\nanswer-box ok\nexpect-shown 101\npress 101 2\n");
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(r.message));
    EXPECT_EQ(read(dim()), before);
  }
}

// A folder in the file's place: OK names the file with the system's reason
// and the dialog stays; the folder stays, with nothing left beside it.
TEST_F(DimensionDialog, AFolderInTheFilesPlaceIsNamedAndStays) {
  // The folder is given content so that the check after the refusal can tell the same folder from
  // an empty one put in its place.
  fs::create_directories(dim() / "inside");
  play("press 101 1\nexpect-box \"Error Message\"\nanswer-box ok\nexpect-shown 101\npress 101 2\n");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The dimensions file " + dim().string() +
                                                       " could not be written (Is a directory); it is left as it was"));
  EXPECT_TRUE(fs::is_directory(dim() / "inside"));
  // A leftover would be a name that begins with "quorvane.dim." and its last dot; the folder
  // itself lacks that dot and so does not match.
  for (const auto& e : fs::directory_iterator(dim().parent_path()))
    EXPECT_NE(e.path().filename().string().rfind("quorvane.dim.", 0), 0u) << e.path();
}
