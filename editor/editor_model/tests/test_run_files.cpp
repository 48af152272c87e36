// The run files opened by kind: every kind's name, unit, status, action and
// position in a scratch directory, the searches of kinds 5, 6 and 12, the
// pattern suffix, the refusals, and each message byte for byte; the two
// message routines that write or clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_model/tests/scratch_dir.h"
#include "platform/runtime/units.h"

namespace em = qv::editor_model;
namespace rt = qv::runtime;
using editor_model_test::read_file;
using editor_model_test::Scratch_Dir;
using editor_model_test::write_file;

namespace {

// Each test runs in its own scratch directory with a fixed job: file code "abc" and, for pattern
// n, data file "datn.xy" and resolution file "instn.irf". The numbers differ by pattern, so a name
// built from the wrong pattern index shows in the comparison. Tests go through open() and then
// look at the model's state (Run_Unit, Last_File_Name, the error) and at the unit itself.
class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.enter("run_files");
    em::Reset_Run_Files();
    em::Reset_Editor_Error();
    em::Job_Controls.File_Code = "abc";
    for (int p = 1; p <= em::Max_Patterns; ++p) {
      em::Pattern_Tables.Data_File_Code(p) = "dat" + std::to_string(p);
      em::Pattern_Tables.Data_File_Ext(p) = ".xy";
      em::Pattern_Tables.IRF_File_Name(p) = "inst" + std::to_string(p) + ".irf";
      // With Int set, kind 6 opens the pattern's data file instead of searching the hkl names, so
      // it starts off for every pattern.
      em::Pattern_Tables.Int(p) = false;
    }
  }
  // The units and the model outlive a test, and a failed ASSERT leaves its test with a unit still
  // open. The list holds the units of Kind_Rows plus 7 and 8 of kind 2; a kind on a new unit needs
  // its number here. Units are closed before the scratch directory is left.
  void TearDown() override {
    for (int u : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29, 31, 32}) {
      rt::Close_Unit(u);
    }
    em::Reset_Run_Files();
    em::Reset_Editor_Error();
    em::Job_Controls.File_Code.blank();
    for (int p = 1; p <= em::Max_Patterns; ++p) {
      em::Pattern_Tables.Data_File_Code(p).blank();
      em::Pattern_Tables.Data_File_Ext(p).blank();
      em::Pattern_Tables.IRF_File_Name(p).blank();
    }
    dir_.leave();
  }
  // Opens `kind` with a clean error state; true when no error was raised.
  bool open(int kind, int pattern, int phase) {
    em::Reset_Editor_Error();
    em::Editor_Open_Run_File(kind, pattern, phase);
    return !em::Editor_Error_State.Flag;
  }
  // Holds the text of the latest open() only, since the next call resets the error first.
  std::string message() const { return std::string(em::Editor_Error_State.Message.trimmed()); }
  Scratch_Dir dir_;
};

// What a kind does with the file it finds. Old needs an existing file and never makes one; Replace
// empties it; Append_Or_Replace writes after the lines already there; Unknown reads an existing
// file from its start. The last two also create a missing file.
enum class Status { Old, Replace, Append_Or_Replace, Unknown };
enum class Action { Read, Write, Read_Write };

// One expected opening. The name serves both as the file put on disk beforehand and as the text
// expected in Last_File_Name, so it must be the first name the kind tries, not a fallback.
struct Kind_Row {
  int kind, pattern, phase;
  const char* name;
  int unit;
  Status status;
  Action action;
};

// Every row of the kind table, with File_Code "abc", pattern 1 (data file
// dat1.xy, resolution file inst1.irf) and phase 2, the suffix off.
const Kind_Row Kind_Rows[] = {
    {-1, 1, 1, "abc.new", 1, Status::Old, Action::Read_Write},
    {1, 1, 1, "abc.pcr", 1, Status::Old, Action::Read_Write},
    {3, 1, 1, "abc.sym", 3, Status::Replace, Action::Write},
    {4, 1, 1, "abc.rpa", 2, Status::Append_Or_Replace, Action::Write},
    {5, 1, 1, "dat1.xy", 4, Status::Old, Action::Read},
    {6, 1, 2, "abc2.hkl", 15, Status::Old, Action::Read_Write},
    {7, 1, 2, "abc.fou", 9, Status::Replace, Action::Read_Write},
    {8, 1, 2, "abc.hkl", 10, Status::Replace, Action::Write},
    {9, 1, 1, "abc.sav", 11, Status::Append_Or_Replace, Action::Write},
    {10, 1, 2, "abc2.hkl", 16, Status::Replace, Action::Write},
    {11, 1, 2, "abc.prf", 17, Status::Replace, Action::Write},
    {12, 1, 1, "abc.bac", 12, Status::Old, Action::Read},
    {-12, 1, 1, "abc.bac", 12, Status::Unknown, Action::Read_Write},
    {13, 1, 1, "inst1.irf", 13, Status::Old, Action::Read},
    {14, 1, 1, "abc.sim", 14, Status::Replace, Action::Write},
    {15, 1, 2, "abc2.sch", 18, Status::Replace, Action::Write},
    {16, 1, 1, "abc.new", 19, Status::Replace, Action::Write},
    {17, 1, 1, "abc.inp", 21, Status::Replace, Action::Write},
    {18, 1, 2, "abc2.atm", 22, Status::Replace, Action::Write},
    {19, 1, 2, "abc2.sub", 23, Status::Replace, Action::Write},
    {20, 1, 1, "abc.shp", 24, Status::Old, Action::Read},
    {21, 1, 1, "abc.cor", 25, Status::Old, Action::Read},
    {22, 1, 2, "abc2_cltr.int", 26, Status::Replace, Action::Write},
    {24, 1, 2, "abc2.mic", 29, Status::Replace, Action::Write},
    {25, 1, 1, "abc.spf", 31, Status::Replace, Action::Write},
    {26, 1, 1, "edma.input", 32, Status::Replace, Action::Write},
};

// What the open unit allows: reading, writing, and where a write lands.
void expect_action(int unit, Action action, const std::string& what) {
  // The read comes before the write: on a unit just replaced it meets the end of the file, and on
  // a write-only unit it is denied, so in both cases the probe record still lands where the
  // opening mode puts it. Callers compare the file's contents afterwards.
  std::string record;
  const int read = rt::Read_Record(unit, record);
  if (action == Action::Write) {
    EXPECT_EQ(read, rt::Io_Action_Denied) << what << ": readable";
  } else {
    // Only a denial counts as a failure here, because an empty file opened for both actions
    // properly answers with end of file.
    EXPECT_NE(read, rt::Io_Action_Denied) << what << ": not readable";
  }
  const int write = rt::Write_Record(unit, "probe");
  if (action == Action::Read) {
    EXPECT_EQ(write, rt::Io_Action_Denied) << what << ": writable";
  } else {
    EXPECT_EQ(write, rt::Io_Ok) << what << ": not writable";
  }
}

}  // namespace

TEST_F(RunFiles, EveryKindOpensItsNameOnItsUnitInItsMode) {
  for (const Kind_Row& r : Kind_Rows) {
    const std::string what = "kind " + std::to_string(r.kind);
    SCOPED_TRACE(what);
    // The first check for Old kinds needs the file to be absent, and some names serve two kinds,
    // such as abc.new for -1 and 16 or abc2.hkl for 6 and 10.
    std::filesystem::remove(r.name);
    if (r.status == Status::Old) {
      // A missing file is not created.
      EXPECT_FALSE(open(r.kind, r.pattern, r.phase));
      EXPECT_FALSE(std::filesystem::exists(r.name));
      EXPECT_FALSE(rt::Unit_Is_Open(r.unit));
      em::Pattern_Tables.Data_File_Ext(1) = ".xy";  // kind 5 left the last extension it tried
    }
    // The line "old" is the marker for all that follows: gone after a replacement, kept ahead of
    // the probe after an append, and the first record read from an existing file.
    write_file(r.name, "old\n");
    ASSERT_TRUE(open(r.kind, r.pattern, r.phase)) << message();
    EXPECT_EQ(em::Run_Unit, r.unit);
    EXPECT_EQ(em::Last_File_Name.trimmed(), r.name);
    ASSERT_TRUE(rt::Unit_Is_Open(r.unit));
    EXPECT_EQ(rt::Unit_File_Name(r.unit), r.name);
    if (r.status == Status::Replace) {
      // Replaced: the old line is gone before anything is read.
      std::string record;
      // A write-only unit cannot be read to see whether it was emptied; for those kinds the
      // contents compared after closing show it.
      if (r.action != Action::Write) {
        EXPECT_EQ(rt::Read_Record(r.unit, record), rt::Io_End_Of_File) << "not replaced";
      }
    }
    if (r.status == Status::Replace || r.status == Status::Append_Or_Replace) {
      expect_action(r.unit, r.action, what);
      rt::Close_Unit(r.unit);
      EXPECT_EQ(read_file(r.name), r.status == Status::Replace ? "probe\n" : "old\nprobe\n");
    } else {
      // An existing file is read from its start.
      std::string record;
      EXPECT_EQ(rt::Read_Record(r.unit, record), rt::Io_Ok);
      EXPECT_EQ(record, "old");
      // Back to the first record, so the read inside expect_action meets "old" again rather than
      // the end of the file.
      rt::Rewind_Unit(r.unit);
      if (r.action == Action::Read) {
        expect_action(r.unit, r.action, what);
      }
      rt::Close_Unit(r.unit);
      if (r.action == Action::Read) {
        // The denied write must have left the file as it was.
        EXPECT_EQ(read_file(r.name), "old\n");
      }
    }
    std::filesystem::remove(r.name);
    if (r.status == Status::Append_Or_Replace || r.status == Status::Unknown) {
      // A missing file is created.
      ASSERT_TRUE(open(r.kind, r.pattern, r.phase)) << message();
      rt::Close_Unit(r.unit);
      EXPECT_TRUE(std::filesystem::exists(r.name));
      std::filesystem::remove(r.name);
    }
  }
}

// Kind 2 is not in Kind_Rows because one call opens two units. Run_Unit and Last_File_Name
// describe the second of them, the summary on unit 8.
TEST_F(RunFiles, KindTwoOpensBothListings) {
  write_file("abc.out", "old\n");
  write_file("abc.sum", "old\n");
  ASSERT_TRUE(open(2, 1, 1)) << message();
  EXPECT_EQ(em::Run_Unit, 8);
  EXPECT_EQ(em::Last_File_Name.trimmed(), "abc.sum");
  EXPECT_EQ(rt::Unit_File_Name(7), "abc.out");
  EXPECT_EQ(rt::Unit_File_Name(8), "abc.sum");
  for (int u : {7, 8}) {
    expect_action(u, Action::Write, "unit " + std::to_string(u));
    rt::Close_Unit(u);
  }
  EXPECT_EQ(read_file("abc.out"), "probe\n");
  EXPECT_EQ(read_file("abc.sum"), "probe\n");
  // A summary that cannot be made is reported on unit 8.
  std::filesystem::remove("abc.sum");
  // A directory under the wanted name makes the opening fail although the name exists, which a
  // missing file would not do for a kind that creates its file.
  std::filesystem::create_directory("abc.sum");
  EXPECT_FALSE(open(2, 1, 1));
  EXPECT_EQ(message(), " => Error opening file: abc.sum Unit: 8");
}

// The failures and searches of the table, each message byte for byte.
TEST_F(RunFiles, SearchesAndMessages) {
  // Exactly one of `opened` and `message` is set in each case.
  struct Case {
    const char* what;
    std::vector<std::string> files, directories;  // present before the call
    int kind, pattern, phase;
    const char* opened;  // nullptr: the call fails with `message`
    const char* message;
  };
  // Messages are compared whole, including their uneven spacing ("Unit: 1" but "Unit:24"). After a
  // search, kinds 20 and 21 name the last file tried, while kinds 6 and 12 list several. For kind
  // 12 a directory abc.bac ends the search even with dat1.bac present, whereas kind -12 goes on to
  // dat1.bac. Kind 11 takes a negative phase: -1 gives abc.prf, -3 gives abc3.prf, and -17 is
  // refused like 17 elsewhere.
  const Case cases[] = {
      {"missing control file", {}, {}, 1, 1, 1, nullptr, " => Error opening file: abc.pcr Unit: 1"},
      {"missing .new", {}, {}, -1, 1, 1, nullptr, " => Error opening file: abc.new Unit: 1"},
      {"shape file, the global one", {"global.shp"}, {}, 20, 1, 1, "global.shp", nullptr},
      {"no shape file", {}, {}, 20, 1, 1, nullptr, " => Error opening file: global.shp Unit:24"},
      {"correction file, the common one", {"cor.cor"}, {}, 21, 1, 1, "cor.cor", nullptr},
      {"no correction file", {}, {}, 21, 1, 1, nullptr, " => Error opening file: cor.cor Unit:25"},
      {"data: only .csv", {"dat1.csv"}, {}, 5, 1, 1, "dat1.csv", nullptr},
      {"data: nothing", {}, {}, 5, 1, 1, nullptr,
       " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=dat1 Unit: 4"},
      {"hkl: the data's .int", {"dat1.int"}, {}, 6, 1, 2, "dat1.int", nullptr},
      {"hkl: the common name", {"hkl2.hkl"}, {}, 6, 1, 2, "hkl2.hkl", nullptr},
      {"hkl: the job's .int", {"abc2.int"}, {}, 6, 1, 2, "abc2.int", nullptr},
      {"hkl: nothing", {}, {}, 6, 1, 2, nullptr, " => Error opening a (hkl)-file: abc2.hkl,hkl2.hkl,dat1.int Unit:15"},
      {"background of the data", {"dat1.bac"}, {}, 12, 1, 1, "dat1.bac", nullptr},
      {"own background unreadable", {"dat1.bac"}, {"abc.bac"}, 12, 1, 1, nullptr,
       " => Error opening a BAC-file: abc.bac   - or - dat1.bac"},
      {"no background", {}, {}, 12, 1, 1, nullptr, " => Error opening a BAC-file: abc.bac   - or - dat1.bac"},
      {"background made", {}, {"abc.bac"}, -12, 1, 1, "dat1.bac", nullptr},
      {"background cannot be made", {}, {"abc.bac", "dat1.bac"}, -12, 1, 1, nullptr,
       " => Error opening a BAC-file: dat1.bac"},
      {"no resolution file", {}, {}, 13, 1, 1, nullptr, "Error opening Instrumental Resolution File: inst1.irf"},
      {"kind 0", {}, {}, 0, 1, 1, nullptr, " => Illegal option nopf:0"},
      {"kind 23", {}, {}, 23, 1, 1, nullptr, " => Illegal option nopf:23"},
      {"kind 27", {}, {}, 27, 1, 1, nullptr, " => Illegal option nopf:27"},
      {"prf of phase -1", {}, {}, 11, 1, -1, "abc.prf", nullptr},
      {"prf of phase -3", {}, {}, 11, 1, -3, "abc3.prf", nullptr},
      {"ins for pattern 0", {}, {}, 17, 0, 1, "abc.ins", nullptr},
      {"pattern 8 of a data file", {"dat1.xy"}, {}, 5, 8, 1, nullptr,
       " => Error opening file of kind 5: Pattern number out of range: 8"},
      {"pattern 0 of a resolution file", {}, {}, 13, 0, 1, nullptr,
       " => Error opening file of kind 13: Pattern number out of range: 0"},
      {"phase 17", {}, {}, 15, 1, 17, nullptr, " => Error opening file of kind 15: Phase number out of range: 17"},
      {"phase 0 of an hkl file", {}, {}, 10, 1, 0, nullptr,
       " => Error opening file of kind 10: Phase number out of range: 0"},
      {"prf of phase -17", {}, {}, 11, 1, -17, nullptr,
       " => Error opening file of kind 11: Phase number out of range: -17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : c.files) write_file(f, "x\n");
    for (const auto& d : c.directories) std::filesystem::create_directory(d);
    // Set again for every case, since kind 5 overwrites the extension with the one it opened or
    // tried last.
    em::Pattern_Tables.Data_File_Ext(1) = c.kind == 5 ? "" : ".xy";
    const bool ok = open(c.kind, c.pattern, c.phase);
    if (c.opened) {
      EXPECT_TRUE(ok) << message();
      EXPECT_EQ(rt::Unit_File_Name(em::Run_Unit), c.opened);
      EXPECT_EQ(em::Last_File_Name.trimmed(), c.opened);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(message(), c.message);
    }
    // The refusals of a number open nothing.
    if (c.kind == 5 && c.pattern == 8) {
      EXPECT_FALSE(rt::Unit_Is_Open(4));
    }
    rt::Close_Unit(em::Run_Unit);
    // Whatever a case leaves behind could satisfy a later search: a dat1.bac made by kind -12
    // would let the "no background" case succeed.
    if (c.opened) std::filesystem::remove(c.opened);
    for (const auto& f : c.files) std::filesystem::remove(f);
    for (const auto& d : c.directories) std::filesystem::remove_all(d);
    std::filesystem::remove("abc.prf");
    std::filesystem::remove("abc3.prf");
    std::filesystem::remove("abc.ins");
  }
}

// The steps build on one another: files and the substitute flag left by one call decide what the
// next one opens, so their order matters.
TEST_F(RunFiles, SearchesLeaveTheirState) {
  // Kind 5 keeps the extension it opened, or the last one tried.
  em::Pattern_Tables.Data_File_Ext(1).blank();
  write_file("dat1.csv", "x\n");
  ASSERT_TRUE(open(5, 1, 1));
  EXPECT_EQ(em::Pattern_Tables.Data_File_Ext(1).trimmed(), ".csv");
  rt::Close_Unit(4);
  em::Pattern_Tables.Data_File_Ext(1) = ".raw";  // an explicit extension that fails is replaced too
  std::filesystem::remove("dat1.csv");
  EXPECT_FALSE(open(5, 1, 1));
  EXPECT_EQ(em::Pattern_Tables.Data_File_Ext(1).trimmed(), ".xrdml");

  // After kind 6 took a substitute, kind 10 writes hkl_out.
  write_file("dat1.int", "x\n");
  // Neither abc2.hkl nor hkl2.hkl exists yet, so the search ends at dat1.int and the flag is set.
  ASSERT_TRUE(open(6, 1, 2));
  EXPECT_TRUE(em::Hkl_Substitute_Flag);
  rt::Close_Unit(15);
  ASSERT_TRUE(open(10, 1, 2));
  EXPECT_EQ(rt::Unit_File_Name(16), "hkl_out2.hkl");
  rt::Close_Unit(16);
  // ... and a kind 6 that found its first name sets it back.
  write_file("abc2.hkl", "x\n");
  // dat1.int is still on disk; the job's own name is tried first and wins.
  ASSERT_TRUE(open(6, 1, 2));
  EXPECT_FALSE(em::Hkl_Substitute_Flag);
  rt::Close_Unit(15);
  ASSERT_TRUE(open(10, 1, 2));
  EXPECT_EQ(rt::Unit_File_Name(16), "abc2.hkl");
  rt::Close_Unit(16);

  // Int: kind 6 opens the pattern's data file.
  em::Pattern_Tables.Int(1) = true;
  em::Pattern_Tables.Data_File_Ext(1) = ".xy";
  write_file("dat1.xy", "x\n");
  // abc2.hkl is still there, rewritten by kind 10, so this shows that Int comes before the hkl
  // search.
  ASSERT_TRUE(open(6, 1, 2));
  EXPECT_EQ(rt::Unit_File_Name(15), "dat1.xy");
  EXPECT_FALSE(em::Hkl_Substitute_Flag);
  // A failed kind 6 leaves the name list of its message.
  rt::Close_Unit(15);
  em::Pattern_Tables.Int(1) = false;
  // With both candidates gone nothing matches; dat1.xy remains, but without Int it is not among
  // the names searched.
  for (const char* f : {"dat1.int", "abc2.hkl"}) std::filesystem::remove(f);
  EXPECT_FALSE(open(6, 1, 2));
  EXPECT_EQ(em::Last_File_Name.trimmed(), "abc2.hkl,hkl2.hkl,dat1.int");
  // The flag is raised by a failed search too, not only by a substitute that opened.
  EXPECT_TRUE(em::Hkl_Substitute_Flag);
}

TEST_F(RunFiles, PatternSuffix) {
  EXPECT_TRUE(open(8, 3, 1));
  EXPECT_TRUE(em::Pattern_Suffix.is_blank());
  rt::Close_Unit(10);
  // Kind 1000 opens no file; it only switches the suffix mode on for later calls.
  em::Editor_Open_Run_File(1000, 0, 0);
  EXPECT_TRUE(em::Suffix_Mode);
  EXPECT_FALSE(em::Editor_Error_State.Flag);
  // The suffix is "_" and the pattern number in four characters, so 100 fills it and 0 leaves the
  // "_" alone. Its place depends on the kind: kind 10 puts it after the phase (abc4_2.hkl), kind
  // 11 before it (abc_23.prf is pattern 2, phase 3). Kind 22 omits it from the name for pattern 1,
  // and kind 1 never shows it here, yet Pattern_Suffix is set in both.
  const struct {
    int kind, pattern, phase;
    const char* name;
    const char* suffix;
  } cases[] = {
      {8, 3, 1, "abc_3.hkl", "_3  "},     {8, 12, 1, "abc_12.hkl", "_12 "}, {8, 0, 1, "abc_.hkl", "_   "},
      {8, 100, 1, "abc_100.hkl", "_100"}, {22, 1, 2, "abc2_cltr.int", "_1  "}, {22, 3, 2, "abc2_3_cltr.int", "_3  "},
      {11, 2, -3, "abc_23.prf", "_2  "},  {17, 0, 1, "abc.ins", "_   "},    {17, 2, 1, "abc_2.inp", "_2  "},
      {10, 2, 4, "abc4_2.hkl", "_2  "},   {1, 2, 1, "abc.pcr", "_2  "},
  };
  // Kind 1 opens only an existing file.
  write_file("abc.pcr", "x\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(c.kind, c.pattern, c.phase)) << message();
    EXPECT_EQ(rt::Unit_File_Name(em::Run_Unit), c.name);
    EXPECT_EQ(std::string(em::Pattern_Suffix.view()), c.suffix);
    rt::Close_Unit(em::Run_Unit);
  }
}

// A name longer than Last_File_Name is refused, never cut into another name.
TEST_F(RunFiles, OverlongNameIsRefused) {
  // Two levels of 250 characters keep each directory name within the usual 255 limit; with the
  // slashes they make 502. Seven more and ".pcr" give 513, one too many; six more give 512.
  const std::string dirs = std::string(250, 'a') + "/" + std::string(250, 'b') + "/";
  std::filesystem::create_directories(dirs);
  // code.pcr has 513 characters; its first 512 name a file that exists.
  const std::string code = dirs + std::string(7, 'f');
  write_file(code + ".pc", "x\n");
  em::Job_Controls.File_Code = code;
  EXPECT_FALSE(open(1, 1, 1));
  EXPECT_FALSE(rt::Unit_Is_Open(1));
  // The message is cut at 512 characters as well. Its opening words take 24, so 488 characters of
  // the name remain.
  EXPECT_EQ(message(), (" => Error opening file: " + code + ".pcr").substr(0, 512));
  // 512 characters are taken as they are.
  const std::string fits = dirs + std::string(6, 'f');
  write_file(fits + ".pcr", "x\n");
  em::Job_Controls.File_Code = fits;
  ASSERT_TRUE(open(1, 1, 1)) << message();
  EXPECT_EQ(rt::Unit_File_Name(1), fits + ".pcr");
}

// The last argument picks what follows the text: 1 the integer, 2 the real, 3 both joined by
// "and", 4 nothing. Trailing blanks of the text are dropped and the integer is set 8 wide, so
// "Cycles:   " with 12 gives six blanks before the number. The real is rounded to four decimals,
// 3.14159 to 3.1416. The two texts that bring their own sign are led by three blanks instead of "
// =>".
TEST(EditorMessages, FormattedLineAndClearedString) {
  const int unit = 77;
  // Message_Unit is shared by the whole program and no fixture restores it, so it is saved here
  // and put back at the end.
  const int saved = em::Message_Unit;
  em::Message_Unit = unit;
  ASSERT_EQ(rt::Connect_Unit_To_Memory(unit), rt::Io_Ok);
  em::Editor_Write_Message_Int("Cycles:   ", 12, 0.0f, 1);
  em::Editor_Write_Message_Int("=> Chi2", 0, 3.14159f, 2);
  em::Editor_Write_Message_Int(" = both", -7, -2.5f, 3);
  em::Editor_Write_Message_Int("x", 1, 1.0f, 4);
  EXPECT_EQ(rt::Memory_Unit_Output(unit),
            " =>Cycles:      12\n"
            "   => Chi2          3.1416\n"
            "    = both      -7and          -2.5000\n"
            " =>x\n");
  rt::Close_Unit(unit);
  em::Message_Unit = saved;

  // Clearing must blank all 7 characters of the capacity, not just the three in use, so the
  // untrimmed view is compared.
  qv::runtime::Fixed_Text<7> s("abc");
  em::Editor_Clear_String(s);
  EXPECT_EQ(std::string(s.view()), std::string(7, ' '));
}
