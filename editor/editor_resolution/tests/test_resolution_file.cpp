// The resolution-file reader in its four layouts (constant wavelength with
// its keywords and instrument lines, time of flight with its keywords and
// lookup lists, the two tables of widths), the file shared by consecutive
// patterns, and its failures; then the listing and the profile values of a
// reflection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/tests/scratch_dir.h"
#include "editor/editor_resolution/editor_resolution.h"
#include "library/peaks/tch_widths.h"
#include "platform/runtime/units.h"

namespace {

namespace em = qv::editor_model;
namespace er = qv::editor_resolution;

// Drives the resolution-file reader, the listing and the reflection profile values through small
// text files or values set by hand, and checks what they leave in the global editor tables. A test
// names a file for a pattern, with its layout and units, runs the reader, and then looks at the
// pattern, instrument and phase tables. All of that state is global and outlives a call, so the
// fixture resets it before each test, and loops over cases reset it again. The profile tests skip
// the file: they fill the instrument tables directly and read the reflection arrays. Table indexes
// count from 1.
auto& P = em::Pattern_Tables;
// The reader's results per pattern: instrument coefficients, the lookup table and the flags that
// tell which keywords the file gave.
auto& I = em::IRF_Tables;

// Gives each test a scratch directory, cleared tables, one pattern and two phases. With two phases
// a test can see that a PROF line reaches every phase, not just the first.
class Resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.enter("scratch_irf");
    em::Editor_Reset_Job_Data();
    em::Reset_Editor_Error();
    em::Run_Dimensions.NPATT = 1;
    em::Job_Controls.Nph = 2;
  }
  // The reader may still hold a file open for a following pattern, so it is closed before the
  // units and the directory go.
  void TearDown() override {
    er::Close_Irf_File();
    qv::runtime::Close_All_Units();
    dir_.leave();
  }
  // Pattern p reads `name`, written with `text`, with Res and Uni given.
  void pattern(int p, const std::string& name, int res, int uni, const std::string& text = "") {
    // An empty text leaves the disk alone, so a second pattern can name a file that is already
    // written, or a listing test can use a name without a file. The temporary stream closes at the
    // end of the statement, so the text is complete before the reader opens it.
    if (!text.empty()) std::ofstream(name) << text;
    P.IRF_File_Name(p) = name;
    P.Res(p) = res;
    P.Uni(p) = uni;
  }
  std::string error() const { return std::string(em::Editor_Error_State.Message.trimmed()); }

 private:
  editor_model_test::Scratch_Dir dir_;
};

TEST_F(Resolution, ConstantWavelengthKeywordsAndInstrumentLines) {
  pattern(1, "cw.irf", 1, 0,
          "Title of the instrument\n"
          "! a comment\n"
          "JOBT neut\n"
          "WAVE 1.5406 1.5444 0.5\n"
          "THRG 10.0 0.05 150.0\n"
          "CTHM 0.8\n"
          "RKK 0.9\n"
          "GEOM SYNC 0.8\n"
          "PROF 5 0.1 0.2 0.3\n"
          "ASYM 0.02 0.03\n"
          "0.01 -0.02 0.03 0.001 0.002 0.003\n"
          "0.04 -0.05 0.06 0.004 0.005 0.006\n"
          "this line is not read\n");
  // The word neut turns Job 0 into 1; the cases below show that it leaves a Job of 3 as it is.
  P.Job(1) = 0;
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_EQ(em::Job_Controls.Irf_Title.trimmed(), "Title of the instrument");
  EXPECT_EQ(P.Job(1), 1);
  EXPECT_FLOAT_EQ(P.Lambda1(1), 1.5406f);
  EXPECT_FLOAT_EQ(P.Lambda2(1), 1.5444f);
  EXPECT_FLOAT_EQ(P.Lambda_Weights(2, 1), 0.5f);
  // The third number of WAVE, 0.5, is the weight of the second wavelength; the first wavelength
  // has weight 1 without being given one.
  EXPECT_FLOAT_EQ(P.Lambda_Weights(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(P.Step(1), 0.05f);
  // A neutron pattern has no monochromator angle, whatever the file says.
  EXPECT_FLOAT_EQ(P.Cthm(1), 0.0f);
  // The flag records that the CTHM line was there, even though its 0.8 is not kept for this
  // pattern.
  EXPECT_TRUE(I.Irf_Gives_Cthm(1));
  EXPECT_EQ(P.Ilo(1), 3);
  EXPECT_FLOAT_EQ(P.Rpolarz(1), 0.8f);  // GEOM SYNC after RKK
  EXPECT_EQ(P.Npr(1), 5);
  // The three numbers after the profile number go to slots 17, 15 and 16 in that order, and to
  // each phase alike.
  for (int ph = 1; ph <= 2; ++ph) {
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(ph, 17, 1), 0.1f);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(ph, 15, 1), 0.2f);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(ph, 16, 1), 0.3f);
  }
  EXPECT_TRUE(I.Irf_Gives_Asymmetry(1));
  // ASYM has no field of its own: its two numbers sit in row 1 of table columns 7 and 8, the
  // columns that a Res 8 table uses for its asymmetry values.
  EXPECT_FLOAT_EQ(I.Irf_Table(7, 1, 1), 0.02f);
  EXPECT_FLOAT_EQ(I.Irf_Inst_Values(2, 1, 1), -0.02f);
  // The second instrument line ends the pattern's section, which is why the unreadable text after
  // it raises no error.
  EXPECT_FLOAT_EQ(I.Irf_Inst_Values(6, 2, 1), 0.006f);
  // No further pattern names this file, so the reader has closed it by itself.
  EXPECT_FALSE(er::Irf_File_Held_Open());

  // JOBT words and GEOM words, a PROF 7 that keeps the phase values, a
  // missing second instrument line copied from the first.
  const struct {
    // The lines go between the title and PROF. The numbers are Job before reading, Job expected
    // after it, the expected Ilo and the expected PSD. Words match in all capitals or all small
    // letters: "neut" would turn Job 0 into 1, while "Neut" leaves it 0.
    const char* lines;
    int job_before, job, ilo;
    float psd;
  } cases[] = {
      {"JOBT NEUC\n", 0, 3, 0, 0.0f},     {"JOBT NEUT\n", 3, 3, 0, 0.0f},    {"JOBT XR\n", 2, 2, 0, 0.0f},
      {"JOBT xr\n", 2, 2, 0, 0.0f},       {"JOBT neut\n", 3, 3, 0, 0.0f},       {"JOBT CRX\n", 0, 2, 0, 0.0f},     {"JOBT Neut\n", 0, 0, 0, 0.0f},
      {"JOBT crx\n", 3, 2, 0, 0.0f},      {"JOBT XRC\n", 1, 0, 0, 0.0f},     {"JOBT xrc\n", 3, 0, 0, 0.0f},
      {"GEOM trmf 2.5\n", 0, 0, 4, 2.5f}, {"GEOM psd 7.5\n", 0, 0, 1, 7.5f}, {"GEOM DEBY\n", 0, 0, -2, 0.0f},
  };
  for (const auto& k : cases) {
    em::Editor_Reset_Job_Data();
    // The first line of a file is taken as its title, so the "t" has to stand before the keywords.
    // Only one instrument line follows, for the check of the copied second set.
    pattern(1, "k.irf", 1, 0, std::string("t\n") + k.lines + "PROF 7 9 9 9\n1 2 3 4 5 6\n");
    P.Job(1) = k.job_before;
    er::Editor_Read_IRF_File(1);
    ASSERT_FALSE(em::Editor_Error_State.Flag) << k.lines << error();
    EXPECT_EQ(P.Job(1), k.job) << k.lines;
    EXPECT_EQ(P.Ilo(1), k.ilo) << k.lines;
    EXPECT_FLOAT_EQ(P.PSD(1), k.psd) << k.lines;
    EXPECT_EQ(P.Npr(1), 7);
    // With profile 7 the three nines of the PROF line are dropped and the slot keeps its reset
    // value 0; the profile number itself is still taken.
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(1, 17, 1), 0.0f);
    EXPECT_FLOAT_EQ(I.Irf_Inst_Values(4, 2, 1), 4.0f) << k.lines;
  }
}

TEST_F(Resolution, TimeOfFlightKeywordsAndLists) {
  pattern(1, "tof.irf", 5, 1,
          "TOF instrument\n"
          "\n"
          "JOBT tofc\n"
          "NPROF 9\n"
          "TWOTH 145.0\n"
          "D2TOF 7000.0 -2.0 5.5\n"
          "TOFRG 1000.0 4.0 20000.0\n"
          "SIGMA 1.0 2.0 3.0\n"
          "GAMMA 0.1 0.2 0.3\n"
          "ALFBE 0.01 0.02 0.03 0.04\n"
          "LIST_SIG_GAM_ALF_BET 3\n"
          " 0.5 10 1 0.1 0.01\n 1.0 20 2 0.2 0.02\n 2.0 30 3 0.3 0.03\n"
          "LISTSIGGAM 2\n 0.7 11 1.1\n 1.7 21 2.1\n"
          "END\n"
          "TWOTH 90.0\n");
  // A Job of -3 must survive the word tofc.
  P.Job(1) = -3;
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_EQ(P.Job(1), -3);
  EXPECT_EQ(P.Npr(1), 9);
  EXPECT_FLOAT_EQ(I.Irf_TwoTheta(1), 145.0f);  // END stopped the section
  EXPECT_FLOAT_EQ(I.Irf_Dtt1(1), 7000.0f);
  // The third number of D2TOF is the zero shift. A line with two numbers leaves the zero as it
  // was, which the next file checks.
  EXPECT_FLOAT_EQ(I.Irf_Zero(1), 5.5f);
  // TOFRG gives minimum, step and maximum. The maximum is seen here in the pattern's own range and
  // the minimum in the instrument table.
  EXPECT_FLOAT_EQ(P.Thmax(1), 20000.0f);
  EXPECT_FLOAT_EQ(I.Irf_Tof_Min(1), 1000.0f);
  EXPECT_TRUE(I.Irf_Gives_Range(1));
  // The numbers of GAMMA run from the highest order down, so the first one, 0.1, is Gamma2.
  EXPECT_FLOAT_EQ(I.Irf_Gamma2(1), 0.1f);
  EXPECT_FLOAT_EQ(I.Irf_Beta1(1), 0.04f);
  // The five-column list set two flags; the short list replaced the count
  // and the abscissas of its rows.
  EXPECT_TRUE(I.Irf_Gives_Alpha_Beta_List(1));
  EXPECT_TRUE(I.Irf_Gives_Sigma_Gamma_List(1));
  EXPECT_FALSE(I.Irf_Gives_Shift_List(1));
  // Both lists write into the same table. The first fills three rows, the second sets the count to
  // 2 and rewrites columns 1 to 3 of rows 1 and 2, so row 2 now starts 1.7, 21, 2.1. Row 3 lies
  // beyond the count but keeps its old numbers.
  EXPECT_EQ(I.Irf_Table_N(1), 2);
  EXPECT_FLOAT_EQ(I.Irf_Table(1, 2, 1), 1.7f);
  EXPECT_FLOAT_EQ(I.Irf_Table(2, 2, 1), 21.0f);
  EXPECT_FLOAT_EQ(I.Irf_Table(4, 3, 1), 0.3f);  // alpha of row 3 stays
  // Neither list has a shift column, so column 6 is still at its reset value.
  EXPECT_FLOAT_EQ(I.Irf_Table(6, 1, 1), 0.0f);

  // The JOBT words of time of flight, D2TOF with two numbers, the six-column
  // list with its shift flag and the short lists over any lines.
  em::Editor_Reset_Job_Data();
  // The pairs of LIST_SHIFT are read as one run of numbers across line ends: 0.5 1, then 0.6 2,
  // then 0.7 3. Its count of 3 replaces the 2 of the list before it.
  pattern(1, "tof2.irf", 5, 1,
          "t\nJOBT TOF\nD2TOF 7100.0 -1.0\nLIST_SIG_GAM_ALF_BET_SHIFT 2\n 1 2 3 4 5 6\n 2 3 4 5 6 7\n"
          "LIST_SHIFT 3\n 0.5 1 0.6\n 2 0.7 3\n");
  P.Job(1) = -3;
  // A value set beforehand shows that D2TOF with only two numbers does not overwrite the zero.
  I.Irf_Zero(1) = 9.0f;
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_EQ(P.Job(1), -3);  // TOF keeps -3
  EXPECT_FLOAT_EQ(I.Irf_Zero(1), 9.0f);
  EXPECT_FLOAT_EQ(I.Irf_Dtt2(1), -1.0f);
  EXPECT_TRUE(I.Irf_Gives_Shift_List(1));
  EXPECT_EQ(I.Irf_Table_N(1), 3);
  EXPECT_FLOAT_EQ(I.Irf_Table(6, 3, 1), 3.0f);

  // Res 6: D2TOF gives Dtt1 alone and Npr 10; ZD2TOF gives Zero and Dtt1.
  em::Editor_Reset_Job_Data();
  pattern(1, "tof3.irf", 6, 1, "t\nJOBT Tof\nD2TOF 7200.0\nZD2TOT 1 2 3 4 5\n");
  P.Job(1) = -1;
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_EQ(P.Job(1), -1);
  EXPECT_EQ(P.Npr(1), 10);
  EXPECT_FLOAT_EQ(I.Irf_Dtt1(1), 7200.0f);
  // The last of the five numbers on the ZD2TOT line goes to Wcross. Dtt1 still holds 7200 from the
  // D2TOF line, so this keyword does not touch it.
  EXPECT_FLOAT_EQ(I.Irf_Wcross(1), 5.0f);
}

TEST_F(Resolution, TablesOfWidths) {
  // Nine numbers are spread over two lines as five and four. The reader takes them three to a row
  // whatever the line ends, which gives 10 0.1 0.01, then 20 0.2 0.02, then 30 0.3 0.03.
  pattern(1, "a.irf", 4, 2, "t\n# comment\nS2ENRG 0.1 0.2 0.3\nWAVE 1.0 1.0 0.0\n3\n10 0.1 0.01 20 0.2\n 0.02 30 0.3 0.03\n");
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_FLOAT_EQ(I.Irf_Dtt1(1), 0.1f);
  EXPECT_FLOAT_EQ(I.Irf_Zero(1), 0.3f);
  EXPECT_TRUE(I.Irf_Gives_Lambda(1));
  EXPECT_EQ(I.Irf_Table_N(1), 3);
  EXPECT_FLOAT_EQ(I.Irf_Table(3, 3, 1), 0.03f);
  em::Editor_Reset_Job_Data();
  // A Res 8 row has five numbers. The last two skip to table columns 7 and 8, because columns 4 to
  // 6 belong to the alpha, beta and shift of the time-of-flight lists.
  pattern(1, "b.irf", 8, 0, "t\n2\n10 0.1 0.01 0.5 0.6\n20 0.2 0.02 0.7 0.8\n");
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_FLOAT_EQ(I.Irf_Table(7, 2, 1), 0.7f);
  EXPECT_FLOAT_EQ(I.Irf_Table(8, 2, 1), 0.8f);
}

TEST_F(Resolution, ConsecutivePatternsShareTheFile) {
  em::Run_Dimensions.NPATT = 3;
  pattern(1, "same.irf", 1, 0, "Shared title\nWAVE 1.1 1.1 0\n1 2 3 4 5 6\nWAVE 2.2 2.2 0\n7 8 9 10 11 12\n");
  // No text is passed, so the file written for pattern 1 stays as it is and both patterns name the
  // same one.
  pattern(2, "same.irf", 1, 0);
  pattern(3, "other.irf", 1, 0, "Other title\nWAVE 3.3 3.3 0\n1 1 1 1 1 1\n");
  er::Editor_Read_IRF_File(1);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  // The next pattern names the same file, so it stays open at the place where pattern 1 stopped
  // reading.
  EXPECT_TRUE(er::Irf_File_Held_Open());
  er::Editor_Read_IRF_File(2);
  ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
  EXPECT_FALSE(er::Irf_File_Held_Open());
  // Pattern 2 reads on from that place and gets the second section. Had the file been opened
  // afresh, the value would be 1.1. The patterns therefore have to be read in order.
  EXPECT_FLOAT_EQ(P.Lambda1(2), 2.2f);
  EXPECT_FLOAT_EQ(I.Irf_Inst_Values(1, 1, 2), 7.0f);
  // The keyword line after pattern 1's first instrument line does not read
  // as its second: a copy of the first, and the line is pattern 2's.
  EXPECT_FLOAT_EQ(I.Irf_Inst_Values(1, 2, 1), 1.0f);
  // Pattern 3 names another file, which is opened from its start, so the title is read again and
  // replaces the shared one.
  er::Editor_Read_IRF_File(3);
  EXPECT_EQ(em::Job_Controls.Irf_Title.trimmed(), "Other title");
  EXPECT_FLOAT_EQ(P.Lambda1(3), 3.3f);
}

TEST_F(Resolution, Failures) {
  const struct {
    const char* what;
    int res, uni;
    const char* text;
    const char* message;
  } cases[] = {
      {"a missing file", 1, 0, nullptr, "Error opening Instrumental Resolution File: f.irf"},
      {"a row count above 400", 4, 0, "t\n401\n", "a table of 401 rows (0 .. 400 allowed)"},
      {"rows that end early", 4, 0, "t\n3\n10 0.1 0.01\n", "the 3 rows of the table do not read (3 numbers a row)"},
      {"a count that does not read", 8, 0, "t\nthree\n", "the row count of the table does not read: three"},
      {"a list that ends early", 5, 1, "t\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n 1 2 3 4 5 6\n",
       "Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"},
      {"a list row that does not read", 5, 1, "t\nLIST_SIG_GAM_ALF_BET 2\n 1 2 3 4 5\n 1 2 x 4 5\n",
       "row 2 of the lookup list does not read: 1 2 x 4 5"},
      {"a blank instrument line", 1, 0, "t\nWAVE 1 1 0\n\n1 2 3 4 5 6\n", "the instrument line (U V W X Y Z) does not read"},
  };
  for (const auto& k : cases) {
    // The error state stays set until it is reset; without this a case could pass on the failure
    // of the one before.
    em::Reset_Editor_Error();
    em::Editor_Reset_Job_Data();
    // A null text stands for a file that does not exist: the name is given to the pattern and any
    // file of that name is removed.
    if (k.text)
      pattern(1, "f.irf", k.res, k.uni, k.text);
    else
      pattern(1, "f.irf", k.res, k.uni), std::remove("f.irf");
    er::Editor_Read_IRF_File(1);
    EXPECT_TRUE(em::Editor_Error_State.Flag) << k.what;
    EXPECT_NE(error().find(k.message), std::string::npos) << k.what << ": " << error();
    // Every case uses the same file name, so a file still held after a failure could be read on in
    // the next case. A failing read has to close it.
    EXPECT_FALSE(er::Irf_File_Held_Open()) << k.what;
  }
  em::Reset_Editor_Error();
  // The pattern number itself is refused here, being above the limit of 7.
  er::Editor_Read_IRF_File(8);
  EXPECT_EQ(error(), "The external instrumental function can be given only for   7 patterns!");
}

// ---- Listing and profile values ------------------------------------------------

void allocate_arrays(int reflections, int patterns) {
  // The six profile arrays get one shape, reflections by patterns. The setter passes over a
  // reflection outside it, so without this step nothing would be stored and the checks would have
  // no values to read.
  auto& a = em::Refinement_Arrays;
  for (auto* x : {&a.GGI, &a.CCI, &a.ALFI, &a.BETI, &a.SL_I, &a.DL_I}) x->allocate({reflections, patterns});
}

TEST_F(Resolution, ProfileValuesOfAReflection) {
  allocate_arrays(4, 1);
  auto& a = em::Refinement_Arrays;
  // The first instrument set holds U to Z as 0.01 to 0.06.
  for (int k = 1; k <= 6; ++k) I.Irf_Inst_Values(k, 1, 1) = 0.01f * static_cast<float>(k);
  const float U = 0.01f, V = 0.02f, W = 0.03f, X = 0.04f, Y = 0.05f, Z = 0.06f;
  // The arguments roughly agree with each other: s is 40 degrees in two-theta, and 0.36 and 0.94
  // are the rounded tangent and cosine of 20 degrees.
  const float s = 40.0f, t1 = 0.36f, t2 = t1 * t1, c = 0.94f;
  struct Want {
    int res;
    float G, L;
  };
  // Res 1 uses the angle functions in both widths, Res 2 uses them in G but powers of s in L, and
  // Res 3 uses powers of s in both. Res 1 gives G = 0.001296 + 0.0072 + 0.03 = 0.038496, Res 2
  // gives L = 64 + 2 + 0.06 = 66.06, and Res 3 gives G = 16 + 0.8 + 0.03 = 16.83.
  const Want wants[] = {{1, U * t2 + V * t1 + W, X * t1 + Y / c + Z},
                        {2, U * t2 + V * t1 + W, X * s * s + Y * s + Z},
                        {3, U * s * s + V * s + W, X * s * s + Y * s + Z}};
  for (const Want& w : wants) {
    P.Res(1) = w.res;
    qv::editor_resolution::Editor_Set_Refl_Profile_Params(1, 1, 2, s, t2, t1, c);
    EXPECT_FLOAT_EQ(a.GGI(2, 1), w.G) << w.res;
    EXPECT_FLOAT_EQ(a.CCI(2, 1), w.L) << w.res;
  }
  P.Res(1) = 2;  // s = 0: L = Z
  er::Editor_Set_Refl_Profile_Params(1, 1, 1, 0.0f, t2, t1, c);
  EXPECT_FLOAT_EQ(a.CCI(1, 1), Z);
  // Res -1: the width and mixing split by the TCH relation; the ASYM values.
  P.Res(1) = -1;
  I.Irf_Gives_Asymmetry(1) = true;
  // The two values are put where the ASYM keyword leaves them, in row 1 of the table.
  I.Irf_Table(7, 1, 1) = 0.5f;
  I.Irf_Table(8, 1, 1) = 0.25f;
  er::Editor_Set_Refl_Profile_Params(1, 1, 3, s, t2, t1, c);
  float HG = 0, HL = 0;
  qv::peaks::Split_Breadth_GL(std::sqrt(U * t2 + V * t1 + W), X + Y * s, HG, HL);
  // GGI holds the square of the Gaussian width, CCI the Lorentzian width itself. The split yields
  // both as plain widths, so only the first is squared.
  EXPECT_FLOAT_EQ(a.GGI(3, 1), HG * HG);
  EXPECT_FLOAT_EQ(a.CCI(3, 1), HL);
  EXPECT_FLOAT_EQ(a.SL_I(3, 1), 0.5f);
  EXPECT_FLOAT_EQ(a.DL_I(3, 1), 0.25f);
  // Res 5: nothing is set.
  P.Res(1) = 5;
  // A marker that shows whether the call wrote to this element.
  a.GGI(4, 1) = -7.0f;
  er::Editor_Set_Refl_Profile_Params(1, 1, 4, s, t2, t1, c);
  EXPECT_FLOAT_EQ(a.GGI(4, 1), -7.0f);

  // Res 8: a table below its first abscissa, between rows and at the last.
  P.Res(1) = 8;
  I.Irf_Table_N(1) = 2;
  const float rows[2][8] = {{10, 0.1f, 0.01f, 0, 0, 0, 0.5f, 0.6f}, {30, 0.3f, 0.03f, 0, 0, 0, 0.7f, 0.8f}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 8; ++k) I.Irf_Table(k + 1, r + 1, 1) = rows[r][k];
  // The ends are held, not extrapolated: s = 5 takes the first row and s = 40 the last. At s = 20,
  // halfway between 10 and 30, the width is 0.1 + 0.5 * 0.2 = 0.2.
  const struct {
    float s, g, l, sl;
  } points[] = {{5, 0.1f, 0.01f, 0.5f}, {20, 0.2f, 0.02f, 0.6f}, {30, 0.3f, 0.03f, 0.7f}, {40, 0.3f, 0.03f, 0.7f}};
  for (const auto& pt : points) {
    er::Editor_Set_Refl_Profile_Params(1, 1, 1, pt.s, t2, t1, c);
    // The table lists Gaussian widths, but GGI keeps squares, so 0.2 is stored as 0.04.
    EXPECT_NEAR(a.GGI(1, 1), pt.g * pt.g, 1e-6f) << pt.s;
    EXPECT_NEAR(a.CCI(1, 1), pt.l, 1e-6f) << pt.s;
    EXPECT_NEAR(a.SL_I(1, 1), pt.sl, 1e-6f) << pt.s;
  }
  // A reflection outside the arrays is passed over.
  er::Editor_Set_Refl_Profile_Params(1, 1, 5, 20.0f, t2, t1, c);

  // Time of flight: the lookup lists by d-spacing.
  I.Irf_Gives_Sigma_Gamma_List(1) = true;
  I.Irf_Gives_Shift_List(1) = true;
  I.Irf_Table(6, 1, 1) = 1.0f;
  I.Irf_Table(6, 2, 1) = 3.0f;
  // The list reuses the two rows above. d = 15 lies a quarter of the way from 10 to 30, so column
  // 2 gives 0.1 + 0.25 * 0.2 = 0.15. Unlike the Res 8 table this goes into GGI unsquared, because
  // a list already holds sigma squared. The shift, 1 + 0.25 * 2 = 1.5, goes to SL_I.
  er::Editor_Interpolate_Refl_Profile_Params(1, 2, 15.0f);
  EXPECT_FLOAT_EQ(a.GGI(2, 1), 0.15f);
  EXPECT_FLOAT_EQ(a.CCI(2, 1), 0.015f);
  EXPECT_FLOAT_EQ(a.SL_I(2, 1), 1.5f);
}

// The profile values of reflections against the double-precision numpy
// evaluation of the resolution models, tables and lists
// (tests/data/gen_profile_values.py), within 1e-6 relative.
TEST_F(Resolution, ProfileValuesAgainstNumpy) {
  allocate_arrays(2, 1);
  auto& a = em::Refinement_Arrays;
  std::ifstream in(QV_TEST_DATA_DIR "/profile_values.txt");
  ASSERT_TRUE(in.good());
  // The tolerance scales with the reference, so a reference of zero asks for an exact zero.
  const auto near = [](double got, double want, const std::string& id) {
    EXPECT_NEAR(got, want, 1e-6 * std::fabs(want)) << id;
  };
  // Counted so that a data file that is cut short or not recognised fails at the end instead of
  // passing with nothing compared.
  int models = 0, table_points = 0, list_points = 0;
  std::string kind;  // "table" or "list": what the "at" lines read
  int res = 0;
  bool perturbed_seen = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string key;
    f >> key;
    if (key == "model") {
      float v[6], s, t2, t1, c;
      double G, L;
      f >> res;
      for (float& x : v) f >> x;
      f >> s >> t2 >> t1 >> c >> G >> L;
      ASSERT_FALSE(f.fail()) << line;
      // Every other case from the second instrument set, the first holding
      // other values.
      const int set = models % 2 + 1;
      for (int k = 1; k <= 6; ++k) {
        I.Irf_Inst_Values(k, set, 1) = v[k - 1];
        // The other set gets 2v + 1, which differs from v unless v is -1, so reading the wrong set
        // shows up as a wrong width.
        I.Irf_Inst_Values(k, 3 - set, 1) = 2.0f * v[k - 1] + 1.0f;
      }
      P.Res(1) = res;
      er::Editor_Set_Refl_Profile_Params(1, set, 1, s, t2, t1, c);
      near(a.GGI(1, 1), G, line);
      if (res == -1) {
        // The Lorentzian part of a nearly Gaussian peak is the small
        // difference of the split polynomial's terms: single precision
        // holds it to 1e-6 of the peak's width, not of itself.
        EXPECT_NEAR(a.CCI(1, 1), L, 1e-6 * std::sqrt(G + L * L)) << line;
      } else {
        near(a.CCI(1, 1), L, line);
      }
      // The comparison sees a reference moved by 1e-5.
      if (!perturbed_seen) {
        // Proves that the tolerance can fail: a reference moved by ten times the tolerance has to
        // fall outside it. Once is enough.
        EXPECT_GT(std::fabs(a.GGI(1, 1) - G * (1.0 + 1e-5)), 1e-6 * std::fabs(G));
        perturbed_seen = true;
      }
      ++models;
    } else if (key == "table" || key == "list") {
      kind = key;
      int n = 0;
      if (kind == "table") f >> res;
      f >> n;
      ASSERT_TRUE(n >= 1 && n <= 10) << line;
      I.Irf_Table_N(1) = n;
      for (int r = 1; r <= n; ++r) {
        std::getline(in, line);
        std::istringstream row(line);
        // Table rows carry five numbers for columns 1, 2, 3, 7 and 8, list rows six for columns 1
        // to 6. The rows follow their heading line directly and are consumed here, so the outer
        // loop does not see them.
        const std::vector<int> columns = kind == "table" ? std::vector<int>{1, 2, 3, 7, 8}
                                                         : std::vector<int>{1, 2, 3, 4, 5, 6};
        for (int col : columns) row >> I.Irf_Table(col, r, 1);
        ASSERT_FALSE(row.fail()) << line;
      }
      P.Res(1) = kind == "table" ? res : 5;
      // All three flags are on for a list and off for a table, so a table case inherits nothing
      // from a list before it.
      I.Irf_Gives_Sigma_Gamma_List(1) = I.Irf_Gives_Alpha_Beta_List(1) = I.Irf_Gives_Shift_List(1) = kind == "list";
    } else if (key == "at") {
      float x;
      double want[5] = {};
      f >> x;
      const int n = kind == "table" ? 4 : 5;
      for (int k = 0; k < n; ++k) f >> want[k];
      ASSERT_FALSE(f.fail()) << line;
      const std::string id = kind + " Res " + std::to_string(res) + ": " + line;
      // Markers for the two asymmetry arrays, so that a layout without such columns can be seen to
      // leave them alone.
      a.SL_I(1, 1) = a.DL_I(1, 1) = -9.0f;
      if (kind == "table") {
        // A table is looked up by position alone, so the tangent and cosine arguments can be any
        // fixed numbers.
        er::Editor_Set_Refl_Profile_Params(1, 1, 1, x, 0.1f, 0.3f, 0.9f);
        near(a.GGI(1, 1), want[0], id);
        near(a.CCI(1, 1), want[1], id);
        if (res == 8) {
          near(a.SL_I(1, 1), want[2], id);
          near(a.DL_I(1, 1), want[3], id);
        } else {
          EXPECT_EQ(a.SL_I(1, 1), -9.0f) << id;  // Res 4 has no asymmetry columns
        }
        ++table_points;
      } else {
        er::Editor_Interpolate_Refl_Profile_Params(1, 1, x);
        near(a.GGI(1, 1), want[0], id);
        near(a.CCI(1, 1), want[1], id);
        near(a.ALFI(1, 1), want[2], id);
        near(a.BETI(1, 1), want[3], id);
        near(a.SL_I(1, 1), want[4], id);
        ++list_points;
      }
    }
  }
  EXPECT_EQ(models, 49);
  EXPECT_GT(table_points, 20);
  EXPECT_GT(list_points, 15);
}

std::string listing_of(int p) {
  // The listing is caught in memory instead of a file. The text is copied out before the unit is
  // closed, and closing it lets the next call begin with an empty one.
  qv::runtime::Connect_Unit_To_Memory(60);
  er::Editor_Write_IRF_Listing(p, 60);
  const std::string out = qv::runtime::Memory_Unit_Output(60);
  qv::runtime::Close_Unit(60);
  return out;
}

TEST_F(Resolution, Listings) {
  // Time of flight, Res 5, Npr 7 with a range: the constants, Sig and Gamma
  // lines, the range line and no list.
  pattern(1, "tof.irf", 5, 1, "");
  P.Npr(1) = 7;
  em::Job_Controls.Irf_Title = "TOF bank";
  I.Irf_Dtt1(1) = 7000.0f;
  I.Irf_Sig1(1) = 2.5f;
  I.Irf_Gives_Range(1) = true;
  I.Irf_Tof_Min(1) = 1000.0f;
  I.Irf_Tof_Max(1) = 20000.0f;
  // The flag is set on purpose although profile 7 does not list alpha and beta; the exact text
  // below shows that no list appears.
  I.Irf_Gives_Alpha_Beta_List(1) = true;
  std::string out = listing_of(1);
  EXPECT_EQ(out,
            " => Instrumental Resolution read from file: tof.irf\n"
            " => Title of data: TOF bank\n"
            "\n"
            " => The resolution function is IRESOL:   5 for profile function #   7\n"
            "    Input resolution parameters:\n"
            "\n"
            "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i\n"
            "    7000.00000       0.00000       0.00000       0.00000\n"
            "        Sig2_i        Sig1_i        Sig0_i\n"
            "       0.00000       2.50000       0.00000\n"
            "      Gamma2_i      Gamma1_i      Gamma0_i\n"
            "       0.00000       0.00000       0.00000\n"
            "\n"
            "  => Time of flight limited to the range: [     1000.00 ,     20000.00] microseconds\n");
  // With Npr 9 the alpha-beta list is listed and its coefficients cleared.
  P.Npr(1) = 9;
  // A nonzero coefficient, so that its clearing can be seen. Listing is not a read-only step: once
  // the list stands in for the coefficients, they become 0 in the model.
  I.Irf_Alpha0(1) = 0.5f;
  I.Irf_Table_N(1) = 1;
  I.Irf_Table(1, 1, 1) = 1.25f;
  out = listing_of(1);
  EXPECT_NE(out.find("      Variation of alpha and beta decay parameters with d-spacing:\n"
                     "          d-spacing          Alpha            Beta\n"
                     "            1.25000        0.000000        0.000000\n \n"),
            std::string::npos)
      << out;
  EXPECT_FLOAT_EQ(I.Irf_Alpha0(1), 0.0f);

  // Constant wavelength: the two instrument sets; Res -1 lists five values.
  pattern(2, "cw.irf", 1, 0, "");
  // Only the first set is filled, so the second row of the listing is all zeros.
  for (int k = 1; k <= 6; ++k) I.Irf_Inst_Values(k, 1, 2) = static_cast<float>(k);
  out = listing_of(2);
  EXPECT_NE(out.find("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst\n"
                     "    1.00000    2.00000    3.00000    4.00000    5.00000    6.00000\n"
                     "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n\n"),
            std::string::npos)
      << out;
  // The same stored values under other headings: the fourth is now listed as the mixing value, the
  // fifth as X, and the sixth is left out.
  P.Res(2) = -1;
  out = listing_of(2);
  EXPECT_NE(out.find("   U-inst    V-inst     W-inst     Eta-inst    X-inst   \n"
                     "    1.00000    2.00000    3.00000    4.00000    5.00000\n"),
            std::string::npos)
      << out;
}

// The listing of each layout, read from its file, byte for byte against the
// golden listings (tests/data/listing_*.txt, checked by hand against the
// record formats). QV_WRITE_LISTINGS=1 writes them instead.
TEST_F(Resolution, ListingOfEveryLayout) {
  const struct {
    const char* file;  // this folder's data, or "r:" the refinement's
    int res, uni, npr;
    const char* golden;
  } cases[] = {
      {"cw_every_keyword.irf", 1, 0, 5, "listing_cw.txt"},
      {"cw_every_keyword.irf", -1, 0, 7, "listing_cw_tch.txt"},
      {"cw_every_keyword.irf", 2, 2, 7, "listing_energy.txt"},
      {"table4_energy.irf", 4, 2, 5, "listing_table4_energy.txt"},
      {"r:table8.irf", 8, 0, 5, "listing_table8.txt"},
      {"tof_every_keyword.irf", 5, 1, 13, "listing_tof_alpha_beta_list.txt"},
      {"tof_every_keyword.irf", 6, 1, 10, "listing_tof6.txt"},
      {"r:tof_keywords.irf", 5, 1, 9, "listing_tof_lists.txt"},
  };
  // Only the presence of the variable counts, so any value, even 0, switches to writing.
  const bool write = std::getenv("QV_WRITE_LISTINGS") != nullptr;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.golden);
    std::string file = k.file;
    const bool refinement = file.rfind("r:", 0) == 0;
    if (refinement) file = file.substr(2);
    std::ifstream src(std::string(refinement ? QV_SOURCE_DIR "/refinement/observed_data/tests/data/" : QV_TEST_DATA_DIR "/") +
                      file);
    std::ostringstream text;
    text << src.rdbuf();
    // A source that cannot be opened reads as empty text. It has to stop here, because an empty
    // text would also keep the pattern helper from writing the file.
    ASSERT_FALSE(text.str().empty());
    em::Editor_Reset_Job_Data();
    em::Reset_Editor_Error();
    em::Run_Dimensions.NPATT = 1;
    em::Job_Controls.Nph = 2;
    pattern(1, file, k.res, k.uni, text.str());
    // Set before reading, so a profile number given in the file takes precedence over this one.
    P.Npr(1) = k.npr;
    er::Editor_Read_IRF_File(1);
    er::Close_Irf_File();
    ASSERT_FALSE(em::Editor_Error_State.Flag) << error();
    const std::string out = listing_of(1);
    const std::string golden = std::string(QV_TEST_DATA_DIR) + "/" + k.golden;
    if (write) {
      // Binary mode on writing and reading keeps the line ends as they are, which the byte
      // comparison needs. In this mode nothing is compared.
      std::ofstream(golden, std::ios::binary) << out;
      continue;
    }
    std::ifstream g(golden, std::ios::binary);
    std::ostringstream want;
    want << g.rdbuf();
    EXPECT_EQ(out, want.str());
  }
}

}  // namespace
