// The least-squares set-up: the conditions block and its edge cases, the
// GVARY and VARY tables, the non-atomic parameters, the restraints each
// phase stored, the free status, and the listings of the set-up and of the
// model against a golden file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pdf/pdf_engine/tests/lsq_job.h"

namespace qv::pdf_engine::testing {
namespace {

structure_files::File_Lines_Type text_of(const std::vector<std::string>& lines) {
  structure_files::File_Lines_Type t;
  t.N_Lines = static_cast<int>(lines.size());
  for (const auto& l : lines) t.Lines.emplace_back(l);
  return t;
}

Phase_In rutile_iso() {
  Phase_In ph;
  ph.group = "P 42/m n m";
  ph.cell = {4.594f, 4.594f, 2.959f, 90, 90, 90};
  ph.atoms = {{"Ti1", "Ti", 0, 0, 0, 1, 0.4f}, {"O1", "O", 0.3048f, 0.3048f, 0, 1, 0.5f}};
  return ph;
}

// One pattern and one phase with the given input lines; the console of the
// set-up and the stop status.
int set_up(const std::vector<std::string>& lines, bool& ok, std::string& console,
           const std::vector<Phase_In>& phases = {rutile_iso()}) {
  Pattern_In p;
  p.npts = 10;
  setup_job(p, phases);
  auto& run = prd::Pdf_Run_Data;
  run.cfl_lines = text_of(lines);
  run.restr_given.assign(phases.size(), false);
  run.restr_lines.assign(phases.size(), {});
  return run_caught([&] { Read_Lsq_Setup(ok, std::nullopt, nullptr, nullptr); }, console);
}

TEST(LsqSetup, ConditionsBlock) {
  struct Case {
    std::vector<std::string> lines;
    bool ok, box;
    float percent, tol;
    int corr, cycles;
    std::string console;
  };
  // NP is 0 in these jobs (1 with a VARY or GVARY line): the evaluations
  // are at least 5 (NP + 1).
  const std::vector<Case> cases = {
      {{"VARY xyz O1"}, false, false, 0, 1e-5f, 50, 10, ""},
      {{"lsq_conditions", "  boxp 300", "end"}, true, false, 300, 1e-5f, 50, 5, ""},
      {{"LSQ_CONDITIONS", "boxp 0.5", "end"}, true, true, 0.5f, 1e-5f, 50, 5, ""},
      {{"lsq_conditions", "maxcyc 200", "end"}, true, false, 0, 1e-5f, 50, 200, ""},
      {{"lsq_conditions", "MAXFUN 200", "end"}, true, false, 0, 1e-5f, 50, 200, ""},
      // corrmax is tested before tol: one keyword per line.
      {{"lsq_conditions", "corrmax 30 tol 1e-4", "end"}, true, false, 0, 1e-5f, 30, 5, ""},
      // An indented end does not close the block; six lines at most.
      {{"lsq_conditions", " end", "tol 1e-3", "x", "x", "x", "x", "corrmax 20"}, true, false, 0, 1e-3f, 50, 5, ""},
      {{"lsq_conditions", "end", "corrmax 20"}, true, false, 0, 1e-5f, 50, 5, ""},
      {{"lsq_conditions"}, true, false, 0, 1e-5f, 50, 5, ""},
      {{"   gvary scalef"}, true, false, 0, 1e-5f, 50, 10, ""},
      // A value that does not read keeps the default.
      {{"lsq_conditions", "  tol abc ", "end"}, true, false, 0, 1e-5f, 50, 5, " => Cannot read the value in: tol abc\n"},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    std::string out;
    ASSERT_EQ(set_up(c.lines, ok, out), -1) << c.lines[0] << out;
    const auto& k = Pdf_Lsq_Control;
    const std::string what = c.lines.size() > 1 ? c.lines[1] : c.lines[0];
    EXPECT_EQ(ok, c.ok) << what;
    EXPECT_EQ(k.constrained, c.box) << what;
    EXPECT_FLOAT_EQ(k.percent, c.percent) << what;
    EXPECT_FLOAT_EQ(k.tolerance, c.tol) << what;
    EXPECT_EQ(k.corr_threshold, c.corr) << what;
    EXPECT_EQ(k.cycles, c.cycles) << what;
    EXPECT_EQ(out, c.console) << what;
    EXPECT_EQ(k.model_calls, 0);
    EXPECT_FALSE(k.reached);
  }
}

TEST(LsqSetup, ParametersVaryLinesAndTheirLimit) {
  bool ok = false;
  std::string out;
  Phase_In a = rutile_iso(), b = rutile_iso();
  a.fraction = 0.3f;
  b.fraction = 0.5f;
  ASSERT_EQ(set_up({"gvary scalef", "  VARY xyz O1", "Vary biso Ti1 O1"}, ok, out, {a, b}), -1) << out;
  const auto& g = Pdf_Global_Params;
  ASSERT_EQ(g.Count, 3 + 22);
  EXPECT_EQ(g.Params[0].Name, "Scalef_01");
  EXPECT_EQ(g.Params[2].Name, "Qbroad_01");
  EXPECT_EQ(g.Params[14].Name, "xfract_02");
  EXPECT_FLOAT_EQ(g.Params[14].Value, 0.7f);
  EXPECT_EQ(g.Params[24].Name, "Sharpf_02");
  EXPECT_EQ(g.Params[9].Name, "Cell-alpha_01");
  EXPECT_EQ(N_Gvary_Lines, 1);
  EXPECT_EQ(N_Vary_Lines, 2);
  EXPECT_EQ(Vary_Lines[0], "vary xyz o1");
  // The driver's form returns the VARY lines.
  int nvary = 0;
  std::vector<std::string> table(50, std::string(132, ' '));
  ASSERT_EQ(run_caught([&] { Read_Lsq_Setup(ok, 6, nvary, table); }, out), -1);
  EXPECT_EQ(nvary, 2);
  EXPECT_EQ(table[1], "vary biso ti1 o1");
  EXPECT_EQ(table[2], std::string(132, ' '));
  // A 51st VARY line stops, as a 51st GVARY line does.
  for (const char* key : {"vary biso Ti1", "gvary scalef"}) {
    std::vector<std::string> many(51, key);
    const int status = set_up(many, ok, out);
    EXPECT_EQ(status, 1) << key;
    const std::string what = std::string(key).rfind("vary", 0) == 0 ? "VARY" : "GVARY";
    EXPECT_NE(out.find(" => ERROR! Too many (>50) " + what + " lines!"), std::string::npos) << out;
  }
}

TEST(LsqSetup, RestraintsStoredPerPhase) {
  // A DFIX line of two pairs in each of two phases: two restraints each,
  // not one line each.
  Pattern_In p;
  p.npts = 10;
  setup_job(p, {rutile_iso(), rutile_iso()});
  auto& run = prd::Pdf_Run_Data;
  run.npatt = 1;
  run.cfl_lines = text_of({"PATTERN_1", "gvary scalef", "PHASE_1", "vary xyz O1", "PHASE_2", "vary biso O1"});
  run.pattern_start = {};
  run.pattern_start[0] = 1;
  run.pattern_start[1] = 3;
  run.phase_start.fill(6);
  run.phase_start[0] = 3;
  run.phase_start[1] = 5;
  run.restr_given = {true, true};
  run.restr_lines = {text_of({"DFIX 1.95 0.01 Ti1 O1 Ti1 O1_2.555"}), text_of({"AFIX 90 1 O1 Ti1 O1_2.555",
                                                                              "DFIX 1.98 0.02 O1 Ti1 Ti1 O1_3.555"})};
  bool ok = false;
  std::string out;
  ASSERT_EQ(run_caught([&] { Read_Lsq_Setup(ok, std::nullopt, nullptr, nullptr); }, out), -1) << out;
  EXPECT_EQ(out, "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(rc::Num_Dist_Restraints, 4);
  EXPECT_EQ(rc::Num_Angle_Restraints, 1);
  EXPECT_EQ(run.dist_restraint_counts, (std::vector<int>{2, 2}));
  EXPECT_EQ(run.angle_restraint_counts, (std::vector<int>{0, 1}));
  EXPECT_EQ(Dist_Restraints_Stored, (std::vector<int>{2, 2}));
  // The phases' own codes: x of phase 1, Biso of phase 2; scale from the
  // pattern block.
  EXPECT_EQ(Pdf_Global_Params.Params[0].Code, 1);
  EXPECT_EQ(run.asym_atoms[0].Atoms[1].X_Code[0], 2);
  EXPECT_EQ(run.asym_atoms[1].Atoms[1].Biso_Code, 3);
  EXPECT_EQ(Pdf_Lsq_Control.free_params, 3);
}

TEST(LsqSetup, FreeStatus) {
  Pattern_In p;
  p.npts = 10;
  Phase_In ph;
  ph.atoms = {{"C1", "C", 0.1f, 0.2f, 0.3f, 1, 0.5f}, {"C2", "C", 0.4f, 0.4f, 0.1f, 1, 0.5f}};
  setup_job(p, {ph});
  start_codes();
  const int x = free_atom(1, 1, 2);
  free_atom(1, 2, 2, x);                   // two atoms' x on one code
  const int y = free_atom(1, 2, 3);
  free_atom(1, 2, 4, y);                   // y and z of one atom on one code
  const int o = free_atom(1, 1, 0);
  free_atom(1, 1, 1, o);                   // occupancy and Biso on one code
  const int s = free_global(1);
  free_global(Phase_Param_Index(1, Ph_Size), s);
  Set_Param_Free_Status();
  const auto& f = Atom_Param_Free[0];
  EXPECT_TRUE(f[0][2]);
  EXPECT_FALSE(f[1][2]);
  EXPECT_TRUE(f[1][3]);
  EXPECT_FALSE(f[1][4]);
  EXPECT_TRUE(f[0][0]);
  EXPECT_TRUE(f[0][1]);
  EXPECT_FALSE(f[1][0]);  // code 0
  EXPECT_TRUE(Global_Param_Free[0]);
  EXPECT_FALSE(Global_Param_Free[static_cast<std::size_t>(Phase_Param_Index(1, Ph_Size) - 1)]);
  EXPECT_FALSE(Global_Param_Free[1]);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LsqSetup, ListingsMatchTheGoldenFile) {
  Pattern_In p;
  p.npts = 10;
  Phase_In ph = rutile_iso();
  setup_job(p, {ph});
  auto& run = prd::Pdf_Run_Data;
  run.phases[0].title = "Rutile test";
  run.cfl_lines = text_of({"lsq_conditions", "boxp 5", "corrmax 40", "tol 0.0001", "maxcyc 300", "end",
                           "GVARY scalef qdamp", "GVARY cell", "VARY xyz O1", "VARY biso Ti1 O1"});
  run.restr_given = {false};
  run.restr_lines = {{}};
  bool ok = false;
  std::string out;
  runtime::Connect_Unit_To_Memory(31);
  ASSERT_EQ(run_caught([&] { Read_Lsq_Setup(ok, std::optional<int>(31), nullptr, nullptr); }, out), -1) << out;
  const std::string listing = runtime::Memory_Unit_Output(31);
  runtime::Close_Unit(31);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Pdf_Lsq_Control.free_params, 7);
  const std::string golden = std::string(QV_TEST_DATA_DIR) + "/lsq_setup.golden";
  if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(golden) << listing;
  EXPECT_EQ(listing, slurp(golden));
}

}  // namespace
}  // namespace qv::pdf_engine::testing
