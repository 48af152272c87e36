// The head of a control file: both layouts, the NPATT and weight lines, the
// job, WGHT, file-name and output lines, the job adjustments, the error
// table and the limits of the model.
#include <gtest/gtest.h>

#include "editor/editor_reader/tests/editor_dump.h"
#include "editor/editor_reader/tests/reader_support.h"

namespace em = qv::editor_model;
using editor_reader_test::layout_a;
using editor_reader_test::Reader_Fixture;

namespace {

// P and J are references to the global model that f.read fills, not to a result owned by one test.
// What they show belongs to the latest reading, so a test must check its values before it reads
// another text.
auto& P = em::Pattern_Tables;
const auto& J = em::Job_Controls;

TEST(HeadLines, LayoutAOnePattern) {
  Reader_Fixture f;
  f.file("xy.dat");
  const auto o = f.read(layout_a());
  // The message is guarded because the list of lines may be empty, and the first element of an
  // empty vector must not be touched. ASSERT stops the test here, since the model values below
  // mean little after a failed reading.
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  // The flag tells which layout was read, not how many patterns there are: it is false here
  // although NPATT is 1.
  EXPECT_FALSE(J.Single_Pattern_Layout);
  EXPECT_EQ(em::Run_Dimensions.NPATT, 1);
  EXPECT_TRUE(J.Opt);
  EXPECT_EQ(P.Nba(1), 3);
  EXPECT_EQ(P.Nba_Sign(1), 1);
  EXPECT_EQ(P.Data_File_Code(1).trimmed(), "xy");
  EXPECT_EQ(P.Data_File_Ext(1).trimmed(), ".dat");
  EXPECT_EQ(P.Npr(1), 7);
  EXPECT_EQ(P.Ins(1), 10);
  EXPECT_FLOAT_EQ(P.Lambda1(1), 1.54056f);
  EXPECT_FLOAT_EQ(P.Lambda_Weights(2, 1), 0.5f);
  EXPECT_EQ(J.NCY, 5);
  EXPECT_FLOAT_EQ(P.Thmax(1), 120.0f);
  EXPECT_FLOAT_EQ(P.Bck_Pos(2, 1), 60.0f);
  // Background point k has its value in slot 13 + k, so slot 15 belongs to the second point, the
  // one whose position 60 is checked just above.
  EXPECT_FLOAT_EQ(P.Global_Param_Value(15, 1), 110.0f);
  EXPECT_TRUE(P.Bckg_Refined(1));
  EXPECT_FLOAT_EQ(P.HighT(1, 1), 10.0f);
  // No "Pattern to plot" line: pattern 1 over its range, Ls2 0 becomes 4.
  EXPECT_EQ(J.Plot_Pattern, 1);
  EXPECT_FLOAT_EQ(P.Plot_Xmax(1), 120.0f);
  EXPECT_EQ(P.Ls2(1), 4);
  EXPECT_EQ(o.line_number, 29);  // every line of the file
}

const std::string Layout_B_Head =
    "Layout B\n"
    "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
// Some fields are chosen to be replaced by the reader. The cycle line gives 0 cycles and 0.0005,
// which the model must hold as 1 and 0.01. The wavelength line gives 0.0 and 2.0 after the ratio,
// which become the 55 and 3 expected of Bkpos and Wdt.
const std::string Layout_B_Tail =
    "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
    "   0   0   1   0   1   0   2   0   0   1   0   0   0   0   0   0   0\n"
    " 1.540560 1.544390 -0.5 0.0 2.0 0.9100 -0.8 0.00 0.0 0.0\n"
    "  0  0.0005  1.00  1.00  1.00  1.00 10.0 0.02 120.0 0.0 0.0\n"
    "   0\n" +
    editor_reader_test::Pattern_Lines_Polynomial;

// The 3 in the Iwg column goes with the WGHT lines that follow the job line, and the last 1 is
// Aut. The keyword is taken in capitals or small letters, and a comment may stand between two
// lines of the block.
TEST(HeadLines, LayoutBWithWeightBlockAndWavelengthRules) {
  Reader_Fixture f;
  const auto o = f.read(Layout_B_Head +
                        "   0   7   1   0   0   0   0   0   3   0   0   0   0   0   0   0   0   0   1\n"
                        "WGHT 0.3 1 2 3 4 5 refine\n"
                        "! a comment inside the block\n"
                        "wght 0.4 6 7 8 9 10 fixed\n" +
                        Layout_B_Tail);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_TRUE(J.Single_Pattern_Layout);
  EXPECT_TRUE(J.Aut);
  const auto& w = em::Refinement_Arrays.WGHT(1);
  EXPECT_EQ(w.WGHT_Refine, 1);  // the second line's word leaves the flag
  // The values follow the last line of the block: 0.4 and 10 replace the 0.3 and 5 of the first,
  // while the refine flag set by the first line stays.
  EXPECT_FLOAT_EQ(w.WGHT_Values[0], 0.4f);
  EXPECT_FLOAT_EQ(w.WGHT_Values[5], 10.0f);
  // Ratio -0.5: 0.5 and the second set of U, V, W; 2nd-muR takes muR.
  EXPECT_FLOAT_EQ(P.Lambda_Weights(2, 1), 0.5f);
  EXPECT_EQ(P.Lambda2_UVW(1), 1);
  EXPECT_FLOAT_EQ(P.muR(1, 1), 0.8f);
  EXPECT_FLOAT_EQ(P.muR(2, 1), 0.8f);
  // The sign of muR on the line chooses this value: -0.8 is stored as 0.8 with Iabscor 4, while
  // the positive 0.3 in the installed-reader test gives 2.
  EXPECT_EQ(P.Iabscor(1), 4);
  EXPECT_FLOAT_EQ(P.Wdt(1), 3.0f);
  EXPECT_FLOAT_EQ(P.Bkpos(1), 55.0f);
  EXPECT_FLOAT_EQ(J.Eps, 0.01f);
  EXPECT_EQ(J.NCY, 1);
  EXPECT_EQ(P.Ls2(1), 2);
}

TEST(HeadLines, WeightLineWithoutWordTakesTheLayoutDefaults) {
  Reader_Fixture f;
  const auto o = f.read(Layout_B_Head +
                        "   0   7   1   0   0   0   0   0   3   0   0   0   0   0   0   0   0   0   0\n"
                        "WGHT 0.3 1 2 3 4 5\n" +
                        Layout_B_Tail);
  ASSERT_EQ(o.code, 0);
  const auto& w = em::Refinement_Arrays.WGHT(1);
  EXPECT_EQ(w.WGHT_Refine, 0);
  EXPECT_FLOAT_EQ(w.WGHT_Values[0], 0.1f);
  EXPECT_FLOAT_EQ(w.WGHT_Values[5], 1.0f / 3.0f);
}

// Two patterns: the NPATT line's count, flags and weights.
std::string two_patterns(const std::string& npatt, const std::string& wpat) {
  const std::string job = "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::string out = "   0   0   1   0   0   0   1   0   0   0   0\n";
  const std::string wave = " 1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0\n";
  const std::string range = " 10.0 0.02 120.0 0.0 0.0\n";
  // The order is fixed. Job, file-name, output, wavelength and range lines stand once per pattern,
  // while the title, the common line, the general line before the output lines and the cycle line
  // stand once. Nba is 0 in both job lines, so each pattern ends with a polynomial background
  // block. A pattern whose flag is 0 still has all its lines in the file.
  return "Two\n" + npatt + "\n" + wpat + "\n   1   0   0   0   0   0   0\n" + job + job + "a.dat\nb\n" +
         "   0   1   0   0   0   0\n" + out + out + wave + wave + "  5 0.2 1 1 1 1\n" + range + range + "  0\n" +
         editor_reader_test::Pattern_Lines_Polynomial + editor_reader_test::Pattern_Lines_Polynomial;
}

TEST(HeadLines, NpattLineFlagsAndWeights) {
  struct Case {
    const char* npatt;
    const char* wpat;
    int flag2;
    float w1, w2;
  };
  // Flags are read from column 15 on. In the first case the 1 stands in column 15 and the 0 in
  // column 17, so pattern 2 is off and the sum is 2: 2/2 = 1 and 6/2 = 3. In the second the text
  // ends at column 11, both flags stay 1 and the sum is 8: 2/8 = 0.25 and 6/8 = 0.75. Moving a
  // blank in these strings changes what is tested.
  const Case cases[] = {
      {"NPATT     2   1 0", "W_PAT  2.0 6.0", 0, 1.0f, 3.0f},  // divided by the flagged sum, 2.0
      {"NPATT 2 1 0", "W_PAT  2.0 6.0", 1, 0.25f, 0.75f},     // flags before column 15: none read
      {"npatt     2   x y", "W_PAT  oops", 1, 0.5f, 0.5f},    // unreadable flags and weights
  };
  for (const auto& c : cases) {
    Reader_Fixture f;
    f.file("a.dat");
    f.file("b.int");  // no b.dat: the name without a dot takes .int
    const auto o = f.read(two_patterns(c.npatt, c.wpat));
    ASSERT_EQ(o.code, 0) << c.npatt << ": " << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_EQ(P.Pattern_Flags(1), 1) << c.npatt;
    EXPECT_EQ(P.Pattern_Flags(2), c.flag2) << c.npatt;
    EXPECT_FLOAT_EQ(P.W_PAT(1), c.w1) << c.npatt;
    EXPECT_FLOAT_EQ(P.W_PAT(2), c.w2) << c.npatt;
    // Holds in each case, also where the flag of pattern 2 is 0: the file of a pattern that is off
    // is still looked up.
    EXPECT_EQ(P.Data_File_Ext(2).trimmed(), ".int");
  }
}

TEST(HeadLines, JobAdjustmentsOfSingleCrystalAndCalculationJobs) {
  // Cry 1 with three patterns: one pattern left, no resolution names read.
  {
    Reader_Fixture f;
    for (const char* n : {"a.dat", "b.dat", "c.dat"}) f.file(n);
    const std::string job = "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n";
    // Three job lines and three file names are followed by a single output line, so the cut to one
    // pattern comes after the names. The job lines ask for resolution files, yet no names are
    // given; a reader that still wanted them would take the next lines as names. No wavelength or
    // range line follows either.
    const auto o = f.read("Cry 1\nNPATT 3 1 1 1\nW_PAT 1 1 1\n   1   0   0   0   1   0   0\n" + job + job + job +
                          "a.dat\nb.dat\nc.dat\n   0   1   0   0   0   0\n   0   0   0   0   0   0   1   0   0   0   0\n"
                          "  3 0.1 1 1 1 1\n   0\n");
    ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_EQ(em::Run_Dimensions.NPATT, 1);
    EXPECT_EQ(P.Res(1), 0);
    EXPECT_TRUE(P.Int(1));
    EXPECT_EQ(P.Ioc(1), 0);
  }
  // Cry 4 with Job 1: Job 3, one phase, the output switches of a calculation.
  {
    Reader_Fixture f;
    f.file("a.dat");
    // The fields that must be changed are given the opposite value on purpose: 2 phases, Mat, Sho,
    // Ppl, Ls1 and Ana at 1, and Ioc at 0. An expectation below can therefore not pass just
    // because the file already held the adjusted value.
    const auto o = f.read("Cry 4\nNPATT 1 1\nW_PAT 1\n   2   0   0   0   4   0   0\n"
                          "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\na.dat\n"
                          "   1   1   0   0   0   1\n   0   1   0   1   0   1   1   0   1   0   1\n"
                          "  3 0.1 1 1 1 1\n   0\n");
    ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_EQ(P.Job(1), 3);
    EXPECT_EQ(J.Nph, 1);
    EXPECT_EQ(J.Mat, 0);
    EXPECT_EQ(J.Sho, 0);
    EXPECT_EQ(P.Ppl(1), 0);
    EXPECT_EQ(P.Ls1(1), 0);
    EXPECT_EQ(P.Ioc(1), 1);
    EXPECT_EQ(P.Ana(1), 0);
  }
}

// One faulty text with the outcome it must give. A code of 1 stands for any positive code and the
// lines are then not looked at; an empty list of lines with another code means that only the code
// is compared.
struct Error_Case {
  const char* what;
  std::string pcr;
  int code;
  std::vector<std::string> lines;
};

TEST(HeadLines, ErrorsNameTheirCauseByteForByte) {
  const std::string job3 = "   0   7   3   0   0   0   0   0   0   0   0   0   0   0";
  const Error_Case cases[] = {
      {"empty file", "", -2, {"  Error reading the *.PCR at the first line"}},
      {"missing data file", [] {
         // The 6 is the length of "xy.dat". The default text must contain that name, because
         // replace throws when find has no match. The lambda returns a std::string by value, so
         // the local text is copied out.
         std::string s = layout_a();
         return s.replace(s.find("xy.dat"), 6, "zz.dat");
       }(), 100, {" The data file: zz.dat does not exist! -> Pattern#  1"}},
      {"missing data file, no dot", [] {
         std::string s = layout_a();
         return s.replace(s.find("xy.dat"), 6, "zz");
       }(), 100, {" The data file: zz.int does not exist! -> Pattern#  1"}},
      {"Nba -278", layout_a("   0   7 -278   0   0   0   0   0   0   0   0   0   0   0"), 100,
       {"         Number of backg. points/pattern: 278", " Maximum Number of backg. points/pattern: 277",
        " Too many background points"}},
      {"Nex 31", layout_a("   0   7   3  31   0   0   0   0   0   0   0   0   0   0"), 100,
       {"          Number of excl. regions/pattern:   31", "  Maximum number of excl. regions/pattern:   30",
        " Too many excluded regions"}},
      {"Nsc 17", layout_a("   0   7   3   0  17   0   0   0   0   0   0   0   0   0"), 100,
       {" Too many additional scattering factors: Nsc =      17 (at most 16) -> Pattern#  1"}},
      {"resolution name missing", layout_a("   0   7   3   0   0   0   0   0   1   0   0   0   0   0").substr(0, 260),
       100, {}},
      {"NPATT 8", "T\nNPATT 8\nW_PAT 1\n", 100, {" Number of patterns NPATT =       8 outside 1 to 7"}},
      {"NPATT 0", "T\nNPATT 0\nW_PAT 1\n", 100, {" Number of patterns NPATT =       0 outside 1 to 7"}},
      {"every pattern excluded", "T\nNPATT     2   0 0\nW_PAT 1 1\n", 100,
       {" No pattern is in use: every flag of the NPATT line is 0 at line     2"}},
      {"end in the header comments", "T\n! only\n! comments\n", 100,
       {" End of the *.PCR file reached while reading the header comments at line     4"}},
      {"end in the W_PAT line", "T\nNPATT 1 1\n", 100,
       {" End of the *.PCR file reached while reading the W_PAT line at line     3"}},
      {"end in the data names", "T\nNPATT 1 1\nW_PAT 1\n 1 0 0 0 0 0 0\n" + job3 + "\n! names\n", 100,
       {" End of the *.PCR file reached while reading the data-file names at line     7"}},
      {"mixed-case keyword: layout B", "T\nNpatt 1 1\n", 1, {}},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, with xy.dat present, so that a missing data file is reported
    // only by the cases that change the name.
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(c.pcr);
    if (c.code == 1) {
      EXPECT_GT(o.code, 0) << c.what;
      continue;
    }
    EXPECT_EQ(o.code, c.code) << c.what;
    if (c.lines.empty()) continue;
    EXPECT_EQ(o.lines, c.lines) << c.what;
  }
}

TEST(HeadLines, ResolutionFileNamesAndTheInstalledReader) {
  // The 1 in the ninth field of the job line asks for a resolution file.
  const std::string pcr = layout_a("   0   7   3   1   0   0   0   0   1   0   0   0   0   0");
  // The comment line starting with "!Mat" comes right after the data-file name, which makes it the
  // place where the resolution name has to be inserted.
  const std::size_t at = pcr.find("!Mat");
  // The name is read after the data-file names.
  const std::string with_name = pcr.substr(0, at) + "! resolution\n  inst.irf\n" + pcr.substr(at);
  {
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(with_name);
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(o.lines, std::vector<std::string>{" The IRF file: inst.irf does not exist! -> Pattern#  1"});
  }
  {
    Reader_Fixture f;
    f.file("xy.dat");
    // The editor's own resolution-file reader: the file's wavelengths
    // stand over those of the instrument line.
    f.file("inst.irf", "An instrument\nWAVE 0.8 0.8 0.0\n0 0 0.01 0 0 0\n");
    const auto o = f.read(with_name);
    ASSERT_FALSE(o.editor_error) << o.editor_message;
    ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_FLOAT_EQ(P.Lambda1(1), 0.8f);
    EXPECT_TRUE(em::IRF_Tables.Irf_Gives_Lambda(1));
    // The first index counts along the line of six numbers: the third of them is 0.01.
    EXPECT_FLOAT_EQ(em::IRF_Tables.Irf_Inst_Values(3, 1, 1), 0.01f);
  }
  {
    // An installed reader that gives the wavelengths: those of the line are
    // not taken, muR is; the range keeps the larger Thmin.
    Reader_Fixture f;
    f.file("xy.dat");
    // No content is given, because the installed function never opens the file. It is created so
    // that the missing-file error of the first block does not arise.
    f.file("inst.irf");
    // The function plays the part of a resolution reader and writes straight into the global
    // model. Its 0.7 and 0.0 differ from the wavelength and ratio of the instrument line, so the
    // checks below show which source won.
    qv::editor_reader::Install_Reader_Services({[](int n) {
                                                  auto& p = em::Pattern_Tables;
                                                  em::IRF_Tables.Irf_Gives_Lambda(n) = true;
                                                  p.Lambda1(n) = 0.7f;
                                                  p.Lambda_Weights(2, n) = 0.0f;
                                                  p.Thmin(n) = 15.0f;
                                                },
                                                {}});
    std::string s = with_name;
    // Both strings are 11 characters long, so only the muR field changes, from 0.0 to 0.3, and the
    // rest of the line keeps its place.
    s.replace(s.find(" 0.9100 0.0"), 11, " 0.9100 0.3");
    const auto o = f.read(s);
    // The service outlives the fixture, so it is removed before the first ASSERT. A failing ASSERT
    // leaves the test at once, and a removal placed after it would be skipped, with later tests
    // then reading through this function.
    qv::editor_reader::Install_Reader_Services({});
    ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_FLOAT_EQ(P.Lambda1(1), 0.7f);
    EXPECT_FLOAT_EQ(P.Lambda_Weights(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(P.muR(1, 1), 0.3f);
    EXPECT_EQ(P.Iabscor(1), 2);
    EXPECT_FLOAT_EQ(P.Thmin(1), 15.0f);
    EXPECT_EQ(P.IRF_File_Name(1).trimmed(), "inst.irf");
  }
}

}  // namespace

namespace {

// The second argument decides: with 0 the call returns and the test goes on. With 1 the process
// ends, so that call runs in the child process of EXPECT_EXIT. The text is matched as a pattern
// within the error output, so blanks at the end of the message do not matter.
TEST(StopOnError, SaysWhyAndEndsWithAFailureStatus) {
  qv::editor_reader::Editor_Stop_On_Error(" nothing to stop for", 0);  // returns
  EXPECT_EXIT(qv::editor_reader::Editor_Stop_On_Error(" The reflection file cannot be opened   ", 1),
              testing::ExitedWithCode(1), "The reflection file cannot be opened");
}

}  // namespace

namespace {

TEST(HeadLines, TheExtensionIsTakenFromTheFileNameItself) {
  // A dot of a directory is no extension; the last dot of the name is.
  Reader_Fixture f;
  // The directory has a dot of its own, and is made first so that the data file can be put in it.
  // The directory stays part of the stored name, and only ".xy" is split off, not ".1.xy".
  std::filesystem::create_directories(f.dir() / "runs.2024");
  f.file("runs.2024/run.1.xy");
  std::string s = layout_a();
  s.replace(s.find("xy.dat"), 6, "runs.2024/run.1.xy");
  const auto o = f.read(s);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(qv::editor_model::Pattern_Tables.Data_File_Code(1).trimmed(), "runs.2024/run.1");
  EXPECT_EQ(qv::editor_model::Pattern_Tables.Data_File_Ext(1).trimmed(), ".xy");
}

}  // namespace

// A reading after another starts from the model a first reading would see:
// the arrays of the same dimensions are kept but cleared, the weighting
// records are new, and arrays of other dimensions are made again.
TEST(HeadLines, AReadingAfterAnotherIsAFirstReading) {
  Reader_Fixture f;
  const std::string with_weights = Layout_B_Head +
                                   "   0   7   1   0   0   0   0   0   3   0   0   0   0   0   0   0   0   0   1\n"
                                   "WGHT 0.3 1 2 3 4 5 refine\n" +
                                   Layout_B_Tail;
  const std::string plain = editor_reader_test::layout_a();
  f.file("xy.dat");
  auto o = f.read(plain);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  // This picture of the model after a first reading is the standard for the later ones: the same
  // text must give the same dump, whatever was read in between.
  const auto first = editor_reader_test::dump_model();
  // The address of the storage tells kept arrays from new ones, which equal contents could not
  // show.
  const float* y = em::Refinement_Arrays.Y.data();
  o = f.read(with_weights);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(em::Refinement_Arrays.Y.data(), y);  // kept: the same dimensions
  EXPECT_EQ(em::Refinement_Arrays.WGHT(1).WGHT_Refine, 1);
  // Leaves a mark that the next reading has to wipe out. Without it, the later check for 0 could
  // pass even if the kept array were never cleared.
  em::Refinement_Arrays.Y(1, 1) = 5.0f;
  o = f.read(plain);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(editor_reader_test::dump_model(), first);
  EXPECT_EQ(em::Refinement_Arrays.WGHT(1).WGHT_Refine, 0);
  EXPECT_FLOAT_EQ(em::Refinement_Arrays.WGHT(1).WGHT_Values[0], 0.2f);
  EXPECT_EQ(em::Refinement_Arrays.Y(1, 1), 0.0f);
  // Seven patterns: the per-pattern arrays are made with seven columns.
  std::string seven = "Seven\nNPATT 7 1 1 1 1 1 1 1\nW_PAT 1 1 1 1 1 1 1\n   1   0   0   0   0   0   0\n";
  for (int n = 1; n <= 7; ++n) seven += "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  for (int n = 1; n <= 7; ++n) {
    f.file("d" + std::to_string(n) + ".dat");
    seven += "d" + std::to_string(n) + ".dat\n";
  }
  seven += "   0   1   0   0   0   0\n";
  for (int n = 1; n <= 7; ++n) seven += "   0   0   1   0   0   0   1   0   0   0   0\n";
  for (int n = 1; n <= 7; ++n) seven += " 1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0\n";
  seven += "  5 0.2 1 1 1 1\n";
  for (int n = 1; n <= 7; ++n) seven += " 5.0 0.02 150.0 0.0 0.0\n";
  seven += "   0   !Number of refined parameters\n";
  for (int n = 1; n <= 7; ++n) seven += editor_reader_test::Pattern_Lines_Polynomial;
  // The arrays are made again from here on, so the address in y must not be compared or used after
  // this reading.
  o = f.read(seven);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(em::Refinement_Arrays.Y.extent(2), 7);
  // Going back to one pattern tests the other direction: the arrays must shrink to one column, and
  // nothing of the seven patterns may remain in the dump.
  o = f.read(plain);
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(em::Refinement_Arrays.Y.extent(2), 1);
  EXPECT_EQ(editor_reader_test::dump_model(), first);
}
