// The windowed program's shell played through the headless kit, each run a
// whole real run of a tiny job (rutile against a ramp of counts,
// tiny_job.h). What a run did is read from what it leaves: its listing and
// log, the live plot's limits and drawings, the boxes it showed, and the
// window as the program shows it each time it waits for the user.
#include "refinement/run_window/refinement_main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/child_process_support.h"
#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/sequential.h"
#include "refinement/run/tests/tiny_job.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/run_window/resources.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;
using run_services_test::slurp;
using run_services_test::write;
namespace fs = std::filesystem;

namespace {

struct Exit_Called {
  int status;
};

// The main window as the user sees it each time the program waits for
// the user: its title, whether the messages' pane is a listing (read-only,
// long lines wrapped), and the runs whose start the pane shows.
struct Seen {
  std::string title;
  bool listing = false;
  int runs = 0;
};
std::vector<Seen> seen_at_waits;
bool (*session_wait)() = nullptr;
bool wait_noting_the_window() {
  Seen s;
  s.title = guikit::window_title(guikit::Main_Window);
  if (const guikit::detail::View* v = guikit::detail::find_view(guikit::Main_Window, 1, false)) {
    s.listing = v->editor.open && !v->editor.editable && v->editor.wrapped;
    for (std::size_t at = v->editor.text.find(" => START Date:"); at != std::string::npos;
         at = v->editor.text.find(" => START Date:", at + 1)) {
      ++s.runs;
    }
  }
  seen_at_waits.push_back(s);
  return session_wait();
}
// Puts the noting in front of the session's own wait (after the Harness
// has installed it).
void note_the_window_at_waits() {
  seen_at_waits.clear();
  session_wait = guikit::detail::kit().session.wait;
  guikit::detail::kit().session.wait = wait_noting_the_window;
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fontconfig reads its configuration under HOME once; it does so here,
    // before HOME moves into the scratch folder, for the plots drawn below.
    static const bool fonts = [] {
      Harness once(wzq2k_resources());
      const int b = guikit::create_bitmap(40, 20);
      guikit::select_bitmap(b);
      guikit::draw_text(1, 1, "A");
      return true;
    }();
    (void)fonts;
    dir_ = scratch_.enter("shell_", {"home", "work"}, "work");
    setenv("HOME", (dir_ / "home").c_str(), 1);
    unsetenv("QUORVANE");
    run::Install_Engine_Stages();
    run_window::Plot_Bitmap = 0;
    run_window::Plot_Initialised = false;
    run_window::Plot_Rescale_Request = false;
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    run::Job_Directory.blank();
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    runtime::Reset_All_Units();
    run_services::Set_Message_Sink({});
    scratch_.leave();
    dimensions::Free_Refinement_Arrays();
    tables::Reset_Job_Data();
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    run::Job_Directory.blank();
    run_window::Plot_Bitmap = 0;
  }
  // Runs the shell with the arguments; the exit status of a fatal end, or
  // the value returned.
  static int run_main(std::vector<std::string> args) {
    args.insert(args.begin(), "wzq2k");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    try {
      return run_window::Refinement_Main();
    } catch (const Exit_Called& e) {
      return 1000 + e.status;
    }
  }
  // The tiny job `code` (its control file and its data, the ramp of counts)
  // in `dir`.
  static void write_job(const fs::path& dir, const std::string& code, const run_test::Tiny_Job& job = {}) {
    write(dir / (code + ".pcr"), run_test::Tiny_Control_File(job));
    write(dir / (code + ".dat"), run_test::Ramp_Data());
  }
  // The live plot's full limits of the ramp: X 10 to 110, Y 0 (1e-5) to
  // 1000, a margin of 80.
  static void expect_full_limits() {
    const auto& p = run_window::Plot_Limits;
    EXPECT_EQ(p.X_Min, 10.0f);
    EXPECT_EQ(p.X_Max, 110.0f);
    EXPECT_EQ(p.Y_Min, 1e-5f);  // the data reader keeps no count below 1e-5
    EXPECT_EQ(p.Y_Max, 1000.0f);
    EXPECT_EQ(p.Margin, 80.0f);
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
};

}  // namespace

// A series from the command line. Each run of the tiny job checks for a
// stop request after its cycle (Ls2 -4), and the request file asks for a
// stop: the run shows the stop box, and goes on once it is answered. The
// Mode popup's check marks are read while that box waits, in each run.
TEST_F(Shell, SequentialCommandLine) {
  write(dir_ / "work" / "job.pcr", run_test::Tiny_Control_File({.ls2 = -4}));
  for (const char* f : {"scan1.dat", "scan2.dat", "scan3.dat"}) write(dir_ / "work" / f, run_test::Ramp_Data());
  write(dir_ / "work" / "quorvane.tmp", "QUORVANE STOP REQUIRED\n");
  Harness h(wzq2k_resources());
  for (int run = 1; run <= 3; ++run) {
    h.script()
        .expect_box("Stop/Warning Box", "QUORVANE INTERRUPTED")
        .expect_menu(40005, {"checked"})
        .expect_menu(40006, {"unchecked"})
        .answer_box(1);
  }
  EXPECT_EQ(run_main({"SeQ", "job", "scan", "1", "3"}), 0);
  EXPECT_EQ(tables::Command_Text.trimmed(), "job scan 1 3");
  EXPECT_EQ(tables::Sequential_Mode, 1);
  // The series of the command text: one run per data file, in order.
  EXPECT_EQ(run::Last_Sequential_Outcome.runs, 3);
  const std::string log = slurp(dir_ / "work" / "job.log");
  std::vector<std::string> read;
  for (std::size_t at = log.find(" => Reading intensity file of pattern  1  "); at != std::string::npos;
       at = log.find(" => Reading intensity file of pattern  1  ", at + 1)) {
    read.push_back(log.substr(at + 42, log.find('\n', at) - at - 42));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"scan1.dat", "scan2.dat", "scan3.dat"})) << log;
  EXPECT_EQ(h.steps_left(), 0u);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Shell, MainWindowMenuModeAndEditor) {
  write_job(dir_ / "work", "a;b$(touch x)");
  // The editor is the suite's: here a stand-in in the installation folder.
  const fs::path editor = dir_ / "home" / "ViGOL";
  write(editor, "#!/usr/bin/python3\n");
  fs::permissions(editor, fs::perms::owner_all);
  setenv("QUORVANE", (dir_ / "home").c_str(), 1);
  Harness h(wzq2k_resources());
  note_the_window_at_waits();
  // Edit PCR, then Mode -> Sequential and Load (in sequential mode: the
  // series' dialog, cancelled here).
  h.script()
      .command(40007)
      .expect_run({editor.string(), "a;b$(touch x).pcr"})
      .command(40005)
      .expect_menu(40005, {"checked"})
      .expect_menu(40006, {"unchecked"})
      .command(40001)
      .expect_shown(101)
      .press(101, 2);
  EXPECT_EQ(run_main({"a;b$(touch x)"}), 0);
  // After the run of the command line the messages' pane is a listing
  // that shows the run.
  ASSERT_FALSE(seen_at_waits.empty());
  EXPECT_TRUE(seen_at_waits[0].listing);
  EXPECT_EQ(seen_at_waits[0].runs, 1);
  EXPECT_EQ(tables::Sequential_Mode, 1);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("window 0 opened \"Quorvane Program\" 896x717")) << h.report();
  EXPECT_TRUE(transcript_has("ViGOL")) << h.report();
  EXPECT_FALSE(fs::exists(dir_ / "work" / "x"));
  // The run of the command line: its listing names the job, and it asked
  // for the live plot (the job's own Ls2 is 0), which was drawn.
  EXPECT_NE(slurp(dir_ / "work" / "a;b$(touch x).out").find("\n => PCR file code: a;b$(touch x)\n"),
            std::string::npos);
  EXPECT_NE(run_window::Plot_Bitmap, 0);
}

TEST_F(Shell, AnEditorThatCannotStartIsReported) {
  write_job(dir_ / "work", "job");
  const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (dir_ / "home").c_str(), 1);  // no ViGOL there
  Harness h(wzq2k_resources());
  h.set_runner(guikit::Runner_Mode::Spawn);
  h.script().command(40007).expect_box("Error Message").answer_box(1);
  const int status = run_main({"job"});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(h.passed()) << h.report();
  // The box names the places looked in.
  EXPECT_TRUE(transcript_has("! The control-file editor ViGOL could not be started: ViGOL is not beside this "
                             "program (")) << h.report();
  EXPECT_TRUE(transcript_has("), in QUORVANE (unset) or on PATH !")) << h.report();
}

TEST_F(Shell, WindowSizeFollowsShorten) {
  write(dir_ / "home" / "quorvane.dim", "MaxPOINT = 70000 !\nshorten = 0.9\n");
  Harness h(wzq2k_resources());
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(transcript_has("window 0 opened \"Quorvane Program\" 1152x922")) << h.report();
}

TEST_F(Shell, LoadRunsTheChosenJobInItsDirectoryThenZoom) {
  fs::create_directories(dir_ / "work" / "sub");
  // The run draws the live plot of the ramp: limits X 10 to 110, Y 0 to 1000.
  write_job(dir_ / "work" / "sub", "job");
  Harness h(wzq2k_resources());
  h.script()
      .command(40001)
      .answer_file((dir_ / "work" / "sub" / "job.pcr").string())
      .mouse_down(0, 2, 1, 0.3, 0.4)
      .mouse_move(0, 2, 0.5, 0.5)
      .mouse_up(0, 2, 1, 0.6, 0.7)
      .snapshot(0, 2, "shell_main_window.png")
      .command(40004);
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(fs::current_path(), dir_ / "work" / "sub");
  EXPECT_EQ(tables::Run_File_Names.File_Code().trimmed(), "job");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Name[1].trimmed(), "job");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Ext[1].trimmed(), ".dat");
  EXPECT_TRUE(fs::exists(dir_ / "work" / "sub" / "job.out"));
  const auto& p = run_window::Plot_Limits;
  EXPECT_NEAR(p.X_Min, 31.4286, 1e-3);
  EXPECT_NEAR(p.X_Max, 74.2857, 1e-3);
  EXPECT_NEAR(p.Y_Min, 231.429, 1e-2);
  EXPECT_NEAR(p.Y_Max, 797.143, 1e-2);
  EXPECT_NEAR(p.Margin, 45.2571, 1e-3);
  const fs::path png = dir_ / "work" / "sub" / "shell_main_window.png";
  if (fs::exists(png)) {
    const fs::path kept = fs::path(QV_TEST_OUTPUT_DIR) / "shell_main_window.png";
    fs::copy_file(png, kept, fs::copy_options::overwrite_existing);
    std::cout << "main window snapshot: " << kept.string() << "\n";
  }
  // Exit wrote the last-directory file (the run's set-up left it alone).
  EXPECT_EQ(slurp(dir_ / "home" / ".quorvane_dir"), (dir_ / "work" / "sub").string() + "/\njob\n");
}

TEST_F(Shell, LoadingANewFileRunsTheJobAfterKeepingItsControlFile) {
  // The runs leave the control file as they found it (Pcr 0).
  const std::string old_job = run_test::Tiny_Control_File({.pcr = 0, .title = "The old job"});
  const std::string new_job = run_test::Tiny_Control_File({.pcr = 0, .title = "The refined job"});
  write(dir_ / "work" / "job.pcr", old_job);
  write(dir_ / "work" / "job.new", new_job);
  write(dir_ / "work" / "job.dat", run_test::Ramp_Data());
  Harness h(wzq2k_resources());
  h.script().command(40001).answer_file((dir_ / "work" / "job.new").string());
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(slurp(dir_ / "work" / "job.pcr.bak"), old_job);
  EXPECT_EQ(slurp(dir_ / "work" / "job.pcr"), new_job);
  EXPECT_EQ(tables::Run_File_Names.File_Code().trimmed(), "job");
  // The run read the new control file, and asked for the live plot.
  EXPECT_NE(run_window::Plot_Bitmap, 0);
  // The run's listing names the code job.
  std::ifstream out(dir_ / "work" / "job.out");
  bool code_line = false, title_line = false;
  for (std::string line; std::getline(out, line);) {
    code_line = code_line || line == " => PCR file code: job";
    title_line = title_line || line.find("The refined job") != std::string::npos;
  }
  EXPECT_TRUE(code_line);
  EXPECT_TRUE(title_line);
}

TEST_F(Shell, AClickKeepsTheLimitsAndARightClickRestoresThem) {
  write_job(dir_ / "work", "job");
  // Every drawing of the plot makes a new bitmap, numbered on from the
  // last: the number after the run alone.
  int after_run = 0;
  {
    Harness h(wzq2k_resources());
    EXPECT_EQ(run_main({"job"}), 0);
    expect_full_limits();
    after_run = run_window::Plot_Bitmap;
    EXPECT_NE(after_run, 0);
  }
  const auto again = [] {
    run_window::Plot_Bitmap = 0;
    run_window::Plot_Initialised = false;
    run_window::Plot_Rescale_Request = false;
  };
  again();
  {
    // A click within the tolerance neither zooms nor draws.
    Harness h(wzq2k_resources());
    h.script().mouse_down(0, 2, 1, 0.3, 0.4).mouse_up(0, 2, 1, 0.3005, 0.4005);
    EXPECT_EQ(run_main({"job"}), 0);
    EXPECT_TRUE(h.passed()) << h.report();
    expect_full_limits();
    EXPECT_EQ(run_window::Plot_Bitmap, after_run);
  }
  again();
  {
    // A zoom, then the right click: the full range again, drawn (two
    // drawings after the run's).
    Harness h(wzq2k_resources());
    h.script().mouse_down(0, 2, 1, 0.3, 0.4).mouse_up(0, 2, 1, 0.6, 0.7).mouse_down(0, 2, 3, 0.5, 0.5);
    EXPECT_EQ(run_main({"job"}), 0);
    EXPECT_TRUE(h.passed()) << h.report();
    expect_full_limits();
    EXPECT_EQ(run_window::Plot_Bitmap, after_run + 2);
  }
}

TEST_F(Shell, MouseAndPaneMessagesBeforeAJobAreIgnored) {
  Harness h(wzq2k_resources());
  h.script().mouse_down(0, 2, 1, 0.3, 0.4).mouse_up(0, 2, 1, 0.6, 0.7).mouse_down(0, 2, 3, 0.5, 0.5).resize(0, 800, 600);
  run_window::Plot_Limits = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(run_window::Plot_Bitmap, 0);  // nothing drawn
  EXPECT_EQ(run_window::Plot_Limits.X_Min, 1.0f);
}

TEST_F(Shell, RunBeforeAnyJobSaysSoAndStays) {
  Harness h(wzq2k_resources());
  h.script()
      .command(40003)
      .expect_box("Error Message", "! No job is loaded: choose its control file with Load !")
      .answer_box(1)
      .command(40004);
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  // Nothing ran: no listing, no plot.
  EXPECT_FALSE(fs::exists(dir_ / "work" / ".out") || fs::exists(dir_ / "work" / "job.out"));
  EXPECT_EQ(run_window::Plot_Bitmap, 0);
}

// A cancel in either chooser of Load leaves the job as it was: Run then runs
// it, in its own directory; the title names it throughout.
TEST_F(Shell, ACancelledLoadKeepsTheJob) {
  fs::create_directories(dir_ / "work" / "other");
  write_job(dir_ / "work", "job");
  write(dir_ / "work" / "other" / "nodata.pcr", run_test::Tiny_Control_File({}));
  Harness h(wzq2k_resources());
  note_the_window_at_waits();
  h.script()
      .command(40001)
      .cancel_file()  // the control-file chooser
      .command(40001)
      .answer_file((dir_ / "work" / "other" / "nodata.pcr").string())
      .cancel_file()  // its data-file chooser
      .command(40003)
      .command(40004);
  EXPECT_EQ(run_main({"job"}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(tables::Run_File_Names.File_Code().trimmed(), "job");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Name[1].trimmed(), "job");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Ext[1].trimmed(), ".dat");
  EXPECT_EQ(fs::current_path(), dir_ / "work");
  // At each wait: the title names the job; the command line's run, then
  // Run's, show in the messages' pane.
  std::vector<std::string> titles;
  std::vector<int> runs;
  for (const Seen& s : seen_at_waits) {
    titles.push_back(s.title);
    runs.push_back(s.runs);
  }
  EXPECT_EQ(titles, (std::vector<std::string>(seen_at_waits.size(), "Quorvane Program - job")));
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs.front(), 1);
  EXPECT_EQ(runs.back(), 2);
  EXPECT_TRUE(fs::exists(dir_ / "work" / "job.out"));
  EXPECT_FALSE(fs::exists(dir_ / "work" / "other" / "nodata.out"));
  EXPECT_FALSE(transcript_has("Error opening file")) << h.report();
}

// A Load refused because the chosen file is no control file (a pattern
// named .pcr) asks for no data file: the job loaded before stays and Run
// runs it.
TEST_F(Shell, ARefusedLoadAsksNothingMore) {
  fs::create_directories(dir_ / "work" / "other");
  write_job(dir_ / "work", "job");
  write(dir_ / "work" / "other" / "pattern.pcr", "XYDATA\nTITLE a pattern\n  20.00  101.0  10.0\n  20.05   99.0  10.0\n");
  Harness h(wzq2k_resources());
  h.script()
      .command(40001)
      .answer_file((dir_ / "work" / "other" / "pattern.pcr").string())
      .expect_box("Error Message",
                  "! Error reading the pattern.pcr file: line 2, its job line \"TITLE a pattern\": the first value is "
                  "not the job type (an integer) !")
      .answer_box(1)
      .command(40003)
      .command(40004);
  EXPECT_EQ(run_main({"job"}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(h.steps_left(), 0u) << h.report();
  EXPECT_EQ(tables::Run_File_Names.File_Code().trimmed(), "job");
  EXPECT_EQ(tables::Run_File_Names.Data_File_Name[1].trimmed(), "job");
  EXPECT_EQ(fs::current_path(), dir_ / "work");
  EXPECT_FALSE(transcript_has("Select data file")) << h.report();
}

// The status after a command line whose job is refused: 1 when the window
// closes with no job loaded after it, 0 when a job was loaded and run.
TEST_F(Shell, ARefusedCommandLineEndsWithStatusOneUnlessAJobIsLoaded) {
  fs::create_directories(dir_ / "work" / "sub");
  write_job(dir_ / "work", "job");
  write_job(dir_ / "work" / "sub", "other");
  const std::string missing = "! The data file named on the command line does not exist: " +
                              (dir_ / "work" / "nosuch.dat").string() + " !";
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* box;
    bool load;
    int status;
  } rows[] = {
      {"a missing data file, closed", {"job", "nosuch.dat"}, nullptr, false, 1},
      {"a missing data file, then Load", {"job", "nosuch.dat"}, nullptr, true, 0},
      {"a missing control file, closed", {"nosuch"}, "! Error opening the nosuch.pcr file !", false, 1},
      {"a missing control file, then Load", {"nosuch"}, "! Error opening the nosuch.pcr file !", true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fs::current_path(dir_ / "work");
    fs::remove(dir_ / "work" / "sub" / "other.out");
    tables::Reset_Run_File_Names();
    run::Job_Directory.blank();
    Harness h(wzq2k_resources());
    h.script().expect_box("Error Message", r.box != nullptr ? r.box : missing).answer_box(1);
    if (r.load) h.script().command(40001).answer_file((dir_ / "work" / "sub" / "other.pcr").string());
    h.script().command(40004);
    EXPECT_EQ(run_main(r.args), r.status);
    EXPECT_TRUE(h.passed()) << h.report();
    EXPECT_FALSE(fs::exists(dir_ / "work" / "job.out"));
    EXPECT_EQ(fs::exists(dir_ / "work" / "sub" / "other.out"), r.load);
  }
}

TEST_F(Shell, ARestartBeginsInTheSavedDirectory) {
  fs::create_directories(dir_ / "saved");
  write(dir_ / "home" / ".quorvane_dir", (dir_ / "saved").string() + "\nold\n");
  {
    Harness h(wzq2k_resources());
    EXPECT_EQ(run_main({}), 0);
  }
  EXPECT_EQ(fs::current_path(), dir_ / "saved");
  // A saved directory that is gone, or a binary file, is silent.
  fs::current_path(dir_ / "work");
  write(dir_ / "home" / ".quorvane_dir", std::string("\x01\xff\x00zz", 5));
  {
    Harness h(wzq2k_resources());
    EXPECT_EQ(run_main({}), 0);
    EXPECT_TRUE(h.passed()) << h.report();
  }
  EXPECT_EQ(fs::current_path(), dir_ / "work");
}

// A missing job named on the command line, in a real process of the shell:
// reported once, then the window stays open with no job; closed without one,
// the program ends with status 1.
TEST_F(Shell, AMissingJobOnTheCommandLineIsReportedOnce) {
  const fs::path script = dir_ / "home" / "script.txt", transcript = dir_ / "home" / "transcript.txt";
  write(script,
        "expect-box \"Error Message\" \"! Error opening the job1.pcr file !\"\n"
        "answer-box ok\n"
        "command 40003\n"
        "expect-box \"Error Message\" \"! No job is loaded: choose its control file with Load !\"\n"
        "answer-box ok\n");
  const std::vector<std::string> env = {"GUIKIT_SCRIPT=" + script.string(), "GUIKIT_TRANSCRIPT=" + transcript.string(),
                                        "HOME=" + (dir_ / "home").string()};
  const int status =
      child_process::run_with_stderr(QV_SHELL_TEST, {"job1"}, (dir_ / "home" / "stderr.txt").string(), &env);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "work" / "job1.out"));
  const std::string t = slurp(transcript);
  EXPECT_NE(t.find("box \"Error Message\" icon=exclamation buttons=ok \"! Error opening the job1.pcr file !\""),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("chooser open \"Select data file\""), std::string::npos) << t;
  EXPECT_EQ(t.find("Stop/Warning Box"), std::string::npos) << t;
}
