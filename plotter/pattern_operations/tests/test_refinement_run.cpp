// The refinement run: the scan of the control file, the argument vector,
// and whole runs of recording fakes of zq2k, wzq2k and xterm put first on
// PATH (tests/fakes), started for real by the kit's runner: the vector and
// working directory they receive, the result read back, the .new copy with
// its question, a stale result, names that a shell would have run; the
// same for the fake Kelmora on a CFL file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/pattern_operations/pdf_run.h"
#include "plotter/pattern_operations/refinement_run.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
namespace fs = std::filesystem;
using pattern_test::want;
using Argv = std::vector<std::string>;

// The expected box texts that span two lines are joined with this bare carriage return, not a
// newline, so a text written here with \n would not match.
const std::string CR = "\r";
// The path holds a ".." step, so the tests pass it through fs::canonical before they put it on
// PATH or compare it with a path that the run reports.
const std::string Fakes = std::string(QV_TEST_DATA_DIR) + "/../fakes";
const std::string Ten_Prf = std::string(QV_TEST_DATA_DIR) + "/runs/ten.prf";

// The integer after !Job decides: -3, 2, 3, +2 and -2 need no data file, 1 needs one. A comma or a
// carriage return may end the number, as in "3,1" and "+2\r\n". Text that gives no int,
// 99999999999 among it since it does not fit 32 bits, counts as if the keyword were absent, and
// the answer falls back to true.
TEST(RefinementScan, NeedsADataFileUnlessNpattOrAJobWithoutOne) {
  const struct {
    const char* text;
    bool needs;
  } cases[] = {
      {"title\nNPATT 2\n", false},
      {"1\n2\n3\n4\nNPATT 2\n", true},  // line 5 is not looked at
      {"COMM x\n!Job Npr\n  -3    5\n", false},
      {"!Job\n 2 0\n", false},
      {"!Job\n3,1\n", false},
      {"!Job\r\n+2\r\n", false},
      {"!Job\n  1  5\n", true},
      {"!Job\n-3.0\n", true},  // no integer: as without the keyword
      {"!Job\nabc\n", true},
      {"!Job", true},  // ends early
      {"", true},
      {"!Job\n99999999999\n", true},
      {"1\n!Job\n1\n!Job\n-2\n", false},      // the first Job lets the scan go on
      {"1\n2\n3\n4\n5\n!Job\n-3\n", false},   // the sixth line; its Job line does not count
      {"1\n2\n3\n4\n5\n6\n!Job\n-3\n", true},  // beyond six lines
  };
  for (const auto& c : cases) EXPECT_EQ(po::Control_Text_Needs_Data_File(c.text), want(c.needs)) << c.text;
}

// A console build gets the prefix in front and lprompt behind the data name; a windowed build gets
// neither, and without a data name both get the code alone. The last row traces the splitting: the
// quoted "my term" becomes one element, the blanks after zq2k are dropped, and "a b.dat" stays one
// element although it holds a blank.
TEST(RefinementCommand, ConsoleAndWindowedBuilds) {
  const struct {
    const char *program, *prefix, *data;
    bool windows;
    Argv argv;
  } cases[] = {
      {"zq2k", "cmd /t:0e /c", "run1", true, {"cmd", "/t:0e", "/c", "zq2k", "run1", "run1", "lprompt"}},
      {"zq2k", "cmd /t:0e /c", "run1", false, {"zq2k", "run1", "run1", "lprompt"}},
      {"wzq2k.exe", "xterm -e", "run1", true, {"wzq2k.exe", "run1", "run1"}},
      {"zq2k", "xterm -e", "", false, {"xterm", "-e", "zq2k", "run1"}},
      {"wzq2k", "", "", false, {"wzq2k", "run1"}},
      {"/opt/q/bin/wzq2k", "xterm -e", "", false, {"/opt/q/bin/wzq2k", "run1"}},  // windowed by its file's name
      {"/opt/w/bin/zq2k", "xterm -e", "", false, {"xterm", "-e", "/opt/w/bin/zq2k", "run1"}},
      {"zq2k  ", "\"my term\" -x", "a b.dat", false, {"my term", "-x", "zq2k", "run1", "a b.dat", "lprompt"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(po::Refinement_Command(c.program, c.prefix, "run1", c.data, c.windows), want(c.argv)) << c.program;
}

// One started program as the fakes log it.
struct Call {
  std::string prog;
  Argv args;
  std::string cwd;
};

// Every test here starts real processes, so what they do is steered through environment variables
// and read back from a log in the scratch directory. These variables and the plotter's settings
// are global to the test process; SetUp therefore sets each one again and does not rely on what
// the previous test left.
struct Runs : pattern_test::Commands {
  std::string log, old_path;
  void SetUp() override {
    Commands::SetUp();
    h.set_runner(qv::guikit::Runner_Mode::Spawn);
    log = (scratch / "fake.log").string();
    // getenv gives a null pointer when PATH is unset, and a std::string must not be built from
    // that, hence the second look.
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The fakes come first so that they win over an installed program of the same name; the old
    // path stays behind them for whatever else the started programs need.
    setenv("PATH", (fs::canonical(Fakes).string() + ":" + old_path).c_str(), 1);
    setenv("QV_FAKE_LOG", log.c_str(), 1);
    setenv("QV_FAKE_PRF", Ten_Prf.c_str(), 1);
    // Other tests of this fixture set the suffix and the exit status, and setenv outlives a test;
    // left alone, a status of 1 would reach the next run.
    unsetenv("QV_FAKE_SUFFIX");
    unsetenv("QV_FAKE_STATUS");
    auto& env = ps::Plot_Preferences.environment;
    env.refinement_program = "zq2k";
    env.console_prefix = "xterm -e";
    ps::Plotter_Configuration.Last_PCR_File = "";
    // The record of the last run is shared too; a data file remembered from an earlier test would
    // otherwise satisfy the check on last_data_file.
    po::Refinement_Run = {};
  }
  // Only PATH is put back. The QV_FAKE_ variables stay set until the next SetUp overwrites or
  // removes them.
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    Commands::TearDown();
  }
  // Makes the parent directories first and replaces an existing file. Binary mode keeps the bytes
  // as given, so that contents can be compared exactly.
  static void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
  // also proves that the file is there.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Rebuilds the calls from the log. A prog= line starts a fresh record, arg= and cwd= lines fill
  // it, and only the line "end" adds it to the result, so a record cut short is not returned.
  // Without a log the result is empty, which the tests read as "nothing was started".
  std::vector<Call> calls() const {
    std::vector<Call> out;
    std::ifstream in(log);
    std::string line;
    Call c;
    while (std::getline(in, line)) {
      if (line.rfind("prog=", 0) == 0) c = Call{line.substr(5), {}, {}};
      else if (line.rfind("arg=", 0) == 0) c.args.push_back(line.substr(4));
      else if (line.rfind("cwd=", 0) == 0) c.cwd = line.substr(4);
      else if (line == "end") out.push_back(c);
    }
    return out;
  }
  // Starts from false, so a true result can only have been set by the run itself. The answers to
  // its choosers and boxes must be scripted before this call.
  bool run() {
    bool failed = false;
    po::Run_Refinement_Program(failed);
    return failed;
  }
};

TEST_F(Runs, ConsoleBuildThroughTheTerminalInTheControlFileDirectory) {
  const fs::path dir = scratch / "jobs";
  write(dir / "run1.pcr", "COMM rutile\n!Job Npr\n   1   5\n");
  write(dir / "run1.dat", "data\n");
  h.script().answer_file((dir / "run1.pcr").string());
  EXPECT_FALSE(run());
  const auto c = calls();
  // Two records, in the order in which they were completed: the terminal, then the zq2k that it
  // started. An assertion and not an expectation, because both elements are indexed below.
  ASSERT_EQ(c.size(), 2u) << read(log);
  EXPECT_EQ(c[0].prog, "xterm");
  // The refinement program is the file found for its name (here on PATH).
  EXPECT_EQ(c[0].args, want(Argv{"-e", fs::canonical(Fakes).string() + "/zq2k", "run1", "run1", "lprompt"}));
  // A process reports its working directory with symbolic links resolved, and the scratch
  // directory may be reached through one; canonical makes both sides comparable.
  EXPECT_EQ(c[0].cwd, fs::canonical(dir).string());
  EXPECT_EQ(c[1].prog, "zq2k");
  EXPECT_EQ(ps::nperfiles, want(1));
  EXPECT_EQ(ps::Profile_Pattern(1).npts, 20);
  // The control file is remembered by its name alone, the data file on the next line with its
  // whole path.
  EXPECT_EQ(std::string(ps::Plotter_Configuration.Last_PCR_File.trimmed()), "run1.pcr");
  EXPECT_EQ(po::Refinement_Run.last_data_file, (dir / "run1.dat").string());
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Runs, DataFileArgumentAndResultName) {
  // The windowed build; .dat before .int; NPATT and Job -3 without data
  // file (NPATT's result the code followed by "_1.prf"); a chosen data file;
  // a cancelled data-file choice runs nothing.
  const std::string zq2k = fs::canonical(Fakes).string() + "/zq2k";
  // One row is one run in an emptied directory: the files laid out, the answers of the choosers,
  // and what must come of it. argv holds the program that was started first followed by its
  // arguments; an empty argv means that nothing may start.
  const struct {
    const char* what;
    const char* program;
    const char* pcr;
    std::vector<const char*> data_files;
    const char* chosen;  // "" cancels the chooser, nullptr: no chooser
    // The ending that the fake gives its result. The NPATT row uses "_1.prf", so the profile is
    // only loaded if the run looks for run1_1.prf and not for run1.prf.
    const char* suffix;
    bool failed;
    Argv argv;
    const char* last_data;
  } cases[] = {
      {"windowed", "wzq2k", "!Job\n1\n", {"run1.dat"}, nullptr, ".prf", false, {"wzq2k", "run1", "run1"}, "run1.dat"},
      {".dat and .int", "zq2k", "!Job\n1\n", {"run1.int", "run1.dat"}, nullptr, ".prf", false,
       {"xterm", "-e", zq2k, "run1", "run1", "lprompt"}, "run1.dat"},
      {".int", "zq2k", "!Job\n1\n", {"run1.int"}, nullptr, ".prf", false,
       {"xterm", "-e", zq2k, "run1", "run1", "lprompt"}, "run1.int"},
      {"NPATT", "zq2k", "multi\n NPATT 2 1 1\n", {}, nullptr, "_1.prf", false, {"xterm", "-e", zq2k, "run1"}, ""},
      {"Job -3", "wzq2k", "t\n!Job\n-3\n", {}, nullptr, ".prf", false, {"wzq2k", "run1"}, ""},
      {"chosen", "zq2k", "!Job\n1\n", {"other/pat 1.xy"}, "other/pat 1.xy", ".prf", false,
       {"xterm", "-e", zq2k, "run1", "pat 1.xy", "lprompt"}, "other/pat 1.xy"},
      {"cancelled", "zq2k", "!Job\n1\n", {}, "", ".prf", true, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a clean directory: a run1.dat left by the row before would be found, and the
    // rows for ".int", "chosen" and "cancelled" would never get to their own case. The log goes as
    // well, because calls_made[0] has to be this row's first record.
    fs::remove_all(scratch / "w");
    fs::remove(log);
    ps::nperfiles = 0;
    po::Refinement_Run = {};
    const fs::path dir = scratch / "w";
    write(dir / "run1.pcr", c.pcr);
    for (const char* d : c.data_files) write(dir / d, "x\n");
    ps::Plot_Preferences.environment.refinement_program = c.program;
    setenv("QV_FAKE_SUFFIX", c.suffix, 1);
    h.script().answer_file((dir / "run1.pcr").string());
    // The first answer picks the control file; a second one is scripted only for rows without
    // run1.dat and run1.int, where the run has to ask. A null pointer in chosen means no second
    // chooser, which is why it is tested before the character it points to.
    if (c.chosen && *c.chosen) h.script().answer_file((dir / c.chosen).string());
    if (c.chosen && !*c.chosen) h.script().cancel_file();
    EXPECT_EQ(run(), c.failed);
    const auto calls_made = calls();
    if (c.argv.empty()) {
      EXPECT_TRUE(calls_made.empty());
    } else {
      ASSERT_FALSE(calls_made.empty());
      // Puts the program in front of its arguments, so that one comparison also shows whether the
      // terminal was used: "wzq2k" is started directly, "zq2k" behind "xterm".
      Argv got{calls_made[0].prog};
      got.insert(got.end(), calls_made[0].args.begin(), calls_made[0].args.end());
      EXPECT_EQ(got, want(c.argv));
      EXPECT_EQ(ps::nperfiles, 1);
    }
    // Rows that run without a data file, and the cancelled one, must leave the record empty. The
    // chosen row keeps the full path here, while its argument above is only "pat 1.xy".
    EXPECT_EQ(po::Refinement_Run.last_data_file, *c.last_data ? (dir / c.last_data).string() : "");
    EXPECT_TRUE(h.passed()) << h.report();
  }
}

// If a shell ever parsed these names, the parts $(touch x) and `touch y` would be run and leave
// files x and y behind. The quotes, the blank and the semicolon would in addition split or break
// the command line.
TEST_F(Runs, NamesWithShellCharactersArePlainBytes) {
  const std::string odd = "d i'r;\"$(touch x)`touch y`";
  const std::string code = "r b\"c;$(touch x)'";
  const fs::path dir = scratch / odd;
  write(dir / (code + ".pcr"), "!Job\n1\n");
  write(dir / (code + ".dat"), "x\n");
  h.script().answer_file((dir / (code + ".pcr")).string());
  EXPECT_FALSE(run());
  const auto c = calls();
  ASSERT_EQ(c.size(), 2u);
  // The second record is zq2k itself, behind the terminal: the name must arrive as one unchanged
  // argument even after passing through xterm.
  EXPECT_EQ(c[1].args, want(Argv{code, code, "lprompt"}));
  EXPECT_EQ(c[1].cwd, fs::canonical(dir).string());
  EXPECT_EQ(ps::nperfiles, 1);
  // The files would appear in the working directory of whichever shell ran the command, so each
  // directory in question is searched.
  for (const auto& d : {scratch, dir, fs::path(home)}) {
    EXPECT_FALSE(fs::exists(d / "x")) << d;
    EXPECT_FALSE(fs::exists(d / "y")) << d;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Runs, NewFileReplacesADifferentControlFileOnlyWhenTheUserSaysSo) {
  const fs::path dir = scratch / "n";
  write(dir / "run1.new", "!Job\n1\nnew\n");
  write(dir / "run1.pcr", "!Job\n1\nkept\n");
  write(dir / "run1.dat", "x\n");
  const std::string ask = "The file exist," + CR + "Do you want overwrite it?";
  // No: nothing runs, the control file stays.
  h.script().answer_file((dir / "run1.new").string()).expect_box("Over Write this file?", ask).answer_box(2);
  // Answer 2 is No, answer 1 is Yes. A refusal counts as a failed run although no program was
  // started.
  EXPECT_TRUE(run());
  EXPECT_EQ(read(dir / "run1.pcr"), want("!Job\n1\nkept\n"));
  EXPECT_TRUE(calls().empty());
  // Yes: copied, and the run names the code.
  h.script().answer_file((dir / "run1.new").string()).expect_box("Over Write this file?", ask).answer_box(1);
  EXPECT_FALSE(run());
  EXPECT_EQ(read(dir / "run1.pcr"), "!Job\n1\nnew\n");
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[1].args, Argv({"run1", "run1", "lprompt"}));
  // The same contents: no question.
  h.script().answer_file((dir / "run1.new").string());
  // The Yes above made run1.pcr equal to run1.new, so this third run finds nothing to ask about
  // and the script holds no box for it.
  EXPECT_FALSE(run());
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Runs, FailuresLeaveTheListAsItWas) {
  const fs::path dir = scratch / "f";
  write(dir / "run1.pcr", "!Job\n1\n");
  write(dir / "run1.dat", "x\n");
  const std::string pcr = (dir / "run1.pcr").string();
  const struct {
    const char* what;
    const char* program;
    const char* prf;  // what the fake leaves ("" nothing)
    const char* status;
    bool old_prf;  // a run1.prf of an earlier run
    // The first row's text has a second line because the status was 1; with status 0 the same
    // missing result gives the first line alone.
    std::string box;
  } cases[] = {
      {"stale result, exit 1", "zq2k", "", "1", true, "PRF File not found" + CR + "zq2k ended with exit status 1"},
      {"no result", "zq2k", "", "0", false, "PRF File not found"},
      {"not a profile", "zq2k", "bad", "0", false, "Unknown PRF Format"},
      {"absent program", "zq2k-missing", "", "0", false, ""},
  };
  const fs::path bad = scratch / "bad.prf";
  write(bad, "this is no calculated profile\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "run1.prf");
    if (c.old_prf) {
      // The old result is a well-formed profile. Were it read, the list would grow to 1 and the
      // run would look successful, so the box must report that no result was found.
      fs::copy_file(Ten_Prf, dir / "run1.prf");
      // Dated an hour back, the file is clearly older than the run, even on a file system with
      // coarse time stamps.
      fs::last_write_time(dir / "run1.prf", fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    setenv("QV_FAKE_PRF", std::string(c.prf).empty() ? "" : bad.c_str(), 1);
    setenv("QV_FAKE_STATUS", c.status, 1);
    ps::Plot_Preferences.environment.refinement_program = c.program;
    // Without a prefix zq2k is started directly, so the exit status in the first row's box is its
    // own and not that of a terminal around it.
    ps::Plot_Preferences.environment.console_prefix = "";
    h.script().answer_file(pcr).expect_box("Error Message", c.box).answer_box(1);
    EXPECT_EQ(run(), want(true));
    EXPECT_EQ(ps::nperfiles, 0);
  }
  // The row for the absent program gives no box text; that the name was reported is looked up in
  // the transcript instead.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("zq2k-missing"));
  // A full list: the run happens, nothing is read.
  setenv("QV_FAKE_PRF", Ten_Prf.c_str(), 1);
  setenv("QV_FAKE_STATUS", "0", 1);
  ps::Plot_Preferences.environment.refinement_program = "zq2k";
  // Only the count is raised, no profiles are added. That is enough to make the list look full,
  // and the count goes back to 0 below so that nothing later takes those entries for real.
  ps::nperfiles = ps::Max_Profiles;
  h.script().answer_file(pcr).expect_box("Error Message", "The maximum number of profiles has been attained!").answer_box(1);
  EXPECT_TRUE(run());
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  ps::nperfiles = 0;
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Runs, PdfProgramRunsInTheCflDirectoryAndReadsTheGrProfile) {
  // The PDF program is taken from the installation directory, which is why the path expected below
  // starts with the fakes' directory although only the name "Kelmora" is configured.
  ps::Plotter_Configuration.Install_Dir = fs::canonical(Fakes).string();
  ps::Plotter_Configuration.pdf_calc_program = "Kelmora";
  ps::Plot_Preferences.environment.console_prefix = "xterm -e";
  setenv("QV_FAKE_PRF", (std::string(QV_TEST_DATA_DIR) + "/runs/gr.prf").c_str(), 1);
  const fs::path dir = scratch / "pdf work";
  fs::create_directories(dir);
  // Starts from true, so the false expected next must have been set by the run.
  bool failed = true;
  po::Run_PDF_Program((dir / "ni.cfl").string(), failed);
  EXPECT_FALSE(failed);
  auto c = calls();
  ASSERT_EQ(c.size(), 2u);
  // Unlike zq2k, this program gets the file name with its extension, then calcp. The directory is
  // left out of the argument because it is the working directory, checked on the next line.
  EXPECT_EQ(c[0].args, want(Argv{"-e", fs::canonical(Fakes).string() + "/Kelmora", "ni.cfl", "calcp"}));
  EXPECT_EQ(c[1].cwd, fs::canonical(dir).string());
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_TRUE(fs::exists(dir / "ni.prf"));

  // A name without "." reads name + ".prf"; a refused file leaves the list.
  po::Run_PDF_Program((dir / "ni").string(), failed);
  EXPECT_FALSE(failed);
  // A second good run adds to the list, from 1 to 2. The refused file below must leave it at 2.
  EXPECT_EQ(ps::nperfiles, 2);
  write(scratch / "bad.prf", "no profile\n");
  setenv("QV_FAKE_PRF", (scratch / "bad.prf").c_str(), 1);
  h.script().expect_box("Error Message", "Unknown PRF Format").answer_box(1);
  po::Run_PDF_Program((dir / "cu.cfl").string(), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ps::nperfiles, 2);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
