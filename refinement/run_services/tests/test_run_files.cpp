/*
 * Drives Open_Run_File against real files in a fresh directory for each test and checks the name
 * it picks, the unit it connects and the text of its failures. A test fills the run-file tables
 * (file code, data names, number of patterns) and then mostly goes through open_ok or open_fails,
 * which read the result back from the current file name, Run_Unit, the run error state and the
 * unit table. All of that state is global, so the fixture resets it both before and after a test.
 * Names are relative, so they resolve in the scratch directory that SetUp enters.
 */
#include "refinement/run_services/run_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/units.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::run_services;
using run_services_test::slurp;
namespace fs = std::filesystem;

namespace {

class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.enter("run_files_");
    tables::Reset_Run_File_Names();
    tables::Reset_Run_Error();
    tables::Run_Dimensions.NPATT = 1;
    Reset_Run_Files();
    // Set after the name tables are reset, so that each test starts with "job" as its file code.
    code("job");
  }
  void TearDown() override {
    // The units are released before leave() removes the directory their files are in.
    runtime::Reset_All_Units();
    scratch_.leave();
    tables::Reset_Run_File_Names();
    tables::Reset_Run_Error();
    tables::Run_Dimensions.NPATT = 1;
    Reset_Run_Files();
  }
  static void code(const char* c) { tables::Run_File_Names.File_Code() = c; }
  // `pattern` indexes the tables directly, so the first pattern is slot 1. Leaving `ext` blank
  // makes kind 5 search through its list of extensions.
  static void data(int pattern, const char* name, const char* ext = "") {
    tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(pattern)] = name;
    tables::Run_File_Names.Data_File_Ext[static_cast<std::size_t>(pattern)] = ext;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // code under test opens the file. An existing file is truncated.
  static void touch(const std::string& name, const std::string& text = "old\n") { std::ofstream(name) << text; }
  static std::string current() { return std::string(tables::Run_File_Names.Current_File_Name.trimmed()); }
  static std::string error() { return std::string(tables::Run_Error_State.Run_Error_Text.trimmed()); }
  static bool failed() { return tables::Run_Error_State.Run_Error_Flag; }
  // Opens, and on success checks that `unit` holds `name`; then closes it.
  static void open_ok(int kind, int pattern, int phase, int unit, const std::string& name, bool option = false) {
    // Cleared first, so that a failure left by an earlier call is not taken for this one's.
    tables::Reset_Run_Error();
    // Without the option the argument is left out altogether, which tests the plain three-argument
    // call. For kind 7 the option turns job.fou into job.msf.
    if (option) {
      Open_Run_File(kind, pattern, phase, "msf");
    } else {
      Open_Run_File(kind, pattern, phase);
    }
    EXPECT_FALSE(failed()) << "kind " << kind << ": " << error();
    EXPECT_EQ(current(), name) << "kind " << kind;
    EXPECT_EQ(Run_Unit, unit) << "kind " << kind;
    EXPECT_TRUE(runtime::Unit_Is_Open(unit)) << "kind " << kind;
    // Looks the unit up by file name, which shows that this very file is connected and not just
    // that the unit is open.
    EXPECT_EQ(runtime::Unit_Of_File(name), unit) << "kind " << kind;
    // Frees the unit for the next case: unit 17, for one, is opened several times in a row.
    runtime::Close_Unit(unit);
  }
  // The whole message is compared, inner blanks included: "Unit: 4" and "Unit:24" show the number
  // set in two columns.
  static void open_fails(int kind, int pattern, int phase, const std::string& message) {
    tables::Reset_Run_Error();
    Open_Run_File(kind, pattern, phase);
    EXPECT_TRUE(failed()) << "kind " << kind;
    EXPECT_EQ(error(), message) << "kind " << kind;
  }

  run_services_test::Scratch_Dir scratch_;
};

}  // namespace

TEST_F(RunFiles, EveryKindOpensItsUnitUnderItsName) {
  data(1, "scan", ".dat");
  tables::Run_File_Names.IRF_File_Name[1] = "inst.irf";
  // These files are there beforehand for the kinds that read; the other names in the table must
  // open without an existing file.
  for (const char* f : {"job.pcr", "scan.dat", "job1.hkl", "job.bac", "inst.irf", "job.shp", "job.cor"}) touch(f);
  // The phase number follows the code directly, as in job2.hkl for kind 10, phase 2. Kind 11 takes
  // the phase negated and drops it at -1: -3 gives job3.prf, while 0 and -1 both give job.prf.
  const struct {
    int kind, pattern, phase, unit;
    const char* name;
    bool option;
  } cases[] = {
      {-12, 1, 0, 12, "job.bac", false},  {1, 0, 0, 1, "job.pcr", false},
      {3, 0, 0, 3, "job.sym", false},     {4, 0, 0, 2, "job.rpa", false},
      {5, 1, 0, 4, "scan.dat", false},    {6, 1, 1, 15, "job1.hkl", false},
      {7, 1, 0, 9, "job.fou", false},     {7, 1, 0, 9, "job.msf", true},
      {8, 1, 0, 10, "job.hkl", false},    {9, 0, 0, 11, "job.sav", false},
      {10, 1, 2, 16, "job2.hkl", false},  {11, 1, 0, 17, "job.prf", false},
      {11, 1, -1, 17, "job.prf", false},  {11, 1, -3, 17, "job3.prf", false},
      {12, 1, 0, 12, "job.bac", false},   {13, 1, 0, 13, "inst.irf", false},
      {14, 0, 0, 14, "job.sim", false},   {15, 0, 4, 18, "job4.sch", false},
      {17, 0, 0, 21, "job.ins", false},   {17, 1, 0, 21, "job.inp", false},
      {18, 0, 12, 22, "job12.atm", false}, {19, 1, 1, 23, "job1.sub", false},
      {20, 0, 0, 24, "job.shp", false},   {21, 1, 0, 25, "job.cor", false},
      {22, 1, 1, 26, "job1_cltr.int", false}, {24, 1, 2, 29, "job2.mic", false},
      {25, 0, 0, 31, "job.spf", false},   {26, 0, 0, 32, "edma.input", false},
  };
  for (const auto& c : cases) open_ok(c.kind, c.pattern, c.phase, c.unit, c.name, c.option);

  // Kind 2: both listings, .out on 7 and .sum on 8.
  tables::Reset_Run_Error();
  // Checked by hand because open_ok expects one name and one unit, and this kind opens two.
  Open_Run_File(2, 0, 0);
  EXPECT_FALSE(failed());
  EXPECT_EQ(runtime::Unit_Of_File("job.out"), 7);
  EXPECT_EQ(runtime::Unit_Of_File("job.sum"), 8);
}

TEST_F(RunFiles, AppendingAndReplacingKinds) {
  touch("job.rpa", "first run\n");
  touch("job.sym", "old symmetry\n");
  Open_Run_File(4, 0, 0);
  Open_Run_File(3, 0, 0);
  ASSERT_FALSE(failed()) << error();
  // These are unit numbers, not kinds: kind 4 writes on unit 2, kind 3 on unit 3.
  runtime::Write_Record(2, "second run");
  runtime::Write_Record(3, "new symmetry");
  // Releases both units, so that the records are in the files before slurp reads them.
  runtime::Reset_All_Units();
  EXPECT_EQ(slurp("job.rpa"), "first run\nsecond run\n");
  EXPECT_EQ(slurp("job.sym"), "new symmetry\n");
  // A missing .rpa or .sav is created.
  Open_Run_File(9, 0, 0);
  EXPECT_FALSE(failed());
  EXPECT_TRUE(fs::exists("job.sav"));
}

TEST_F(RunFiles, PatternSuffixes) {
  touch("job.pcr");
  // One pattern: never a suffix.
  open_ok(11, 1, 0, 17, "job.prf");
  // After kind 1000 every suffixed name carries the pattern.
  tables::Run_Dimensions.NPATT = 12;
  // Kind 1000 acts as a switch: the suffixes stay on for the opens that follow, until
  // Reset_Run_Files.
  Open_Run_File(1000, 0, 0);
  EXPECT_TRUE(Pattern_Suffix_On);
  open_ok(11, 2, 0, 17, "job_2.prf");
  // Pattern_Suffix still holds what the last open built, here for pattern 2.
  EXPECT_EQ(Pattern_Suffix.trimmed(), "_2");
  open_ok(11, 12, 0, 17, "job_12.prf");
  open_ok(22, 1, 1, 26, "job1_cltr.int");   // pattern 1 keeps no suffix
  open_ok(22, 2, 1, 26, "job1_2_cltr.int");
  open_ok(17, 0, 0, 21, "job.ins");          // pattern 0: .ins, never a suffix
  // The phase comes before the pattern suffix: job + 2 + _3 for phase 2 of pattern 3.
  open_ok(10, 3, 2, 16, "job2_3.hkl");
  open_ok(1, 2, 0, 1, "job.pcr");            // job-wide kinds ignore it
  // The next run of a one-pattern job starts with the suffixes off.
  Reset_Run_Files();
  tables::Run_Dimensions.NPATT = 1;
  open_ok(11, 1, 0, 17, "job.prf");
  EXPECT_TRUE(Pattern_Suffix.is_blank());
}

TEST_F(RunFiles, PerPhaseProfileNamesNeverCollide) {
  // NPATT is raised only after the switch, so the number of patterns at the time of each open
  // decides the form of the name.
  Open_Run_File(1000, 0, 0);
  // Fewer than 10 patterns: code + sfx + phase.
  tables::Run_Dimensions.NPATT = 3;
  // Pattern 2 gives "_2" and phase -3 adds "3", hence job_23.prf.
  open_ok(11, 2, -3, 17, "job_23.prf");
  // From 10 patterns on, pattern 1 phase 2 and pattern 12 would both be
  // job_12.prf: the phase gets its own separator.
  tables::Run_Dimensions.NPATT = 12;
  open_ok(11, 1, -2, 17, "job_1_ph2.prf");
  open_ok(11, 12, 0, 17, "job_12.prf");
  // Phase -1 adds nothing, so this is the same file as for phase 0 of pattern 12.
  open_ok(11, 12, -1, 17, "job_12.prf");
}

TEST_F(RunFiles, ObservedDataTriesTheExtensionsInTurn) {
  // A reference into the table, because kind 5 writes the extension it found back there and the
  // checks below must see each change.
  auto& ext = tables::Run_File_Names.Data_File_Ext[1];
  touch("scan.uxd");
  data(1, "scan");
  open_ok(5, 1, 0, 4, "scan.uxd");
  EXPECT_EQ(ext.trimmed(), ".uxd");
  // With .xy given and missing, .dat is never tried.
  touch("scan.dat");
  data(1, "scan", ".xy");
  open_ok(5, 1, 0, 4, "scan.uxd");
  // Nothing found: ext ends as .xrdml and the message names the data name.
  data(1, "none");
  open_fails(5, 1, 0, " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=none Unit: 4");
  EXPECT_EQ(ext.trimmed(), ".xrdml");
  // Pattern 0 is the file code itself.
  touch("job.csv");
  open_ok(5, 0, 0, 4, "job.csv");
}

TEST_F(RunFiles, ReflectionInputAndItsAlternateOutput) {
  data(1, "scan", ".dat");
  touch("hkl1.hkl");
  // job1.hkl does not exist, so kind 6 falls back to hkl1.hkl and sets Hkl_Alternate. That flag
  // then steers kind 10: hkl_out1.hkl while it is set, job1.hkl once it is clear.
  open_ok(6, 1, 1, 15, "hkl1.hkl");
  EXPECT_TRUE(tables::Run_File_Names.Hkl_Alternate);
  open_ok(10, 1, 1, 16, "hkl_out1.hkl");
  // The job's own file clears it again.
  touch("job1.hkl");
  open_ok(6, 1, 1, 15, "job1.hkl");
  EXPECT_FALSE(tables::Run_File_Names.Hkl_Alternate);
  open_ok(10, 1, 1, 16, "job1.hkl");
  // An integrated-intensity pattern reads its own observed file first.
  tables::Run_File_Names.Intensity_Pattern[1] = true;
  touch("scan.dat");
  open_ok(6, 1, 1, 15, "scan.dat");
  // With the three names that would be found earlier removed, the search gets as far as job1.int.
  fs::remove("scan.dat");
  fs::remove("job1.hkl");
  fs::remove("hkl1.hkl");
  touch("job1.int");
  open_ok(6, 1, 1, 15, "job1.int");
  fs::remove("job1.int");
  open_fails(6, 1, 1, " => Error opening a (hkl)-file: job1.hkl,hkl1.hkl,scan.int Unit:15");
}

TEST_F(RunFiles, FallbacksAndFailureTexts) {
  data(1, "scan", ".dat");
  // The fallbacks are reached because job.shp, job.cor and job.bac were never made in this test.
  touch("global.shp");
  touch("cor.cor");
  open_ok(20, 0, 0, 24, "global.shp");
  open_ok(21, 1, 0, 25, "cor.cor");
  touch("scan.bac");
  open_ok(12, 1, 0, 12, "scan.bac");
  fs::remove("scan.bac");
  open_fails(12, 1, 0, " => Error opening a BAC-file: job.bac   - or - scan.bac");
  open_fails(1, 0, 0, " => Error opening file: job.pcr Unit: 1");
  fs::remove("global.shp");
  // With both files missing, the message names the last one tried, global.shp, and not job.shp.
  open_fails(20, 0, 0, " => Error opening file: global.shp Unit:24");
  tables::Run_File_Names.IRF_File_Name[1] = "missing.irf";
  open_fails(13, 1, 0, "Error opening Instrumental Resolution File: missing.irf");
  // 23, 0 and 16 are gaps in the numbering of kinds, so they are refused by number before any file
  // name matters.
  open_fails(23, 0, 0, " => Illegal option nopf:23");
  open_fails(0, 0, 0, " => Illegal option nopf:0");
  open_fails(16, 0, 0, " => Illegal option nopf:16");
  // Kind 2 stops at the first listing that fails (.out is a directory here).
  fs::create_directory("job.out");
  // A directory cannot be opened for writing whatever the user's permissions, so this failure does
  // not depend on who runs the test.
  open_fails(2, 0, 0, " => Error opening file: job.out Unit: 7");
  EXPECT_FALSE(fs::exists("job.sum"));
}

TEST_F(RunFiles, BadArgumentsAndNamesAreRefused) {
  // The pattern range holds even for a kind whose name ignores the pattern, as the next call with
  // kind 3 shows.
  open_fails(11, 81, 0, " => Pattern number out of range (0 to 80) for run file kind 11: 81");
  open_fails(3, -1, 0, " => Pattern number out of range (0 to 80) for run file kind 3: -1");
  open_fails(10, 1, 17, " => Phase number out of range (0 to 16) for run file kind 10: 17");
  open_fails(10, 1, -2, " => Phase number out of range (0 to 16) for run file kind 10: -2");
  // Kind 11 accepts negative phases for its per-phase names, so its lower limit is -16, where kind
  // 10 already refuses -2.
  open_fails(11, 1, -17, " => Phase number out of range (-16 to 16) for run file kind 11: -17");
  // A 510-character data name plus ".bac" cannot be held: refused, not cut.
  const std::string long_name(510, 'd');
  // With the four characters of ".dat" the name comes to 514, two over the limit of 512.
  data(1, long_name.c_str(), ".dat");
  tables::Reset_Run_Error();
  Open_Run_File(5, 1, 0);
  EXPECT_TRUE(failed());
  // rfind with position 0 tests the beginning of the text only, since the long name follows the
  // prefix.
  EXPECT_EQ(error().rfind(" => File name longer than 512 characters (unit 4): ", 0), 0u) << error();
  EXPECT_FALSE(runtime::Unit_Is_Open(4));
  // Blanks and metacharacters are part of the name.
  code("my job;$(touch x)");
  open_ok(3, 0, 0, 3, "my job;$(touch x).sym");
  EXPECT_TRUE(fs::exists("my job;$(touch x).sym"));
  // A file x would appear if the name had been passed through a shell, which would run $(touch x).
  EXPECT_FALSE(fs::exists("x"));
}
