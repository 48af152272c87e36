// The set-up driver's stage sequence, the observed-data step and the run
// checks of the last stage.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/setup/mode_kernels_setup.h"
#include "refinement/setup/observed_step.h"
#include "refinement/setup/reflections.h"
#include "refinement/setup/run_checks.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/setup_support.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/irf_tables.h"

using namespace qv;

namespace {

// Runs the set-up on small in-memory jobs and records the name of each stage and step through the
// stage trace, so that tests can check order and branches without looking into the stages. The
// kernels, the trace hook and the temperature switch are global: they are put back after each
// test, or the next one would inherit them.
class SetupRun : public setup_test::Setup_Fixture {
 protected:
  std::vector<std::string> trace;
  void SetUp() override {
    Setup_Fixture::SetUp();
    cycle::Reset_Structure_Kernels();
    // The hook keeps a pointer to this fixture object, so TearDown has to remove it before the
    // object goes away.
    setup::Set_Stage_Trace([this](std::string_view s) { trace.emplace_back(s); });
  }
  void TearDown() override {
    cycle::Reset_Structure_Kernels();  // a set-up run registers the kernels of its phase types
    setup::Set_Stage_Trace({});
    setup::Temperature_From_File = false;
    Setup_Fixture::TearDown();
  }
  // Two patterns with observed data files and two phases contributing to both.
  void composite(int nph) {
    two_patterns();
    tables::Job_Controls.Nph = nph;
    for (int n = 1; n <= 2; ++n)
      for (int ph = 1; ph <= nph; ++ph) tables::Phase_Pattern_Tables(ph, n).Contribution = 1;
    // The phase stage lists the group of every phase.
    for (int ph = 1; ph <= nph; ++ph) {
      tables::Phase_Tables(ph).Spg_Symbol = "P 1";
      symmetry::Set_SpaceGroup("P 1", tables::Phase_Tables(ph).Space_Group);
    }
  }
  // The trace mixes stage entries, which begin with "stage ", with the steps inside them. This
  // keeps the stages only and drops the prefix.
  std::vector<std::string> stages() const {
    std::vector<std::string> s;
    for (const auto& t : trace)
      if (t.rfind("stage ", 0) == 0) s.push_back(t.substr(6));
    return s;
  }
  // Returns the first occurrence, or trace.end() when the step was not run; tests use the latter
  // to show that a step was skipped.
  std::vector<std::string>::const_iterator find(const std::string& what) const {
    return std::find(trace.begin(), trace.end(), what);
  }
  // False also when either step is absent, so a skipped step cannot pass as being in order. For a
  // step that ran more than once, the first occurrence counts.
  bool before(const std::string& a, const std::string& b) const {
    return find(a) != trace.end() && find(b) != trace.end() && find(a) < find(b);
  }
};

// Two phases and two patterns are the smallest job in which the nesting of the loops shows: a
// stage that loops over patterns inside phases leaves a different trace from one that loops the
// other way round.
TEST_F(SetupRun, SixteenStagesInOrderWithTheirLoops) {
  composite(2);
  setup::Setup_Run();
  using V = std::vector<std::string>;
  EXPECT_EQ(stages(), (V{"start", "codes", "data files", "summary title", "pattern conditions", "job options", "resolution listings",
                        "parameter count", "observed data", "backgrounds", "anomalous classes", "phases", "final codes",
                        "parameter names", "calculated patterns", "refinement checks"}));
  // Each per-pattern stage finishes for all patterns before the next.
  EXPECT_TRUE(before("List_Data_File_Line(2)", "Write_Summary_Title"));
  EXPECT_TRUE(before("Read_Pattern_Data(2)", "Read_Background_Profiles(1)"));
  // The background stage has two loops of its own: the profiles are read for both patterns before
  // the first starting background is set.
  EXPECT_TRUE(before("Read_Background_Profiles(2)", "Set_Starting_Background(1)"));
  // The phase stage: phase 1 whole, then phase 2; reflections before scattering.
  EXPECT_TRUE(before("Set_Phase_Scattering(1,2)", "List_Phase_Header(2)"));
  // Within a phase, the reflections of a pattern have to be there before the scattering step for
  // that pattern.
  EXPECT_TRUE(before("Set_Phase_Reflections(2,1)", "Set_Phase_Scattering(2,1)"));
  EXPECT_TRUE(before("List_Phase_Profile(2,2)", "List_Propagation_Vectors(2)"));
  // The codes are assigned once before the phases and again in the stage "final codes".
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Assign_Refinement_Codes"), 2);
  const auto out = listing();
  EXPECT_TRUE(has_line(out, " => Number of Least-Squares parameters varied:     0"));
  EXPECT_NE(std::find(messages.begin(), messages.end(), " => End of preliminary calculations !\r\n"), messages.end());
  EXPECT_TRUE(has_line(out, " => No optimization for routine tasks"));
  EXPECT_EQ(observed_data::Pattern_Data(2).NPTS, 5);
}

// One test runs several jobs in turn; the trace is cleared between them because find and stages
// search everything recorded so far.
TEST_F(SetupRun, BranchesOfTheDataModel) {
  // Nph 0: no phase stage, the second code assignment all the same.
  composite(0);
  setup::Setup_Run();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "stage phases"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Assign_Refinement_Codes"), 2);

  // A Job 2 pattern: back after the end of the preliminary calculations.
  trace.clear();
  composite(1);
  tables::Pattern_Tables(2).Job = 2;
  // A calculated pattern takes its points from this range: (14 - 10) / 1 + 1 = 5, the NPTS
  // expected below.
  tables::Pattern_Tables(2).Thmin = 10.0f;
  tables::Pattern_Tables(2).Step = 1.0f;
  tables::Pattern_Tables(2).Thmax = 14.0f;
  // A marker value: the set-up returns after "calculated patterns", before the calculation modes
  // are set, so the 7 has to survive.
  setup::Calc_Mode[1] = 7;
  setup::Setup_Run();
  EXPECT_EQ(stages().back(), "calculated patterns");
  EXPECT_EQ(setup::Calc_Mode[1], 7);  // not set
  EXPECT_EQ(find("Read_Pattern_Data(2)"), trace.end());  // simulated
  EXPECT_EQ(observed_data::Pattern_Data(2).NPTS, 5);

  // Electrons (Job 4) are refined, not calculated: the end stage runs.
  trace.clear();
  composite(1);
  tables::Pattern_Tables(2).Job = 4;
  setup::Setup_Run();
  EXPECT_EQ(stages().back(), "refinement checks");
  EXPECT_NE(find("Read_Pattern_Data(2)"), trace.end());

  // Int set with Uni not 10: no banner, no data, no background.
  trace.clear();
  composite(1);
  // Pattern 1 keeps its observed-data step, which shows that the flag acts on its own pattern and
  // not on the whole job.
  tables::Pattern_Tables(2).Int_Pattern = true;
  setup::Setup_Run();
  EXPECT_EQ(find("List_Pattern_Banner(2)"), trace.end());
  EXPECT_EQ(find("Observed_Data_Step(2)"), trace.end());
  EXPECT_EQ(find("Set_Starting_Background(2)"), trace.end());
  EXPECT_NE(find("Observed_Data_Step(1)"), trace.end());
}

// A code error found by the second assignment makes the set-up warn and return, so "final codes"
// is the last stage in the trace and neither the parameter names nor the checks follow.
TEST_F(SetupRun, CodeErrorAfterThePhasesReturnsAtStage13) {
  composite(1);
  int calls = 0;
  setup::Set_Stage_Trace([&](std::string_view s) {
    trace.emplace_back(s);
    // Both assignments report the same name, so the hook counts them and sets the error code at
    // the second one only.
    if (s == "Assign_Refinement_Codes" && ++calls == 2) text::FindFMT_Error_Code = 100;
  });
  setup::Setup_Run();
  EXPECT_EQ(stages().back(), "final codes");
  EXPECT_TRUE(has_line(listing(), " => W A R N I N G : error after modifying codes! "));
  // The error code is global; left at 100 it would look like an error to the tests that follow.
  text::FindFMT_Error_Code = 0;
}

// The effective diffractometer constants of time-of-flight and
// energy-dispersive patterns: the control file's constant plus the
// resolution file's, set at the start of the pattern-data stage, before the
// banner, the observed data, the background and the reflections read them.
TEST_F(SetupRun, EffectiveConstantsBeforeAnythingReadsThem) {
  composite(1);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 1;
  P.Res = 1;
  auto& G = tables::Global_Parameters;
  // Zero-based thinking fails here: slots 2 and 3 hold the two constants. The sums are 5000 + 10 =
  // 5010 and -1.5 + 0.25 = -1.25.
  G.Value(2, 1) = 5000.0f, G.Value(3, 1) = -1.5f;
  tables::IRF_Tables(1).Dtt1_i = 10.0f, tables::IRF_Tables(1).Dtt2_i = 0.25f;
  float seen = 0.0f;
  setup::Set_Stage_Trace([&](std::string_view t) {
    trace.emplace_back(t);
    if (t == "List_Pattern_Banner(1)") seen = P.Dtt1eff;
  });
  setup::Set_Effective_Constants(1);
  EXPECT_EQ(P.Dtt1eff, 5010.0f);
  EXPECT_EQ(P.Dtt2eff, -1.25f);
  EXPECT_EQ(P.Total_Dtt1, 5010.0f);
  // In the run: set for every pattern before the first banner.
  P.Dtt1eff = 0.0f;
  // The direct call above left its own entries, which would otherwise count in the order check.
  trace.clear();
  tables::Pattern_Tables(1).Uni = 0;  // the data files of the fixture are in two-theta
  setup::Setup_Run();
  // Pattern 2 before the banner of pattern 1: the constants are set in a loop of their own, not
  // pattern by pattern together with the banners.
  EXPECT_TRUE(before("Set_Effective_Constants(2)", "List_Pattern_Banner(1)"));
  EXPECT_EQ(P.Dtt1eff, 0.0f);  // two-theta: not touched
  tables::IRF_Tables(1) = {};
}

// The test is on the sum, not on its parts: 5000 - 5000.5 = -0.5 stops although the control file's
// constant is positive. A sum of exactly 0 stops too. The message calls the constant DIFC for Uni
// 1 and StE1 for Uni 2.
TEST_F(SetupRun, EffectiveConstantNotAboveZeroStops) {
  struct Row {
    int uni;
    float dtt1, irf;
    const char* line;
  };
  for (const Row& r :
       {Row{1, 0.0f, 0.0f,
            " => Pattern  1 (time of flight): DIFC, the control file's      0.0000 plus the resolution file's"
            "      0.0000, is      0.0000: it must be above 0"},
        Row{1, 5000.0f, -5000.5f,
            " => Pattern  1 (time of flight): DIFC, the control file's   5000.0000 plus the resolution file's"
            "  -5000.5000, is     -0.5000: it must be above 0"},
        Row{2, -3.0f, 0.0f,
            " => Pattern  1 (energy dispersive): StE1, the control file's     -3.0000 plus the resolution file's"
            "      0.0000, is     -3.0000: it must be above 0"}}) {
    SCOPED_TRACE(r.uni);
    // Each row starts with an empty listing, so a line left by an earlier row cannot satisfy its
    // check.
    runtime::Connect_Unit_To_Memory(7, "");
    tables::Pattern_Tables(1).Uni = r.uni;
    tables::Global_Parameters.Value(2, 1) = r.dtt1;
    tables::IRF_Tables(1).Dtt1_i = r.irf;
    // Here it only matters that the run stops; the wording is checked in the listing.
    EXPECT_NE(stop_text([] { setup::Set_Effective_Constants(1); }), "");
    EXPECT_TRUE(has_line(listing(), r.line)) << listing().back();
  }
  tables::IRF_Tables(1) = {};
}

class ObservedStep : public SetupRun {};

// The same pattern is first calculated from its range and then read from a file. Both ways have to
// fill the number of points; the reading also lists the range in both output units.
TEST_F(ObservedStep, SimulatedPatternAndRangeListing) {
  auto& p = tables::Pattern_Tables(1);
  p.Job = 2;
  p.Thmin = 10.0f;
  p.Thmax = 20.0f;
  p.Step = 0.05f;
  setup::Observed_Data_Step(1);
  // Both ends of the range are points: (20 - 10) / 0.05 + 1 = 201. The last abscissa is compared
  // with a tolerance because the step 0.05 has no exact float value.
  EXPECT_EQ(observed_data::Pattern_Data(1).NPTS, 201);
  EXPECT_NEAR(dimensions::Refinement_Arrays.TXV(201, 1), 20.0f, 1e-4f);

  p.Job = 0;
  write_file("d.dat", " 10 1 14\n 5 6 7 8 9\n");
  use_file(1, "d.dat", 0);
  setup::Observed_Data_Step(1);
  const auto out = listing();
  EXPECT_TRUE(has_line(out, " ==> Angular range, step and number of points:"));
  EXPECT_TRUE(has_line(out, "     2Thmin:      10.000000  2Thmax:      14.000000  Step:       1.000000  No. of points:      5"));
  EXPECT_TRUE(has_line(obs_test::split_lines(runtime::Memory_Unit_Output(8)), " ==> Angular range, step and number of points:"));
  // What the cycles read of the pattern comes with it.
  EXPECT_EQ(p.Npts, 5);
  EXPECT_TRUE(p.Step_Const);
  EXPECT_EQ(p.Yobs_Max, 9.0f);
}

// Dividing the counts by a correction F changes the variance in two ways: the counting part is
// divided by F^2, and the uncertainty of F adds Y^2 Var(F) / F^4.
TEST_F(ObservedStep, CorrectionWeightingAndProfileFormat) {
  auto& p = tables::Pattern_Tables(1);
  auto& a = dimensions::Refinement_Arrays;
  p.Job = 0;
  p.Cor = 2;
  p.Cor_Kind = 2;
  p.Cor_Function = 2;
  p.Cor_Count = 1;
  // Function 2 with one coefficient is the constant F = 2. Point 2 has 400 counts, so Y is 400 / 2
  // = 200 and its variance 400/4 + 160000 x 0.01/16 = 100 + 100 = 200.
  p.Cor_Coeff[1] = 2.0f;
  p.Cor_Sigma[1] = 0.1f;
  write_file("d.dat", " 10 1 11\n 100 400\n");
  use_file(1, "d.dat", 0);
  setup::Observed_Data_Step(1);
  // Var(Y/c1) = VAR/c1^2 + Y^2 s1^2/c1^4.
  EXPECT_FLOAT_EQ(a.Y(2, 1), 200.0f);
  EXPECT_NEAR(a.VAR(2, 1), 400.0 / 4 + 400.0 * 400.0 * 0.01 / 16, 1e-3);

  // Function 1: the variance by error propagation, against finite differences.
  p.Cor_Function = 1;
  p.Cor_Count = 5;
  // Element 0 is a filler, so that the index k matches Cor_Coeff and Cor_Sigma, which are used
  // from 1.
  const float c[] = {0, 1.5f, 3.0f, 20.0f, 0.7f, 0.01f};
  const float s[] = {0, 0.05f, 0.2f, 1.0f, 0.03f, 0.001f};
  for (int k = 1; k <= 5; ++k) p.Cor_Coeff[k] = c[k], p.Cor_Sigma[k] = s[k];
  // Function 1 written out independently of the set-up: a constant, an exponential term divided by
  // x^5, and a term that decays with x^2.
  auto F = [&](const float* cc, double x) {
    return cc[1] + cc[2] * std::exp(-cc[3] / (x * x)) / std::pow(x, 5) + cc[4] * std::exp(-cc[5] * x * x);
  };
  // The step reads the file again, so the correction applies to the raw 400 counts and not to the
  // 200 left by the first call.
  setup::Observed_Data_Step(1);
  // The second point of the file, which starts at 10 with step 1.
  const double x = 11.0;
  double V = 0.0;
  for (int k = 1; k <= 5; ++k) {
    float cp[6], cm[6];
    std::copy(c, c + 6, cp);
    std::copy(c, c + 6, cm);
    // The step follows the size of the coefficient but has a floor: 0.02 for c3 = 20, 0.001 for c5
    // = 0.01.
    const double h = 1e-3 * std::max(1.0f, std::fabs(c[k]));
    cp[k] += static_cast<float>(h);
    cm[k] -= static_cast<float>(h);
    // Divides by the difference actually stored rather than by 2h, because adding h to a float
    // rounds it.
    const double d = (F(cp, x) - F(cm, x)) / (cp[k] - cm[k]);
    // Squares are summed without cross terms, so the coefficients count as independent.
    V += d * d * s[k] * s[k];
  }
  const double f = F(c, x);
  EXPECT_NEAR(a.Y(2, 1), 400.0 / f, 1e-3);
  // The tolerance is relative, a thousandth of the variance, to leave room for the finite
  // differences.
  EXPECT_NEAR(a.VAR(2, 1), 400.0 / (f * f) + 400.0 * 400.0 * V / (f * f * f * f), 1e-3 * a.VAR(2, 1));

  // F = 0 stops naming the pattern and the abscissa; a count of 150 is refused.
  p.Cor_Function = 2;
  p.Cor_Count = 1;
  // With its only coefficient at 0 the function is 0 at each point, and the counts could not be
  // divided by it.
  p.Cor_Coeff[1] = 0.0f;
  const std::string zero = stop_text([] { setup::Observed_Data_Step(1); });
  EXPECT_NE(zero.find("pattern#  1 at abscissa"), std::string::npos) << zero;
  p.Cor_Function = 1;
  // Function 1 is given five coefficients above; the stop text has to quote the refused count.
  p.Cor_Count = 150;
  EXPECT_NE(stop_text([] { setup::Observed_Data_Step(1); }).find("150"), std::string::npos);

  p.Cor = 0;
  p.Iwg = 2;
  p.Prf = 1;
  write_file("x.dat", "c\nc\nc\nc\nc\nc\n10 5 1\n10.3 6 1\n");
  use_file(1, "x.dat", 10);
  setup::Observed_Data_Step(1);
  EXPECT_EQ(a.VAR(1, 1), 1.0f);
  // Prf was asked for as 1; the step replaces it with -3 because the points of this data file have
  // no constant step.
  EXPECT_EQ(p.Prf, -3);  // variable step
}

// The temperature is looked up by the name of the data file: the line of other.dat is passed over
// and d.dat gets 123.5.
TEST_F(ObservedStep, ExternalTemperatureAndFourierCheck) {
  auto& p = tables::Pattern_Tables(1);
  p.Job = 0;
  write_file("d.dat", " 10 1 14\n 5 6 7 8 9\n");
  use_file(1, "d.dat", 0);
  write_file("temps.txt", "other.dat TSAMP 10\nd.dat TSAMP 123.5\n");
  setup::Temperature_From_File = true;
  tables::Sequential_Mode = 1;  // the file of a series
  setup::Temperature_File_Name = "temps.txt";
  setup::Observed_Data_Step(1);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 123.5f);
  EXPECT_TRUE(has_line(listing(), " => The temperature of pattern   1 is   123.50"));
  // The first line for d.dat has a word where the number belongs. That is reported as unreadable,
  // even though a readable line for the same file follows.
  write_file("temps.txt", "d.dat TSAMP warm\nd.dat TSAMP 99\n");
  setup::Observed_Data_Step(1);
  EXPECT_TRUE(has_line(listing(), " => Unable to read the temperature of pattern   1:  temps.txt"));

  // Nba -2, NPTS 3000, FWINDOW 100: M = 8192 stops with MaxPOINT 8000.
  p.Nba = 2;
  p.Background_Sign = -1;
  p.Fourier_Filtering_Window = 100.0f;
  observed_data::Pattern_Data(1).NPTS = 3000;
  tables::Run_Dimensions.MaxPOINT = 8000;
  EXPECT_EQ(stop_text([] { setup::Check_Fourier_Filter_Size(1); }), " You should diminish your maximum 2Theta/TOF/En !");
  // The same pattern passes once 8192 fits into MaxPOINT.
  tables::Run_Dimensions.MaxPOINT = 70000;
  EXPECT_EQ(stop_text([] { setup::Check_Fourier_Filter_Size(1); }), "");
  // With a positive sign there is no filter to make room for, so the small MaxPOINT of 8000 no
  // longer stops the run.
  p.Background_Sign = 1;
  tables::Run_Dimensions.MaxPOINT = 8000;
  EXPECT_EQ(stop_text([] { setup::Check_Fourier_Filter_Size(1); }), "");
}

class RunChecks : public SetupRun {};

// Each number from 1 to the count of refined parameters has to be carried by some item, or the
// normal matrix has an empty row. The search also counts, per phase, the numbers found among the
// atoms and not already among the global or phase parameters. Here 1 is global, 2 belongs to the
// phase and 4 to the atom, so 3 is the hole and the atom count is 1.
TEST_F(RunChecks, HoleSearchCountsAtomParametersAndReportsHoles) {
  tables::Job_Controls.Nph = 1;
  tables::Phase_Tables(1).Nat = 1;
  // Fresh tables: a number left over from another test could fill the hole this one relies on.
  tables::Global_Parameters = tables::Global_Parameters_Type{};
  tables::Phase_Parameters = tables::Phase_Parameters_Type{};
  tables::Atom_Tables = tables::Atom_Tables_Type{};
  tables::Global_Parameters.Number(1, 1) = 1;
  tables::Phase_Parameters.Number(1, 1, 1) = 2;
  tables::Atom_Tables(1).Number[1] = 4;
  tables::Atom_Tables(1).Number[2] = 2;  // shared with a phase parameter: not an atom hit
  tables::Job_Controls.Number_Of_Refined_Parameters = 4;
  EXPECT_EQ(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), " Hole(s) in the Normal Matrix");
  EXPECT_TRUE(has_line(listing(), " => Hole in the matrix!, element   3in the Normal matrix is missing"));
  EXPECT_EQ(setup::Refined_Atom_Params[1], 1);
  tables::Atom_Tables(1).Number[3] = 3;
  EXPECT_EQ(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), "");
  EXPECT_EQ(setup::Refined_Atom_Params[1], 2);
  // Propagation-vector components fill holes after the atoms; an atom
  // number found first among them still counts for the atoms, and a vector
  // beyond Nvk is not searched.
  tables::Phase_Tables(1).Nvk = 1;
  // Vectors count from 1 and their components from 0, so vk[1][2] is the third component of the
  // first vector.
  auto& vk = tables::Phase_Line_Tables(1).Vk_Number;
  vk[1] = {0, 5, 0};
  vk[2] = {6, 0, 0};
  tables::Atom_Tables(1).Number[4] = 6;
  // Now 3, 4 and 6 come from the atom and 5 from the vector, which leaves 7 as the only hole and
  // gives an atom count of 3.
  tables::Job_Controls.Number_Of_Refined_Parameters = 7;
  vk[1][2] = 3;  // also an atom's
  EXPECT_EQ(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), " Hole(s) in the Normal Matrix");
  EXPECT_TRUE(has_line(listing(), " => Hole in the matrix!, element   7in the Normal matrix is missing"));
  EXPECT_FALSE(has_line(listing(), " => Hole in the matrix!, element   5in the Normal matrix is missing"));
  EXPECT_EQ(setup::Refined_Atom_Params[1], 3);
  // The first component of the vector takes 7, and the matrix is complete.
  vk[1][0] = 7;
  EXPECT_EQ(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), "");
  // Without vectors in use, 5 and 7 have no carrier any more, although the numbers are still in
  // the table.
  tables::Phase_Tables(1).Nvk = 0;
  EXPECT_NE(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), "");
  vk = {};
}

// A hole whose codes the assignment cleared names the parameter and what
// cleared it; any other hole says that no item carries its number.
TEST_F(RunChecks, AHoleNamesTheAtomCodeThatWasCleared) {
  tables::Job_Controls.Nph = 1;
  tables::Phase_Tables(1).Nat = 1;
  tables::Global_Parameters = tables::Global_Parameters_Type{};
  tables::Phase_Parameters = tables::Phase_Parameters_Type{};
  tables::Atom_Tables = tables::Atom_Tables_Type{};
  tables::Atom_Tables(1).Label = "O1";
  tables::Global_Parameters.Number(14, 1) = 1;
  tables::Phase_Parameters.Number(1, 1, 1) = 3;
  tables::Job_Controls.Number_Of_Refined_Parameters = 3;
  const struct {
    bool excluded;
    int slot;
    std::string says;
  } cases[] = {
      {true, 1, "    Parameter 2 is the code of X_O1_ph1: phase 1 contributes to no pattern in use, so its codes were cleared"},
      {false, 3, "    Parameter 2 is the code of Z_O1_ph1: the moment rule of the helical phase 1 (Hel = 1) sets it"},
  };
  for (const auto& c : cases) {
    runtime::Connect_Unit_To_Memory(7, "");
    // The record starts with parameter number 2. The slot picks the name (1 gives X_O1_ph1, 3
    // gives Z_O1_ph1) and the flag picks the reason: excluded phase or moment rule.
    tables::Job_Controls.Cleared_Atom_Codes = {{2, 1, 1, c.slot, c.excluded}};
    EXPECT_EQ(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), " Hole(s) in the Normal Matrix");
    EXPECT_TRUE(has_line(listing(), c.says)) << runtime::Memory_Unit_Output(7);
    EXPECT_FALSE(has_line(listing(), "    No item of the job carries parameter 2"));
  }
  runtime::Connect_Unit_To_Memory(7, "");
  // With no record for number 2, the general line has to appear instead.
  tables::Job_Controls.Cleared_Atom_Codes.clear();
  EXPECT_EQ(stop_text([] { setup::Search_Normal_Matrix_Holes(); }), " Hole(s) in the Normal Matrix");
  const auto lines = listing();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("    No item of the job carries parameter 2: the numbers of the codewords");
  })) << runtime::Memory_Unit_Output(7);
}

// A variance of 1e-6 marks a point without counts. It is replaced by 1e6, with Y set to 1, while a
// variance just above the mark, 1.1e-6, stays as it is.
TEST_F(RunChecks, ZeroCountsAndCapacity) {
  auto& a = dimensions::Refinement_Arrays;
  observed_data::Pattern_Data(1).NPTS = 2;
  a.VAR(1, 1) = 1.0e-6f;
  a.VAR(2, 1) = 1.1e-6f;
  setup::Reset_Zero_Counts();
  EXPECT_EQ(a.VAR(1, 1), 1.0e6f);
  EXPECT_EQ(a.Y(1, 1), 1.0f);
  EXPECT_EQ(a.VAR(2, 1), 1.1e-6f);

  tables::Job_Controls.Nph = 1;
  // Points and reflections share one capacity: 3000 + 1000 stops and 3000 + 999 passes.
  observed_data::Pattern_Data(1).NPTS = 3000;
  tables::Phase_Pattern_Tables(1, 1).Nref = 1000;
  EXPECT_EQ(stop_text([] { setup::Check_Capacity(1); }), " Too many reflections or too many points!");
  tables::Phase_Pattern_Tables(1, 1).Nref = 999;
  EXPECT_EQ(stop_text([] { setup::Check_Capacity(1); }), "");
  // The reflections an integrated-intensity reader counted for a phase with
  // Irf 4 (single-crystal or Laue data) take room as well; other phases'
  // counts are not theirs.
  tables::Job_Controls.Nph = 2;
  tables::Phase_Pattern_Tables(2, 1).Nref = 0;
  // One more reflection brings the 3999 back to 4000. It counts for Irf 4 and -4 alike, but not
  // for Irf 0.
  tables::Integrated_Intensity_Tables(2, 1).Int_Refl_Count = 1;
  for (int irf : {0, 4, -4}) {
    tables::Phase_Pattern_Tables(2, 1).Irf = irf;
    EXPECT_EQ(stop_text([] { setup::Check_Capacity(1); }), irf == 0 ? "" : " Too many reflections or too many points!")
        << irf;
  }
  tables::Integrated_Intensity_Tables(2, 1).Int_Refl_Count = 0;
  tables::Phase_Pattern_Tables(2, 1).Irf = 0;
}

// Each block brings in a single unsupported setting, checks the stop text and then takes the
// setting back, so that the next text can only come from its own cause. The first call shows that
// the starting state passes.
TEST_F(RunChecks, ProfileModelsTheCyclesCannotComputeStop) {
  tables::Job_Controls.Nph = 1;
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  auto& ph = tables::Phase_Tables(1);
  auto& pat = tables::Pattern_Tables(1);
  ph.Jbt = 0;
  pat.Uni = 0;
  pat.Nor = 0;
  tables::Phase_Line_Tables(1).ModS = 0;
  EXPECT_EQ(stop_text([] { setup::Check_Profile_Models(1); }), "");
  // A phase type without a kernel in this build.
  ph.Jbt = 7;
  EXPECT_NE(stop_text([] { setup::Check_Profile_Models(1); }).find("has no structure-factor kernel"), std::string::npos);
  ph.Jbt = 0;
  // March-Dollase with a G1 of 0 that is refined.
  pat.Nor = 1;
  tables::Phase_Parameters.Value(1, 12, 1) = 0.0f;
  tables::Phase_Parameters.Number(1, 12, 1) = 1;
  EXPECT_EQ(stop_text([] { setup::Check_Profile_Models(1); }), " => March-Dollase G1 <= 0 for phase  1 in pattern  1");
  // Put back before the next case, since a G1 of 0 that is still refined could stop the run first.
  tables::Phase_Parameters.Number(1, 12, 1) = 0;
  pat.Nor = 0;
  // Per-reflection shift coefficients on a time-of-flight pattern.
  tables::Phase_Line_Tables(1).ModS = 2;
  pat.Uni = 1;
  tables::Phase_Pattern_Tables(1, 1).Npr = 9;
  EXPECT_NE(stop_text([] { setup::Check_Profile_Models(1); }).find("ModS = 2 needs a wavelength"), std::string::npos);
  tables::Phase_Line_Tables(1).ModS = 0;
  // A profile that has no time-of-flight shape.
  tables::Phase_Pattern_Tables(1, 1).Npr = 5;
  EXPECT_EQ(stop_text([] { setup::Check_Profile_Models(1); }),
            " => Phase  1: profile function 5 has no shape for time-of-flight data; pattern  1");
  // A modulated structure, computable for constant wavelengths only.
  setup::Register_Mode_Kernels();
  ph.Jbt = -15;
  tables::Phase_Pattern_Tables(1, 1).Npr = 9;
  EXPECT_EQ(stop_text([] { setup::Check_Profile_Models(1); }),
            " => Phase  1: a modulated structure (Jbt +-15) in a time-of-flight pattern; pattern  1");
  // The same phase passes at Uni 0 with Npr 7, so it was the pattern type that stopped it.
  pat.Uni = 0;
  tables::Phase_Pattern_Tables(1, 1).Npr = 7;
  EXPECT_EQ(stop_text([] { setup::Check_Profile_Models(1); }), "");
  ph.Jbt = 0;
  tables::Phase_Pattern_Tables(1, 1).Npr = 0;
  pat.Uni = 0;
  // Not contributing: nothing is checked.
  ph.Jbt = 1;
  tables::Phase_Pattern_Tables(1, 1).Contribution = 0;
  EXPECT_EQ(stop_text([] { setup::Check_Profile_Models(1); }), "");
  ph.Jbt = 0;
}

// A pattern gets a fast routine only when its phases qualify. The test starts from one eligible
// neutron phase and spoils it in several ways, then does the same with X-ray phases and with a
// second pattern.
TEST_F(RunChecks, CalculationModes) {
  tables::Job_Controls.Opt_Switch = true;
  set_dimensions(4000, 1);
  // One phase, neutrons, Npr 5, isotropic: CM_NEUTRONS_N.
  tables::Job_Controls.Nph = 1;
  auto& pn1 = tables::Phase_Pattern_Tables(1, 1);
  pn1.Contribution = 1;
  pn1.Jtyp = 1;
  pn1.Npr = 5;
  setup::Set_Calculation_Modes();
  EXPECT_EQ(setup::Calc_Mode_Name(setup::Calc_Mode[1]), "CM_NEUTRONS_N");
  // Str, the size model or the strain model read from the control file each
  // keep the phase off the faster routine.
  struct Models {
    int str, size, strain;
  };
  // The values 17 and 7 show that any model other than 0 counts, not just model 1.
  for (const Models m : {Models{1, 0, 0}, Models{0, 1, 0}, Models{0, 0, 1}, Models{0, 17, 0}, Models{0, 0, 7}}) {
    tables::Phase_Tables(1).Str = m.str;
    tables::Phase_Line_Tables(1).Size_Model = m.size;
    tables::Phase_Line_Tables(1).Strain_Model = m.strain;
    setup::Set_Calculation_Modes();
    // The pattern falls back to the general mode 0 and the phase is marked 3, the kind of a
    // neutron phase that does not qualify.
    EXPECT_EQ(setup::Calc_Mode[1], 0) << m.str << " " << m.size << " " << m.strain;
    EXPECT_EQ(setup::Phase_Calc_Mode[1], 3) << m.str << " " << m.size << " " << m.strain;
  }
  tables::Phase_Tables(1).Str = 0;
  tables::Phase_Line_Tables(1).Size_Model = 0;
  tables::Phase_Line_Tables(1).Strain_Model = 0;
  // Two X-ray phases with Npr 7 at Uni 0: PV_XRAYS; the second with a size
  // model: CM_PSEUDO_VOIGT.
  tables::Job_Controls.Nph = 2;
  for (int ph = 1; ph <= 2; ++ph) {
    auto& pn = tables::Phase_Pattern_Tables(ph, 1);
    pn.Contribution = 1;
    pn.Jtyp = 0;
    pn.Npr = 7;
  }
  setup::Set_Calculation_Modes();
  EXPECT_EQ(setup::Calc_Mode_Name(setup::Calc_Mode[1]), "PV_XRAYS");
  tables::Phase_Line_Tables(2).Size_Model = 1;
  setup::Set_Calculation_Modes();
  EXPECT_EQ(setup::Calc_Mode_Name(setup::Calc_Mode[1]), "CM_PSEUDO_VOIGT");
  EXPECT_TRUE(has_line(listing(), " => Calculation mode for patter#:   1  CM_PSEUDO_VOIGT"));
  tables::Phase_Line_Tables(2).Size_Model = 0;
  // Two patterns, phase 2 only in pattern 2: pattern 1 is never promoted.
  set_dimensions(4000, 2);
  // Pattern 1 now has phase 1 alone and stays at 10; pattern 2 has both eligible X-ray phases and
  // gets 15.
  tables::Phase_Pattern_Tables(2, 1).Contribution = 0;
  for (int ph = 1; ph <= 2; ++ph) {
    auto& pn = tables::Phase_Pattern_Tables(ph, 2);
    pn.Contribution = 1;
    pn.Jtyp = 0;
    pn.Npr = 7;
  }
  setup::Set_Calculation_Modes();
  EXPECT_EQ(setup::Calc_Mode[1], 10);
  EXPECT_EQ(setup::Calc_Mode[2], 15);
  tables::Job_Controls.Opt_Switch = false;
  setup::Set_Calculation_Modes();
  EXPECT_TRUE(has_line(listing(), " => No optimization for routine tasks"));
  // Switching the optimization off also resets the mode left by the call before.
  EXPECT_EQ(setup::Calc_Mode[2], 0);
}

// The decision for one pattern over a table of phase pairs, each listing
// compared line by line with what the call added.
TEST_F(RunChecks, CalculationModeCasesAndListing) {
  struct Phase {
    bool contributes;
    int jbt, jtyp, npr, strain_model;
  };
  struct Case {
    const char* what;
    bool opt;
    int uni;
    std::vector<Phase> phases;
    int mode;
    std::vector<int> kinds;
  };
  const std::vector<Case> cases = {
      {"no optimisation", false, 0, {{true, 0, 1, 5, 0}}, 0, {0}},
      {"neutrons Npr 5", true, 0, {{true, 0, 1, 5, 0}}, 1, {1}},
      {"neutrons Npr 7 at Uni 0", true, 0, {{true, 0, 1, 7, 0}}, 11, {1}},
      {"neutrons Npr 7 at Uni 1", true, 1, {{true, 0, 1, 7, 0}}, 10, {3}},
      {"X-rays with a strain model beside an eligible one", true, 0, {{true, 0, 0, 5, 0}, {true, 0, 0, 5, 2}}, 0,
       {5, 6}},
      {"magnetic beside eligible neutrons", true, 0, {{true, 1, 1, 5, 0}, {true, 0, 1, 5, 0}}, 0, {2, 1}},
      {"magnetic beside eligible neutrons, both Npr 7", true, 0, {{true, 1, 1, 7, 0}, {true, 0, 1, 7, 0}}, 10,
       {2, 1}},
      {"rigid bodies, X-rays and neutrons", true, 0, {{true, 4, 2, 5, 0}, {true, 4, -3, 5, 0}}, 0, {7, 4}},
      {"no phase contributes", true, 0, {{false, 0, 1, 5, 0}, {false, 0, 0, 5, 0}}, 10, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tables::Job_Controls.Opt_Switch = c.opt;
    tables::Job_Controls.Nph = static_cast<int>(c.phases.size());
    set_dimensions(4000, 1);
    tables::Pattern_Tables(1).Uni = c.uni;
    for (int p = 1; p <= tables::Job_Controls.Nph; ++p) {
      const Phase& ph = c.phases[static_cast<std::size_t>(p - 1)];
      tables::Phase_Tables(p).Jbt = ph.jbt;
      tables::Phase_Line_Tables(p).Strain_Model = ph.strain_model;
      auto& pn = tables::Phase_Pattern_Tables(p, 1);
      pn.Contribution = ph.contributes ? 1 : 0;
      pn.Jtyp = ph.jtyp;
      pn.Npr = ph.npr;
    }
    // The listing grows from case to case; its length before the call marks where the lines of
    // this case begin.
    const std::size_t before = listing().size();
    setup::Set_Calculation_Modes();
    const auto all = listing();
    const std::vector<std::string> added(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(setup::Calc_Mode[1], c.mode);
    // The mode is stored twice, in the set-up's own array and in the pattern table, and the two
    // have to agree.
    EXPECT_EQ(tables::Pattern_Tables(1).Calculation_Mode, c.mode);
    for (int p = 1; p <= tables::Job_Controls.Nph; ++p) {
      EXPECT_EQ(setup::Phase_Calc_Mode[static_cast<std::size_t>(p)], c.kinds[static_cast<std::size_t>(p - 1)]) << p;
    }
    std::vector<std::string> expected;
    if (c.opt) {
      // The name goes through a field of 15 characters, which CM_PSEUDO_VOIGT fills exactly.
      runtime::Fixed_Text<15> name{setup::Calc_Mode_Name(c.mode)};
      expected = {" ", " => Optimizations for routine tasks applied:",
                  " => Calculation mode for patter#:   1  " + std::string(name.view()), " "};
    } else {
      expected = {" ", " => No optimization for routine tasks"};
    }
    EXPECT_EQ(added, expected);
  }
}

}  // namespace

namespace {

class Reflections : public SetupRun {};

// Cry 4 generates reflections whatever Irf says. Otherwise Irf decides: 0 and -1 generate, 1, 2
// and -3 read a reflection file, 4 and -4 read integrated intensities, and -5 is refused. A use
// flag of 0 suppresses the generation for Irf 0, but not the reading for Irf 4.
TEST_F(Reflections, AcquisitionByCryAndIrf) {
  tables::Control_File_Head.Pattern_Use_Flags[1] = 1;
  struct Case {
    int cry, irf, uni, use;
    std::string call;  // "" for none; "stop" for the stop box
    bool ub = false;   // the single-crystal block gives an orientation matrix
  };
  const Case cases[] = {
      {4, 0, 0, 1, "Generate_Reflections_Dmin(1)"},  // Cry 4 overrides Irf
      {4, -5, 0, 1, "Generate_Reflections_Dmin(1)"},
      {4, 0, 0, 1, "Generate_Reflections_Dmin+matrix(1)", true},  // the block's UB goes to the generator
      {0, 0, 0, 1, "Generate_Reflections(1,1)"},
      {0, -1, 0, 1, "Generate_Reflections(1,1)"},
      {0, 0, 0, 0, ""},
      {0, 2, 0, 1, "Read_Reflections(1,1)"},
      {0, -3, 0, 1, "Read_Reflections(1,1)"},
      {0, 1, 0, 1, "Read_Reflections(1,1)"},
      {0, 4, 0, 0, "Read_Int_Data(1,1)"},
      {0, -4, 10, 1, "Read_Laue_Intensities(1,1)"},
      {0, -5, 0, 1, "stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cry) + " " + std::to_string(c.irf));
    tables::Job_Controls.Cry = c.cry;
    tables::Job_Controls.UB_Given = c.ub;
    // The matrix is filled in for each case, so the "+matrix" call depends on UB_Given and not on
    // the matrix being nonzero.
    tables::Job_Controls.UB_matrix = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
    tables::Phase_Pattern_Tables(1, 1).Irf = c.irf;
    tables::Pattern_Tables(1).Uni = c.uni;
    tables::Control_File_Head.Pattern_Use_Flags[1] = c.use;
    trace.clear();
    messages.clear();
    const std::string box = stop_text([] { setup::Set_Phase_Reflections(1, 1); });
    if (c.call == "stop") {
      EXPECT_EQ(box, " Illegal IRF value");
      continue;
    }
    // The generator and the reader run behind their entry points; the phase
    // here has no cell and no file, so they stop after the call.
    if (c.call != "Generate_Reflections(1,1)" && c.call != "Read_Reflections(1,1)" &&
        c.call != "Read_Int_Data(1,1)" && c.call != "Read_Laue_Intensities(1,1)" &&
        c.call.rfind("Generate_Reflections_Dmin", 0) != 0) {
      EXPECT_EQ(box, "");
    }
    // The first trace entry is the reflection step itself; the second, if there is one, is the
    // routine it chose.
    const std::string got = trace.size() > 1 ? trace[1] : "";
    EXPECT_EQ(got, c.call);
    if (c.irf == -3) {
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages[0], " =>Reading reflections for pattern:       1\r\n");  // no arrow of its own
    }
  }
  tables::Job_Controls.Cry = 0;
  tables::Job_Controls.UB_Given = false;
}

TEST_F(Reflections, ListingHeadersEverySixtyAndLorentzTimesMultiplicity) {
  // The arrays are sized from MaxREFLX, so they have to be freed and allocated again before 74
  // reflections can be stored.
  tables::Run_Dimensions.MaxREFLX = 100;
  dimensions::Free_Refinement_Arrays();
  dimensions::Allocate_Refinement_Arrays();
  auto& a = dimensions::Refinement_Arrays;
  tables::Job_Controls.Nph = 2;
  // The reflections of the phases lie one after the other in the arrays: phase 1 fills 1 to 34 and
  // phase 2 fills 35 to 74.
  tables::Phase_Pattern_Tables(1, 1).Nref = 34;
  tables::Phase_Pattern_Tables(2, 1).Nref = 40;
  tables::Phase_Pattern_Tables(2, 1).Npr = 5;
  tables::Pattern_Tables(1).Ls1 = 1;
  for (int k = 1; k <= 74; ++k) {
    // Packs code 3 and the indices 1 -2 3, each index raised by 128 to make it non-negative; the
    // first listed row shows them unpacked.
    a.IREFS(k, 1) = (3 * 16777216) + (128 + 1) * 65536 + (128 - 2) * 256 + (128 + 3);
    a.MLT(k, 1) = 6;
    a.REFS(k, 3, 1) = 1.5f;
  }
  setup::List_Phase_Reflections(2, 1, 0);
  const auto out = listing();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "   35   3      1  -2   3     6       0.000       0.000        1.5000        0.0000        0.0000        0.0000");
  // Listing also changes the array: column 3 is multiplied by the multiplicity, 1.5 x 6 = 9.
  // Listing the same phase twice would therefore multiply it twice.
  EXPECT_EQ(a.REFS(35, 3, 1), 9.0f);
  EXPECT_EQ(a.REFS(34, 3, 1), 1.5f);  // phase 1 untouched
  // Reflections 35 to 60 without a header, then the header (and its empty line) before 61.
  ASSERT_EQ(out.size(), 40u + 2u);
  EXPECT_EQ(out[26].rfind("1No.  Code    H   K   L   Mult       Hw", 0), 0u);
  EXPECT_EQ(out[27], "");
  EXPECT_EQ(out[28].substr(0, 5), "   61");
}

// One integer holds the code above three fields of 8 bits. An index from -128 to 127 is stored as
// 0 to 255, so no field can borrow from its neighbour. The steps of 5 and 7 thin out h and k, and
// l takes its ends and the values around zero.
TEST_F(Reflections, IrefsUnpacking) {
  for (int h = -128; h <= 127; h += 5)
    for (int k = -128; k <= 127; k += 7)
      for (int l : {-128, -1, 0, 1, 127})
        for (int code = 0; code <= 7; ++code) {
          const int v = code * 16777216 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
          // The sign of the packed number does not belong to the indices or the code: v and -v
          // have to unpack to the same four values.
          for (int packed : {v, -v}) {
            const auto r = setup::Unpack_IREFS(packed);
            ASSERT_EQ(r.h, h);
            ASSERT_EQ(r.k, k);
            ASSERT_EQ(r.l, l);
            ASSERT_EQ(r.code, code);
          }
        }
}

}  // namespace
