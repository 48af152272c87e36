// Writing the control file back: the target and its failures, the write-back
// rules, the sequential name advance, and a second job read in the same
// process.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>
#include <tuple>

#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Job_Controls;
using tables::Pattern_Tables;
namespace fs = std::filesystem;

namespace {

// Shared by the whole file because the message sink set in SetUp appends to it without a capture.
// Tests search it for warnings and error texts, and SetUp clears it so that a message from an
// earlier test cannot satisfy a later search.
std::string window_text;

// Gives each test a scratch directory, small array dimensions and a recorded message window. The
// tests use relative names such as job.pcr, so they rely on the scratch directory being in place
// before the first write_file and being released last.
class WriteControlFile : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    // With this flag on, Compose_Control_File leaves out the phase, atom and closing blocks. The
    // texts expected in these tests therefore go from the pattern lines straight to the live-plot
    // line.
    control_file::Read_Head_Only = true;
    control_file::Set_IRF_Reader({});
    window_text.clear();
    run_services::Set_Message_Sink({[](std::string_view t) { window_text += t; }, {}});
    for (const char* f : {"job.new"}) fs::remove_all(f);
  }
  void TearDown() override {
    // The recording sink is replaced before the scratch directory goes, so messages sent after the
    // test no longer reach window_text.
    run_services::Set_Message_Sink({});
    scratch_.reset();
  }
  std::unique_ptr<Scratch_Directory> scratch_;
};

// Holds the values whose form changes or must survive on writing: Nba -4 in the first line, Ratio
// -0.5 in the wavelength line, and Pcr 2 and Rpa -3 as the 5th and 12th output switches.
const std::string job_text = single_job(
    " 0 7 1 -4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
    "0\n 0 0 0 0 0 0 0 0 0\n 1 2 3 4 5 6\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0\n! twelve\n",
    " 1.54056 1.54439 -0.5 40 8 0.91 0 30 0 0", " 5 0.1 1 1 1 1 10 0.02 150 0 0", "A job",
    " 0 0 1 0 2 0 0 0 0 1 0 -3 0 0 0 0 0");

// Reads job.pcr from the working directory on unit 1, as the run driver does.
Reading read_job_file() {
  // The code gives the writer its name job.new. The data file name is blanked so that a name left
  // in the table by an earlier job is not taken over.
  tables::Run_File_Names.File_Code() = "job";
  tables::Run_File_Names.Data_File_Name[1].blank();
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  runtime::Open_Unit(1, "job.pcr", opt);
  control_file::Read_Control_File();
  Reading r;
  // Unit 1 is left open on return, because with Pcr 1 the writer asks the open control unit for
  // its file name. The calling test closes it.
  r.code = text::FindFMT_Error_Code;
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
    r.lines.emplace_back(text::FindFMT_Message_Lines.line(i).trimmed());
  return r;
}

// Splits at line feeds. A closing line feed adds no empty record, so "a\nb\n" gives a and b, while
// an empty line in the middle is kept as an empty record.
std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < text.size()) {
    const std::size_t e = text.find('\n', k);
    out.push_back(text.substr(k, e - k));
    // A last line without a line feed has already been stored by the substr above, which cuts its
    // length at the end of the text.
    if (e == std::string::npos) break;
    k = e + 1;
  }
  return out;
}

}  // namespace

TEST_F(WriteControlFile, NewFileOrTheControlFileItself) {
  write_file("job.pcr", job_text);
  write_file("job.dat", "1\n");
  // The time is compared as well as the text, since rewriting job.pcr with identical text would
  // pass a comparison of contents alone.
  const auto stamp = fs::last_write_time("job.pcr");
  ASSERT_EQ(read_job_file().code, 0);
  // Any Pcr other than 1 sends the output to job.new, so this value must come from the file before
  // the first write means anything.
  ASSERT_EQ(Job_Controls.Pcr, 2);
  control_file::Write_Control_File();
  EXPECT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_EQ(read_file("job.pcr"), job_text);
  EXPECT_EQ(fs::last_write_time("job.pcr"), stamp);
  const std::string new_text = read_file("job.new");
  ASSERT_FALSE(new_text.empty());
  EXPECT_FALSE(fs::exists("job.new.tmp"));

  // Pcr 1 writes the same file over job.pcr; only the Pcr field differs.
  Job_Controls.Pcr = 1;
  // The first write has already changed the tables, for example by leaving the single-pattern
  // layout. Equal records here also show that composing twice gives the same text.
  control_file::Write_Control_File();
  runtime::Close_Unit(1);
  const auto a = records_of(new_text), b = records_of(read_file("job.pcr"));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    // The record after the "!Mat Pcr" heading has fields four characters wide, with Pcr in
    // characters 4 to 7. "   0   2   0  -2" in job.new must be "   0   1   0  -2" in job.pcr.
    if (k > 0 && a[k - 1].rfind("!Mat Pcr", 0) == 0) {
      EXPECT_EQ(a[k].substr(0, 4) + "   1" + a[k].substr(8), b[k]);
      continue;
    }
    EXPECT_EQ(a[k], b[k]) << k;
  }
}

TEST_F(WriteControlFile, WriteBackRules) {
  write_file("job.pcr", job_text);
  write_file("job.dat", "1\n");
  ASSERT_EQ(read_job_file().code, 0);
  // The unit can be closed here because composing builds records in memory from the tables and
  // writes no file.
  runtime::Close_Unit(1);
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  // A line feed follows each record, so a search text with a line feed at both ends matches one
  // whole record and not a part of a longer one.
  const std::string text = [&] {
    std::string s;
    for (const auto& r : out.records) s += r + "\n";
    return s;
  }();
  // A one-pattern job without COMM comes back in the multi-pattern layout.
  EXPECT_NE(text.find("\nNPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"), std::string::npos) << text;
  // Nba -4 with its sign, Rpa -3 as -2, Ratio -0.5 as -0.5, all 18 Fourier
  // coefficients.
  EXPECT_NE(text.find("\n   0   7  -4   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"), std::string::npos) << text;
  // The fields are Mat, Pcr, NLI, Rpa, Sym and Sho. The -2 comes from written_rpa, which writes -3
  // and -5 as -2.
  EXPECT_NE(text.find("\n   0   2   0  -2   0   0\n"), std::string::npos) << text;
  // The search stops after the fourth field. Ratio keeps its minus sign and has five decimals in a
  // field of nine characters.
  EXPECT_NE(text.find("\n 1.540560 1.544390 -0.50000   40.000"), std::string::npos) << text;
  EXPECT_NE(text.find("\n       7.000       8.000       9.000      10.000      11.000      12.000\n"), std::string::npos);
  // The job gives twelve coefficients, so the last group of six comes out as zeros. The plot
  // heading must follow at once, as no phase block is written in head-only mode.
  EXPECT_NE(text.find("\n       0.000       0.000       0.000       0.000       0.000       0.000\n"
                      "        0.00        0.00        0.00        0.00        0.00        0.00\n!  2Th1"),
            std::string::npos)
      << text;
  EXPECT_EQ(out.widened, 0);
}

TEST_F(WriteControlFile, TooWideValuesAreWidenedNotStarred) {
  // Flags 1 0 with weights 0.01 and 1.5: the second weight becomes 150,
  // too wide for f6.3.
  write_file("d1.dat", "1\n");
  write_file("d2.dat", "1\n");
  std::string s = "W\nNPATT    2     1 0\nW_PAT 0.01 1.5\n 1 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n"
                  " 0 7 0 0 0 0 0 0 0 0 0 0 0 0\nd1\nd2\n 0 1 0 0 0 0\n";
  for (int k = 0; k < 2; ++k) s += " 0 0 1 0 0 0 1 0 0 0 0\n";
  for (int k = 0; k < 2; ++k) s += " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\n";
  s += " 5 0.1 1 1 1 1\n 10 0.02 150 0 0\n 10 0.02 150 0 0\n0\n";
  for (int k = 0; k < 2; ++k) s += " 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 0\n 0 0 0 0 0 0\n";
  ASSERT_EQ(read_text(s).code, 0);
  // Both weights were multiplied by 100 on reading, 0.01 to 1 and 1.5 to 150. Without this check a
  // failure below could come from the reader as well as from the writer.
  ASSERT_FLOAT_EQ(tables::Control_File_Head.W_PAT[2], 150.0f);
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  // 150.000 needs seven characters and the field has six. It is the one number in this job that
  // does not fit.
  EXPECT_EQ(out.widened, 1);
  EXPECT_NE(window_text.find("W A R N I N G"), std::string::npos);
  std::string g1;
  for (const auto& r : out.records) {
    // Stars are what a Fortran-style field shows when its number does not fit, and the reader
    // could not get the value back from them.
    EXPECT_EQ(r.find('*'), std::string::npos) << r;
    g1 += r + "\n";
  }
  // The widened field keeps a blank before 150.000, so the two weights stay apart for a reader
  // that splits at blanks.
  EXPECT_NE(g1.find("\nW_PAT   1.000 150.000\n"), std::string::npos) << g1;
  // The composed text is read as a new job. Weights of 1 and 150 must come back as they are, not
  // scaled a second time.
  ASSERT_EQ(read_text(g1).code, 0);
  EXPECT_FLOAT_EQ(tables::Control_File_Head.W_PAT[2], 150.0f);
}

TEST_F(WriteControlFile, FailedWritesKeepTheOldFile) {
  write_file("job.pcr", job_text);
  write_file("job.dat", "1\n");
  ASSERT_EQ(read_job_file().code, 0);
  // A full disk: the writes of the new text fail, and neither file changes
  // (the .new is not even made); no temporary file is left.
  runtime::Fail_Writes_Of("job.new:100,job.pcr:100");
  Job_Controls.Pcr = 2;
  control_file::Write_Control_File();
  EXPECT_EQ(text::FindFMT_Error_Code, 100);
  // The stored error holds one line. The further message that the file is left as it was goes to
  // the message window and is not stored.
  EXPECT_EQ(text::FindFMT_Message_Lines.count, 1);
  EXPECT_EQ(text::FindFMT_Message_Lines.line(1).trimmed(), "Error writing file: job.new");
  EXPECT_NE(window_text.find("Error writing file: job.new"), std::string::npos) << window_text;
  EXPECT_FALSE(fs::exists("job.new"));
  Job_Controls.Pcr = 1;
  // Pcr 1 now aims at job.pcr itself, which is still open on unit 1 from the read.
  control_file::Write_Control_File();
  EXPECT_EQ(text::FindFMT_Error_Code, 100);
  EXPECT_EQ(read_file("job.pcr"), job_text);
  runtime::Fail_Writes_Of("");
  // A read-only control file is kept as it is, and says why.
  fs::permissions("job.pcr", fs::perms::owner_read);
  // This failure arises when the target is opened, before a record is written, and so has its own
  // text.
  control_file::Write_Control_File();
  EXPECT_EQ(text::FindFMT_Error_Code, 100);
  EXPECT_EQ(text::FindFMT_Message_Lines.line(1).trimmed(), "Error writing file: job.pcr is read-only");
  EXPECT_EQ(read_file("job.pcr"), job_text);
  fs::permissions("job.pcr", fs::perms::owner_read | fs::perms::owner_write);
  runtime::Close_Unit(1);
  // Covers all three failed writes above: none may leave its temporary file in the working
  // directory.
  for (const auto& e : fs::directory_iterator(".")) EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();
}

TEST_F(WriteControlFile, SequentialNameAdvance) {
  fs::create_directory("series");
  write_file("series/run_007.dat", "1\n");
  // Number 007 is the highest one present, so the name stays as it is.
  EXPECT_EQ(control_file::Advance_Sequence_Name("series/run_007", ".dat"), "series/run_007");
  write_file("series/run_008.dat", "1\n");
  write_file("series/run_010.dat", "1\n");
  EXPECT_EQ(control_file::Advance_Sequence_Name("series/run_007", ".dat"), "series/run_008");
  // The gap at 009 is skipped, because the nearest higher number with an existing file is wanted
  // and not simply the next number.
  EXPECT_EQ(control_file::Advance_Sequence_Name("series/run_008", ".dat"), "series/run_010");
  EXPECT_EQ(control_file::Advance_Sequence_Name("series/run_010", ".dat"), "series/run_010");
  // No "_" and digits, or more than 9 digits: unchanged, with a warning.
  EXPECT_EQ(control_file::Advance_Sequence_Name("series/run", ".dat"), "series/run");
  // Ten digits, one more than allowed. In the next case the length is fine, but the letter a ends
  // the name where a digit must stand.
  EXPECT_EQ(control_file::Advance_Sequence_Name("run_0123456789", ".dat"), "run_0123456789");
  EXPECT_EQ(control_file::Advance_Sequence_Name("run_12a", ".dat"), "run_12a");
  EXPECT_NE(window_text.find("is not advanced"), std::string::npos);

  // Through the writer, in a sequential series of multi-pattern jobs.
  std::string job = "S\nNPATT      1       1\nW_PAT 1\n 1 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n"
                    "series/run_007\n 0 1 0 0 0 0\n 0 0 1 0 0 0 1 0 0 0 0\n"
                    " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\n 5 0.1 1 1 1 1\n 10 0.02 150 0 0\n0\n"
                    " 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 0\n 0 0 0 0 0 0\n";
  // The writer advances data names just when both settings hold, and in the multi-pattern layout
  // alone.
  tables::Sequential_Mode = 1;
  tables::Multi_Pattern_Sequential = true;
  const Reading r = read_text(job);
  control_file::Control_File_Lines out;
  if (r.code == 0) control_file::Compose_Control_File(out);
  // Both settings are put back before the assertion on the read. A failed ASSERT leaves the test
  // at once and would pass the sequential mode on to the tests after it.
  tables::Sequential_Mode = 0;
  tables::Multi_Pattern_Sequential = false;
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  bool found = false;
  // The job names series/run_007 without an extension. The record has the advanced number and the
  // extension from the tables, and 008 is nearer than 010.
  for (const auto& rec : out.records) found = found || rec == "series/run_008.dat";
  EXPECT_TRUE(found);
}

TEST_F(WriteControlFile, SecondJobStartsFromTheDefaults) {
  // A three-pattern job, then a one-pattern job in the same process.
  write_file("d1.dat", "1\n");
  write_file("d2.dat", "1\n");
  write_file("d3.dat", "1\n");
  // For each pattern, two background points and one excluded region, matching Nba 2 and Nex 1
  // below. The scattering entries of all patterns follow as a separate group, in the order in
  // which the writer puts them too.
  std::string bk;
  for (int k = 0; k < 3; ++k) bk += " 10 100 0\n 20 100 0\n 0 5\n";
  for (int k = 0; k < 3; ++k) bk += "FE 0.9 0 0\n";
  std::string s = "W\nNPATT    3     1 1 1\nW_PAT 1 1 1\n 1 0 0 0 0 0 0\n";
  for (int k = 0; k < 3; ++k) s += " 1 7 2 1 1 0 0 0 0 0 0 0 0 0\n";
  s += "d1\nd2\nd3\n 0 1 0 0 0 0\n";
  for (int k = 0; k < 3; ++k) s += " 0 0 1 0 0 0 1 0 0 0 0\n";
  for (int k = 0; k < 3; ++k) s += " 1.2 1.3 0.4 40 8 0.91 0 30 0 0\nVARY backgd\n";
  s += " 5 0.1 1 1 1 1\n";
  for (int k = 0; k < 3; ++k) s += " 10 0.02 150 0 0\n";
  s += bk + "0\n";
  for (int k = 0; k < 3; ++k) s += " 0 0 0 0 0 0 0 0 0\n";
  Reading r = read_text(s);
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  // Shows that the first job did fill pattern 3. Otherwise the checks for cleared tables below
  // would pass without proving anything.
  ASSERT_EQ(Pattern_Tables(3).Nex, 1);
  ASSERT_EQ(tables::Scattering_Tables(1, 3).Name.trimmed(), "FE");
  // Taken while the arrays of three patterns are held. With 500 reflections and 2000 points, the
  // one-pattern job must need 2 * 130525 + 8000 = 269050 bytes less.
  const std::int64_t total = dimensions::Array_Memory_Total;
  // What the previous job may leave that the file itself never clears.
  Job_Controls.T_ini = 5.0f;
  tables::Phase_Tables(2).MAG_ONLY = true;
  tables::Phase_Tables(1).Content_Given = true;
  tables::Phase_Tables(1).Domain_Set_Index = 1;
  tables::Magnetic_Domain_Sets[1].nd = 2;
  tables::Cell_Content.N_Species = 3;
  tables::IRF_Tables(2).U_inst[0] = 0.1f;
  tables::IRF_Tables(2).Tab_Pos[5] = 3.0f;
  tables::IRF_Tables.Irf_Title = "old file";
  Pattern_Tables(2).Laue_Sets = 2;

  r = read_text(single_job(plain_job, polynomial_block, " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0"));
  ASSERT_EQ(r.code, 0);
  // Three patterns hold 2 (165 MaxREFLX + 24 MaxPOINT + 25) bytes more than
  // one, and VAR a third column of 4 MaxPOINT.
  EXPECT_EQ(dimensions::Array_Memory_Total, total - 2 * (165 * 500 + 24 * 2000 + 25) - 4 * 2000);
  EXPECT_TRUE(dimensions::Run_Arrays_Allocated);
  EXPECT_TRUE(dimensions::Refinement_Arrays.Aux_Arr.allocated());
  // A newly built entry supplies the default Job, so the test does not repeat that number.
  const tables::Pattern_Entry fresh{};
  // Pattern 1 is left out because the second job fills it. The loop runs to the end of the table,
  // past the three patterns that the first job used.
  for (int n = 2; n <= tables::Max_Patterns; ++n) {
    const auto& p = Pattern_Tables(n);
    EXPECT_EQ(p.Job, fresh.Job) << n;
    EXPECT_EQ(p.Nba, 0) << n;
    EXPECT_EQ(p.Nex, 0) << n;
    EXPECT_EQ(p.Lambda1, 0.0f) << n;
    EXPECT_FALSE(p.Vary_Given) << n;
    EXPECT_EQ(p.Background_Position[1], 0.0f) << n;
    EXPECT_EQ(p.Laue_Sets, 0) << n;
    EXPECT_TRUE(tables::Scattering_Tables(1, n).Name.is_blank()) << n;
    for (int slot = 1; slot <= tables::N_Global_Slots; ++slot) {
      EXPECT_EQ(tables::Global_Parameters.Value(slot, n), 0.0f);
      EXPECT_EQ(tables::Global_Parameters.Code(slot, n), 0.0f);
    }
  }
  for (int ph = 2; ph <= tables::Max_Phases; ++ph) {
    EXPECT_FALSE(tables::Phase_Tables(ph).MAG_ONLY);
    EXPECT_EQ(tables::Phase_Parameters.Value(ph, 1, 1), 0.0f);
  }
  // The first job had 1.2, 1.3 and 0.4 here, so these values show that pattern 1 holds the second
  // job's line.
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Ratio, 0.5f);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 0.001f);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 3, 1), 0.004133f);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 4, 1), -0.007618f);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 5, 1), 0.006255f);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 15, 1), 0.018961f);
  // Cleared although the previous job set them.
  EXPECT_EQ(Job_Controls.T_ini, 0.0f);
  EXPECT_FALSE(tables::Phase_Tables(1).Content_Given);
  EXPECT_EQ(tables::Phase_Tables(1).Domain_Set_Index, 0);
  EXPECT_EQ(tables::Magnetic_Domain_Sets[1].nd, 0);
  EXPECT_EQ(tables::Cell_Content.N_Species, 0);
  EXPECT_EQ(tables::IRF_Tables(2).U_inst[0], 0.0f);
  EXPECT_EQ(tables::IRF_Tables(2).Tab_Pos[5], 0.0f);
  EXPECT_TRUE(tables::IRF_Tables.Irf_Title.is_blank());
}

TEST_F(WriteControlFile, AutomaticNumberingNeedsTheResolutionOfProfileMatching) {
  // Aut on with a phase of Jbt 2 whose Irf is 0 for a pattern: written as
  // Aut 0 with 0 refined parameters. Any other phase keeps Aut 1.
  for (const auto& [jbt, aut, count] : {std::tuple{2, "0", "       0"}, std::tuple{0, "1", "       7"}}) {
    write_file("job.dat", "1\n");
    // The last number of the first line turns Aut on, and the 7 that opens the next block is the
    // number of refined parameters.
    ASSERT_EQ(read_text(single_job(" 0 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1",
                                   "7\n 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 0\n 0 0 0 0 0 0\n",
                                   " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0", " 5 0.1 1 1 1 1 10 0.02 150 0 0",
                                   "A plain title"))
                  .code,
              0);
    // Jbt is set in the table directly, because the head-only read does not go as far as the phase
    // block that would give it.
    tables::Phase_Tables(1).Jbt = jbt;
    control_file::Control_File_Lines out;
    control_file::Compose_Control_File(out);
    std::string text;
    for (const auto& r : out.records) text += r + "\n";
    // The seven fields are Nph, Dum, Ias, Nre, Cry, Opt and Aut, so the text under test is the
    // last of them.
    EXPECT_NE(text.find(std::string("\n   1   0   0   0   0   0   ") + aut + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\n") + count + "    !Number of refined parameters\n"), std::string::npos) << jbt;
  }
}
