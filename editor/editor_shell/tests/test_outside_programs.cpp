// The outside programs through recording stand-ins on PATH: the argument
// vector and working directory of each start, a program that is missing,
// the job's files shown, the model shown unsaved, and the tools' words.
#include <chrono>
#include <thread>

#include "editor/editor_shell/tests/shell_fixture.h"
#include "platform/guikit/session_table.h"

using namespace shell_test;
namespace guikit = qv::guikit;

namespace {

using Argv = std::vector<std::string>;

// Each start: the working directory, then the argument vector.
std::vector<Argv> records(const fs::path& log) {
  std::vector<Argv> out;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    Argv a;
    std::size_t start = 0;
    for (;;) {
      const auto sep = line.find('\x1f', start);
      a.push_back(line.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
      if (sep == std::string::npos) break;
      start = sep + 1;
    }
    out.push_back(a);
  }
  return out;
}

// The question's box, titled as a box's title is kept: 80 characters.
std::string question() {
  std::string title = qv::editor_shell::Run_Question_Title;
  title.resize(80, ' ');
  return "expect-box \"" + title + "\"\n";
}

}  // namespace

class Outside : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    h->set_runner(guikit::Runner_Mode::Spawn);
    bin = dir / "bin";
    fs::create_directories(bin);
    for (const char* name : {"zq2k", "myedit", "gtoluvern", "VLumeria", "my tool"}) fs::copy_file(QV_FAKE_PROGRAM, bin / name);
    old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    log = dir / "log";
    setenv("FAKE_LOG", log.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("FAKE_LOG");
    Shell::TearDown();
  }
  // The records once `n` programs have started (those not waited for run
  // beside the editor).
  std::vector<Argv> wait_for(std::size_t n) {
    for (int i = 0; i < 100 && records(log).size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return records(log);
  }
  fs::path bin, log;
  std::string old_path;
};

TEST_F(Outside, RefinementProgramOnTheJob) {
  const fs::path jobs = dir / "jobs";
  write_job(jobs / "my job.pcr");
  const std::string job = (jobs / "my job.pcr").string();
  // No data file beside the job and Job 0: the data chooser.
  run({job}, "command 40013\nanswer-file \"" + (jobs / "run 1.dat").string() + "\"\n" + question() +
                 "answer-box no\ncommand 40005\n");
  auto r = records(log);
  ASSERT_EQ(r.size(), 1u);
  // The refinement program is the file found for its name (here on PATH).
  EXPECT_EQ(r[0], (Argv{fs::canonical(jobs).string(), (bin / "zq2k").string(), "my job", "run 1"}));
  // Saved before the run; the question says how the run ended.
  EXPECT_TRUE(es::Editor_Shell_State.Saved_Since_Load);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("zq2k my job ended with status 0: the run reached its final "
                                                       "output\\r\\n\\r\\nRe-load PCR File?"));

  // A calculation job: no data chooser, no data name.
  fs::remove(log);
  write_job(jobs / "my job.pcr", {.job = 3});
  h.reset();
  es::Reset_Editor_Shell_State();
  h = std::make_unique<qv::guikit_session::test::Harness>(vigol_resources());
  h->set_runner(guikit::Runner_Mode::Spawn);
  run({job}, "command 40013\n" + question() + "answer-box no\ncommand 40005\n");
  r = records(log);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (Argv{fs::canonical(jobs).string(), (bin / "zq2k").string(), "my job"}));
}

TEST_F(Outside, MissingProgramIsNamedAndTheQuestionFollows) {
  write_job(work / "job.pcr", {.job = 3});
  write(dir / "home" / ".zqs" / "vigol.set", "  Quorvane = no_such_refiner\n");
  run({"job.pcr"}, "command 40013\n" + question() + "answer-box no\ncommand 40005\n");
  // The question itself names the program and the places looked in.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "The program no_such_refiner could not be started: no_such_refiner is not beside this program ("));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Re-load PCR File?"));
}

// What the question shows of a run: the status and its meaning, the last
// Chi2 of each pattern, the error line of a failed run.
TEST(RefinementOutcome, StatusChi2AndTheErrorLine) {
  const auto exited = [](int status) {
    qv::os::Run_Result r;
    r.outcome = qv::os::Run_Outcome::Exited;
    r.exit_status = status;
    return r;
  };
  qv::os::Run_Result signalled;
  signalled.outcome = qv::os::Run_Outcome::Signalled;
  signalled.signal = 9;
  qv::os::Run_Result not_started;
  not_started.reason = "zq2k: Permission denied";
  const std::string cycles =
      " => R-Factors:   12.3      15.6     Chi2:   4.56     DW-Stat.:   0.8000   Patt#:  1\n"
      " => Expected :           7.31                          1.9000\n"
      " => R-Factors:   10.1      12.2     Chi2:   2.43     DW-Stat.:   1.2000   Patt#:  1\r\n";
  const std::string two = cycles + " => R-Factors:   9.1      11.0     Chi2:   1.98     DW-Stat.:   1.3000   Patt#:  2\n";
  const struct {
    const char* what;
    qv::os::Run_Result r;
    std::string output, errors, want;
  } cases[] = {
      {"final output", exited(0), cycles, "",
       "zq2k job ended with status 0: the run reached its final output\r\nFinal Chi2: 2.43"},
      {"two patterns", exited(0), two, "",
       "zq2k job ended with status 0: the run reached its final output\r\nFinal Chi2 of pattern 1: 2.43\r\n"
       "Final Chi2 of pattern 2: 1.98"},
      {"a fatal error: the last line of its errors", exited(1), " => Reading the job\n",
       " => Phase  1: Jbt = -4 has no kernel\n\n   \n",
       "zq2k job ended with status 1: a fatal error stopped the run\r\n=> Phase  1: Jbt = -4 has no kernel"},
      {"divergence, no errors: the last line of its output", exited(2), cycles + "  => Singular matrix!!  \n", "",
       "zq2k job ended with status 2: the cycles ended by divergence or a singular matrix\r\nFinal Chi2: 2.43\r\n"
       "=> Singular matrix!!"},
      {"a status of another program", exited(9), "", "", "zq2k job ended with status 9"},
      {"a signal", signalled, "", "", "zq2k job was ended by signal 9"},
      {"not started", not_started, "", "", "zq2k job could not be started: zq2k: Permission denied"},
  };
  for (const auto& c : cases) EXPECT_EQ(sh::Refinement_Run_Outcome("zq2k job", c.r, c.output, c.errors), c.want) << c.what;
}

TEST_F(Outside, JobFilesInTheOutsideEditor) {
  write_job(work / "x.pcr");
  write(work / "x.out", "listing\n");
  write(work / "x_1.out", "listing 1\n");
  write(work / "Unsaved.pcr", "the user's own file\n");
  write(dir / "home" / ".zqs" / "vigol.set", "  Editor = myedit\n");
  run({"x.pcr"}, "expect-menu 40025 enabled\nexpect-menu 40023 enabled\nexpect-menu 40032 greyed\n"
                 "command 40025\ncommand 40037\ncommand 40005\n");
  const auto r = records(log);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (Argv{fs::canonical(work).string(), "myedit", "x.out"}));
  // The unsaved model: a file of its own named Unsaved.pcr, gone afterwards;
  // the user's Unsaved.pcr is not touched.
  ASSERT_EQ(r[1].size(), 3u);
  EXPECT_EQ(fs::path(r[1][2]).filename(), "Unsaved.pcr");
  EXPECT_NE(fs::path(r[1][2]).parent_path(), work);
  EXPECT_FALSE(fs::exists(r[1][2]));
  EXPECT_FALSE(fs::exists(fs::path(r[1][2]).parent_path()));
  EXPECT_EQ(read(work / "Unsaved.pcr"), "the user's own file\n");
  // Showing the unsaved model saves nothing.
  EXPECT_FALSE(es::Editor_Shell_State.Saved_Since_Load);
}

TEST_F(Outside, UnsavedModelInTheKitsWindow) {
  write_job(work / "x.pcr");
  run({"x.pcr"}, R"(
command 40037
close 60001
command 40005
)");
  // The model was written to a file of its own, which the kit's window
  // shows; the job's file is not saved.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("window 60001 opened \"Unsaved.pcr\""));
  EXPECT_EQ(read(work / "x.pcr"), job_text());
}

TEST_F(Outside, ProgramsNotWaitedForAndTools) {
  write(dir / "home" / ".zqs" / "vigol.set", "  Tools Defined = \"my tool\" -x \"a b\" Text= Mine\n");
  run({}, "command 40039\ntoolbar 0 40102\ncommand 40043\ncommand 40005\n");
  auto r = wait_for(3);
  ASSERT_EQ(r.size(), 3u);
  std::sort(r.begin(), r.end(), [](const Argv& a, const Argv& b) { return a[1] < b[1]; });
  // The suite's two by the files found for them, the tool by its words.
  EXPECT_EQ(r[0], (Argv{fs::canonical(work).string(), (bin / "VLumeria").string()}));
  EXPECT_EQ(r[1], (Argv{fs::canonical(work).string(), (bin / "gtoluvern").string()}));
  EXPECT_EQ(r[2], (Argv{fs::canonical(work).string(), "my tool", "-x", "a b"}));
  // One that is nowhere is named with the places looked in.
  fs::remove(bin / "gtoluvern");
  h.reset();
  es::Reset_Editor_Shell_State();
  h = std::make_unique<qv::guikit_session::test::Harness>(vigol_resources());
  h->set_runner(guikit::Runner_Mode::Spawn);
  run({}, "command 40039\nexpect-box \"Error Message\"\nanswer-box ok\ncommand 40005\n");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "The program gtoluvern could not be started: gtoluvern is not beside this program ("));
}

TEST(CommandWords, QuotedPartsAreOneWord) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {{"view.exe", {"view.exe"}},
               {"  a  b ", {"a", "b"}},
               {"\"C:\\Program Files\\v.exe\" \"my file\"", {"C:\\Program Files\\v.exe", "my file"}},
               {"rm -rf $(x); echo", {"rm", "-rf", "$(x);", "echo"}},
               {"\"\"", {""}}};
  for (const auto& c : cases) EXPECT_EQ(sh::Command_Words(c.line), c.words) << c.line;
}
