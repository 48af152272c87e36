/*
 * Checks how the closing lines of a control file are read, refused and written back: range limits,
 * annealing controls, linear restraints and the soft constraints of a phase, together with the
 * separate profile points file. Most tests take a fixture text, sometimes edited in one place, let
 * read_text fill the global job tables, and then look at the tables, at the error lines or at the
 * lines written from them. Those tables are shared and keep their contents between readings, so a
 * test has to read or set what it relies on first. The profile points test reads no job and sets
 * the dimension and the reflection count itself.
 */
#include "refinement/control_file/closing_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"
#include "platform/runtime/edit_format.h"

using namespace qv;
using namespace qv::control_file;
using namespace qv::control_file::testing;

namespace {

// The fixtures come from the source tree, while the files a test makes itself are written after
// its scratch directory has been set up.
std::string fixture(const std::string& name) {
  return read_file(std::string(QV_SOURCE_DIR) + "/refinement/control_file/tests/data/phases/" + name + ".pcr");
}

// `text` with its first occurrence of `from` replaced by `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
  // A text that is not found fails the test at once, so a changed fixture cannot leave a case
  // running on unedited input. EXPECT is used because ASSERT returns without a value, which a
  // function returning a string does not allow.
  const auto k = text.find(from);
  EXPECT_NE(k, std::string::npos) << from;
  if (k != std::string::npos) text.replace(k, from.size(), to);
  return text;
}

// Prepares a scratch directory, small dimensions and the data file job.dat for each test.
class ClosingBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    // The scratch directory has to exist before this file is written. Its contents are the data of
    // the nuclear phase fixture.
    write_file("job.dat", read_file(std::string(QV_SOURCE_DIR) +
                                    "/refinement/control_file/tests/data/phases/phase_nuclear.dat"));
    // A global switch: if another test left it on, the reading could stop before the closing
    // blocks.
    Read_Head_Only = false;
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

// Gives the shared arrays by reference, so a test sees what the latest reading put there.
auto& R() { return dimensions::Refinement_Arrays; }

}  // namespace

TEST_F(ClosingBlocks, AnnealingLimitsControlsAndRestraintsAreRead) {
  const Reading r = read_text(fixture("closing_annealing"));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& j = tables::Job_Controls;
  // ILI goes by limit line: the lines of the fixture are for parameters 1, 3 and 2 in that order.
  EXPECT_EQ(R().ILI(1), 1);
  EXPECT_EQ(R().ILI(2), 3);
  // A negative step on the line is held as its size in DVX with VX set to 1: -0.5 becomes 0.5 and
  // 1. The positive 0.2 of the third line keeps VX at 0.
  EXPECT_FLOAT_EQ(R().DVX(1), 0.5f);
  EXPECT_FLOAT_EQ(R().VX(1), 1.0f);
  EXPECT_FLOAT_EQ(R().DVX(3), 0.2f);
  EXPECT_FLOAT_EQ(R().VX(3), 0.0f);
  EXPECT_EQ(R().JPOUT(1), 1);
  EXPECT_EQ(R().NUMPAR(3), 1);
  // The bounds go by parameter number, so this is the second limit line, which is for parameter 3.
  EXPECT_FLOAT_EQ(R().VLIM1(3), 4.0f);
  EXPECT_EQ(R().NAMPAR(3).trimmed(), "Bck_1");
  EXPECT_EQ(j.Number_Of_Refined_Parameters, 3);  // the largest limited parameter
  // The line holds -0.3; the size and the sign are kept apart so that the writer can give the sign
  // back.
  EXPECT_FLOAT_EQ(j.Accept, 0.3f);
  EXPECT_TRUE(j.Accept_Was_Negative);
  EXPECT_EQ(j.NumTemps, 90);
  EXPECT_EQ(j.Num_Ref, 100);
  EXPECT_EQ(j.Seed_Table[7], 0);
  ASSERT_EQ(j.NLI, 2);
  // Restraints and their terms both count from 1. Res_1 has two terms, and its third parameter
  // place must be 0.
  const auto& lr = tables::Linear_Restraints[2];
  EXPECT_EQ(lr.Name.trimmed(), "Res_2");
  EXPECT_EQ(lr.Terms, 3);
  EXPECT_FLOAT_EQ(lr.Coefficient[3], 1.0f);
  EXPECT_EQ(lr.Parameter[3], 3);
  EXPECT_EQ(tables::Linear_Restraints[1].Parameter[3], 0);
  // Soft constraints: 6-character angle labels resolved; sigma 0 defaults.
  const auto& set = tables::Soft_Constraints[1];
  ASSERT_EQ(set.Distances.size(), 2u);
  // The atoms of the fixture are Fe_oct, O_bri and O2, numbered 1 to 3. The distance Fe_oct to
  // O_bri therefore gives 1 and 2, and the angle O_bri, Fe_oct, O2 gives 2, 1 and 3.
  EXPECT_EQ(set.Distances[0].I, 1);
  EXPECT_EQ(set.Distances[0].J, 2);
  EXPECT_FLOAT_EQ(set.Distances[0].Sigma, 1.0e-5f);
  EXPECT_EQ(set.Distances[1].Code, 30);
  ASSERT_EQ(set.Angles.size(), 1u);
  EXPECT_EQ(set.Angles[0].Label2.trimmed(), "Fe_oct");
  EXPECT_EQ(set.Angles[0].I, 2);
  EXPECT_EQ(set.Angles[0].J, 1);
  EXPECT_EQ(set.Angles[0].K, 3);
  EXPECT_EQ(set.Angles[0].Code3, -27);
  // The default for a sigma of 0 differs by kind: 1.0e-5 for a distance and 1.0e-4 for an angle.
  EXPECT_FLOAT_EQ(set.Angles[0].Sigma, 1.0e-4f);
  EXPECT_TRUE(j.Soft_Restraints_On);

  // A seed not 0 fills the seed table; the writer gives the seven-field line.
  const Reading s = read_text(fixture("closing_annealing_seed"));
  ASSERT_EQ(s.code, 0);
  // This second reading goes into the same tables as the first, so the checks also show that the
  // negative-Accept mark and the soft-restraint switch, both true before, are cleared.
  EXPECT_EQ(j.Seed_Table[0], 12345);
  EXPECT_EQ(j.Seed_Table[7], 12345);
  EXPECT_FALSE(j.Accept_Was_Negative);
  EXPECT_FALSE(j.Soft_Restraints_On);  // Dis -1 reads no line
}

TEST_F(ClosingBlocks, WrittenLinesCharacterForCharacter) {
  ASSERT_EQ(read_text(fixture("closing_annealing")).code, 0);
  // Set by hand to show that the value printed after Res_1 comes from Current; Res_2 keeps its 0.
  tables::Linear_Restraints[1].Current = -0.125f;
  Control_File_Lines out;
  Write_Closing_Blocks(out);
  const std::vector<std::string> want = {
      "! Limits for selected parameters (+ steps & BoundCond for SA):",
      "   1     -0.5000      0.5000     -0.5000   1  Zero                ",
      "   3      4.0000      6.0000     -0.0010   0  Bck_1               ",
      "   2      0.0000      1.0000      0.2000   1  Bck_0               ",
      "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf",
      "  4.00000   0.9000 -0.30000       90        2        0",
      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor",
      "      20       1     100       0       0",
      "! ISwap     Var-Real/Imag",
      "       0       0",
      "!  Set of  2 linear restraints:",
      "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ",
      "Res_1     2        0.000000        0.010000          -> Current calculated value:        -0.125000",
      "  1.0000  1  -1.0000  2",
      "Res_2     3        1.000000        0.100000          -> Current calculated value:         0.000000",
      "  0.5000  1   0.5000  2   1.0000  3"};
  // The limit lines show the steps in their written form: the held 0.5 comes back as -0.5000, a
  // marked step that is too small is raised to 0.001 in size and written as -0.0010, and the
  // unmarked 0.2 stays positive.
  EXPECT_EQ(out.records, want);
  // Writing twice gives the same steps (the held steps stay positive).
  Control_File_Lines again;
  Write_Closing_Blocks(again);
  EXPECT_EQ(again.records, want);
  EXPECT_FLOAT_EQ(R().DVX(1), 0.5f);
  // A least-squares job writes steps 0.0 and conditions 0.
  tables::Job_Controls.Cry = 0;
  // Without annealing and restraints the output shrinks to four records: the heading and the three
  // limit lines.
  tables::Job_Controls.NLI = 0;
  Control_File_Lines ls;
  Write_Closing_Blocks(ls);
  ASSERT_EQ(ls.records.size(), 4u);
  EXPECT_EQ(ls.records[0], "! Limits for selected parameters :");
  EXPECT_EQ(ls.records[1], "   1     -0.5000      0.5000      0.0000   0  Zero                ");
  // The soft constraints of phase 1.
  Control_File_Lines soft;
  Write_Soft_Constraints(soft, 1);
  // The distance sigma printed as 0.00001 is the default put in for a 0. The angle default of
  // 1.0e-4 prints as 0.00 with two decimals, and reading that line again gives the same default.
  const std::vector<std::string> soft_want = {
      "! Soft distance constraints:",
      "Fe_oct O_bri   -1    0.00000    1.00000    0.00000    1.95000    0.00001",
      "O_bri  O2      30    0.50000   -0.50000    0.00000    2.80000    0.02000",
      "! Soft angle constraints:",
      "O_bri  Fe_oct O2       1 -27  0.0000 0.0000 0.0000  1.0000 0.0000 0.0000  90.00 0.00"};
  EXPECT_EQ(soft.records, soft_want);
}

TEST_F(ClosingBlocks, LabelsResolveToGlobalAtomNumbers) {
  // Phase 2 after a phase of 3 atoms; two atoms share a label; a second
  // reading clears the numbers of a label that no longer matches.
  std::string text = fixture("closing_least_squares");
  // Phase 2 is made by copying the text of phase 1, from its name to the heading of the limits,
  // and putting the copy right behind it.
  const std::size_t start = text.find("Iron oxide, restrained");
  const std::size_t end = text.find("! Limits for selected");
  std::string phase2 = text.substr(start, end - start);
  // The label is changed in the copy before it is inserted; with() replaces the first occurrence,
  // so afterwards it would hit phase 1 instead.
  phase2 = with(phase2, "O2     O-2 ", "O_bri  O-2 ");
  text.insert(end, phase2);
  // The job line has to announce two phases now, so its third number goes from 1 to 2.
  text = with(text, "   0   7   1   0   0   0   0   0   0   0   0   0   0   3   0", "   0   7   2   0   0   0   0   0   0   0   0   0   0   3   0");
  Reading r = read_text(text);
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& d2 = tables::Soft_Constraints[2].Distances;
  ASSERT_EQ(d2.size(), 2u);
  EXPECT_EQ(d2[0].I, 4);  // Fe_oct, atom 1 of phase 2
  EXPECT_EQ(d2[0].J, 5);  // the first O_bri: the row was complete then
  // While O2 has no match the search goes on: atom 5 is taken for O_bri first, then atom 6, which
  // has the same label, replaces it.
  EXPECT_EQ(d2[1].I, 6);  // O_bri moves to the later atom while O2 is missing
  EXPECT_EQ(d2[1].J, 0);  // O2 is no longer a label of phase 2
  // Phase 1 still has its O2, so its constraint keeps atom 3; the missing label affects phase 2
  // alone.
  EXPECT_EQ(tables::Soft_Constraints[1].Distances[1].J, 3);
  EXPECT_EQ(tables::Soft_Constraints[2].Moments[0].Sigma, 0.1f);
  // Moment sigma 0 stays 0.
  r = read_text(with(fixture("closing_least_squares"), "Fe_oct    4.500 0.10000", "Fe_oct    4.500 0.0"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(tables::Soft_Constraints[1].Moments[0].Sigma, 0.0f);
}

// Each case breaks one field of a fixture that otherwise reads well, so the message can be traced
// to that field. The replacements keep the width and the number of lines, which keeps the line
// numbers in the expected messages valid.
TEST_F(ClosingBlocks, RefusedAndBrokenLines) {
  const std::string sa = fixture("closing_annealing");
  const struct {
    const char* what;
    std::string text;
    std::string line;
  } cases[] = {
      {"limit parameter above MaxPARAM", with(sa, "   3      4.0000", "  51      4.0000"),
       " Error in the control file: limit parameter number 51 outside its table (at most 50) at line 42"},
      {"coefficient count 11", with(sa, "Res_2     3", "Res_2    11"),
       " Error in the control file: coefficient count of a linear restraint 11 outside its table (at most 10) at line 54"},
      {"broken second restraint line", with(sa, "  0.5000  1   0.5000  2", "  0.5000  x   0.5000  2"),
       " Error reading the  2 linear restraints#"},
      {"Var-Real/Imag 13", with(sa, "       0       0\n!  Set", "       0      13\n!  Set"),
       " Error in the control file: Var-Real/Imag count 13 outside its table (at most 12) at line 49"},
      {"Nre above MaxPARAM", with(sa, "   0   3   3   0", "   0  51   3   0"),
       " Error in the control file: Nre = 51 limit lines on the job line, at most MaxPARAM = 50 (read before the limits)"},
      {"NLI 31", with(sa, "   0   0   0   2   1   0", "   0   0   0  31   1   0"),
       " Error in the control file: NLI = 31 linear restraints on the output-switch line, at most 30; last line read 49"},
      {"Dis 501", with(sa, "   3   2   1 0.0", "   3 501   1 0.0"),
       " Error in the control file: Dis = 501 soft constraints, at most 500 -> Phase#  1"},
  };
  for (const auto& c : cases) {
    const Reading r = read_text(c.text);
    EXPECT_EQ(r.code, 100) << c.what;
    ASSERT_FALSE(r.lines.empty()) << c.what;
    EXPECT_EQ(r.lines[0], c.line) << c.what;
  }
  // Three restraints, the second one broken: the count 3 in the message.
  std::string three = with(sa, "   0   0   0   2   1   0", "   0   0   0   3   1   0");
  // The inserted text gives Res_2 its three terms and then a Res_3 whose count zz is not a number.
  // The message names the number of restraints announced, 3, and not the one that failed.
  three = with(three, "Res_2     3        1.000000        0.100000\n",
               "Res_2     3        1.000000        0.100000\n  1.0 1 2.0 2 3.0 3\nRes_3 zz 1 0 0.1\n");
  const Reading r = read_text(three);
  ASSERT_EQ(r.code, 100);
  // The whole list is compared here, so a second message line would fail the test.
  EXPECT_EQ(r.lines, std::vector<std::string>{" Error reading the  3 linear restraints#"});
}

TEST_F(ClosingBlocks, ProfilePointsFile) {
  auto& j = tables::Job_Controls;
  auto& name = tables::Pattern_Tables(1).Profile_Points_File;
  // The reflection limit matters twice below: it bounds the groups and it is the top from which
  // the positions are counted back.
  tables::Run_Dimensions.MaxREFLX = 500;
  // Weight lines as the reader expects them: 24 blanks, then up to eight values of 12 characters.
  // The values are 0.5, 1.5 and so on, so a weight tells its own place; 10 weights make one line
  // of eight and one of two.
  auto weights = [](int count) {
    std::string s;
    for (int w = 0; w < count; w += 8) {
      s += std::string(24, ' ');
      for (int k = w; k < std::min(count, w + 8); ++k) s += runtime::Format_Text("(f12.4)", {0.5f + k});
      s += "\n";
    }
    return s;
  };
  // After the title come the group count 3 and the reflection count 40, then two lines that are
  // passed over. A group gives its first and last reflection as third and fourth number and then
  // five values, which may stand on the next line as in the second group.
  write_file("pts.spr", "title\n 3 40 more text\nskip\nskip\n"
                        " 0 0 1 10 100.0 2.0 3.0 4.0 5.0\n" + weights(10) +
                        " 0 0 11 12\n 50.0 4.0 0 0 0\n" + weights(2) +
                        " 0 0 13 45 7.0 6.0 0 0 0\n");
  // A name without a dot gets .spr added, so this reads pts.spr.
  name = "pts";
  // With 0 here the count is taken from the file.
  j.Num_Ref = 0;
  text::FindFMT_Error_Code = 0;
  Read_Profile_Points_File(1);
  ASSERT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_EQ(j.Num_Ref, 40);
  EXPECT_EQ(Profile_Intensity_Count, 2);  // the third group ends beyond Num_Ref
  // 100 + 50: the 7 of the group left out is not added, although its 6 does enter the mean below.
  EXPECT_FLOAT_EQ(Profile_Intensity_Total, 150.0f);
  EXPECT_FLOAT_EQ(Profile_Intensity_Mean, 4.0f);  // (2 + 4 + 6) / 3
  const auto& g = Profile_Intensity_Entries[0];
  EXPECT_EQ(g.Count, 10);
  // Counted back from MaxREFLX = 500: reflection 10 gives 500 - 10 + 1 = 491 and reflection 1
  // gives 500.
  EXPECT_EQ(g.Last_From_Top, 491);
  EXPECT_EQ(g.First_From_Top, 500);
  ASSERT_EQ(g.Weights.size(), 10u);
  // The weights count from 0, so this is the tenth, the second value on the second weight line.
  EXPECT_FLOAT_EQ(g.Weights[9], 9.5f);
  EXPECT_FLOAT_EQ(Profile_Intensity_Entries[1].Weights[1], 1.5f);
  // A second file leaves only its own groups; a name with a dot is kept.
  write_file("second.dat", "t\n 1 0\ns\ns\n 0 0 1 1 9.0 1.0 0 0 0\n" + weights(1));
  name = "second.dat";
  Read_Profile_Points_File(1);
  ASSERT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_EQ(Profile_Intensity_Count, 1);
  EXPECT_EQ(Profile_Intensity_Entries.size(), 1u);
  EXPECT_EQ(j.Num_Ref, 40);  // kept once not 0
  // A point no reflection reaches, as the refinement writes it (the first
  // number of the point before and one less; 0 and -1 before any): a group
  // of no reflection and no weight line, between groups that have them.
  write_file("gaps.spr", "t\n 3 40\ns\ns\n 0 0 0 -1 1.0 1.0 0 0 0\n 0 0 1 2 2.0 1.0 0 0 0\n" + weights(2) +
                             " 0 0 1 0 3.0 1.0 0 0 0\n");
  name = "gaps";
  Read_Profile_Points_File(1);
  ASSERT_EQ(text::FindFMT_Error_Code, 0);
  ASSERT_EQ(Profile_Intensity_Count, 3);
  // The count is last - first + 1: 0 to -1 gives 0, and so does 1 to 0. The last reflection may
  // thus lie one below the first, but not further, as the refused group 5 to 3 shows.
  EXPECT_EQ(Profile_Intensity_Entries[0].Count, 0);
  EXPECT_TRUE(Profile_Intensity_Entries[0].Weights.empty());
  EXPECT_EQ(Profile_Intensity_Entries[1].Count, 2);
  EXPECT_FLOAT_EQ(Profile_Intensity_Entries[1].Weights[1], 1.5f);
  EXPECT_EQ(Profile_Intensity_Entries[2].Count, 0);
  // 1 + 2 + 3: the groups without reflections still add their intensity.
  EXPECT_FLOAT_EQ(Profile_Intensity_Total, 6.0f);
  // Failures: a missing file, a short weight list, a group whose last
  // reflection is below its first.
  const struct {
    const char* file;
    // A null text means that no file is written, which gives the missing-file case.
    const char* text;
    std::vector<std::string> lines;
  } bad[] = {
      {"none", nullptr, {" Error reading the profile intensity file: none.spr"}},
      {"short.spr", "t\n 1 40\ns\ns\n 0 0 1 10 1 1 0 0 0\n", {" Error reading the profile intensity file: short.spr",
                                                              " Unreadable or missing weights of group 1"}},
      {"back.spr", "t\n 1 40\ns\ns\n 0 0 5 3 1 1 0 0 0\n", {" Error reading the profile intensity file: back.spr",
                                                             " Group 1: last reflection 3 below the first 5"}},
      // A group count far beyond the file reserves nothing and ends at the
      // first missing record; a group beyond the reflection arrays and a
      // value that is not a number are refused.
      {"many.spr", "t\n 1000000000 40\ns\ns\n 0 0 1 1 1 1 0 0 0\n                               1.0\n",
       {" Error reading the profile intensity file: many.spr", " Unreadable or missing record of group 2"}},
      {"wide.spr", "t\n 1 40\ns\ns\n 0 0 1 2000000000 1 1 0 0 0\n",
       {" Error reading the profile intensity file: wide.spr", " Group 1: reflections 1 to 2000000000 outside 1 to MaxREFLX = 500"}},
      {"nan.spr", "t\n 1 40\ns\ns\n 0 0 1 1 nan 1 0 0 0\n",
       {" Error reading the profile intensity file: nan.spr", " Group 1: a value that is not a finite number"}},
  };
  for (const auto& b : bad) {
    if (b.text) write_file(b.file, b.text);
    std::string n = b.file;
    // The ending is cut off so that the reader has to add it again; the messages show the full
    // name.
    if (n.size() > 4 && n.substr(n.size() - 4) == ".spr") n.resize(n.size() - 4);
    name = n;
    // The error code keeps its value until it is reset, so without this a case could pass on the
    // failure of the one before.
    text::FindFMT_Error_Code = 0;
    Read_Profile_Points_File(1);
    EXPECT_EQ(text::FindFMT_Error_Code, 100) << b.file;
    std::vector<std::string> got;
    // The message lines count from 1 and are padded, so they are trimmed before the whole list is
    // compared in order.
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i) got.emplace_back(text::FindFMT_Message_Lines.line(i).trimmed());
    EXPECT_EQ(got, b.lines);
  }
}
