// Kelmora's main sequence as console transcripts: the command line and the
// prompt with their exit statuses, the first engine call, and with tiny real
// fits of the fcc nickel job the run modes (nothing to refine, JUST_CALC,
// PATT_NOACTIVE, global iterations, numbered copies, several patterns,
// restraints, the size block).
#include <algorithm>
#include <cmath>
#include <optional>

#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_engine/pdf_derivatives.h"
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

// The refinable scale, with lsq_conditions whose tolerance and cycles the
// tests set.
std::string scale_fit(float start, const std::string& conditions = "") {
  std::string s = runtime::Format_Text("(a,f6.3,a)", {"SCALE_FACTOR ", start, "\nGVARY scalef\n"});
  if (!conditions.empty()) s += "lsq_conditions\n" + conditions + "end\n";
  return s;
}

// A restraint file of `dist` DFIX and `angles` AFIX lines on the atom
// `label` at the origin of a cubic cell and its neighbours along a, b and
// a + b.
std::string restraints(const std::string& label, int dist, int angles) {
  const char* to[] = {"_1.655", "_1.565", "_1.665"};
  const char* afix[][2] = {{"_1.655", "_1.665"}, {"_1.665", "_1.655"}, {"_1.565", "_1.665"}};
  std::string s;
  for (int k = 0; k < dist; ++k) s += "DFIX 3.524 0.01 " + label + " " + label + to[k] + "\n";
  for (int k = 0; k < angles; ++k) s += "AFIX 90 1 " + label + " " + label + afix[k][0] + " " + label + afix[k][1] + "\n";
  return s;
}

class PdfDriver : public Pdf_Test {
 protected:
  void SetUp() override {
    Pdf_Test::SetUp();
    fresh();
  }
  // What a new run of the program starts from.
  void fresh() {
    prd::Reset_Pdf_Run_Data();
    Driver = Driver_State{};
    pdf_engine::Best_Chi2 = 1.0e35f;
    refinement_codes::Num_Dist_Restraints = refinement_codes::Num_Angle_Restraints =
        refinement_codes::Num_Torsion_Restraints = 0;
    pdf_engine::Pdf_Lsq_Control = {};
  }
  int kelmora(std::vector<std::string> args, const std::string& input = "\n") {
    fresh();
    args.insert(args.begin(), "Kelmora");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    runtime::Connect_Unit_To_Memory(5, input);
    return run([] { Pdf_Refinement_Main(); });
  }
  // d.dat holding the G(r) of the nickel job at scale 1 on the grid of
  // pattern(), as the fit computes it (a JUST_CALC run over zeros), with
  // sigma 0.01: a fit of the job's scale ends at 1.
  void write_model_data() {
    write("d.dat", xysigma_of([](int) { return 0.0f; }));
    write("model.cfl", pattern(1, "JUST_CALC\nGVARY scalef\n") + Ni_Phase);
    ASSERT_EQ(kelmora({"model"}), 0) << console;
    const auto& p = prd::Pdf_Run_Data.patterns[0];
    ASSERT_EQ(p.npts, 40);
    ASSERT_EQ(p.gcalc.size(), 40u);
    const std::vector<float> g = p.gcalc;
    write("d.dat", xysigma_of([&](int k) { return g[static_cast<std::size_t>(k)]; }));
    console.clear();
  }
  template <class G>
  static std::string xysigma_of(G g) {
    std::string s = "# r G sigma\n";
    for (int k = 0; k < 40; ++k)
      s += runtime::Format_Text("(f8.3,f12.6,f10.5)", {1.0f + 0.05f * k, g(k), 0.01f}) + "\n";
    return s;
  }
  int count(const std::string& text) const {
    int n = 0;
    for (std::size_t p = console.find(text); p != std::string::npos; p = console.find(text, p + 1)) ++n;
    return n;
  }
  // The chi-square of each global iteration, as the console quotes it.
  std::vector<double> chi2_quoted() const {
    std::vector<double> v;
    const std::string key = " -> Current Value of Chi2: ";
    for (std::size_t p = console.find(key); p != std::string::npos; p = console.find(key, p + 1))
      v.push_back(std::stod(console.substr(p + key.size(), 12)));
    return v;
  }
};

TEST_F(PdfDriver, CommandLineAndPrompt) {
  write("abc.cfl", pattern(1) + Ni_Phase);
  write("a.b.cfl", pattern(1) + Ni_Phase);
  write("a.cfl", pattern(1) + Ni_Phase);  // beside a.b: the job a.b never reads it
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
      {{"a.b"}, "\n", 1, " => Initial information taken from 'a.b.cfl' file", "a.b"},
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
  write_model_data();
  write("x_new.cfl", pattern(1, scale_fit(0.5f)) + Ni_Phase);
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
  ASSERT_EQ(refinement_codes::Refinable_Vector.Vector_Count, 1);
  EXPECT_NEAR(refinement_codes::Refinable_Vector.Vector_Values[0], 1.0f, 1e-4);
}

// Only the suffix "_new" that the program adds is taken off a code: the
// other codes that hold it keep their own outputs, and no run writes over
// another job's files.
TEST_F(PdfDriver, CodesHoldingNewElsewhereKeepTheirOwnOutputs) {
  write("d.dat", xysigma());
  const struct {
    const char* code;
    const char* out_code;
    const char* cfl;
  } cases[] = {{"ni_new_b", "ni_new_b", "ni_new_b_new.cfl"}, {"a_newt", "a_newt", "a_newt_new.cfl"},
               {"_new", "_new", "_new_new.cfl"}};
  for (const auto& c : cases) {
    write(std::string(c.code) + ".cfl", pattern(1, scale_fit(0.5f)) + Ni_Phase);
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
  write("d.dat", xysigma());
  // Nothing to refine (no GVARY, VARY or lsq_conditions): a calculation
  // against the data read.
  write("n.cfl", pattern(1) + Ni_Phase);
  ASSERT_EQ(kelmora({"n"}), 0) << console;
  EXPECT_TRUE(said(" => NO parameter to refine!, putting refinement=.false."));
  EXPECT_TRUE(exists("n_pairs.lst"));
  EXPECT_FALSE(exists("n_new.cfl"));
  EXPECT_EQ(prd::Pdf_Run_Data.patterns[0].npts, 40);  // the observed data stay
  // JUST_CALC: no fit, the model calculated once at the job's values, the
  // structure files written.
  console.clear();
  Driver = Driver_State{};
  write("j.cfl", pattern(1, "JUST_CALC\n" + scale_fit(0.5f)) + Ni_Phase);
  ASSERT_EQ(kelmora({"j"}), 0) << console;
  EXPECT_TRUE(said(" => Levenberg-Marquardt Fit not applied because the keyword JUST_CALC has been provided"));
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 0);
  EXPECT_EQ(read("j_new.cfl").find("Current Chi2"), std::string::npos);
  {
    const auto& p = prd::Pdf_Run_Data.patterns[0];
    ASSERT_EQ(p.gcalc.size(), 40u);
    const std::vector<float> got = p.gcalc;
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](float g) { return g != 0.0f; }));
    // The same curve as the engine's own calculation at the job's values.
    pdf_engine::Compute_Pdf_Derivatives(std::nullopt);
    EXPECT_EQ(p.gcalc, got);
    // The profile file holds it.
    EXPECT_NE(read("j.prf").find(runtime::Format_Text("(f12.6)", {got[30]})), std::string::npos);
  }
  // PATT_NOACTIVE: the pattern leaves the fit, only the restraints count.
  console.clear();
  Driver = Driver_State{};
  write("p.cfl", pattern(1, "PATT_NOACTIVE\n" + scale_fit(0.5f)) + Ni_Phase);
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

// Each global iteration starts where the one before ended, and the cost
// keeps the best point met, so a fit never ends above the iteration before:
// the loop stops at the first iteration that does not lower chi2 (here a fit
// that starts at its minimum), or after GLOBAL_ITERATIONS.
TEST_F(PdfDriver, GlobalIterationsStopWhenChi2StopsFalling) {
  write_model_data();
  write("g.cfl", pattern(1, "GLOBAL_ITERATIONS 3\n" + scale_fit(1.0f)) + Ni_Phase);
  ASSERT_EQ(kelmora({"g"}), 0) << console;
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 2);
  auto chi2 = chi2_quoted();
  ASSERT_EQ(chi2.size(), 2u) << console;
  EXPECT_EQ(chi2[0], chi2[1]);
  // A loose tolerance ends the first fit of a cell that starts off well
  // before its minimum: the second lowers chi2, so the third runs, the last
  // one asked for; with one asked for, only the first.
  const std::string off_cell = "PHASE_1\nCell  3.48 3.48 3.48 90 90 90\nSpgr  F m -3 m\n"
                               "Atom  Ni1  Ni  0.0 0.0 0.0 0.4 1.0\nGVARY cell\nlsq_conditions\ntol 0.5\nend\n";
  console.clear();
  write("g.cfl", pattern(1, "GLOBAL_ITERATIONS 3\n") + off_cell);
  ASSERT_EQ(kelmora({"g"}), 0) << console;
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 3) << console;
  chi2 = chi2_quoted();
  ASSERT_EQ(chi2.size(), 3u) << console;
  EXPECT_LT(chi2[1], chi2[0]);
  console.clear();
  write("g.cfl", pattern(1, "GLOBAL_ITERATIONS 1\n") + off_cell);
  ASSERT_EQ(kelmora({"g"}), 0) << console;
  EXPECT_EQ(count("for GLOBAL ITERATION:"), 1);
}

TEST_F(PdfDriver, NumberedCopiesAndProfileNames) {
  write("d.dat", xysigma());
  write("x.cfl", pattern(1, scale_fit(0.5f)) + pattern(2) + pattern(3) + Ni_Phase);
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

// The restraint files hold 5 distance and 4 angle restraints: phase 1 3 and
// 1 of them, phase 2 2 and 3.
TEST_F(PdfDriver, NorestComesOffTheDriversTotalsOnly) {
  write("d.dat", xysigma());
  write("r1.dat", restraints("Ni1", 3, 1));
  write("r2.dat", restraints("Ni2", 2, 3));
  write("w.cfl", pattern(1, scale_fit(0.5f)) + Ni_Phase + "RESTR_FILE r1.dat\nNOREST_DIST\nNOREST_ANGL\n" +
                     "PHASE_2\nCell 3.6 3.6 3.6 90 90 90\nSpgr F m -3 m\nAtom Ni2 Ni 0 0 0 0.4 1\n" +
                     "RESTR_FILE r2.dat\nNOREST_ANGL\n");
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
