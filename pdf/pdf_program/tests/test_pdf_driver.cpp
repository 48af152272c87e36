// Kelmora's main sequence as console transcripts: the command line and the
// prompt with their exit statuses, the first engine call, and with doubles
// of the engine in the stage table the run modes (nothing to refine,
// JUST_CALC, PATT_NOACTIVE, global iterations, numbered copies, several
// patterns, the size block).
#include <cmath>

#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "pdf/pdf_program/pdf_driver.h"
#include "pdf/pdf_program/tests/pdf_test_support.h"
#include "platform/runtime/edit_format.h"

namespace qv::pdf_program::testing {
namespace {

namespace prd = pdf_run_data;

const char* Ni_Phase =
    "PHASE_1\n"
    "TITLE  fcc Ni\n"
    "Cell  3.524 3.524 3.524 90 90 90\n"
    "Spgr  F m -3 m\n"
    "Atom  Ni1  Ni  0.0 0.0 0.0 0.4 1.0\n";

// Three columns of 40 points from r = 1.0 in steps of 0.05.
std::string xysigma() {
  std::string s = "# r G sigma\n";
  for (int k = 0; k < 40; ++k)
    s += runtime::Format_Text("(f8.3,2f10.5)", {1.0f + 0.05f * k, std::sin(1.0f + 0.05f * k), 0.01f}) + "\n";
  return s;
}

std::string pattern(int n, const std::string& extra = "") {
  return "PATTERN_" + std::to_string(n) + "\nPDFGETFILE  d.dat\nPDFFORMAT  xysigma\nPDF_RANGE  1.0 0.05 2.95\n" + extra;
}

// The engine's doubles: a fit of one parameter x to residuals (x - 1 - c)/s,
// where c grows from one global iteration to the next so that chi2 rises.
int fits = 0;
float offsets[3] = {0.0f, 0.0f, 0.0f};
bool lsq_found = true;
std::vector<std::string> calls;

void lsq_setup(bool& ok, int, int& n, std::vector<std::string>&) {
  calls.push_back("Read_Lsq_Setup");
  n = 0;
  ok = lsq_found;
  if (!ok) return;
  refinement_codes::Alloc_Refinable_Vector(1);
  refinement_codes::Refinable_Vector.Vector_Count = 1;
  refinement_codes::Refinable_Vector.Vector_Values[0] = 0.5f;
  refinement_codes::Refinable_Vector.Vector_Names[0] = "Scale_1";
  auto& c = pdf_engine::Pdf_Lsq_Control;
  c = {};
  c.free_params = 1;
  c.tolerance = 1.0e-6f;
  c.corr_threshold = 50;
}
// The set-up of a job with restraint files: 5 distance and 4 angle
// restraints, phase 1 holding 3 and 1 of them, phase 2 holding 2 and 3.
void lsq_setup_restraints(bool& ok, int unit, int& n, std::vector<std::string>& lines) {
  lsq_setup(ok, unit, n, lines);
  refinement_codes::Num_Dist_Restraints = 5;
  refinement_codes::Num_Angle_Restraints = 4;
  prd::Pdf_Run_Data.dist_restraint_counts = {3, 2};
  prd::Pdf_Run_Data.angle_restraint_counts = {1, 3};
}
void cost(int m, int, lib::Vector_View<const float> x, lib::Vector_View<float> fvec, lib::Matrix_View<float> fjac,
          int& iflag) {
  const float c = offsets[std::min(fits, 2)];
  for (int i = 1; i <= m; ++i) {
    const float s = 0.1f * static_cast<float>(1 + i % 3);
    if (iflag == 1) fvec(i) = (x(1) - 1.0f - c * static_cast<float>(i % 2)) / s;
    if (iflag == 2) fjac(i, 1) = 1.0f / s;
  }
}
void to_model(std::string_view) { ++fits; }
void derivatives(std::optional<lib::Matrix_View<float>>) { calls.push_back("Compute_Pdf_Derivatives"); }

class PdfDriver : public Pdf_Test {
 protected:
  void SetUp() override {
    Pdf_Test::SetUp();
    fits = 0;
    offsets[0] = offsets[1] = offsets[2] = 0.0f;
    lsq_found = true;
    calls.clear();
    refinement_codes::Num_Dist_Restraints = refinement_codes::Num_Angle_Restraints =
        refinement_codes::Num_Torsion_Restraints = 0;
    pdf_engine::Pdf_Lsq_Control = {};
  }
  void use_engine_doubles() {
    Stages.Read_Lsq_Setup = lsq_setup;
    Stages.Pdf_Cost_Function = cost;
    Stages.Vector_To_Pdf_Model = to_model;
    Stages.Compute_Pdf_Derivatives = derivatives;
  }
  int kelmora(std::vector<std::string> args, const std::string& input = "\n") {
    args.insert(args.begin(), "Kelmora");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    runtime::Connect_Unit_To_Memory(5, input);
    return run([] { Pdf_Refinement_Main(); });
  }
  int count(const std::string& text) const {
    int n = 0;
    for (std::size_t p = console.find(text); p != std::string::npos; p = console.find(text, p + 1)) ++n;
    return n;
  }
};

TEST_F(PdfDriver, CommandLineAndPrompt) {
  write("abc.cfl", pattern(1) + Ni_Phase);
  write("a.b.cfl", pattern(1) + Ni_Phase);
  write("bad.cfl", "RADIATION Q\n" + std::string(Ni_Phase));
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string text;
    std::string code;
  } cases[] = {
      {{"abc.cfl"}, "\n", 1, " => Error opening the file: d.dat", "abc"},
      {{"abc"}, "\n", 1, " => Error opening the file: d.dat", "abc"},
      {{"a.b.cfl"}, "\n", 1, " => Initial information taken from 'a.b.cfl' file", "a.b"},
      {{}, "abc\n\n", 1, " => Code of the file xx.cfl (give xx): ", "abc"},
      {{}, "\n", Status_No_Code, " => Code of the file xx.cfl (give xx): ", ""},
      {{}, "", Status_No_Code, " => Code of the file xx.cfl (give xx): ", ""},
      {{"abc", "calc", "x"}, "\n", 1, " => You need 0, 1 (cfl file) or 2 (cfl file and 'calc' keyword) variables", ""},
      {{"abc", "refine"}, "\n", 1, " => ERROR! the keyword is wrong. Try again.\n", "abc"},
      {{"bad"}, "\n", 1,
       " => Unknown radiation type: Q (bad.cfl, line 1, RADIATION)\n\n => Error reading the CFL file!\n => Kelmora aborted! ",
       "bad"},
      {{"zzz"}, "\n", 1, " =>  File: zzz.cfl doesn't exist!\n => Kelmora aborted! \n\n => Press <enter> to finish ", "zzz"},
  };
  for (const auto& c : cases) {
    console.clear();
    Driver = Driver_State{};
    EXPECT_EQ(kelmora(c.args, c.input), c.status) << c.text;
    EXPECT_TRUE(said(c.text)) << console;
    EXPECT_EQ(Driver.file_code, c.code) << c.text;
  }
  // The listing is the code's, and the banner heads it.
  EXPECT_NE(read("abc_pdf.out").find("                      ------ PROGRAM: Kelmora  ------"), std::string::npos);
}

TEST_F(PdfDriver, ACodeEndingInNewNamesTheOutputsAfterItsStem) {
  use_engine_doubles();
  write("d.dat", xysigma());
  write("x_new.cfl", pattern(1) + Ni_Phase);
  ASSERT_EQ(kelmora({"x_new"}), 0) << console;
  EXPECT_EQ(Driver.out_code, "x");
  EXPECT_TRUE(exists("x_pdf.out"));
  EXPECT_TRUE(exists("x.prf"));
  EXPECT_TRUE(exists("x.cif"));
  EXPECT_TRUE(exists("x.vesta"));
  EXPECT_NE(read("x_new.cfl").find("! Automatic cfl file with refined parameters"), std::string::npos);
  EXPECT_FALSE(exists("x_new_new.cfl"));
  EXPECT_TRUE(said(" -> Current Value of Chi2: "));
  EXPECT_TRUE(said(" => Kelmora Finished! "));
  EXPECT_NEAR(refinement_codes::Refinable_Vector.Vector_Values[0], 1.0f, 1e-4);
}

// Only the suffix "_new" that the program adds is taken off a code: the
// other codes that hold it keep their own outputs, and no run writes over
// another job's files.
TEST_F(PdfDriver, CodesHoldingNewElsewhereKeepTheirOwnOutputs) {
  use_engine_doubles();
  write("d.dat", xysigma());
  const struct {
    const char* code;
    const char* out_code;
    const char* cfl;
  } cases[] = {{"ni_new_b", "ni_new_b", "ni_new_b_new.cfl"}, {"a_newt", "a_newt", "a_newt_new.cfl"},
               {"_new", "_new", "_new_new.cfl"}};
  for (const auto& c : cases) {
    write(std::string(c.code) + ".cfl", pattern(1) + Ni_Phase);
    Driver = Driver_State{};
    ASSERT_EQ(kelmora({c.code}), 0) << console;
    EXPECT_EQ(Driver.out_code, c.out_code) << c.code;
    EXPECT_TRUE(exists(std::string(c.out_code) + "_pdf.out")) << c.code;
    EXPECT_TRUE(exists(std::string(c.out_code) + ".prf")) << c.code;
    EXPECT_TRUE(exists(c.cfl)) << c.code;
  }
  EXPECT_FALSE(exists("ni_pdf.out"));
  EXPECT_FALSE(exists("a_pdf.out"));
}

// A range whose grid or lattice translations would not fit in memory is
// refused by the job reader, naming the file, the line of PDF_RANGE and the
// limit, before anything is allocated; the termination's widening counts.
TEST_F(PdfDriver, RangesBeyondTheLimitsAreRefusedAtTheirLine) {
  use_engine_doubles();
  const struct {
    const char* range;
    const char* extra;
    const char* text;
  } cases[] = {
      {"0.0 0.01 1000.0", "",
       "The range up to 1000.00 angstrom of pattern 1 needs 192100033 lattice translations of phase 1: at most 8000000 "
       "are allowed, reduce Rmax (r.cfl, line 2, PDF_RANGE)"},
      {"1.0 0.0001 100.0", "", "PDF_RANGE 1.0 0.0001 100.0 gives 990001 points: a pattern holds at most 200000 (r.cfl, line 2, PDF_RANGE)"},
      // 320 angstrom alone fits (6967871 translations); the widening of the
      // termination at Qmax 3.5 does not.
      {"1.0 0.01 320.0", "QMAX 3.5\n",
       "The range up to 363.59 angstrom of pattern 1 needs 9938375 lattice translations of phase 1: at most 8000000 are "
       "allowed, reduce Rmax (r.cfl, line 2, PDF_RANGE)"},
  };
  for (const auto& c : cases) {
    write("r.cfl", std::string("PATTERN_1\nPDF_RANGE ") + c.range + "\n" + c.extra + Ni_Phase);
    console.clear();
    Driver = Driver_State{};
    EXPECT_NE(kelmora({"r", "calcp"}), 0) << c.range;
    EXPECT_TRUE(said(c.text)) << console;
  }
}

TEST_F(PdfDriver, RunModes) {
  use_engine_doubles();
  write("d.dat", xysigma());
  // Nothing to refine: a calculation against the data read.
  write("n.cfl", pattern(1) + Ni_Phase);
  lsq_found = false;
  ASSERT_EQ(kelmora({"n"}), 0) << console;
  EXPECT_TRUE(said(" => NO parameter to refine!, putting refinement=.false."));
  EXPECT_TRUE(exists("n_pairs.lst"));
  EXPECT_FALSE(exists("n_new.cfl"));
  EXPECT_EQ(prd::Pdf_Run_Data.patterns[0].npts, 40);  // the observed data stay
  // JUST_CALC: no fit, one calculation, the structure files written.
  console.clear();
  Driver = Driver_State{};
  lsq_found = true;
  calls.clear();
  write("j.cfl", pattern(1, "JUST_CALC\n") + Ni_Phase);
  ASSERT_EQ(kelmora({"j"}), 0) << console;
  EXPECT_TRUE(said(" => Levenberg-Marquardt Fit not applied because the keyword JUST_CALC has been provided"));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Compute_Pdf_Derivatives"), 1);
  EXPECT_EQ(read("j_new.cfl").find("Current Chi2"), std::string::npos);
  // PATT_NOACTIVE: the pattern leaves the fit, only the restraints count.
  console.clear();
  Driver = Driver_State{};
  write("p.cfl", pattern(1, "PATT_NOACTIVE\n") + Ni_Phase);
  ASSERT_EQ(kelmora({"p"}), 0) << console;
  EXPECT_TRUE(said(" => Refinement of G(r) not applied because PATT_NOACTIVE directive has been found for pattern: 1"));
  EXPECT_NE(read("p_pdf.out").find(" => Refinement to be performed ONLY on RESTRAINTS"), std::string::npos);
  EXPECT_FALSE(exists("p.prf"));
}

// The plain-column path (neither PDFGUI nor XYSIGMA) through the engine's
// column reader: a header line, rows from r = 0.5 to 2.5 in steps of 0.05,
// PDF_RANGE 1.0 .. 2.0 keeps the 21 rows in range; the third column is the
// sigma, or sigma = sqrt(G - base) with base 1 % of the range below the
// smallest G kept.
TEST_F(PdfDriver, PlainColumnData) {
  use_engine_doubles();
  const auto g_of = [](int k) { return std::cos(0.5f + 0.05f * static_cast<float>(k)); };
  for (const int cols : {2, 3}) {
    SCOPED_TRACE(cols);
    std::string data = "r G(r) sigma\n";
    for (int k = 0; k <= 40; ++k) {
      const float r = 0.5f + 0.05f * static_cast<float>(k);
      data += cols == 3 ? runtime::Format_Text("(f8.3,2f10.5)", {r, g_of(k), 0.02f + 0.001f * static_cast<float>(k)})
                        : runtime::Format_Text("(f8.3,f10.5)", {r, g_of(k)});
      data += "\n";
    }
    write("plain.dat", data);
    write("c.cfl", "PATTERN_1\nPDFGETFILE  plain.dat\nPDFFORMAT  free\nPDF_RANGE  1.0 0.05 2.0\n" + std::string(Ni_Phase));
    console.clear();
    Driver = Driver_State{};
    ASSERT_EQ(kelmora({"c"}), 0) << console;
    EXPECT_TRUE(said(" => Reading the data G(r) (ascii format) file "));
    const auto& p = prd::Pdf_Run_Data.patterns[0];
    ASSERT_EQ(p.npts, 21);
    EXPECT_FLOAT_EQ(p.rmin, 1.0f);
    EXPECT_FLOAT_EQ(p.rmax, 2.0f);
    EXPECT_NEAR(p.step, 0.05f, 1e-6);
    // Rows 10..30 of the file's numbers are in range (cos falls over it).
    const float gmin = std::cos(2.0f), gmax = std::cos(1.0f), base = gmin - 0.01f * (gmax - gmin);
    for (int k = 0; k < 21; ++k) {
      const auto i = static_cast<std::size_t>(k);
      EXPECT_NEAR(p.gobs[i], g_of(k + 10), 1e-5) << k;
      const float want = cols == 3 ? 0.02f + 0.001f * static_cast<float>(k + 10) : std::sqrt(g_of(k + 10) - base);
      EXPECT_NEAR(p.sigma[i], want, 2e-4) << k;
    }
  }
  // A row off the grid is named by its line in the file, past the header
  // and a comment line.
  write("plain.dat", "r G\n1.00 0.5\n1.05 0.4\n! gap\n1.10 0.3\n1.17 0.2\n1.20 0.1\n");
  write("c.cfl", "PATTERN_1\nPDFGETFILE  plain.dat\nPDFFORMAT  free\nPDF_RANGE  1.0 0.05 2.0\n" + std::string(Ni_Phase));
  console.clear();
  Driver = Driver_State{};
  EXPECT_EQ(kelmora({"c"}), 1) << console;
  EXPECT_TRUE(said(" => plain.dat: line 6: r = 1.17000 is off the grid of step .050000 from r = 1.00000")) << console;
}

TEST_F(PdfDriver, GlobalIterationsStopWhenChi2Rises) {
  use_engine_doubles();
  write("d.dat", xysigma());
  write("g.cfl", pattern(1, "GLOBAL_ITERATIONS 3\n") + Ni_Phase);
  offsets[1] = 0.5f;  // the second fit ends above the first
  ASSERT_EQ(kelmora({"g"}), 0) << console;
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 2);
  // Equal chi2 ends the loop too.
  console.clear();
  Driver = Driver_State{};
  offsets[1] = 0.0f;
  fits = 0;
  ASSERT_EQ(kelmora({"g"}), 0) << console;
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 2);
  // Falling chi2 runs all three.
  console.clear();
  Driver = Driver_State{};
  fits = 0;
  offsets[0] = 0.6f;
  offsets[1] = 0.3f;
  offsets[2] = 0.0f;
  ASSERT_EQ(kelmora({"g"}), 0) << console;
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 3);
}

TEST_F(PdfDriver, NumberedCopiesAndProfileNames) {
  use_engine_doubles();
  write("d.dat", xysigma());
  write("x.cfl", pattern(1) + pattern(2) + pattern(3) + Ni_Phase);
  write("x000.cfl", "a\n");
  write("x001.cfl", "b\n");
  ASSERT_EQ(kelmora({"x", "new"}), 0) << console;
  EXPECT_TRUE(exists("x002.cfl"));
  EXPECT_EQ(read("x001.cfl"), "b\n");
  for (const char* n : {"x_NP01.prf", "x_NP02.prf", "x_NP03.prf"}) EXPECT_TRUE(exists(n)) << n;
  EXPECT_EQ(Numbered_Copy_Name("x"), "x003.cfl");
  // Every name taken: no copy, and the console says so.
  for (int k = 3; k <= 999; ++k) write(runtime::Format_Text("(a,i3.3,a)", {"x", k, ".cfl"}), "c\n");
  EXPECT_EQ(Numbered_Copy_Name("x"), "");
  console.clear();
  Driver = Driver_State{};
  ASSERT_EQ(kelmora({"x", "new"}), 0) << console;
  EXPECT_TRUE(said(" => No free name x000.cfl ... x999.cfl: no numbered copy written"));
  EXPECT_EQ(read("x999.cfl"), "c\n");
}

TEST_F(PdfDriver, NorestComesOffTheDriversTotalsOnly) {
  use_engine_doubles();
  Stages.Read_Lsq_Setup = lsq_setup_restraints;
  write("d.dat", xysigma());
  write("r.dat", "DFIX 2.49 0.01 Ni1 Ni1\n");
  write("w.cfl", pattern(1) + Ni_Phase + "RESTR_FILE r.dat\nNOREST_DIST\nNOREST_ANGL\n" +
                     "PHASE_2\nCell 3.6 3.6 3.6 90 90 90\nSpgr F m -3 m\nAtom Ni2 Ni 0 0 0 0.4 1\n" +
                     "RESTR_FILE r.dat\nNOREST_ANGL\n");
  ASSERT_EQ(kelmora({"w"}), 0) << console;
  EXPECT_TRUE(said(" => Distance restraints not applied because NOREST_DIST directive has been found for phase: 1"));
  EXPECT_TRUE(said(" => Angle restraints not applied because NOREST_ANGL directive has been found for phase: 2"));
  EXPECT_TRUE(said(" => No restraints are applied because NOREST_DIST+NOREST_ANGL directives have been found for phase: 1"));
  EXPECT_TRUE(said(" => Total number of restraints:      2\n"));  // 5 - 3 distances, 4 - 1 - 3 angles
  EXPECT_EQ(Driver.m, 42);                                      // 40 points and 2 restraints
  EXPECT_EQ(refinement_codes::Num_Dist_Restraints, 5);          // the lists keep their counts
  EXPECT_EQ(refinement_codes::Num_Angle_Restraints, 4);
  EXPECT_EQ(prd::Pdf_Run_Data.dist_restraint_counts, (std::vector<int>{0, 2}));
  EXPECT_FALSE(prd::Pdf_Run_Data.restr_given[0]);
  EXPECT_TRUE(prd::Pdf_Run_Data.restr_given[1]);
}

TEST_F(PdfDriver, CalculationModeAndTheSizeBlock) {
  use_engine_doubles();
  write("c.cfl", "PATTERN_1\nPDF_RANGE 0.0 0.001 0.5\n" + std::string(Ni_Phase) + "SPHSIZE 5 10(1)\n");
  ASSERT_EQ(kelmora({"c", "calcp"}), 0) << console;
  const auto& p = prd::Pdf_Run_Data.patterns[0];
  EXPECT_EQ(p.npts, 1991);
  EXPECT_FLOAT_EQ(p.r.front(), 0.1f);
  EXPECT_NEAR(p.r.back(), 20.0f, 1e-4);
  EXPECT_TRUE(exists("c_pairs.lst"));
  EXPECT_TRUE(exists("c_cmp_gr.dat"));
  EXPECT_TRUE(exists("c.prf"));
  EXPECT_FALSE(exists("c_new.cfl"));
  ASSERT_FALSE(p.gcalc.empty());
  EXPECT_EQ(p.gobs, p.gcalc);  // a copy of gcalc
  const std::string out = read("c_pdf.out");
  EXPECT_NE(out.find("         Refined  D-value:  10.0(10) Angstroms"), std::string::npos) << out;
  EXPECT_NE(out.find("         Average diameter:  60(6) Angstroms"), std::string::npos) << out;
  EXPECT_NE(out.find("    Width of distribution:  24(2) Angstroms"), std::string::npos) << out;
  // "calc" alone writes no calculated G(r) file.
  fs::remove(dir / "c_cmp_gr.dat");
  Driver = Driver_State{};
  ASSERT_EQ(kelmora({"c", "calc"}), 0) << console;
  EXPECT_FALSE(exists("c_cmp_gr.dat"));
}

}  // namespace
}  // namespace qv::pdf_program::testing
