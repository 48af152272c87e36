// The control file's commands by script, with the editor's reader and
// writer on small real control files: signs and counts kept through a load
// and a save, Pcr, failed writes, Save As and Close, the reader's messages,
// the change check with times set by the test, and the question before a
// changed job is dropped.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;

namespace {

// Sets the modification time of a file.
void set_time(const fs::path& p, time_t seconds, long nanoseconds) {
  timespec t[2];
  t[0].tv_sec = t[1].tv_sec = seconds;
  t[0].tv_nsec = t[1].tv_nsec = nanoseconds;
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
}

// The yes/no question of the message windows, whose blank title is 80 blanks.
std::string question() { return "expect-box \"" + std::string(80, ' ') + "\"\n"; }

// While it lives, no file of the process grows past 600 bytes: a control
// file's write fails as on a full disk.
struct Full_Disk {
  rlimit old{};
  Full_Disk() {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 600;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~Full_Disk() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
  }
};

std::string copy_of(const std::string& fixture) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/" + fixture, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::file_time_type modified(const fs::path& p) { return fs::last_write_time(p); }

// The test job with a word where the job line's Nph is: the reader refuses
// it, with these lines.
std::string bad_job() {
  std::string t = job_text();
  const std::size_t line = t.find('\n', t.find("!Job")) + 1;
  return t.replace(line, t.find('\n', line) - line, "   0   5   x   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
}
const std::string Bad_Job_Lines =
    "\r FindFMT: invalid character in a numeric field !"
    "\r '0   5   x   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0'"
    "\r ---------^"
    "\r => Please check your input file at line:      3 !";

}  // namespace

TEST_F(Shell, SignsAndCountsKeptThroughLoadAndSave) {
  // Nba -1 and -3 in a job of three patterns, Pcr 2, with its data files.
  for (const char* data : {"pl_multi_a.dat", "pl_multi_b", "pl_multi_b.dat", "pl_multi_c.xy"}) write(work / data, "");
  write(work / "job.pcr", with_field(copy_of("refinement/control_file/tests/data/phases/pl_multi.pcr"), "Pcr", 2));
  run({"job.pcr"}, "command 40008\ncommand 40005\n");
  // In memory Nba carries its sign.
  EXPECT_EQ(em::Pattern_Tables.Nba(1), -1);
  EXPECT_EQ(em::Pattern_Tables.Nba(2), -3);
  std::string saved = read(work / "job.pcr");
  EXPECT_EQ(field_of(saved, "Nba", 1), "-1") << saved;
  EXPECT_EQ(field_of(saved, "Nba", 2), "-3") << saved;
  EXPECT_EQ(field_of(saved, "Pcr"), "1") << saved;
  EXPECT_FALSE(fs::exists(work / "job.new"));
  EXPECT_TRUE(es::Editor_Shell_State.Saved_Since_Load);
  // A phase of two vectors with -k: in memory both vectors of each, the
  // file keeps -2.
  write(work / "k.pcr", copy_of("editor/editor_refinement_dialogs/tests/data/rutile_vectors.pcr"));
  run({"k.pcr"}, "command 40008\ncommand 40005\n");
  EXPECT_EQ(em::Phase_Tables.Nvk(1), 4);
  EXPECT_EQ(em::Phase_Tables.Nvk_Negative(1).trimmed(), "Y");
  saved = read(work / "k.pcr");
  EXPECT_EQ(field_of(saved, "Nvk"), "-2") << saved;
}

TEST_F(Shell, FailedWriteKeepsTheFile) {
  write_job(work / "job.pcr");
  const std::string before = read(work / "job.pcr");
  {
    Full_Disk full;
    run({"job.pcr"}, R"(
press 181 1002
set-text 103 1023 "Changed"
press 103 1
command 40008
expect-box "Error Message"
answer-box ok
command 40005
expect-box ""
answer-box no
)");
  }
  EXPECT_EQ(read(work / "job.pcr"), before);
  EXPECT_FALSE(es::Editor_Shell_State.Saved_Since_Load);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("job.pcr is left as it was"));
}

TEST_F(Shell, TheEditorsOwnWriterSavesTheModel) {
  write_job(work / "job.pcr");
  run({"job.pcr"}, R"(
command 40008
command 40005
)");
  const std::string saved = read(work / "job.pcr");
  EXPECT_EQ(saved.rfind("COMM A job\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut"), std::string::npos);
}

TEST_F(Shell, SaveAsCancelledSavesUnderTheOldName) {
  write_job(work / "job.pcr", {.title = "COMM Old"});
  run({"job.pcr"}, R"(
press 181 1002
set-text 103 1023 "New title"
press 103 1
command 40009
answer-file cancel
command 40005
)");
  EXPECT_EQ(read(work / "job.pcr").rfind("COMM New title\n", 0), 0u);
  // Save As does not count as a Save: Close and Run save again.
  EXPECT_FALSE(es::Editor_Shell_State.Saved_Since_Load);
}

TEST_F(Shell, CloseANeverSavedJob) {
  run({}, R"(
command 40006
command 40041
answer-file cancel
expect-state 181 1002 disabled
expect-menu 40008 greyed
command 40005
)");
  EXPECT_TRUE(fs::is_empty(work));  // nothing written
  EXPECT_TRUE(es::Editor_Shell_State.Job_Path.empty());
}

TEST_F(Shell, OpenChoosesAJobInAnotherDirectory) {
  write_job(dir / "w" / "a.b.pcr", {.title = "COMM Chosen"});
  const std::string chosen = (dir / "w" / "a.b.pcr").string();
  run({}, "command 40007\nanswer-file \"" + chosen + "\"\ncommand 40005\n");
  EXPECT_EQ(es::Editor_Shell_State.Job_Path, (dir / "w" / "a.b").string());
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Chosen");
}

// A refused file: the box names the file before the reader's lines (which
// name the line), and what was read of it is no job: Save is greyed and no
// file is left to save to.
TEST_F(Shell, ReaderMessagesShownJoined) {
  write(work / "job.pcr", bad_job());
  qv::runtime::Set_Command_Arguments(2, std::vector<const char*>{"ViGOL", "job.pcr"}.data());
  h->script()
      .expect_box("Error Message", "The control file job.pcr could not be read:" + Bad_Job_Lines)
      .answer_box(1)
      .expect_state(181, 1002, "disabled")
      .expect_menu(40008, {"greyed"})
      .command(40005);
  EXPECT_EQ(sh::Control_File_Editor_Main(), 0);
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_TRUE(es::Editor_Shell_State.Job_Path.empty());
}

// A job open when another file is refused: the refused file is no job, and
// Save can write neither file.
TEST_F(Shell, ARefusedOpenLeavesNothingToSave) {
  write_job(work / "good.pcr");
  write(work / "bad.pcr", bad_job());
  const std::string bad = read(work / "bad.pcr"), good = read(work / "good.pcr");
  const auto good_time = modified(work / "good.pcr");
  run({"good.pcr"}, "command 40007\nanswer-file \"" + (work / "bad.pcr").string() +
                        "\"\nexpect-box \"Error Message\"\nanswer-box ok\nexpect-menu 40008 greyed\ncommand 40005\n");
  EXPECT_EQ(read(work / "bad.pcr"), bad);
  EXPECT_EQ(read(work / "good.pcr"), good);
  EXPECT_EQ(modified(work / "good.pcr"), good_time);
}

// A read-only control file opens (its reading needs no write permission);
// the editor says that Save needs another name, and Save refuses to write
// over it (a rename would replace it) until Save As gives one.
TEST_F(Shell, AReadOnlyControlFileOpensAndSaveAsksForAnotherName) {
  write_job(work / "job.pcr", {.title = "COMM Kept"});
  const std::string before = read(work / "job.pcr");
  fs::permissions(work / "job.pcr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  run({"job.pcr"}, "expect-box \"Information Message\" \"The control file job.pcr is read-only: Save needs another "
                   "name (use Save As)\"\nanswer-box ok\n"
                       "command 40008\nexpect-box \"Error Message\"\nanswer-box ok\n"
                       "command 40009\nanswer-file \"" + (work / "copy.pcr").string() + "\"\n"
                       "command 40005\n");
  EXPECT_EQ(read(work / "job.pcr"), before);
  EXPECT_EQ(fs::status(work / "job.pcr").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(read(work / "copy.pcr").rfind("COMM Kept\n", 0), 0u);
  fs::permissions(work / "job.pcr", fs::perms::owner_write, fs::perm_options::add);
}

// Close and Run of an unchanged read-only job: the file is the job, nothing
// to save first.
TEST_F(Shell, AnUnchangedReadOnlyJobClosesWithoutASave) {
  write_job(work / "job.pcr");
  const auto before = modified(work / "job.pcr");
  fs::permissions(work / "job.pcr", fs::perms::owner_read);
  run({"job.pcr"}, "expect-box \"Information Message\"\nanswer-box ok\ncommand 40041\nexpect-menu 40008 greyed\n"
                   "command 40005\n");
  EXPECT_EQ(modified(work / "job.pcr"), before);
  EXPECT_EQ(read(work / "job.pcr"), job_text());
  fs::permissions(work / "job.pcr", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Shell, UnreadableFileShowsTheOpenMessage) {
  // A directory where the control file should be: it exists and cannot be
  // opened as a file.
  fs::create_directories(work / "job.pcr");
  run({"job.pcr"}, R"(
expect-box "Error Message"
answer-box ok
expect-state 181 1002 disabled
command 40005
)");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Error opening file"));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("job.pcr"));
}

// The check after every message, with the file's time set by the test.
TEST_F(Shell, ChangeCheck) {
  const fs::path file = work / "job.pcr";
  write_job(file);
  const time_t t0 = 1700000000;
  set_time(file, t0, 100);
  qv::runtime::Set_Command_Arguments(2, std::vector<const char*>{"ViGOL", "job.pcr"}.data());
  h->load_script("");
  sh::Editor_Start_Up();
  ASSERT_EQ(es::Editor_Shell_State.Control_File_Stamp.Second, (int)(t0 % 60));
  auto& stamp = es::Editor_Shell_State.Control_File_Stamp;
  struct Case {
    const char* what;
    time_t seconds;
    long nanoseconds;
    std::string append;
    bool asks;
  } cases[] = {
      {"a later time", t0 + 5, 0, "", true},
      {"the same time again", t0 + 5, 0, "", false},
      {"an older time", t0 - 100, 0, "", false},
      {"the same second, another size", t0 + 5, 0, "!\n", true},
      {"the same second and size, a later part of it", t0 + 5, 900000000, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.append.empty()) std::ofstream(file, std::ios::app) << c.append;
    set_time(file, c.seconds, c.nanoseconds);
    const es::File_Stamp before = stamp;
    ASSERT_TRUE(h->load_script(c.asks ? question() + "answer-box no\n" : "")) << h->report();
    sh::Check_Control_File_Changed();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u);
    const es::File_Stamp now = es::Stamp_Of_File(file.string());
    if (c.asks) {
      // No stores the new stamp: the question does not come back.
      EXPECT_EQ(stamp.Nanosecond, now.Nanosecond);
      EXPECT_EQ(stamp.Size, now.Size);
      EXPECT_EQ(stamp.Second, now.Second);
    } else {
      EXPECT_EQ(stamp.Second, before.Second);
      EXPECT_EQ(stamp.Minute, before.Minute);
    }
  }
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The PCR File was modified by external program"));
  // Yes reads the file again.
  write(file, job_text({.title = "COMM Rewritten"}));
  set_time(file, t0 + 50, 0);
  ASSERT_TRUE(h->load_script(question() + "answer-box yes\n"));
  sh::Check_Control_File_Changed();
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Rewritten");
}

// New, Open and Exit after a change ask; each answer does what it says.
TEST_F(Shell, ChangedJobIsNotDroppedWithoutAsking) {
  const std::string change = "press 181 1002\nset-text 103 1023 \"Edited\"\npress 103 1\n";
  const struct {
    const char* what;
    std::string command;
    std::string after;  // the steps after the question
    const char* answer;
    bool saved;
    bool dropped;
  } cases[] = {
      {"New, Yes", "command 40006\n", "", "yes", true, true},
      {"New, No", "command 40006\n", "", "no", false, true},
      {"New, Cancel", "command 40006\n", "", "cancel", false, false},
      {"Open, Yes", "command 40007\n", "answer-file cancel\n", "yes", true, false},
      {"Open, Cancel", "command 40007\n", "", "cancel", false, false},
      {"Exit, Yes", "command 40005\n", "", "yes", true, false},
      {"Exit, Cancel", "command 40005\n", "", "cancel", false, false},
  };
  // What a save of job.pcr with the edited title writes.
  write_job(work / "job.pcr", {.title = "COMM Edited"});
  run({"job.pcr"}, "command 40008\ncommand 40005\n");
  const std::string edited = read(work / "job.pcr");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_job(work / "job.pcr", {.title = "COMM Original"});
    const bool exits = c.command == "command 40005\n";
    std::string script = change + c.command + "expect-box \"\"\nanswer-box " + c.answer + "\n" + c.after;
    if (!exits || std::string(c.answer) == "cancel") {
      // Leave without a question: a saved or dropped job, or No.
      script += "command 40005\n";
      if (!c.dropped && !c.saved) script += "expect-box \"\"\nanswer-box no\n";
    }
    h.reset();
    es::Reset_Editor_Shell_State();
    h = std::make_unique<qv::guikit_session::test::Harness>(vigol_resources());
    run({"job.pcr"}, script);
    const std::string file = read(work / "job.pcr");
    EXPECT_EQ(file.rfind("COMM Edited\n", 0) == 0, c.saved) << file;
    if (c.saved) {
      // The saved file holds the edited model whole: the job with the new
      // title, and what the model in memory writes.
      EXPECT_EQ(file, edited);
      std::string why;
      if (!c.dropped) {
        ASSERT_TRUE(sh::Write_Prepared_Control_File((work / "memory.pcr").string(), why)) << why;
        EXPECT_EQ(read(work / "memory.pcr"), file);
      }
    }
    EXPECT_EQ(es::Editor_Shell_State.Job_Path.empty(), c.dropped);
  }
}

// Two jobs in one process with the editor's own reader and writer: a job
// whose data file is other.xy, then the rutile example (single layout, its
// data under its own code): the save names rutile.dat, and nothing of the
// job before (its extension, title or layout) is left in the model.
TEST_F(Shell, TheNextJobKeepsNothingOfTheOneBefore) {
  const fs::path src = fs::path(QV_SOURCE_DIR) / "examples/rutile";
  fs::copy_file(src / "rutile.pcr", work / "rutile.pcr");
  fs::copy_file(src / "rutile.dat", work / "rutile.dat");
  // The first job: the example saved in the multi-pattern layout, its data
  // file renamed.
  run({"rutile.pcr"}, "command 40008\ncommand 40005\n");
  std::string other = read(work / "rutile.pcr");
  const std::size_t at = other.find("rutile.dat\n");
  ASSERT_NE(at, std::string::npos) << other;
  other.replace(at, std::string("rutile.dat").size(), "other.xy");
  other.replace(0, other.find('\n'), "Another job, its data in other.xy");
  write(work / "other.pcr", other);
  fs::copy_file(src / "rutile.dat", work / "other.xy");
  fs::copy_file(src / "rutile.pcr", work / "rutile.pcr", fs::copy_options::overwrite_existing);
  run({"other.pcr"}, "command 40007\nanswer-file \"" + (work / "rutile.pcr").string() + "\"\ncommand 40008\ncommand 40005\n");
  const std::string saved = read(work / "rutile.pcr");
  EXPECT_EQ(saved.find(".xy"), std::string::npos) << saved;
  EXPECT_NE(saved.find("rutile.dat\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.rfind("Rutile TiO2", 0), 0u) << saved;
  EXPECT_NE(em::Pattern_Tables.Data_File_Ext(1).trimmed(), ".xy");
}

// Save As onto another job's control file by a name the chooser did not see
// as that file (a bare name, another extension): the question names the
// file written; No keeps it byte for byte and gives the chooser back, Yes
// replaces it and the job takes its name.
TEST_F(Shell, SaveAsAsksBeforeItReplacesAnotherJobsControlFile) {
  const std::string other = "COMM MnF2, another job\n! nothing of the rutile\n";
  const std::string box = "expect-box \"Quorvane Files (PCR)\" \"" + (work / "mnf2.pcr").string() +
                          " already exists. Do you want to replace it?\"\n";
  for (const char* typed : {"mnf2", "mnf2.dat"}) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(typed) + (yes ? ", Yes" : ", No"));
      write_job(work / "rutile.pcr", {.title = "COMM Rutile"});
      write(work / "mnf2.pcr", other);
      write(work / "mnf2.dat", "the data\n");
      h.reset();
      es::Reset_Editor_Shell_State();
      h = std::make_unique<qv::guikit_session::test::Harness>(vigol_resources());
      const std::string answer = yes ? "answer-box yes\n" : "answer-box no\nanswer-file cancel\n";
      run({"rutile.pcr"}, "command 40009\nanswer-file \"" + (work / typed).string() + "\"\n" + box + answer +
                              "command 40005\n");
      EXPECT_EQ(read(work / "mnf2.dat"), "the data\n");
      if (yes) {
        EXPECT_EQ(read(work / "mnf2.pcr").rfind("COMM Rutile\n", 0), 0u);
        EXPECT_EQ(es::Editor_Shell_State.Job_Path, (work / "mnf2").string());
      } else {
        EXPECT_EQ(read(work / "mnf2.pcr"), other);
        EXPECT_EQ(es::Editor_Shell_State.Job_Path, "rutile");
      }
    }
  }
}

// Save As into a folder that cannot be written (/proc, for root too): the
// box names the file, the job keeps its name, its folder and the last
// directory, and the next Save writes the job's own file.
TEST_F(Shell, AFailedSaveAsKeepsTheJobsName) {
  write_job(work / "job.pcr", {.title = "COMM Old"});
  run({"job.pcr"}, "press 181 1002\nset-text 103 1023 \"Edited\"\npress 103 1\n"
                   "command 40009\nanswer-file \"/proc/job2\"\nexpect-box \"Error Message\"\nanswer-box ok\n"
                   "command 40008\ncommand 40005\n");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("/proc/job2.pcr"));
  EXPECT_EQ(es::Editor_Shell_State.Job_Path, "job");
  EXPECT_NE(es::Editor_Settings.Last_Directory, "/proc");
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_EQ(read(work / "job.pcr").rfind("COMM Edited\n", 0), 0u);
}

// A dialog left with Cancel, or a change undone by hand, leaves the job as
// it was: Exit asks nothing. (The program's window scripts leave the other
// dialogs of the main panel with Cancel.)
TEST_F(Shell, ADialogLeftWithCancelLeavesNothingToSave) {
  write_job(work / "job.pcr", {.title = "COMM Kept"});
  const std::string before = read(work / "job.pcr");
  run({"job.pcr"}, "press 181 1002\nexpect-shown 103\npress 103 2\n"
                   "press 181 1002\nset-text 103 1023 \"Changed\"\npress 103 1\n"
                   "press 181 1002\nset-text 103 1023 \"Kept\"\npress 103 1\n"
                   "command 40005\n");
  EXPECT_EQ(read(work / "job.pcr"), before);
}
