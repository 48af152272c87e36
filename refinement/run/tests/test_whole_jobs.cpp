// Whole jobs through the engine. A rigid-body phase (Jbt 4): a group of
// four carbon atoms in P 21 21 21 calculated from its truth (Job 3), the
// calculated counts written as the data of a second job, which starts from
// a moved group (orientation, centre, one internal offset, scale) and must
// refine it back to the truth. The rutile example with one item changed
// to ask for an output this build does not write: the job is refused with a
// message naming it; unchanged, it ends with the array-dimension listing.
// The rutile truth as noise-free data, its scale alone refined from above
// and from below: one cycle reaches it from either side.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/tests/whole_runs.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

using run_test::Exit_Called;

struct Group {
  double theta, phi, chi, x0, y0, z0, xc2, scale;
};
constexpr Group Truth{30.0, 40.0, 20.0, 0.25, 0.30, 0.35, 1.50, 43.0};

std::string f(const char* fmt, double v) { return runtime::Format_Text(fmt, {v}); }

// The control file of the job: Job 3 calculates the truth, Job 1 refines
// the eight group and scale parameters, or with `refine` false calculates
// one cycle against the data with nothing refined.
std::string control_file(const Group& g, bool truth, bool refine = true) {
  const bool fixed = truth || !refine;
  const char* c = fixed ? "0.00" : nullptr;
  auto code = [&](const char* k) { return std::string(c ? c : k); };
  std::string t;
  auto line = [&](const std::string& l) { t += l + "\n"; };
  line(truth ? "Rigid C4 group, neutrons 1.5 A: truth" : "Rigid C4 group, neutrons 1.5 A: moved start");
  line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  line(std::string("   ") + (truth ? "3" : "1") + "   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  line(std::string("   0   0   1   0   ") + (fixed ? "0" : "1") + "   0   0   0   0   0  10   0   0   0   0   0   0");
  line("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR");
  line(" 1.500000 1.500000  0.00000   80.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000");
  line("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  line(std::string(fixed ? "  1" : " 30") + "  0.01  1.00  1.00  1.00  1.00    10.0000   0.050000   120.0000   0.000   0.000");
  line("!");
  line(std::string("       ") + (fixed ? "0" : "8") + "    !Number of refined parameters");
  line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE");
  line("  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
  line("!   Background coefficients");
  line("  200.000    0.000    0.000    0.000    0.000    0.000");
  line("     0.00     0.00     0.00     0.00     0.00     0.00");
  line("!-------------------------------------------------------------------------------");
  line("C4 group");
  line("!");
  line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
  line("   4   0   0 0.0 0.0 0.0   4   0   0   0   0          0.000   0   5   0");
  line("!");
  line("P 21 21 21                <--Space group symbol");
  line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  line("!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  line("C1     C      0.20000  0.30000  0.40000  0.80000  1.00000  1.00000" + f("(F9.3)", g.theta) +
       f("(F9.3)", g.phi) + "  0");
  line("                 0.00     0.00     0.00     0.00     0.00     0.00" + f("(F9.2)", fixed ? 0 : 51) +
       f("(F9.2)", fixed ? 0 : 61));
  line("    0.10000 -0.20000  0.15000" + f("(F9.5)", g.x0) + f("(F9.5)", g.y0) + f("(F9.5)", g.z0) +
       f("(F9.3)", g.chi) + "  0.00000     1     1");
  line("                 0.00     0.00     0.00" + f("(F9.2)", fixed ? 0 : 21) + f("(F9.2)", fixed ? 0 : 31) +
       f("(F9.2)", fixed ? 0 : 41) + f("(F9.2)", fixed ? 0 : 71));
  const char* others[3][2] = {{"C2", ""}, {"C3", "    0.00000  1.40000  0.00000"}, {"C4", "    0.00000  0.00000  1.30000"}};
  for (const auto& o : others) {
    line(std::string(o[0]) + "     C      0.00000  0.00000  0.00000  0.80000  1.00000        0   0   0         0");
    line("                 0.00     0.00     0.00     0.00     0.00");
    if (std::string(o[0]) == "C2") {
      line(f("(4X,F9.5)", g.xc2) + "  0.00000  0.00000");
      line(f("(13X,F9.2)", fixed ? 0 : 81) + "     0.00     0.00");
    } else {
      line(o[1]);
      line("                 0.00     0.00     0.00");
    }
  }
  line("!-------> Profile Parameters for Pattern #  1");
  line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
  line(f("(F9.4)", g.scale) + "   0.5000   0.0000   0.0000   0.0000   0.0000       0");
  line(code("11.00") + "     0.00     0.00     0.00     0.00     0.00");
  line("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
  line("   0.0800  -0.1500   0.1000   0.0000   0.0000   0.0000   0.0000    0");
  line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  line("!     a          b         c        alpha      beta       gamma      #Cell Info");
  line("   6.000000   7.000000   8.000000  90.000000  90.000000  90.000000");
  line("     0.00      0.00      0.00      0.00      0.00      0.00");
  line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
  line("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
  line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  line("      10.000     120.000       1");
  return t;
}

class WholeJob : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) / ("job_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    run_test::Start_Whole_Runs(dir_, window_, boxes_);
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    runtime::Reset_All_Units();
    fs::current_path(home_);
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // Runs the job of `code`; the exit status when it ended the program, -1
  // when it returned.
  // `plot` is the run's live-plot request (1 from the console program).
  int run(const std::string& code, std::optional<std::string> data, std::optional<int> plot = 1) {
    try {
      if (run::Job_From_Arguments(code, data) == run::Job_Outcome::Refused) return -2;
      run::Run_Refinement(plot);
    } catch (const Exit_Called& e) {
      return e.status;
    }
    return -1;
  }
  fs::path home_, dir_;
  std::string boxes_, window_;
};

TEST_F(WholeJob, AMovedGroupRefinesBackToItsTruth) {
  std::ofstream("rb_truth.pcr") << control_file(Truth, true);
  ASSERT_EQ(run("rb_truth", std::nullopt), -1) << boxes_;
  ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
  const auto& R = dimensions::Refinement_Arrays;
  const int npts = tables::Pattern_Tables(1).Npts;
  ASSERT_GT(npts, 2000);
  {
    std::ofstream data("rb.dat");
    data << "XYDATA\nTITLE rigid C4 group, calculated counts\nCOMM\nCOMM\nCOMM\nCOMM\n";
    float top = 0;
    for (int i = 1; i <= npts; ++i) {
      const double y = R.Y(i, 1);
      top = std::max(top, R.Y(i, 1));
      data << runtime::Format_Text("(F10.4,F12.3,F10.3)", {static_cast<double>(R.TXV(i, 1)), y,
                                                           std::sqrt(std::max(y, 1.0))})
           << "\n";
    }
    ASSERT_GT(top, 2000.0f);  // peaks well above the background of 200
  }
  // The expansion placed the group in the cell: every distance in the
  // group is that of the offsets (C1's own offset included).
  const double cell[3] = {6.0, 7.0, 8.0};
  const double offset[4][3] = {{0.1, -0.2, 0.15}, {1.5, 0, 0}, {0, 1.4, 0}, {0, 0, 1.3}};
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j) {
      double dx = 0, dr = 0;
      for (int k = 0; k < 3; ++k) {
        const auto s = static_cast<std::size_t>(k + 1);
        const double d = (tables::Atom_Tables(i).Value[s] - tables::Atom_Tables(j).Value[s]) * cell[k];
        const double e = offset[i - 1][k] - offset[j - 1][k];
        dx += d * d;
        dr += e * e;
      }
      EXPECT_NEAR(std::sqrt(dx), std::sqrt(dr), 2e-4) << "C" << i << "-C" << j;
    }

  // The same structure as a second job of this process, nothing refined:
  // its first cycle expands the group again and fits the data.
  std::ofstream("rb_same.pcr") << control_file(Truth, false, false);
  ASSERT_EQ(run("rb_same", std::string("rb.dat")), -1) << boxes_;
  ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
  EXPECT_LT(tables::Job_Controls.Chi2_Current, 1e-3f);

  const Group start{32.0, 38.5, 21.5, 0.252, 0.299, 0.351, 1.52, 40.0};
  std::ofstream("rb.pcr") << control_file(start, false);
  ASSERT_EQ(run("rb", std::string("rb.dat")), -1) << boxes_;
  ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
  EXPECT_LT(tables::Job_Controls.Chi2_Current, 1e-3f);

  // The refined values as the rewritten control file holds them: the head
  // line of C1 and its group line two below, C2's offsets two below it.
  std::vector<std::string> lines;
  {
    std::ifstream in("rb.pcr");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  std::string head, offsets, c2, scale;
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i].rfind("C1 ", 0) == 0) head = lines[i], offsets = lines[i + 2];
    if (lines[i].rfind("C2 ", 0) == 0) c2 = lines[i + 2];
    if (lines[i].rfind("!  Scale", 0) == 0) scale = lines[i + 1];
  }
  ASSERT_FALSE(head.empty());
  ASSERT_FALSE(offsets.empty());
  ASSERT_FALSE(c2.empty());
  ASSERT_FALSE(scale.empty());
  auto field = [](const std::string& l, int k) {
    std::istringstream is(l);
    std::string w;
    double v = 0;
    for (int i = 0; i <= k; ++i) is >> w;
    v = std::stod(w);
    return v;
  };
  EXPECT_NEAR(field(head, 8), Truth.theta, 0.01) << head;
  EXPECT_NEAR(field(head, 9), Truth.phi, 0.01) << head;
  EXPECT_NEAR(field(offsets, 3), Truth.x0, 2e-5) << offsets;
  EXPECT_NEAR(field(offsets, 4), Truth.y0, 2e-5) << offsets;
  EXPECT_NEAR(field(offsets, 5), Truth.z0, 2e-5) << offsets;
  EXPECT_NEAR(field(offsets, 6), Truth.chi, 0.01) << offsets;
  EXPECT_NEAR(field(c2, 0), Truth.xc2, 2e-4) << c2;
  EXPECT_NEAR(field(scale, 0), Truth.scale, 0.01) << scale;
}

// The rutile job with line `line` (0-based, as in the shipped file) given
// field `field` (0-based, blank-separated) the value `value`, and the line
// `extra` after it when not empty; five cycles.
std::string rutile_with(int line, int field, const std::string& value, const std::string& extra = "") {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/rutile/rutile.pcr");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto set = [&](int n, int f, const std::string& v) {
    std::istringstream is(lines[static_cast<std::size_t>(n)]);
    std::vector<std::string> w;
    for (std::string x; is >> x;) w.push_back(x);
    w[static_cast<std::size_t>(f)] = v;
    std::string out;
    for (const auto& x : w) out += "  " + x;
    lines[static_cast<std::size_t>(n)] = out;
  };
  set(8, 0, "5");  // NCY
  if (line >= 0) set(line, field, value);
  if (!extra.empty()) lines.insert(lines.begin() + line + 1, extra);
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(WholeJob, RutileWritesItsIntensityContributionFileAndRunsAsShipped) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.dat", "rutile.dat");
  // Ipr -1: the intensity-contribution file. For the structure phase it
  // holds the head alone; the profile-matching variant (Jbt 2) lists the
  // points nearest its peaks, each with the contributions of the
  // reflections that reach it.
  for (const char* jbt : {"0", "2"}) {
    std::string pcr = rutile_with(4, 0, "-1");
    const std::string phase_line = "   2   0   0 0.0 0.0 0.0   0   0";
    ASSERT_NE(pcr.find(phase_line), std::string::npos);
    pcr.replace(pcr.find(phase_line), phase_line.size(), std::string("   2   0   0 0.0 0.0 0.0   ") + jbt + "   0");
    if (*jbt == '2') {
      // Profile matching: the scale and the atoms fixed, the other
      // parameters renumbered 1 to 10.
      const std::pair<const char*, const char*> edits[] = {
          {"      14    !Number", "      10    !Number"},
          {"                 0.00     0.00     0.00   131.00      0.00",
           "                 0.00     0.00     0.00     0.00      0.00"},
          {"               121.00   121.00     0.00   141.00      0.00",
           "                 0.00     0.00     0.00     0.00      0.00"},
          {"    51.00    61.00     0.00", "     0.00    51.00     0.00"},
          {"    71.00    81.00    91.00", "    61.00    71.00    81.00"},
          {"   101.00   101.00   111.00", "    91.00    91.00   101.00"},
      };
      for (const auto& [from, to] : edits) {
        ASSERT_NE(pcr.find(from), std::string::npos) << from;
        pcr.replace(pcr.find(from), std::string(from).size(), to);
      }
    }
    std::ofstream("rutile.pcr") << pcr;
    fs::remove("rutile.spr");
    boxes_.clear();
    window_.clear();
    ASSERT_EQ(run("rutile", std::string("rutile.dat"), std::nullopt), -1) << jbt << boxes_ << window_;
    std::ifstream in("rutile.spr");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 4u) << jbt;
    EXPECT_EQ(lines[0], "! Npoi  Neff x-unit");
    int npoi = -1, neff = -1, uni = -1;
    ASSERT_EQ(runtime::Read_Internal(lines[1], "(3i6)", {npoi, neff, uni}), runtime::Io_Ok);
    EXPECT_EQ(uni, 0);
    if (*jbt == '0') {
      EXPECT_EQ(npoi, 0);
      EXPECT_EQ(lines.size(), 4u);
      continue;
    }
    EXPECT_GT(npoi, 20) << window_;
    EXPECT_GT(neff, npoi / 2);
    int records = 0;
    for (std::size_t l = 4; l < lines.size(); ++l) records += lines[l].compare(0, 24, std::string(24, ' ')) != 0;
    EXPECT_EQ(records, npoi);
  }
  // The job as shipped runs, writes the scene file of its phase, and ends
  // with the array-dimension listing.
  std::ofstream("rutile.pcr") << rutile_with(-1, 0, "");
  ASSERT_EQ(run("rutile", std::string("rutile.dat")), -1) << boxes_;
  EXPECT_EQ(run::Last_LSQ_Error, 0);
  const std::string out = file_text("rutile.out");
  EXPECT_EQ(out.find(" => Not written in this version: the scene file"), std::string::npos);
  EXPECT_TRUE(fs::exists("rutile1.kvs"));
  const std::size_t dims = out.find(" => Dimensions of dynamic allocated arrays in this run of Quorvane:");
  ASSERT_NE(dims, std::string::npos);
  EXPECT_NE(out.find("    MaxPOINT=    70000", dims), std::string::npos);
  // The table closes the final output; only the run's end stamps follow it.
  const std::size_t last = out.find("    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   \n");
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(dims, last);
  EXPECT_NE(out.find("CPU Time:", last), std::string::npos);
  EXPECT_EQ(out.find(" => ", last), out.find(" => Run finished at:", last));
}

// The rutile truth calculated (Job 3) and written as noise-free data; the
// same job then refines the scale alone from 5% above and 5% below it. The
// model is linear in the scale and the weights are those of the data, so
// one cycle reaches the truth from either side.
// Ls2 5: the scene file of the phase after every cycle, and once more by
// the final output.
std::vector<std::string> scene_after_cycle;
TEST_F(WholeJob, RutileWritesItsSceneFileAfterEveryCycle) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.dat", "rutile.dat");
  std::ofstream("rutile.pcr") << rutile_with(4, 6, "5", "");
  const auto installed = cycle::Stages.Write_Cycle_Scene_Files;
  scene_after_cycle.clear();
  cycle::Stages.Write_Cycle_Scene_Files = [](int c) {
    fs::remove("rutile1.kvs");
    structure_exports::Write_Cycle_Scene_Files(c);
    scene_after_cycle.push_back(std::to_string(c) + ":" + file_text("rutile1.kvs").substr(0, 70));
  };
  const int status = run("rutile", std::string("rutile.dat"), std::nullopt);
  cycle::Stages.Write_Cycle_Scene_Files = installed;
  ASSERT_EQ(status, -1) << boxes_ << window_;
  ASSERT_GE(scene_after_cycle.size(), 2u);
  for (std::size_t i = 0; i < scene_after_cycle.size(); ++i)
    EXPECT_EQ(scene_after_cycle[i], std::to_string(i + 1) + ":" +
                                        "!   FILE for Quorvane Studio: generated automatically by Quorvane \n!Ti");
  const std::string kvs = file_text("rutile1.kvs");
  EXPECT_NE(kvs.find("\nSPACEG P 42/m n m          \n"), std::string::npos) << kvs;
  EXPECT_NE(kvs.find("\nATOM Ti      Ti      0.00000  0.00000  0.00000  \n"), std::string::npos) << kvs;
}

// Jdi 3 with bond-valence sums: the structure file, the distance file with
// its analysis and the restraints file of phase 1.
std::string rutile_bond_analysis(int jdi) {
  std::string t = rutile_with(20, 14, "1",
                              "   0   " + std::to_string(jdi) +
                                  "   0   0   0   0  1.0000  0.0000  0.0000  0.0000   0   0   0   0\n"
                                  "      3.0000      2.5000        BVS\n"
                                  "       1           1            20.00\n"
                                  "TI+4\n"
                                  "O-2");
  for (const char* atom : {"Ti     TI  ", "O      O   "}) {
    const std::size_t at = t.find(atom);
    const std::size_t end = t.find('\n', at);
    t[end - 1] = atom[0] == 'T' ? '1' : '2';  // the species index Spc
  }
  return t;
}

TEST_F(WholeJob, RutileBondAnalysis) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.dat", "rutile.dat");
  std::ofstream("rutile.pcr") << rutile_bond_analysis(3);
  ASSERT_EQ(run("rutile", std::string("rutile.dat"), std::nullopt), -1) << boxes_ << window_;
  EXPECT_TRUE(fs::exists("rutile_1.cfl"));
  EXPECT_TRUE(fs::exists("Tlvx_Restraints_1.tpcr"));
  const std::string dis = file_text("rutile_1.dis");
  EXPECT_NE(dis.find(" => Content of the Quorvane generated CFL file: "), std::string::npos) << dis;
  std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/rutile_bond_analysis.dis") << dis;
  std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/rutile_bond_analysis.cfl") << file_text("rutile_1.cfl");
}

TEST_F(WholeJob, RutileScaleAloneReachesItsTruthInOneCycleFromEitherSide) {
  std::vector<std::string> lines;
  {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/rutile/rutile_truth.pcr");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind("!  Scale", 0) != 0) ++at;
  ASSERT_LT(at + 2, lines.size());
  const double truth = std::stod(lines[at + 1]);
  ASSERT_NEAR(truth, 43.0, 1e-9);
  auto job = [&](double scale, bool refine) {
    std::vector<std::string> l = lines;
    if (refine) {
      l[2] = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
      l[4] = "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0";
      l[8] = "  1  0.10  1.00  1.00  1.00  1.00    10.0000   0.050000   150.0000   0.000   0.000";
      l[10] = "       1    !Number of refined parameters";
      l[at + 2] = "    11.00     0.00     0.00     0.00     0.00     0.00";
    }
    l[at + 1] = f("(F9.4)", scale) + "   0.5000   0.0000   0.0000   0.0000   0.0000       0";
    std::string t;
    for (const auto& x : l) t += x + "\n";
    return t;
  };

  std::ofstream("ru_truth.pcr") << job(truth, false);
  ASSERT_EQ(run("ru_truth", std::nullopt), -1) << boxes_;
  ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
  const auto& R = dimensions::Refinement_Arrays;
  const int npts = tables::Pattern_Tables(1).Npts;
  ASSERT_GT(npts, 2000);
  {
    std::ofstream data("ru.dat");
    data << "XYDATA\nTITLE rutile, calculated counts\nCOMM\nCOMM\nCOMM\nCOMM\n";
    for (int i = 1; i <= npts; ++i) {
      const double y = R.Y(i, 1);
      data << runtime::Format_Text("(F10.4,F12.3,F10.3)", {static_cast<double>(R.TXV(i, 1)), y,
                                                           std::sqrt(std::max(y, 1.0))})
           << "\n";
    }
  }
  for (const double start : {1.05 * truth, 0.95 * truth}) {
    std::ofstream("ru.pcr") << job(start, true);
    ASSERT_EQ(run("ru", std::string("ru.dat")), -1) << boxes_;
    ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
    std::ifstream in("ru.pcr");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    std::string scale;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
      if (out[i].rfind("!  Scale", 0) == 0) scale = out[i + 1];
    ASSERT_FALSE(scale.empty()) << start;
    EXPECT_NEAR(std::stod(scale), truth, 2e-3) << "start " << start << ": " << scale;
  }
}

}  // namespace
