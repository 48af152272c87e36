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
#include "refinement/run/job_files.h"
#include "refinement/run/sequential.h"
#include "refinement/run/tests/fake_stages.h"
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
    run_test::Reset_Fakes();
    run_window::Plot_Bitmap = 0;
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
  // In place of the run's pattern: 101 points from 10 to 110 degrees with
  // intensities rising from 0 to 1000, so that the live plot's full limits
  // are X 10 to 110 and Y 0 to 1000 with a margin of 80.
  static void load_ramp() {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {102, 1, 2, 2, 1};
    dimensions::Allocate_Refinement_Arrays();
    auto& e = tables::Pattern_Tables(1);
    e.Npts = 101;
    e.Plot_Xmin = 10.0f;
    e.Plot_Xmax = 110.0f;
    e.Nex = 0;
    tables::Job_Controls.Plot_Pattern = 1;
    for (int k = 1; k <= tables::Max_Phases; ++k) tables::Phase_Pattern_Tables(k, 1).Nref = 0;
    auto& a = dimensions::Refinement_Arrays;
    for (int i = 1; i <= 101; ++i) {
      a.TXV(i, 1) = static_cast<float>(9 + i);
      a.Y(i, 1) = a.YC(i, 1) = 10.0f * static_cast<float>(i - 1);
    }
  }
  // The live plot's full limits after load_ramp.
  static void expect_full_limits() {
    const auto& p = run_window::Plot_Limits;
    EXPECT_EQ(p.X_Min, 10.0f);
    EXPECT_EQ(p.X_Max, 110.0f);
    EXPECT_EQ(p.Y_Min, 0.0f);
    EXPECT_EQ(p.Y_Max, 1000.0f);
    EXPECT_EQ(p.Margin, 80.0f);
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
};

}  // namespace

// The check marks of the Mode popup while the window is up.
struct Mode_Marks {
  bool sequential = false, normal = true;
};

TEST_F(Shell, SequentialCommandLine) {
  write(dir_ / "work" / "job.pcr", "COMM\n");
  for (const char* f : {"scan1.dat", "scan2.dat", "scan3.dat"}) write(dir_ / "work" / f, "1 2\n");
  Harness h(wzq2k_resources());
  // The marks while each run of the series reads its control file.
  std::vector<Mode_Marks> marks;
  run_test::fakes().read = [&] { marks.push_back({guikit::menu_checked(40005), guikit::menu_checked(40006)}); };
  EXPECT_EQ(run_main({"SeQ", "job", "scan", "1", "3"}), 0);
  EXPECT_EQ(tables::Command_Text.trimmed(), "job scan 1 3");
  EXPECT_EQ(tables::Sequential_Mode, 1);
  // The series of the command text: one run per data file, in order.
  EXPECT_EQ(run::Last_Sequential_Outcome.runs, 3);
  ASSERT_EQ(marks.size(), 3u);
  for (const auto& m : marks) {
    EXPECT_TRUE(m.sequential);
    EXPECT_FALSE(m.normal);
  }
  EXPECT_EQ(std::count(run_test::fakes().calls.begin(), run_test::fakes().calls.end(), "Setup_Run"), 3);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Shell, MainWindowMenuModeAndEditor) {
  write(dir_ / "work" / "a;b$(touch x).pcr", "COMM\n");
  write(dir_ / "work" / "a;b$(touch x).dat", "1 2\n");
  Harness h(wzq2k_resources());
  bool listing = false;
  run_test::fakes().read = [&] {
    // The messages' pane is a listing: read-only, long lines wrapped.
    const guikit::detail::View* v = guikit::detail::find_view(guikit::Main_Window, 1, false);
    listing = v != nullptr && v->editor.open && !v->editor.editable && v->editor.wrapped;
  };
  // Edit PCR, then Mode -> Sequential and Load (in sequential mode: the
  // series' dialog, cancelled here).
  h.script()
      .command(40007)
      .expect_run({"ViGOL", "a;b$(touch x).pcr"})
      .command(40005)
      .expect_menu(40005, {"checked"})
      .expect_menu(40006, {"unchecked"})
      .command(40001)
      .expect_shown(101)
      .press(101, 2);
  EXPECT_EQ(run_main({"a;b$(touch x)"}), 0);
  EXPECT_TRUE(listing);
  EXPECT_EQ(tables::Sequential_Mode, 1);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("window 0 opened \"Quorvane Program\" 896x717")) << h.report();
  EXPECT_TRUE(transcript_has("ViGOL")) << h.report();
  EXPECT_FALSE(fs::exists(dir_ / "work" / "x"));
  // The run of the command line happened with the fakes.
  EXPECT_EQ(run_test::fakes().calls.front(), "Read_Control_File(1)");
}

TEST_F(Shell, AnEditorThatCannotStartIsReported) {
  write(dir_ / "work" / "job.pcr", "COMM\n");
  write(dir_ / "work" / "job.dat", "1 2\n");
  const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (dir_ / "home").c_str(), 1);  // no ViGOL there
  Harness h(wzq2k_resources());
  h.set_runner(guikit::Runner_Mode::Spawn);
  h.script().command(40007).expect_box("Error Message").answer_box(1);
  const int status = run_main({"job"});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("! The control-file editor ViGOL could not be started")) << h.report();
}

TEST_F(Shell, WindowSizeFollowsShorten) {
  write(dir_ / "home" / "quorvane.dim", "MaxPOINT = 70000 !\nshorten = 0.9\n");
  Harness h(wzq2k_resources());
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(transcript_has("window 0 opened \"Quorvane Program\" 1152x922")) << h.report();
}

TEST_F(Shell, LoadRunsTheChosenJobInItsDirectoryThenZoom) {
  fs::create_directories(dir_ / "work" / "sub");
  write(dir_ / "work" / "sub" / "job.pcr", "COMM title\n! comment\n  0  5  1\n");
  write(dir_ / "work" / "sub" / "job.dat", "1 2\n");
  // After the run the plot is drawn with limits X 10 to 110, Y 0 to 1000.
  run_test::fakes().final_output = [] {
    load_ramp();
    run_window::Compute_Plot_Scales();
    run_window::Set_Plot_Units();
    run_window::Draw_Plot(std::nullopt);
  };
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
  // Exit wrote the last-directory file.
  EXPECT_EQ(slurp(dir_ / "home" / ".quorvane_dir"), (dir_ / "work" / "sub").string() + "/\njob\n");
}

TEST_F(Shell, LoadingANewFileRunsTheJobAfterKeepingItsControlFile) {
  write(dir_ / "work" / "job.pcr", "COMM old\n  0 5 1\n");
  write(dir_ / "work" / "job.new", "COMM refined\n  0 5 1\n");
  write(dir_ / "work" / "job.dat", "1 2\n");
  Harness h(wzq2k_resources());
  h.script().command(40001).answer_file((dir_ / "work" / "job.new").string());
  EXPECT_EQ(run_main({}), 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(slurp(dir_ / "work" / "job.pcr.bak"), "COMM old\n  0 5 1\n");
  EXPECT_EQ(slurp(dir_ / "work" / "job.pcr"), "COMM refined\n  0 5 1\n");
  EXPECT_EQ(tables::Run_File_Names.File_Code().trimmed(), "job");
  EXPECT_EQ(run_test::fakes().calls.front(), "Read_Control_File(1)");
  // The run's listing names the code job.
  std::ifstream out(dir_ / "work" / "job.out");
  bool code_line = false;
  for (std::string line; std::getline(out, line);) code_line = code_line || line == " => PCR file code: job";
  EXPECT_TRUE(code_line);
}

TEST_F(Shell, AClickKeepsTheLimitsAndARightClickRestoresThem) {
  write(dir_ / "work" / "job.pcr", "COMM\n");
  write(dir_ / "work" / "job.dat", "1 2\n");
  run_test::fakes().final_output = [] {
    load_ramp();
    run_window::Compute_Plot_Scales();
    run_window::Set_Plot_Units();
  };
  {
    // A click within the tolerance neither zooms nor draws.
    Harness h(wzq2k_resources());
    h.script().mouse_down(0, 2, 1, 0.3, 0.4).mouse_up(0, 2, 1, 0.3005, 0.4005);
    EXPECT_EQ(run_main({"job"}), 0);
    EXPECT_TRUE(h.passed()) << h.report();
    expect_full_limits();
    EXPECT_EQ(run_window::Plot_Bitmap, 0);
  }
  run_window::Plot_Bitmap = 0;
  {
    // A zoom, then the right click: the full range again, drawn.
    Harness h(wzq2k_resources());
    h.script().mouse_down(0, 2, 1, 0.3, 0.4).mouse_up(0, 2, 1, 0.6, 0.7).mouse_down(0, 2, 3, 0.5, 0.5);
    EXPECT_EQ(run_main({"job"}), 0);
    EXPECT_TRUE(h.passed()) << h.report();
    expect_full_limits();
    EXPECT_NE(run_window::Plot_Bitmap, 0);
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
  EXPECT_TRUE(run_test::fakes().calls.empty());
}

// A cancel in either chooser of Load leaves the job as it was: Run then runs
// it, in its own directory; the title names it throughout.
TEST_F(Shell, ACancelledLoadKeepsTheJob) {
  fs::create_directories(dir_ / "work" / "other");
  write(dir_ / "work" / "job.pcr", "COMM title\n  0  5  1\n");
  write(dir_ / "work" / "job.dat", "1 2\n");
  write(dir_ / "work" / "other" / "nodata.pcr", "COMM title\n  0  5  1\n");
  std::vector<std::string> titles;  // the window's title at each run
  run_test::fakes().final_output = [&] { titles.push_back(guikit::window_title(guikit::Main_Window)); };
  Harness h(wzq2k_resources());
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
  EXPECT_EQ(titles, (std::vector<std::string>(2, "Quorvane Program - job")));
  // The command line's run and Run's: two reads of the control file.
  EXPECT_EQ(std::count(run_test::fakes().calls.begin(), run_test::fakes().calls.end(), "Read_Control_File(1)"), 2);
  EXPECT_FALSE(transcript_has("Error opening file")) << h.report();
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
// reported once, then the window stays open with no job.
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
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "work" / "job1.out"));
  const std::string t = slurp(transcript);
  EXPECT_NE(t.find("box \"Error Message\" icon=exclamation buttons=ok \"! Error opening the job1.pcr file !\""),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("chooser open \"Select data file\""), std::string::npos) << t;
  EXPECT_EQ(t.find("Stop/Warning Box"), std::string::npos) << t;
}
