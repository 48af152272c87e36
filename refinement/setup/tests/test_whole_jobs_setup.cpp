// Whole jobs through the real run driver whose set-up decides what the
// cycles get: the f', f'' column an X-ray job takes (a single crystal by the
// wavelength of its reflection file, a powder pattern by its own) and the
// line saying so when the wavelength is no anode line, the reflection count
// of a single-crystal .sum, the codes of each background kind beside
// excluded regions that contain 0, and the refusals of codes that cannot
// refine (background points inside an excluded region, a hole in the
// numbering, a profile of Q abscissae).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/sequential.h"
#include "refinement/run/tests/whole_runs.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;
using run_services_test::slurp;
using run_services_test::write;

namespace {

using run_test::Exit_Called;

std::string f(const char* format, float x) { return runtime::Format_Text(format, {x}); }

// A single crystal of Cl and Zn in P 1 (X-rays, Cry 1, Irf 4), the scale
// refined, against eight reflections whose file gives the wavelength.
std::string crystal_control_file() {
  return "Cl and Zn in P 1, X-ray integrated intensities\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "  1  0.01  1.00  1.00  1.00  1.00    0.0000   0.050000    90.0000   0.000   0.000\n"
         "!\n"
         "       1    !Number of refined parameters\n"
         "!-------------------------------------------------------------------------------\n"
         "Cl and Zn\n"
         "!\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   2   0   0 0.0 0.0 0.0   0   4   0   0   0          0.000   0   0   0\n"
         "!\n"
         "P 1                       <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Cl1    CL     0.00000  0.00000  0.00000  1.00000   1.00000   0   0   0    0\n"
         "                 0.00     0.00     0.00     0.00      0.00\n"
         "Zn1    ZN     0.31000  0.27000  0.44000  1.00000   1.00000   0   0   0    0\n"
         "                 0.00     0.00     0.00     0.00      0.00\n"
         "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
         "!  Scale Factors\n"
         "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
         "  1.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "    11.00        0.00        0.00        0.00        0.00        0.00\n"
         "!  Extinction Parameters\n"
         "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
         "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
         "    0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   5.100000   5.600000   6.200000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "! x-Lambda/2  +          Not yet used parameters\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "        0.00        0.00        0.00        0.00        0.00\n";
}

std::string crystal_reflections(float lambda) {
  std::string t = "Cl and Zn\n(3i4,2f12.3,i4,3f8.4)\n!  Lambda  Itypdata  iPow\n" + f("(f9.5)", lambda) +
                  "       0       0\n!   h   k   l        F2obs       sigma cod\n";
  const int hkl[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 0, 0}};
  for (int i = 0; i < 8; ++i)
    t += runtime::Format_Text("(3i4,2f12.3,i4,3f8.4)",
                              {hkl[i][0], hkl[i][1], hkl[i][2], 400.0f + 37.0f * i, 12.0f, 1, 0.0f, 0.0f, 0.0f}) +
         "\n";
  return t;
}

// An X-ray powder pattern (Job 0) of the tiny rutile phase from 10 to 110
// degrees with the background `nba` given by `background` (the lines after
// the zero line; for points, the lines after the NCY line), the excluded
// regions `regions` ("low high" each), and `refined` codes.
struct Powder {
  float lambda = 1.54059f;
  int nba = 0;
  std::string points, background = "  260.000    0.000    0.000    0.000    0.000    0.000\n"
                                    "    11.00     0.00     0.00     0.00     0.00     0.00\n";
  std::vector<std::string> regions;
  int refined = 2;
  std::string scale_code = "21.00";
  int uni = 0;
  int cor = 0;
  // The additional scattering factors: one entry a line ("symbol f' f'' type").
  std::vector<std::string> scattering;
};

std::string powder_control_file(const Powder& j) {
  const auto i4 = [](int v) { return runtime::Format_Text("(i4)", {v}); };
  std::string t = "Tiny rutile job, X-rays\n"
                  "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
                  "   0   5   1" +
                  i4(j.nba) + i4(static_cast<int>(j.regions.size())) + i4(static_cast<int>(j.scattering.size())) +
                  "   0   0   0   0   0   0   0   0   0" + i4(j.uni) + i4(j.cor) + "   0   0\n"
                  "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
                  "   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0\n"
                  "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n" +
                  f("(f9.6)", j.lambda) + f("(f9.6)", j.lambda) +
                  "  0.00000   60.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
                  "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
                  "  1  0.05  1.00  1.00  1.00  1.00    10.0000   1.000000   110.0000   0.000   0.000\n" +
                  j.points;
  for (const auto& r : j.regions) t += r + "\n";
  if (!j.scattering.empty()) t += "! Additional scattering factors for Pattern#  1\n";
  for (const auto& e : j.scattering) t += e + "\n";
  t += "!\n" + runtime::Format_Text("(i8)", {j.refined}) +
       "    !Number of refined parameters\n"
       "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
       "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
       "!   Background\n" +
       j.background +
       "!-------------------------------------------------------------------------------\n"
       "Rutile TiO2\n"
       "!\n"
       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
       "   2   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   0\n"
       "!\n"
       "P 42/m n m                <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Ti     TI     0.00000  0.00000  0.00000  1.00000   0.12500   0   0   0    0\n"
       "                 0.00     0.00     0.00     0.00      0.00\n"
       "Zn     ZN     0.30000  0.30000  0.00000  1.00000   0.25000   0   0   0    0\n"
       "                 0.00     0.00     0.00     0.00      0.00\n"
       "!-------> Profile Parameters for Pattern #  1\n"
       "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
       "  0.01000   0.3250   0.0000   0.0000   0.0000   0.0000       0\n"
       "    " + j.scale_code + "     0.00     0.00     0.00     0.00     0.00\n"
       "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
       "   0.1120  -0.0900   0.1350   0.0000   0.0000   0.0000   0.0000    0\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
       "   4.595997   4.595997   2.960179  90.000000  90.000000  90.000000\n"
       "     0.00      0.00      0.00      0.00      0.00      0.00\n"
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
       "      10.000     110.000       1\n";
  return t;
}

// 101 points from 10 to 110 degrees: counts of 250 with a bump at 27.5
// degrees, near the first reflection, for the scale to fit.
std::string powder_data() {
  std::string t = "XYDATA\nTITLE flat counts with one bump\nCOMM\nCOMM\nCOMM\nCOMM\n";
  for (int i = 0; i <= 100; ++i) {
    const double x = 10.0 + i;
    const double y = 250.0 + 400.0 * std::exp(-0.5 * (x - 27.5) * (x - 27.5));
    t += runtime::Format_Text("(F10.4,F12.3,F10.3)", {x, y, std::sqrt(y)}) + "\n";
  }
  return t;
}

// The lines of `text` that contain `part` (without the line ends of the
// message window).
std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.find(part) != std::string::npos) out.push_back(l);
  }
  return out;
}

// f' and f'' of the species `symbol` (upper case) as the scattering
// section of the listing gives them: the last two numbers of its line.
std::pair<float, float> listed_anomalous(const std::string& out, const std::string& symbol) {
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::string first;
    w >> first;
    if (first != symbol) continue;
    std::vector<float> v;
    for (float x; w >> x;) v.push_back(x);
    if (v.size() == 13) return {v[11], v[12]};
  }
  return {-99.0f, -99.0f};
}

// The final value of the refined parameter `name` in the listing's block of
// symbolic names ("->  Parameter number  n :  <name>  <value>( +/- ...").
float refined_value(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    const std::size_t at = l.find(" : ");
    if (l.find("->  Parameter number") == std::string::npos || at == std::string::npos) continue;
    std::istringstream w(l.substr(at + 3));
    std::string n;
    float v = 0;
    if (w >> n >> v && n == name) return v;
  }
  return -99.0f;
}

class WholeJobsSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.enter("jobs_");
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    run_services::Message_Unit = 6;
    run_test::Start_Whole_Runs(dir_, window_, boxes_);
    run::Set_Sequential_Options_Source({});
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    tables::Sequential_Mode = 0;
    runtime::Reset_All_Units();
    scratch_.leave();
  }
  // The job `code` of `control_file` on `data`; the exit status when it
  // ended the program, -1 when it returned.
  int run(const std::string& code, const std::string& control_file, const std::string& data) {
    window_.clear();
    boxes_.clear();
    write(code + ".pcr", control_file);
    try {
      if (run::Job_From_Arguments(code, data) == run::Job_Outcome::Refused) return -2;
      run::Run_Refinement(1);
    } catch (const Exit_Called& e) {
      runtime::Reset_All_Units();
      return e.status;
    }
    return -1;
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
  std::string window_, boxes_;
};

// A single-crystal X-ray job takes the f', f'' column its reflection file's
// wavelength selects, at each anode line (values: cctbx's Sasaki tables at
// the K-alpha1 lines, data/gen_anomalous_columns.py); 1.2 A takes the Mo
// column and says so, once, in the listing and the message window. Its
// .sum counts the reflections read, with no mark of a second wavelength.
TEST_F(WholeJobsSetup, SingleCrystalXrayJobsTakeTheColumnOfTheirDataWavelength) {
  const struct {
    float lambda;
    float cl_fp, cl_fpp, zn_fp, zn_fpp;
    const char* note;
  } cases[] = {
      {2.28988f, 0.334f, 1.422f, -0.680f, 1.371f, ""},
      {1.93631f, 0.376f, 1.060f, -0.977f, 1.020f, ""},
      {1.54059f, 0.347f, 0.702f, -1.613f, 0.678f, ""},
      {0.71073f, 0.132f, 0.159f, 0.220f, 1.430f, ""},
      {0.55942f, 0.083f, 0.098f, 0.261f, 0.938f, ""},
      {1.2f, 0.132f, 0.159f, 0.220f, 1.430f,
       " => Pattern 1: lambda = 1.20000 A is no anode line: f', f'' of CL, ZN are those of Mo K-alpha1 "
       "(0.70932 A)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lambda);
    write("crystal.int", crystal_reflections(c.lambda));
    ASSERT_EQ(run("crystal", crystal_control_file(), "crystal.int"), -1) << boxes_;
    ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
    const std::string out = slurp("crystal.out");
    const auto cl = listed_anomalous(out, "CL"), zn = listed_anomalous(out, "ZN");
    EXPECT_FLOAT_EQ(cl.first, c.cl_fp);
    EXPECT_FLOAT_EQ(cl.second, c.cl_fpp);
    EXPECT_FLOAT_EQ(zn.first, c.zn_fp);
    EXPECT_FLOAT_EQ(zn.second, c.zn_fpp);
    const std::string note = c.note;
    EXPECT_EQ(lines_with(out, "is no anode line"), note.empty() ? std::vector<std::string>{} : std::vector{note});
    EXPECT_EQ(lines_with(window_, "is no anode line"), lines_with(out, "is no anode line"));
    if (!note.empty())
      EXPECT_EQ(lines_with(out, "give them on the scattering-factor lines").size(), 1u) << out;
    EXPECT_EQ(lines_with(slurp("crystal.sum"), "No. of reflections for pattern#"),
              std::vector<std::string>{" =>  No. of reflections for pattern#:   1:     8  "});
  }
}

// A powder pattern keeps the column its first wavelength selects: 1.2 A
// takes Mo's (Zn 0.22, 1.43) and says so once; Cu K-alpha1 says nothing.
TEST_F(WholeJobsSetup, APowderWavelengthThatIsNoAnodeLineIsSaid) {
  write("flat.dat", powder_data());
  Powder j;
  j.lambda = 1.2f;
  ASSERT_EQ(run("synchrotron", powder_control_file(j), "flat.dat"), -1) << boxes_;
  std::string out = slurp("synchrotron.out");
  EXPECT_EQ(listed_anomalous(out, "ZN"), std::make_pair(0.22f, 1.43f));
  const std::vector<std::string> said = {
      " => Pattern 1: lambda = 1.20000 A is no anode line: f', f'' of TI, ZN are those of Mo K-alpha1 "
      "(0.70932 A)",
      "    For f', f'' at 1.20000 A give them on the scattering-factor lines of the control file (Nsc: one line per "
      "element: symbol f' f'' 2)"};
  EXPECT_EQ(lines_with(out, "1.20000 A"), said);
  // The window starts every line with its arrow.
  EXPECT_EQ(lines_with(window_, "1.20000 A"), (std::vector{said[0], " => " + said[1].substr(4)}));

  j.lambda = 1.54059f;
  ASSERT_EQ(run("copper", powder_control_file(j), "flat.dat"), -1) << boxes_;
  out = slurp("copper.out");
  EXPECT_EQ(listed_anomalous(out, "ZN"), std::make_pair(-1.613f, 0.678f));
  EXPECT_TRUE(lines_with(out, "no anode line").empty());
  EXPECT_TRUE(lines_with(window_, "no anode line").empty());
}

// The intensity correction of a pattern (Cor 1) is the table of its .cor
// file: the example rutile job with a table of factor 2 throughout refines
// to half the scale of the job without it, and a table that cannot serve is
// refused naming its fault.
TEST_F(WholeJobsSetup, TheCorrectionTableOfTheCorFileScalesTheIntensities) {
  const std::string example = std::string(QV_SOURCE_DIR) + "/examples/rutile/";
  write("rutile.dat", slurp(example + "rutile.dat"));
  std::string job = slurp(example + "rutile.pcr");
  ASSERT_EQ(run("plain", job, "rutile.dat"), -1) << boxes_;
  const float plain = refined_value(slurp("plain.out"), "Scale_ph1_pat1");
  ASSERT_GT(plain, 1.0f);
  // Cor, the 17th number of the job line.
  const std::string line = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const std::size_t at = job.find(line);
  ASSERT_NE(at, std::string::npos);
  job.replace(at + 16 * 4 + 3, 1, "1");
  write("twice.cor", "factor 2 at every angle\n   0.0  2.0\n  80.0  2.0\n 160.0  2.0\n");
  ASSERT_EQ(run("twice", job, "rutile.dat"), -1) << boxes_;
  EXPECT_NEAR(refined_value(slurp("twice.out"), "Scale_ph1_pat1"), plain / 2.0f, 0.005f * plain);
  // The table's abscissae must ascend.
  write("down.cor", "factor 2 at every angle\n   0.0  2.0\n  80.0  2.0\n  40.0  2.0\n");
  EXPECT_EQ(run("down", job, "rutile.dat"), 1);
  EXPECT_NE(boxes_.find("Intensity correction of pattern  1: abscissa of point 3 does not ascend"), std::string::npos)
      << boxes_;
}

// f', f'' given on the scattering-factor lines: the note names only the
// species that take the table's column, and says nothing when none does;
// the X-ray table lists every species, those given with their f', f''.
TEST_F(WholeJobsSetup, GivenAnomalousTermsAreListedAndNotNoted) {
  write("flat.dat", powder_data());
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> note;
    std::pair<float, float> ti, zn;
  } cases[] = {
      {{"zn      0.30000    1.50000   2"},
       {" => Pattern 1: lambda = 1.20000 A is no anode line: f', f'' of TI are those of Mo K-alpha1 (0.70932 A)",
        "    For f', f'' at 1.20000 A give them on the scattering-factor lines of the control file (Nsc: one line per "
        "element: symbol f' f'' 2)"},
       {0.248f, 0.446f},  // cctbx: sasaki.table("Ti").at_angstrom(0.70932)
       {0.3f, 1.5f}},
      {{"ti     -0.10000    2.50000   2", "zn      0.30000    1.50000   2"}, {}, {-0.1f, 2.5f}, {0.3f, 1.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.size());
    Powder j;
    j.lambda = 1.2f;
    j.scattering = c.lines;
    ASSERT_EQ(run("given", powder_control_file(j), "flat.dat"), -1) << boxes_;
    const std::string out = slurp("given.out");
    EXPECT_EQ(lines_with(out, "1.20000 A"), c.note) << out;
    EXPECT_EQ(lines_with(window_, "is no anode line").size(), c.note.empty() ? 0u : 1u);
    EXPECT_EQ(listed_anomalous(out, "TI"), c.ti);
    EXPECT_EQ(listed_anomalous(out, "ZN"), c.zn);
  }
}

// Every background kind with a code on its first coefficient (points: on a
// height) and the scale refines beside excluded regions that contain 0 (two
// of 0 to 0, as Brisanto writes them; 0 to 5, as users write them): no
// height fixed, no hole.
TEST_F(WholeJobsSetup, EveryBackgroundKindRefinesBesideRegionsContaining0) {
  write("flat.dat", powder_data());
  // The filtered background starts from a background file of the points.
  std::string bac = "flat background\n";
  for (int i = 0; i <= 100; ++i) bac += "  250.0\n";
  write("kind.bac", bac);
  const std::string pair = "  260.000    0.000    0.000    0.000    0.000    0.000\n"
                           "    11.00     0.00     0.00     0.00     0.00     0.00\n";
  const std::string zeros = "    0.000    0.000    0.000    0.000    0.000    0.000\n"
                            "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  const struct {
    const char* kind;
    int nba;
    std::string points, background;
    int refined;
  } kinds[] = {
      {"polynomial", 0, "", pair, 2},
      {"Debye-like", -1, "", pair + zeros + zeros, 2},
      {"Fourier-filtered", -2, "", "    20.00\n", 1},
      {"polynomial of 9th degree", -3, "", pair + zeros, 2},
      {"cosine series", -4, "", pair + zeros + zeros, 2},
      {"Chebyshev", -5, "", pair + zeros + zeros + zeros, 2},
      {"points", 3, "   10.000   260.000    11.00\n   60.000   260.000     0.00\n  110.000   260.000     0.00\n", "",
       2},
      {"spline", -6,
       "   10.000   260.000    11.00\n   30.000   260.000     0.00\n   50.000   260.000     0.00\n"
       "   70.000   260.000     0.00\n   90.000   260.000     0.00\n  110.000   260.000     0.00\n",
       "", 2},
  };
  const std::vector<std::vector<std::string>> region_sets = {
      {}, {"        0.00        0.00", "        0.00        0.00"}, {"        0.00        5.00"}};
  for (const auto& k : kinds)
    for (const auto& regions : region_sets) {
      SCOPED_TRACE(std::string(k.kind) + ", regions " + std::to_string(regions.size()));
      Powder j;
      j.nba = k.nba;
      j.points = k.points;
      j.background = k.background;
      j.regions = regions;
      j.refined = k.refined;
      j.scale_code = k.refined == 1 ? "11.00" : "21.00";
      ASSERT_EQ(run("kind", powder_control_file(j), "flat.dat"), -1) << boxes_ << window_;
      EXPECT_EQ(run::Last_LSQ_Error, 0) << boxes_;
      const std::string out = slurp("kind.out");
      EXPECT_TRUE(lines_with(out, "Background height fixed").empty()) << out;
      EXPECT_TRUE(lines_with(out, "Hole in the matrix").empty());
      EXPECT_EQ(lines_with(out, runtime::Format_Text("(a,i5)", {" => Number of Least-Squares parameters varied: ",
                                                                 k.refined}))
                    .size(),
                1u);
    }
}

// Codes that cannot refine are refused before the cycles, naming what left
// each number unused: a background point inside an excluded region (the
// point, its parameter and the region), or a number no codeword carries
// (its neighbours by name).
TEST_F(WholeJobsSetup, CodesThatCannotRefineAreRefusedNamingTheirCause) {
  write("flat.dat", powder_data());
  Powder j;
  j.nba = 3;
  j.points = "   10.000   260.000     0.00\n   60.000   260.000    11.00\n  110.000   260.000     0.00\n";
  j.background = "";
  j.regions = {"       55.00       65.00"};
  EXPECT_EQ(run("inside", powder_control_file(j), "flat.dat"), 1);
  const std::string said =
      " => Pattern 1: background point 2 at 60.00 (Bck_1_pat1, parameter 1) lies inside the excluded region 55.00 to "
      "65.00: its height cannot be refined";
  EXPECT_EQ(lines_with(window_, "background point"), std::vector{said});
  EXPECT_EQ(lines_with(slurp("inside.out"), "background point"), std::vector{said});
  EXPECT_NE(boxes_.find("Background heights inside excluded regions cannot be refined"), std::string::npos) << boxes_;
  EXPECT_EQ(boxes_.find("Hole"), std::string::npos) << boxes_;

  Powder h;
  h.refined = 3;
  h.scale_code = "31.00";
  EXPECT_EQ(run("hole", powder_control_file(h), "flat.dat"), 1);
  const auto lines = lines_with(slurp("hole.out"), "parameter 2");
  ASSERT_EQ(lines.size(), 1u) << slurp("hole.out");
  EXPECT_EQ(lines[0],
            "    No item of the job carries parameter 2: the numbers of the codewords (codeword = 10 x number + "
            "multiplier) skip it; parameter 1 is Bck_0_pat1, parameter 3 is Scale_ph1_pat1");
  EXPECT_NE(boxes_.find("Hole(s) in the Normal Matrix"), std::string::npos) << boxes_;
}

// A pattern of Q abscissae (Uni 3) has no profile routines: the job is
// refused before its reflections are made, with the line the cycles give,
// not stopped later by a Lorentz-polarisation factor that is not a number.
TEST_F(WholeJobsSetup, APatternOfQAbscissaeIsRefusedAtItsFirstCheck) {
  std::string q = "XYDATA\nTITLE Q\nCOMM\nCOMM\nCOMM\nCOMM\n";
  for (int i = 0; i <= 100; ++i)
    q += runtime::Format_Text("(F10.4,F12.3,F10.3)", {1.0f + 0.05f * static_cast<float>(i), 250.0f, 15.8f}) + "\n";
  write("q.dat", q);
  Powder j;
  j.uni = 3;
  EXPECT_EQ(run("q", powder_control_file(j), "q.dat"), 1);
  const std::string said = " => Pattern   1: no calculation routines for Uni = 3 in this program: job refused";
  EXPECT_EQ(lines_with(slurp("q.out"), "no calculation routines"), std::vector{said});
  EXPECT_NE(boxes_.find(said), std::string::npos) << boxes_;
  EXPECT_EQ(window_.find("Lorentz-polarisation"), std::string::npos) << window_;
}

}  // namespace
