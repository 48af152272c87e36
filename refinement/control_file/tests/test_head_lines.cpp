// The head of the control file: values the reader leaves in the tables, and
// the errors it stores, with the numbers of the file's own rules.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <filesystem>
#include <functional>

#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Control_File_Head;
using tables::Global_Parameters;
using tables::Job_Controls;
using tables::Pattern_Tables;

namespace {

// Every test starts in its own scratch directory with d1.dat to d3.dat in place. The reader works
// on tables and settings shared by the whole process, so SetUp puts the settings back before each
// test and the checks read those tables straight after a reading.
class HeadLines : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    // These are the names multi_job writes without an extension, so its n can be at most 3 here. A
    // name with no file behind it ends the reading with code 100, as the cases of StoredErrors
    // show.
    write_file("d1.dat", "1\n");
    write_file("d2.dat", "1\n");
    write_file("d3.dat", "1\n");
    control_file::Read_Head_Only = true;
    // ResolutionFilesGoThroughTheReader installs a double through this call; setting an empty
    // reader here keeps that double out of the tests that run after it.
    control_file::Set_IRF_Reader({});
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

// A multi-pattern head of n two-theta patterns with Nba 0 each.
std::string multi_job(const std::string& npatt, const std::string& wpat, int n,
                      const std::string& job_tail = " 0 0 0 0 0 0 0 0 0 0 0 0",
                      const std::string& weights = "") {
  // The NPATT and W_PAT lines go in exactly as passed, so a caller can spell the keyword
  // differently or give weights that are not numbers. Nothing ties n to the count on the NPATT
  // line: the caller must keep them equal, or the per-pattern lines below no longer match what the
  // reader expects.
  std::string s = "Multi\n" + npatt + "\n" + wpat + "\n 1 0 0 0 0 0 0\n";
  for (int k = 1; k <= n; ++k) s += " 0 7" + job_tail + "\n";
  // Weight lines belong after the job lines of all patterns, not after the job line of their own
  // pattern.
  s += weights;
  for (int k = 1; k <= n; ++k) s += "d" + std::to_string(k) + "\n";
  s += " 0 1 0 0 0 0\n";
  for (int k = 1; k <= n; ++k) s += " 0 0 1 0 0 0 1 0 0 0 0\n";
  // The third number is Ratio, the fourth Bkpos, the fifth Wdt and the seventh muR; the cases
  // below change them by position.
  for (int k = 1; k <= n; ++k) s += " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\n";
  // One cycle line serves the whole job, NCY 5 and Eps 0.1 first. The scan ranges follow on a line
  // per pattern, while the single-pattern form carries its range at the end of the cycle line.
  s += " 5 0.1 1 1 1 1\n";
  for (int k = 1; k <= n; ++k) s += " 10 0.02 150 0 0\n";
  // The number of refined parameters; StoredErrors puts 51 in this place to pass the limit of 50.
  s += "0\n";
  for (int k = 1; k <= n; ++k) s += " 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 0\n 0 0 0 0 0 0\n";
  return s;
}

}  // namespace

TEST_F(HeadLines, ValuesTheReaderLeaves) {
  // Each case is a complete head that must read without error, and a check on the tables it
  // leaves. In the Bkpos case the expected 70 equals half the width of the range, (150 - 10) / 2,
  // and not its midpoint 80.
  const struct {
    const char* what;
    std::string text;
    std::function<void()> check;
  } cases[] = {
      {"flags 1 0, weights 0.3 0.7 -> 1.0, 2.333333",
       multi_job("NPATT    2     1 0", "W_PAT 0.3 0.7", 2),
       [] {
         // The weights are divided by the sum over the patterns in use. With flags 1 0 that sum is
         // 0.3, so the weights become 0.3 / 0.3 = 1 and 0.7 / 0.3 = 2.333333; the unused pattern
         // is scaled too, but does not count in the sum.
         EXPECT_FLOAT_EQ(Control_File_Head.W_PAT[1], 1.0f);
         EXPECT_NEAR(Control_File_Head.W_PAT[2], 2.333333f, 1e-6);
         EXPECT_EQ(Control_File_Head.Pattern_Use_Flags[2], 0);
       }},
      {"unreadable W_PAT -> 0.5 0.5", multi_job("NPATT    2     1 1", "W_PAT one two", 2),
       [] {
         // Words in place of numbers are no error: two patterns then share the weight equally, 1 /
         // 2 each.
         EXPECT_FLOAT_EQ(Control_File_Head.W_PAT[1], 0.5f);
         EXPECT_FLOAT_EQ(Control_File_Head.W_PAT[2], 0.5f);
       }},
      {"lower-case npatt", multi_job("npatt    2     1 1", "W_PAT 1 1", 2),
       [] {
         // The keyword is accepted all in capitals or all in small letters;
         // MixedCaseNpattIsAJobLine covers the spelling that is refused.
         EXPECT_FALSE(Control_File_Head.Single_Pattern_Form);
         EXPECT_EQ(tables::Run_Dimensions.NPATT, 2);
       }},
      {"chi2 comment -> 12.5",
       single_job(plain_job, polynomial_block, " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0",
                  " 5 0.1 1 1 1 1 10 0.02 150 0 0", "COMM x\n! Current global Chi2 (Bragg contrib.) =      12.5"),
       [] { EXPECT_FLOAT_EQ(Control_File_Head.Previous_Chi2, 12.5f); }},
      {"no chi2 comment -> 1.0e8", single_job(plain_job, polynomial_block),
       [] { EXPECT_FLOAT_EQ(Control_File_Head.Previous_Chi2, 1.0e8f); }},
      {"Ratio -0.5 and muR -0.4, 2nd-muR from muR",
       single_job(plain_job, polynomial_block, " 1.54056 1.54439 -0.5 40 8 0.91 -0.4 30 0 0"),
       [] {
         const auto& p = Pattern_Tables(1);
         // The sign of Ratio is a switch: the table keeps the magnitude, and Ratio_Was_Negative
         // remembers that the line had a minus.
         EXPECT_FLOAT_EQ(p.Ratio, 0.5f);
         EXPECT_EQ(p.Ratio_Was_Negative, 1);
         // A negative muR is likewise stored as its magnitude, here with Iabscor set to 4. The
         // line has no second muR, so muR2 copies the value after the sign is gone: 0.4, not -0.4.
         EXPECT_FLOAT_EQ(p.muR, 0.4f);
         EXPECT_EQ(p.Iabscor, 4);
         EXPECT_FLOAT_EQ(p.muR2, 0.4f);
       }},
      {"muR 0.00005 leaves Iabscor, Wdt 2 -> 3, Eps 0.0005 -> 0.01, NCY 0 -> 1",
       single_job(plain_job, polynomial_block, " 1.54056 1.54439 0.5 40 2 0.91 0.00005 30 0 0",
                  " 0 0.0005 1 1 1 1 10 0.02 150 0 0"),
       [] {
         // So small a muR does not switch the absorption choice, unlike the -0.4 of the case
         // before.
         EXPECT_EQ(Pattern_Tables(1).Iabscor, 2);
         // A Wdt below 3 is raised to 3 for this pattern; the time-of-flight case further down
         // keeps its 2.
         EXPECT_FLOAT_EQ(Pattern_Tables(1).Wdt, 3.0f);
         EXPECT_FLOAT_EQ(Job_Controls.Eps, 0.01f);
         EXPECT_EQ(Job_Controls.NCY, 1);
       }},
      {"Bkpos 0 with the range 10 to 150 -> 70",
       single_job(plain_job, polynomial_block, " 1.54056 1.54439 0.5 0 8 0.91 0 30 0 0"),
       [] { EXPECT_FLOAT_EQ(Pattern_Tables(1).Bkpos, 70.0f); }},
      {"VARY backgd with the excluded region 0 to 12, then FIX backgd",
       single_job(" 0 7 1 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                  " 10 100 0\n 20 100 0\n 0 12\n0\n 0 0 0 0 0 0 0 0 0\n",
                  " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\nVARY backgd"),
       [] {
         // Slots 14 and 15 hold the codewords of the two background points at 10 and 20. The point
         // at 10 lies in the excluded region 0 to 12, so VARY passes it over; the point at 20 lies
         // outside and gets 1.
         EXPECT_FLOAT_EQ(Global_Parameters.Code(14, 1), 0.0f);
         EXPECT_FLOAT_EQ(Global_Parameters.Code(15, 1), 1.0f);
         // One freed point is enough to mark the background as refined.
         EXPECT_TRUE(Pattern_Tables(1).Background_Refined);
       }},
      {"FIX backgd after VARY backgd",
       single_job(" 0 7 1 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                  " 10 100 0\n 20 100 0\n 0 12\n0\n 0 0 0 0 0 0 0 0 0\n",
                  " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\nVARY backgd\nFIX backgd"),
       [] {
         // The keywords act in the order of their lines, so the later FIX takes back what VARY
         // set, and the flag below has to follow the codewords.
         EXPECT_FLOAT_EQ(Global_Parameters.Code(15, 1), 0.0f);
         EXPECT_FALSE(Pattern_Tables(1).Background_Refined);
       }},
      {"TOF Npr 5 -> 9, Wdt 2 stays",
       single_job(" 0 5 1 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0", polynomial_block, " 40 2 2",
                  " 5 0.1 1 1 1 1 1000 5 20000 0 0"),
       [] {
         // Uni, the 16th number of the job line, is 1 here. Profile 5 is then replaced by 9, while
         // the next case shows that 13 is kept.
         EXPECT_EQ(Pattern_Tables(1).Npr, 9);
         EXPECT_FLOAT_EQ(Pattern_Tables(1).Wdt, 2.0f);
       }},
      {"TOF Npr 13 stays",
       single_job(" 0 13 1 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0", polynomial_block, " 40 2 2",
                  " 5 0.1 1 1 1 1 1000 5 20000 0 0"),
       [] { EXPECT_EQ(Pattern_Tables(1).Npr, 13); }},
      {"X-ray entry FE of type 0 -> fe with a coefficient line",
       single_job(" 0 7 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0",
                  "FE 0.1 0.2 0\n 11.7695 4.7611 7.3573 0.3072 3.5222 15.3535 2.3045 76.8805 1.0369\n" +
                      polynomial_block),
       [] {
         const auto& e = tables::Scattering_Tables(1, 1);
         // With Job 0 the name is stored in small letters and a line of nine coefficients is read.
         // The neutron case after this one keeps FE as written and reads no such line.
         EXPECT_EQ(e.Name.trimmed(), "fe");
         // Coeff is used from index 1: the third number of the line is Coeff[3] and the ninth is
         // Coeff[9].
         EXPECT_FLOAT_EQ(e.Coeff[3], 7.3573f);
         EXPECT_FLOAT_EQ(e.Coeff[9], 1.0369f);
       }},
      {"neutron entry of type 0 takes no line",
       single_job(" 1 7 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0", "FE 0.945 0 0\n" + polynomial_block),
       [] { EXPECT_EQ(tables::Scattering_Tables(1, 1).Name.trimmed(), "FE"); }},
  };
  for (const auto& c : cases) {
    const Reading r = read_text(c.text);
    // A failed reading ends the whole test, since the tables would not hold this case's values;
    // cases after it are then not run.
    ASSERT_EQ(r.code, 0) << c.what << ": " << (r.lines.empty() ? "" : r.lines[0]);
    // The check must run before the next reading, which writes to the same tables.
    c.check();
  }
}

TEST_F(HeadLines, WeightLinesGoToTheirPatterns) {
  // Patterns 1 and 3 of three have Iwg 3: the two WGHT lines after the job
  // lines fill their entries in pattern order.
  std::string s = multi_job("NPATT    3     1 1 1", "W_PAT 1 1 1", 3);
  // This must match the default job lines of multi_job character for character. If that default
  // changes, find returns npos and replace throws std::out_of_range.
  const std::string jobs = " 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n";
  // Iwg is the seventh number of a job line in the multi-pattern form. The comment line between
  // the job lines and the weights must be passed over.
  const std::string with_iwg =
      " 0 7 0 0 0 0 3 0 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n 0 7 0 0 0 0 3 0 0 0 0 0 0 0\n!\n"
      "WGHT 0.1 0.2 0.3 0.4 0.5 0.6 refine\nWGHT 1 2 3 4 5 6 fixed\n";
  s.replace(s.find(jobs), jobs.size(), with_iwg);
  const Reading r = read_text(s);
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& w = dimensions::Refinement_Arrays.WGHT;
  // Field 0 holds the word, 1 for refine and 0 for fixed; fields 1 to 6 hold the six numbers.
  EXPECT_FLOAT_EQ(w(1).field[0], 1.0f);
  EXPECT_FLOAT_EQ(w(1).field[6], 0.6f);
  // Neither WGHT line could put 0.2 here, as their first numbers are 0.1 and 1, so a line stored
  // under the wrong pattern would show.
  EXPECT_FLOAT_EQ(w(2).field[1], 0.2f);  // untouched: the allocation's values
  EXPECT_FLOAT_EQ(w(3).field[0], 0.0f);
  EXPECT_FLOAT_EQ(w(3).field[1], 1.0f);
}

// In the single-pattern form Iwg is the ninth number of the job line. Three WGHT lines follow, and
// the last one decides all seven fields.
TEST_F(HeadLines, WeightLineWithoutWordTakesTheDefaults) {
  const Reading r = read_text(
      single_job(" 0 7 1 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0\nWGHT 1 2 3 4 5 6\nWGHT 1 2 3 4 5 6 refine\nWGHT 6 5 4 3 2 1",
                 polynomial_block));
  ASSERT_EQ(r.code, 0);
  const auto& f = dimensions::Refinement_Arrays.WGHT(1).field;
  // The refine of the second line does not survive: the flag goes back to 0 together with the
  // weights.
  EXPECT_FLOAT_EQ(f[0], 0.0f);
  EXPECT_FLOAT_EQ(f[1], 0.1f);  // the last line, without a word: defaults of the single-pattern form
  // Had the numbers of the last line been kept, field 1 would be 6 and field 6 would be 1; the
  // default here is one third.
  EXPECT_FLOAT_EQ(f[6], 0.33333334f);
}

TEST_F(HeadLines, MixedCaseNpattIsAJobLine) {
  // "Npatt" is not the keyword: the record is read as the job line and fails.
  const Reading r = read_text(multi_job("Npatt    2     1 1", "W_PAT 1 1", 2));
  EXPECT_NE(r.code, 0);
  // The head keeps its single-pattern form even though the reading failed, which shows that the
  // keyword was not recognised.
  EXPECT_TRUE(Control_File_Head.Single_Pattern_Form);
}

TEST_F(HeadLines, UniTenAndCryFourBeforeTheRefusedBlocks) {
  // Uni 10 with Cry 0 becomes Cry 1 (pattern 1 integrated intensities); the
  // Laue block takes the place of the instrument line.
  write_file("set1.int", "x\n");
  // Cry is the 15th number of the job line and Uni the 16th. The block names set1.int, which has
  // to exist, and the cycle line stops after six numbers because this pattern has no scan range.
  Reading r = read_text(single_job(" 0 7 1 0 0 0 0 0 0 0 0 0 0 0 0 10 0 0 0", "0\n", " 1 0 0 0 0.05 0.8 0.01\n set1.int",
                                   " 5 0.1 1 1 1 1"));
  EXPECT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(Job_Controls.Cry, 1);
  EXPECT_TRUE(Pattern_Tables(1).Int_Pattern);
  // Cry 4 with Job 4 gives Job -4; Cry 4 with Job 2 keeps Job 2 (the
  // single-crystal block after the phases is not part of the head).
  for (const auto& [job, want] : {std::pair{4, -4}, std::pair{2, 2}}) {
    // No instrument line with Cry not 0: the cycle line follows the switches.
    r = read_text("COMM t\n " + std::to_string(job) + " 7 1 0 0 0 0 0 0 0 0 0 0 0 4 0 0 0 0\n" +
                  " 0 0 1 0 1 0 0 0 0 1 0 0 0 0 0 0 0\n 5 0.1 1 1 1 1 10 0.02 150 0 0\n0\n");
    EXPECT_EQ(r.code, 0) << job;
    EXPECT_EQ(Pattern_Tables(1).Job, want);
  }
}

TEST_F(HeadLines, DataFileNamesLoseOnlyTheirExtension) {
  // Only the extension of the file's own name is taken off; a dot of a
  // folder is no extension, and a name without one takes .dat.
  std::filesystem::create_directories("runs.2024");
  write_file("my.run.dat", "1\n");
  write_file("runs.2024/plain.dat", "1\n");
  const Reading r = read_text("M\nNPATT 2 1 1\nW_PAT 1 1\n 1 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n"
                              " 0 7 0 0 0 0 0 0 0 0 0 0 0 0\nmy.run.dat\nruns.2024/plain\n");
  // The text ends after the file names, so r.code is not checked here; the names are already in
  // the tables by then.
  EXPECT_EQ(tables::Run_File_Names.Data_File_Name[1].trimmed(), "my.run");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Ext[1].trimmed(), ".dat");
  // Cutting the path at its last dot would give "runs" and ".2024/plain"; the search for an
  // extension must not reach into the folder.
  EXPECT_EQ(tables::Run_File_Names.Data_File_Name[2].trimmed(), "runs.2024/plain");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Ext[2].trimmed(), ".dat");
  for (const auto& l : r.lines) EXPECT_EQ(l.find("does not exist"), std::string::npos) << l;
}

TEST_F(HeadLines, StoredErrors) {
  // With m1.dat present, the missing-file case fails at its second pattern, and the message must
  // carry that number.
  write_file("m1.dat", "1\n");
  const struct {
    const char* what;
    std::string text;
    int code;
    std::vector<std::string> lines;
  } cases[] = {
      {"no title", "", -2, {"  Error reading the *.PCR at the first line"}},
      {"second data file missing",
       "M\nNPATT 2 1 1\nW_PAT 1 1\n 1 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n"
       "m1\nmissing_two\n",
       100,
       {" The data file: missing_two.int does not exist! -> Pattern#  2"}},
      {"Nba 278", single_job(" 0 7 1 278 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", ""), 100,
       {"         Number of backg. points/pattern: 278", " Maximum Number of backg. points/pattern: 277",
        " Too many background points"}},
      {"Nex 31", single_job(" 0 7 1 0 31 0 0 0 0 0 0 0 0 0 0 0 0 0 0", ""), 100,
       {"          Number of excl. regions/pattern:   31", "  Maximum number of excl. regions/pattern:   30",
        " Too many excluded regions"}},
      {"11 background profiles",
       single_job(plain_job, "0\n 0 0 0 0 0 0 0 0 2\n 11 1 1 1 1 1 1 1 1 1 1\n"), 100,
       {" Too many profiles contributing to background of pattern#   1"}},
      {"the 60th value pair",
       single_job(" 0 7 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0", [] {
         // The entry has type 1, so value pairs follow it instead of one coefficient line. No line
         // closes the list, and the reading has to stop on the count.
         std::string s = "FE 0.1 0.2 1\n";
         for (int k = 0; k < 60; ++k) s += " 0.1 2.5 0 0 0 0 0 0 0\n";
         return s;
       }()),
       100,
       {" Too many scattering factor entries"}},
      {"NPATT 81", "M\nNPATT 81\nW_PAT 1\n", 100, {" Number of patterns NPATT =      81 outside 1 to 80"}},
      {"Nph 17", single_job(" 0 7 17 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", ""), 100,
       {" Number of phases Nph =      17 outside 0 to 16"}},
      {"|Nsc| 31", single_job(" 0 7 1 0 0 -31 0 0 0 0 0 0 0 0 0 0 0 0 0", ""), 100,
       {" Too many additional scattering factors: Nsc =     -31 (at most 30) -> Pattern#  1"}},
      {"no pattern in use", "M\nNPATT    2     0 0\nW_PAT 1 1\n", 100,
       {" No pattern is in use (every flag of the NPATT line is 0)"}},
      {"end of file in the comment lines", "T\n! only comments\n", 100,
       {" End of the *.PCR file reached while reading the comment lines at line     3"}},
      {"end of file before the W_PAT line", "T\nNPATT 1 1\n", 100,
       {" End of the *.PCR file reached while reading the W_PAT line at line     3"}},
      {"refined parameters above MaxPARAM", single_job(plain_job, "51\n"), 100,
       {" Number of refined parameters      51 above MaxPARAM =      50"}},
      {"WGHT word too long",
       single_job(" 0 7 1 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0\nWGHT 1 2 3 4 5 6 refinement", ""), 100,
       {" WGHT line     3: word longer than 6 characters -> Pattern#  1"}},
  };
  for (const auto& c : cases) {
    const Reading r = read_text(c.text);
    // The checks in this loop do not abort, so one wrong message does not hide the cases after it.
    EXPECT_EQ(r.code, c.code) << c.what;
    std::vector<std::string> want;
    // Blanks at the end of a message do not count, but those at its start do. The lists are
    // compared whole, so an extra stored line fails the case as well.
    for (const auto& l : c.lines) want.emplace_back(runtime::Trim_Right(l));
    EXPECT_EQ(r.lines, want) << c.what;
    // No stored line may be longer than 132 characters.
    for (const auto& l : r.lines) EXPECT_LE(l.size(), 132u) << c.what;
  }
}

TEST_F(HeadLines, FindFmtErrorsNameTheLine) {
  // A letter in an integer field: FindFMT's own code and lines, the line number last.
  const Reading r = read_text(single_job(" 0 7 1 x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", ""));
  EXPECT_GT(r.code, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines.back().find("line:"), std::string::npos) << r.lines.back();
  EXPECT_NE(r.lines.back().find('2'), std::string::npos);
}

TEST_F(HeadLines, ResolutionFilesGoThroughTheReader) {
  write_file("inst.irf", "title\n");
  // The 12th number of the job line asks for a resolution file, whose name belongs directly after
  // that line. The insertion point is the length of the title and job line, so the literal must
  // stay equal to what single_job writes.
  const std::string text = single_job(" 0 7 1 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0", polynomial_block)
                               .insert(std::string("COMM test job\n 0 7 1 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n").size(),
                                       "inst.irf\n");
  // The resolution-file reader of the observed data reads the file: a title
  // alone gives no section items and no error.
  Reading r = read_text(text);
  EXPECT_FALSE(r.run_error);
  EXPECT_FALSE(tables::IRF_Tables(1).Irf_Has_Wave);
  // A double that says the file gave the wavelengths keeps them.
  control_file::Set_IRF_Reader([](int n) {
    // The double receives the pattern number and fills the tables as a real file would. Lambda1 is
    // set before the instrument line is read, and the flag is what keeps 0.7 from being
    // overwritten.
    tables::IRF_Tables(n).Irf_Has_Wave = true;
    Pattern_Tables(n).Lambda1 = 0.7f;
  });
  r = read_text(text);
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_FALSE(r.run_error);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda1, 0.7f);
  EXPECT_EQ(tables::Run_File_Names.IRF_File_Name[1].trimmed(), "inst.irf");
  // A missing resolution file ends the reading before any instrument line.
  r = read_text(std::string(text).replace(text.find("inst.irf"), 8, "none.irf"));
  // The double is still installed here, so the error comes from the check that the file exists and
  // not from the reader of its contents. Both names have eight characters, which keeps the rest of
  // the text in place.
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " The IRF file: none.irf does not exist! -> Pattern#  1");
}

TEST_F(HeadLines, LivePlotLineAndDebugListing) {
  // A plot line naming a pattern outside the job is ignored: the first
  // pattern stays, with its scan range.
  Reading r = read_text(single_job(plain_job, polynomial_block + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n 20 30 5\n"));
  ASSERT_EQ(r.code, 0);
  // The job has one pattern and the plot line names pattern 5, so its limits 20 and 30 are dropped
  // as well, leaving the 10 and 150 of the cycle line.
  EXPECT_EQ(Job_Controls.Plot_Pattern, 1);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Plot_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Plot_Xmax, 150.0f);
  EXPECT_EQ(Pattern_Tables(1).Ls2, 4);  // 0 becomes 4 at the end
  r = read_text(single_job(plain_job, polynomial_block + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n 20 30 1\n"));
  ASSERT_EQ(r.code, 0);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Plot_Xmin, 20.0f);
  // print_pcr in any case opens debug_PCR.lst with the title and the records read.
  r = read_text(single_job(plain_job, polynomial_block, " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0",
                           " 5 0.1 1 1 1 1 10 0.02 150 0 0", "COMM Print_PCR please"));
  ASSERT_EQ(r.code, 0);
  const std::string listing = read_file("debug_PCR.lst");
  // The title has 21 characters; the 22nd is its line end, so nothing may stand before or behind
  // the title on the first line.
  EXPECT_EQ(listing.substr(0, 22), "COMM Print_PCR please\n");
  EXPECT_NE(listing.find(" 5 0.1 1 1 1 1 10 0.02 150 0 0"), std::string::npos) << listing;
  // The unit goes back to 0 once the reading is over, so a later reading does not write to this
  // listing.
  EXPECT_EQ(tables::Debug_Listing_Unit, 0);
}
