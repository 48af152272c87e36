// Trevalon's driver run in-process on small jobs: the console, the listing,
// the files and the exit status.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "library/refinement_codes/equal_relations.h"
#include "optimiser_fixture.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"

namespace qv::structure_optimiser {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Thrown by the exit handler to carry the exit status out of the driver. Unwinding the stack this
// way lets a stop deep inside the run end only that run and not the test process.
struct Stopped {
  int status;
};

// The status stays -1 if the driver returns without passing through the stop path, which keeps
// such a return distinct from a reported exit status.
struct Run_Result {
  int status = -1;
  std::string console;
};

// Runs the driver with `args` (after the program name) and `input` on the
// console; the stop path returns here through the exit handler.
Run_Result run_trevalon(std::vector<std::string> args, const std::string& input = "\n") {
  Run_Result r;
  std::vector<std::string> argv{"Trevalon"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<const char*> p;
  // The pointers refer to the strings inside argv, so argv must be complete before this loop and
  // must outlive the run. Adding an argument afterwards could move the strings and leave the
  // pointers dangling.
  for (const auto& a : argv) p.push_back(a.c_str());
  runtime::Set_Command_Arguments(static_cast<int>(p.size()), p.data());
  // Unit 5 is the keyboard and unit 6 the screen. The default input of one line break answers the
  // "Press <Enter> to finish" wait at the end of a run.
  runtime::Connect_Unit_To_Memory(5, input);
  runtime::Connect_Unit_To_Memory(6);
  // This count is global and outlives a run. Since several runs share one process, it has to be
  // put back by hand, or a second run would start from the relations of the first.
  refinement_codes::Num_Constraint_Relations = 0;  // 0 when the program starts
  runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
  try {
    Structure_Optimiser_Main();
  } catch (const Stopped& s) {
    r.status = s.status;
  }
  // The handler is removed as soon as the run is over, because a Stopped thrown later would find
  // no matching catch.
  runtime::Set_Exit_Handler({});
  // The console text is fetched while unit 6 is still connected, before the units are closed for
  // the next run.
  r.console = runtime::Memory_Unit_Output(6);
  runtime::Close_Unit(6);
  runtime::Close_Unit(5);
  return r;
}

// Builds a complete job around `extra`, which must end with a line break because SIM_ANN follows
// it directly; `algor` must not, as one is added. The second number of the ALGOR_T line is the
// number of configurations. The fixed SEEDVAL makes a random start repeatable, which the
// comparison of two runs relies on.
std::string job(const std::string& extra, const std::string& algor = "ALGOR_T  0 1 5 0 0.01") {
  return std::string(zso_structure) + "VARY xyz Zn1 0 1 0.1 1 S1 0 1 0.1 1 O1 0 1 0.1 1\nradi xray\n" + extra +
         "SIM_ANN\nTEMPARM  10.0 0.9 3\n" + algor + "\nSEEDVAL  1\nINITCON  RAN\n";
}

// The copy lands in the current directory under the same name, since the jobs name their data
// files without a path.
void copy_data(const std::string& name) { fs::copy_file(data_file(name), name, fs::copy_options::overwrite_existing); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Driver, CodeWithAndWithoutExtensionRunTheSameJob) {
  Scratch_Dir dir("driver_code");
  copy_data("zso_f.hkl");
  write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS zso_f.hkl\n"));
  const Run_Result a = run_trevalon({"zso"});
  ASSERT_EQ(a.status, Status_Done) << a.console;
  // The first result is kept in memory because the second run writes to the same file name.
  const std::string first = read_file("zso_sol.cfl");
  const Run_Result b = run_trevalon({"zso.cfl"});
  ASSERT_EQ(b.status, Status_Done);
  EXPECT_EQ(read_file("zso_sol.cfl"), first);
  // Only the program's own extension at the end comes off.
  const struct {
    const char *in, *code;
  } codes[] = {{"abc.cfl", "abc"}, {"abc.cfl  ", "abc"}, {"run.v2", "run.v2"}, {"run.v2.cfl", "run.v2"},
               {"abc.cfl.bak", "abc.cfl.bak"}, {"abc.cfl2", "abc.cfl2"}, {".cfl", ".cfl"}};
  // The suffix comes off once and only at the very end, after trailing blanks are ignored:
  // "run.v2.cfl" becomes "run.v2", while "abc.cfl.bak" is left alone. A bare ".cfl" also stays, as
  // cutting it would leave an empty code.
  for (const auto& c : codes) EXPECT_EQ(cut_file_code(c.in), c.code) << c.in;
  for (const char* f : {"zso.out", "zso_sol.cfl", "zso_gen.cif", "zso.vesta"}) EXPECT_TRUE(fs::exists(f)) << f;
  // The scene file needs a KVS_CMD line, which this job does not have.
  EXPECT_FALSE(fs::exists("zso.kvs"));
  EXPECT_TRUE(contains(a.console, "                                         T R E V A L O N\n"));
  EXPECT_TRUE(contains(a.console, " Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES \n Results in File: zso.out\n"));
  EXPECT_TRUE(contains(a.console, "\n => Press <Enter> to finish ...\n"));
  EXPECT_TRUE(contains(read_file("zso_sol.cfl"), "TITLE   Best Configuration found by Simanneal_Gen,  cost="));
  EXPECT_TRUE(contains(read_file("zso.out"), "  CPU-Time: "));
  // The job file itself is never written.
  EXPECT_EQ(read_file("zso.cfl"), job("opti fobs-fcal\nHKL-OBS zso_f.hkl\n"));
}

TEST(Driver, PromptAndItsBlankReply) {
  Scratch_Dir dir("driver_prompt");
  copy_data("zso_f.hkl");
  write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS zso_f.hkl\n"));
  // With no argument the code is read from the console. A reply of blanks and an end of input both
  // end with Status_No_Code, before any listing is opened, although a valid zso.cfl is present.
  const Run_Result blank = run_trevalon({}, "   \n");
  EXPECT_EQ(blank.status, Status_No_Code);
  EXPECT_TRUE(contains(blank.console, " => Code of the file xx.cfl (give xx): "));
  EXPECT_FALSE(fs::exists("zso.out"));
  EXPECT_EQ(run_trevalon({}, "").status, Status_No_Code);  // end of input at the prompt
  // The first line answers the prompt, where the extension is cut just as for an argument; the
  // empty second line answers the wait at the end.
  const Run_Result given = run_trevalon({}, "zso.cfl\n\n");
  EXPECT_EQ(given.status, Status_Done);
  EXPECT_TRUE(fs::exists("zso.out"));
}

TEST(Driver, FailuresEndWithStatusOne) {
  Scratch_Dir dir("driver_failures");
  copy_data("zso_f.hkl");
  std::string many_atoms = "Cell 9 9 9 90 90 90\nSpgr P 1\n";
  // Each of the 27 atoms has x, y and z varied, which makes 81 parameters, one more than the limit
  // of 80. The x values run from 0.11 to 0.37, so no two atoms coincide.
  for (int i = 1; i <= 27; ++i)
    many_atoms += "Atom C" + std::to_string(i) + " C 0." + std::to_string(10 + i) + " 0.2 0.3 0.5 1.0\nVARY xyz C" +
                  std::to_string(i) + " 0 1 0.1 1\n";
  many_atoms += "opti dis-restr\nDFIX 1.5 0.01 C1 C2\nSIM_ANN\nTEMPARM 10 0.9 3\nALGOR_T 0 1 5 0 0.01\n";
  // An empty `cfl` means that no job file is written at all. The rows cover stops at different
  // stages: finding the job, reading the annealing conditions, loading the data and building the
  // state vector.
  const struct {
    const char* what;
    std::string cfl;
    const char* console;
  } cases[] = {
      {"no job file", "", " File: zso.cif (or .cfl) does'nt exist!"},
      {"no SIM_ANN", std::string(zso_structure) + "opti fobs-fcal\nHKL-OBS zso_f.hkl\nradi xray\n",
       " => Error setting Simulated Annealing conditions\n => No Simulated Annealing conditions in input file"},
      // Without a usable intensity file and no other term: nothing to optimise.
      {"no hkl file", job("opti fobs-fcal\nHKL-OBS none.hkl\n"),
       " => No hkl-file (or wrong name!) has been provided! \n => No cost function is active: nothing to optimise"},
      {"unreadable profile", job("opti powder_profile\nHKL-OBS zso_f.hkl\nPROFILE-OBS bad.spr\n"),
       " => Error reading powder profile file\nbad.spr: line 2: the number of points"},
      {"weighted profile without points to spare",
       job("opti powder_wprofile\nHKL-OBS zso_f.hkl\nWEIGHT 0\nPROFILE-OBS tiny.spr\n"),
       " => Number of profile points (N) must exceed the number of refinable parameters (P)"},
      {"81 parameters", many_atoms,
       " => Error setting Simulated Annealing State Vector\n => Too many parameters! Simulated Anneling module "
       "limited to   80 parameters"},
  };
  // The second line should begin with the number of points; a word there makes the reader name
  // both the file and the line.
  write_file("bad.spr", " title\n many points\n");
  // One profile point stands against the nine coordinates that job() asks to vary, so N - P, the
  // divisor of the weighted profile cost, would not be positive.
  write_file("tiny.spr", " t\n 1 247 x\n 3\n 4\n 1 1 1 1 10.0 1.0 0 0 20.0\n                            1.0000\n");
  for (const auto& c : cases) {
    // The job of the previous row is removed first, so that no row can run on a file left over
    // from another.
    fs::remove("zso.cfl");
    if (!c.cfl.empty()) write_file("zso.cfl", c.cfl);
    const Run_Result r = run_trevalon({"zso"});
    EXPECT_EQ(r.status, Status_Failed) << c.what << "\n" << r.console;
    EXPECT_TRUE(contains(r.console, c.console)) << c.what << "\n" << r.console;
  }
  // A value NaN or infinite in the intensity file stops the run, naming the
  // file, the line and the field (before, NaN gave "sum to zero", Inf a
  // cost without a finite value, NaN in sigma a run ending well).
  for (const char* bad : {"  1  1  0    NaN   2.0\n", "  1  1  0    Inf   2.0\n", "  1  1  0   50.0   nan\n"}) {
    write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS bad.hkl\n"));
    write_file("bad.hkl", std::string("  0  2  1   120.0   2.0\n") + bad);
    const Run_Result b = run_trevalon({"zso"});
    EXPECT_EQ(b.status, Status_Failed) << bad << b.console;
    // The search is case-sensitive on purpose: only the sample with the bad sigma spells it "nan",
    // while the Fobs samples use "NaN" and "Inf".
    const std::string field = std::string(bad).find("nan") != std::string::npos ? "sigma" : "Fobs";
    EXPECT_TRUE(contains(b.console, " => Error reading observations\nbad.hkl: line 2: " + field + " is not a finite number"))
        << b.console;
  }
  // The intensity reader's failure stops at once, without the wait.
  write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS zso.int\n"));
  // The third line has a word where the wavelength is expected.
  write_file("zso.int", "title\nline\n wavelength\n");
  const Run_Result r = run_trevalon({"zso"});
  EXPECT_EQ(r.status, Status_Failed);
  EXPECT_TRUE(contains(r.console, " => Error reading observations\nzso.int: line 3: the wavelength"));
  EXPECT_FALSE(contains(r.console, "Press <Enter>"));
}

// A missing intensity file is fatal only when no other term is left. Here the job has no HKL-OBS
// line, the Fobs term is switched off with weight 0, and the distance restraint carries the run to
// its normal end.
TEST(Driver, MissingIntensityFileLeavesTheOtherTerms) {
  Scratch_Dir dir("driver_no_hkl");
  write_file("zso.cfl", job("opti fobs-fcal 1 dis-restr 1\nDFIX 2.0 0.02 Zn1 O1\n"));
  const Run_Result r = run_trevalon({"zso"});
  EXPECT_EQ(r.status, Status_Done) << r.console;
  EXPECT_TRUE(contains(r.console, " => No hkl-file (or wrong name!) has been provided! "));
  // The global state can still be inspected after the run, because the stop was an exception and
  // the process went on.
  EXPECT_EQ(Cost_Setup.term_active[1], 0);
  EXPECT_EQ(Cost_Setup.term_weight[1], 0.0f);
  EXPECT_TRUE(contains(read_file("zso.out"), "Final Cost"));
}

// The same rule for the profile: the term is dropped with a message, the reflections are still
// read and used, and no .prf file is written for a term that is off.
TEST(Driver, MissingProfileFileLeavesTheOtherTerms) {
  Scratch_Dir dir("driver_no_spr");
  copy_data("zso_f.hkl");
  write_file("zso.cfl", job("opti fobs-fcal 1 powder_profile 1\nHKL-OBS zso_f.hkl\nPROFILE-OBS none.spr\n"));
  const Run_Result r = run_trevalon({"zso"});
  EXPECT_EQ(r.status, Status_Done) << r.console;
  EXPECT_TRUE(contains(r.console, " => Observations read from zso_f.hkl: 247\n")) << r.console;
  EXPECT_TRUE(contains(r.console, " => No profile-file (or wrong name!) has been provided! "));
  EXPECT_EQ(Cost_Setup.term_active[10], 0);
  EXPECT_FALSE(fs::exists("zso.prf"));
}

TEST(Driver, BondValenceExclusionsAndTheAntiBumpListing) {
  Scratch_Dir dir("driver_bvs");
  const std::string charged =
      "Cell   5.6000   7.3000   8.9000  90.000  90.000  90.000\nSpgr   P 21 21 21\n"
      "Atom  Zn1  Zn    0.1200   0.3100   0.0700  0.78957  1.0 0.0  2.0\n"
      "Atom  S1   S     0.4100   0.1800   0.3300  0.78957  1.0 0.0  6.0\n"
      "Atom  O1   O     0.2700   0.6200   0.2100  0.78957  1.0 0.0 -2.0\n"
      "VARY xyz O1 0 1 0.1 1\ndamin Zn O 1.9 6\ndamin O O 2.2 8\nopti bond-valence 1 anti_bump 1\n"
      "SIM_ANN\nTEMPARM 10 0.9 3\nALGOR_T 0 1 5 0 0.01\nSEEDVAL 2\n";
  // The BVS_RESTR line needs one number per atom, and a 1 leaves that atom out. Two numbers for
  // three atoms count as no line, so nothing is excluded.
  const struct {
    const char* line;
    std::array<float, 3> want;
  } cases[] = {{"BVS_RESTR 0 1 0 ! S1 left out\n", {0, 1, 0}}, {"BVS_RESTR 1 1\n", {0, 0, 0}}, {"", {0, 0, 0}}};
  for (const auto& c : cases) {
    write_file("zso.cfl", charged + c.line);
    const Run_Result r = run_trevalon({"zso"});
    ASSERT_EQ(r.status, Status_Done) << r.console;
    for (int i = 0; i < 3; ++i) {
      // The flag is kept in Free_Var[4] of two separate atom lists, the one of the run and the one
      // used for bond valences, and both must agree.
      EXPECT_EQ(Optimiser_Run.atoms.Atoms[static_cast<std::size_t>(i)].Free_Var[4], c.want[static_cast<std::size_t>(i)]);
      EXPECT_EQ(Cost_Setup.bv_config.Atoms[static_cast<std::size_t>(i)].Free_Var[4], c.want[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(fs::exists("summary.bvs"));
  }
  // The listing read here is that of the last run. With the printed form (dmin/d)**power, a Zn-O
  // pair at 0.95, half its minimal distance of 1.9, would have a repulsion of 2**6 = 64.
  EXPECT_TRUE(contains(read_file("zso.out"),
                       "\n =>   Anti-Bump relations:     2\n => Repulsion of the form: (dmin/d)**power \n \n"
                       "   N.A-Bump   Minimal-Distance   Power    Species1  Species2\n"
                       " ===========================================================\n"
                       "      1          1.9000          6         Zn         O \n"
                       "      2          2.2000          8         O          O \n"));
}

TEST(Driver, ResolutionLimitKeepsTheFirstReflectionBeyondIt) {
  Scratch_Dir dir("driver_dmin");
  copy_data("zso_f.hkl");
  for (const float dmin : {1.0f, 1.4f}) {
    write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS zso_f.hkl\nMIN-DSPACING " + std::to_string(dmin) + "\n"));
    const Run_Result r = run_trevalon({"zso"});
    ASSERT_EQ(r.status, Status_Done) << r.console;
    const auto& refl = Optimiser_Run.reflections;
    const float smax = 0.5f / dmin * 1.01f;
    if (dmin == 1.0f) {
      // Nothing beyond 0.505: the lines still show the full count, kept_reflections stays 0.
      EXPECT_EQ(refl.NRef, 247);
      // A count of 0 means that nothing was cut, not that no reflection is left; the number in use
      // is NRef.
      EXPECT_EQ(Optimiser_Run.kept_reflections, 0);
    } else {
      EXPECT_GT(refl.Ref[static_cast<std::size_t>(refl.NRef - 1)].S, smax);
      EXPECT_LE(refl.Ref[static_cast<std::size_t>(refl.NRef - 2)].S, smax);
      EXPECT_EQ(Optimiser_Run.kept_reflections, refl.NRef);
    }
    // Both lines are built with the same edit descriptors as the expected output, so the padding
    // of the count and the four decimals are checked too, on the console and in the listing.
    const std::string lines = "\n" +
                              runtime::Format_Text("(a,i5)", {" => Number of reflections to consider: ", refl.NRef}) +
                              "\n" + runtime::Format_Text("(a,f8.4)", {"    Resolution: ", dmin}) + "\n";
    EXPECT_TRUE(contains(r.console, lines)) << r.console;
    EXPECT_TRUE(contains(read_file("zso.out"), lines));
    // The stored sum must cover just the reflections that were kept. It is added up again in
    // double precision and compared within 0.1 percent, which allows for rounding in a
    // single-precision sum.
    double sum = 0;
    for (int i = 0; i < refl.NRef; ++i) sum += refl.Ref[static_cast<std::size_t>(i)].Fobs;
    EXPECT_NEAR(Observation_Data.observed_sum, sum, 1e-3 * sum);
  }
}

TEST(Driver, ConfigurationsAndLocalOptimisation) {
  Scratch_Dir dir("driver_confs");
  copy_data("zso_f.hkl");
  // One configuration with LOCAL_OPT: the conventional annealing, one _sol file.
  write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS zso_f.hkl\nLOCAL_OPT\n"));
  ASSERT_EQ(run_trevalon({"zso"}).status, Status_Done);
  EXPECT_TRUE(fs::exists("zso_sol.cfl"));
  EXPECT_FALSE(fs::exists("zso_sol01.cfl"));
  EXPECT_TRUE(contains(read_file("zso.out"), "Conventional SAnn single configuration"));
  // Thirty configurations: thirty files, each titled with its own cost.
  fs::remove("zso_sol.cfl");
  write_file("zso.cfl", job("opti fobs-fcal\nHKL-OBS zso_f.hkl\n", "ALGOR_T  0 30 5 0 0.01"));
  ASSERT_EQ(run_trevalon({"zso"}).status, Status_Done);
  for (int l = 1; l <= 30; ++l) {
    // The file name pads the number with a zero, as in zso_sol01.cfl, while the title pads it with
    // a blank, as in "Configuration # 1".
    const std::string name = runtime::Format_Text("(a,i2.2,a)", {"zso_sol", l, ".cfl"});
    ASSERT_TRUE(fs::exists(name)) << name;
    EXPECT_TRUE(contains(read_file(name), runtime::Format_Text("(a,i2,a)", {"TITLE   Configuration #", l,
                                                                            " found by SimAnneal_MultiConf,  cost="})))
        << name;
  }
  EXPECT_FALSE(fs::exists("zso_sol.cfl"));
  // Numbering starts at 1 and ends at the number of configurations, so there is no file 31.
  EXPECT_FALSE(fs::exists("zso_sol31.cfl"));
}

TEST(Driver, WeightLinesBeforeTheProfileLineOnly) {
  Scratch_Dir dir("driver_weight");
  copy_data("zso_f.hkl");
  copy_data("zso.spr");
  // WEIGHT lines count only up to the PROFILE-OBS line, and the last one before it wins. A WEIGHT
  // line that comes later changes nothing, not even `given`. An unreadable value still counts as
  // given but leaves the kind at 0.
  const struct {
    const char* lines;
    bool given;
    int kind;
  } cases[] = {
      {"WEIGHT 1\nWEIGHT 2\nPROFILE-OBS zso.spr\n", true, 2},
      {"WEIGHT 2\nPROFILE-OBS zso.spr\nWEIGHT 1\n", true, 2},
      {"PROFILE-OBS zso.spr\nWEIGHT 1\n", false, 0},
      {"WEIGHT x\nPROFILE-OBS zso.spr\n", true, 0},
  };
  for (const auto& c : cases) {
    write_file("zso.cfl", job(std::string("opti powder_profile\nHKL-OBS zso_f.hkl\n") + c.lines));
    const Run_Result r = run_trevalon({"zso"});
    ASSERT_EQ(r.status, Status_Done) << c.lines << r.console;
    EXPECT_EQ(Optimiser_Run.weight_given, c.given) << c.lines;
    EXPECT_EQ(Optimiser_Run.weight_kind, c.kind) << c.lines;
    EXPECT_TRUE(fs::exists("zso.prf"));
  }
}

TEST(Driver, IndentedKeywordsAndFileNamesAsWritten) {
  Scratch_Dir dir("driver_indented");
  copy_data("zso_f.hkl");
  write_file("restr.dat", "DFIX 2.0 0.02 Zn1 O1\n");
  // All three keywords are indented, and two lines end in a "!" comment that must not reach the
  // file name or the scene commands.
  write_file("zso.cfl", job("opti fobs-fcal 1 dis-restr 1\n   HKL-OBS zso_f.hkl ! the data\n"
                            "  RESTR_FILE restr.dat\n    KVS_CMD  CONN Zn O 0 2.5;POLY Zn ! scene\n"));
  const Run_Result r = run_trevalon({"zso"});
  ASSERT_EQ(r.status, Status_Done) << r.console;
  EXPECT_FALSE(contains(r.console, "No hkl-file"));
  // The names are compared in their own case, as an upper-case copy would miss the file where the
  // file system tells cases apart.
  EXPECT_EQ(Optimiser_Run.hkl_file, "zso_f.hkl");
  EXPECT_EQ(Optimiser_Run.restraint_file, "restr.dat");
  EXPECT_TRUE(Optimiser_Run.restraint_file_used);
  EXPECT_EQ(Optimiser_Run.scene_commands, "CONN Zn O 0 2.5;POLY Zn");
  const std::string kvs = read_file("zso.kvs");
  // Semicolons separate the scene commands, and each goes to the .kvs file on a line of its own.
  // The CONN command also reaches the .vesta file, as a numbered bond line.
  EXPECT_TRUE(contains(kvs, "CONN Zn O 0 2.5\nPOLY Zn\n!\n")) << kvs;
  EXPECT_TRUE(contains(read_file("zso.vesta"), "  1  Zn O 0 2.5  0  1  1  0  1\n"));
  // Only when the name as written is missing, the upper-case one is tried.
  fs::rename("restr.dat", "RESTR.DAT");
  ASSERT_EQ(run_trevalon({"zso"}).status, Status_Done);
  EXPECT_EQ(Optimiser_Run.restraint_file, "RESTR.DAT");
}

// The coordinates of an atom of the result file, by its label.
std::array<float, 3> result_position(const std::string& file, const std::string& label) {
  std::istringstream in(read_file(file));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string key, name, species;
    std::array<float, 3> x{};
    // A line counts only if all six fields can be read, so titles and shorter lines are passed
    // over; the first match is returned.
    if (w >> key >> name >> species >> x[0] >> x[1] >> x[2] && key == "Atom" && name == label) return x;
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with zeros as
  // the position.
  ADD_FAILURE() << "no atom " << label << " in " << file;
  return {};
}

// The site occupancy of an atom of the CIF file, by its label.
float cif_occupancy(const std::string& file, const std::string& label) {
  std::istringstream in(read_file(file));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string name;
    float x = 0, y = 0, z = 0, u = 0, occ = 0;
    // The label is compared before the numbers are read. A line that starts with the right label
    // but is not followed by five numbers, as in another table of the file, is skipped.
    if (w >> name && name == label && w >> x >> y >> z >> u >> occ) return occ;
  }
  ADD_FAILURE() << "no atom " << label << " in " << file;
  return 0;
}

// An atom that starts on a special position: with a random start every
// coordinate its VARY line asks for is searched (the start is a placeholder)
// and the atom counts as a general position; with a given start the site's
// constraints stay, and the console and the listing say which of the
// coordinates asked for they took out. The job is that of a Cu complex in
// P 1 21/c 1 whose Cu1 was put on the inversion centre.
TEST(Driver, SpecialPositionsWithRandomAndGivenStarts) {
  Scratch_Dir dir("driver_special");
  // The text ends without an INITCON line, so each block below can add its own and run the same
  // structure from a random and from a given start.
  const std::string cu_job =
      "Cell 5.10 3.42 5.13 90 99.5 90\nSpgr P 1 21/c 1\n"
      "Atom Cu1 Cu 0.50 0.50 0.50 0.5 1.0\nAtom O1 O 0.25 0.30 0.10 0.5 1.0\n"
      "Atom O2 O 0.70 0.10 0.30 0.5 1.0\nAtom C1 C 0.10 0.80 0.40 0.5 1.0\n"
      "VARY xyz Cu1 0 1 0.1 1 O1 0 1 0.1 1 O2 0 1 0.1 1 C1 0 1 0.1 1\n"
      "VARY biso O1 0 3 0.1 1\nEQUAL B_O1 B_O2\n"
      "opti dis-restr\nDFIX 1.95 0.01 Cu1 O1\nDFIX 1.95 0.01 Cu1 O2\nDFIX 1.40 0.01 O1 C1\n"
      "SIM_ANN\nTEMPARM 10.0 0.9 3\nALGOR_T 0 1 5 0 0.01\nSEEDVAL 1\n";
  const std::string site = " => Cu1 starts on a special position (site symmetry of order 2 at  0.50000  0.50000  0.50000)\n";
  {
    write_file("cu.cfl", cu_job + "INITCON RAN\n");
    const Run_Result r = run_trevalon({"cu"});
    ASSERT_EQ(r.status, Status_Done) << r.console;
    const std::string out = read_file("cu.out");
    // Four atoms with three coordinates make 12, and the B of O1 makes 13. The B of O2 follows it
    // through the EQUAL line and adds no parameter, only the one relation.
    EXPECT_TRUE(contains(out, " => Refinable Parameters:    13\n")) << out;
    EXPECT_TRUE(contains(out, " => Constraints relations:     1\n")) << "the EQUAL line counted once";
    const std::string said = site +
                             " => With the random start its coordinates are searched and the site is not kept: x, y, z"
                             " (a general position of multiplicity 4, its occupancy as written)\n";
    EXPECT_TRUE(contains(r.console, said)) << r.console;
    EXPECT_TRUE(contains(out, said));
    const auto x = result_position("cu_sol.cfl", "Cu1");
    // The three shifts are summed and need only exceed 0.01. This shows that Cu1 really moved,
    // without fixing the result of the search.
    EXPECT_GT(std::fabs(x[0] - 0.5f) + std::fabs(x[1] - 0.5f) + std::fabs(x[2] - 0.5f), 0.01f) << "Cu1 left its start";
    // Occupancy 1 on a general position of P 1 21/c 1: four Cu in the cell,
    // not the 2 of a site of multiplicity 2 that the atom no longer has.
    EXPECT_NEAR(cif_occupancy("cu_gen.cif", "Cu1"), 1.0f, 1e-4f);
  }
  {
    write_file("cu.cfl", cu_job + "INITCON given\n");
    const Run_Result r = run_trevalon({"cu"});
    ASSERT_EQ(r.status, Status_Done) << r.console;
    const std::string out = read_file("cu.out");
    // The inversion centre fixes all three coordinates of Cu1, so 13 falls to 10. The constraint
    // count stays at 1, since what the site takes out is not counted as a relation.
    EXPECT_TRUE(contains(out, " => Refinable Parameters:    10\n")) << out;
    EXPECT_TRUE(contains(out, " => Constraints relations:     1\n")) << "the EQUAL line counted once";
    const std::string said = site +
                             " => Not varied, as its site fixes or ties them: x fixed, y fixed, z fixed (start the atom"
                             " off the site, or use INITCON RAN, to search them)\n";
    EXPECT_TRUE(contains(r.console, said)) << r.console;
    EXPECT_TRUE(contains(out, said));
    const auto x = result_position("cu_sol.cfl", "Cu1");
    // Exact equality is right here: 0.5 has an exact float value, and coordinates that are not
    // varied must come back unchanged.
    EXPECT_EQ(x, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  }
  // Ties and a coordinate the site leaves free, from a given start; an atom
  // on a general position, and one on a special position whose free
  // coordinates alone are asked for, say nothing. With a random start, x
  // alone asked of an atom on a threefold axis takes it off the axis; the
  // free coordinates of a mirror keep it on the mirror.
  const struct {
    const char* group;
    const char* special;  // its position
    const char* vary;     // what is asked of atom A1
    bool random;
    // The first 3 is for B1, which is on a general position; the second number is what remains for
    // A1. On the threefold axis x, y and z move together and leave 1, on the mirror at y = 0.25 x
    // and z leave 2, and at y = 0.27 the atom is off the mirror and keeps all 3.
    int parameters;
    const char* said;     // blank: no line
  } cases[] = {
      {"P 21 3", "0.2 0.2 0.2", "xyz A1 0 1 0.1 1", false, 3 + 1, "y = x, z = x"},
      {"P 1 21/m 1", "0.3 0.25 0.4", "xyz A1 0 1 0.1 1", false, 3 + 2, "y fixed"},
      {"P 1 21/m 1", "0.3 0.25 0.4", "x_A1 0 1 0.1 1 z_A1 0 1 0.1 1", false, 3 + 2, ""},
      {"P 1 21/m 1", "0.3 0.27 0.4", "xyz A1 0 1 0.1 1", false, 3 + 3, ""},
      {"P 21 3", "0.2 0.2 0.2", "x_A1 0 1 0.1 1", true, 3 + 1, "x"},
      {"P 1 21/m 1", "0.3 0.25 0.4", "x_A1 0 1 0.1 1 z_A1 0 1 0.1 1", true, 3 + 2, ""},
  };
  for (const auto& c : cases) {
    // One cell with equal edges and right angles serves both groups: the cubic one requires it,
    // and the monoclinic one allows an angle of 90 degrees.
    write_file("tie.cfl", std::string("Cell 6.1 6.1 6.1 90 90 90\nSpgr ") + c.group + "\nAtom A1 C " + c.special +
                              " 0.5 1.0\nAtom B1 O 0.61 0.12 0.33 0.5 1.0\nVARY " + c.vary +
                              "\nVARY xyz B1 0 1 0.1 1\nopti dis-restr\nDFIX 1.5 0.01 A1 B1\n"
                              "SIM_ANN\nTEMPARM 10.0 0.9 2\nALGOR_T 0 1 5 0 0.01\nSEEDVAL 1\nINITCON " +
                              (c.random ? "RAN" : "given") + "\n");
    const Run_Result r = run_trevalon({"tie"});
    ASSERT_EQ(r.status, Status_Done) << c.group << "\n" << r.console;
    const std::string out = read_file("tie.out");
    // The line break after the number is part of the search text, so the line must end right after
    // the count.
    EXPECT_TRUE(contains(out, runtime::Format_Text("(a,i5)", {" => Refinable Parameters: ", c.parameters}) + "\n"))
        << c.group << " " << c.special << "\n" << out;
    // The start of the message is common to both kinds of start, so its absence shows that neither
    // was printed.
    if (*c.said == 0) {
      EXPECT_FALSE(contains(r.console, "special position")) << c.group << " " << c.special << "\n" << r.console;
    } else {
      // The " (" that closes the list is included so that a short list cannot match the beginning
      // of a longer one: "x" must not be satisfied by "x, y, z".
      const std::string said =
          std::string(c.random ? " => With the random start its coordinates are searched and the site is not kept: "
                               : " => Not varied, as its site fixes or ties them: ") +
          c.said + " (";
      EXPECT_TRUE(contains(r.console, said)) << c.group << "\n" << r.console;
      EXPECT_TRUE(contains(out, said));
    }
  }
}

}  // namespace
}  // namespace qv::structure_optimiser
