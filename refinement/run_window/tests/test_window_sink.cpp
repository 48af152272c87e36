/*
 * Checks the message sink through the headless kit: lines are read back from the pane's editor,
 * boxes are matched by a script and in the transcript. The in-process tests make a Harness first
 * and a Sink_Removed second, so the sink is gone before the harness is. The stop flag is tried in
 * a child process, because it ends the process that raises it.
 */
#include "refinement/run_window/window_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/child_process_support.h"
#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/tests/scratch_dir.h"

using namespace qv;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;
using run_services_test::slurp;

namespace {

constexpr int Text_Pane = 1;

// editor_open names no pane, so the text pane has to be selected before it.
void open_text_pane() {
  ASSERT_TRUE(guikit::open_main_window("Quorvane Program", 800, 600));
  ASSERT_TRUE(guikit::split_main_window(guikit::Split::Top_Bottom, 0.5));
  ASSERT_TRUE(guikit::select_window(0, Text_Pane));
  ASSERT_TRUE(guikit::editor_open("", guikit::Editor_Mode::Read_Only));
  run_window::Install_Window_Sink(0, Text_Pane);
}

// A destructor clears the sink even when a failed ASSERT returns from the test early.
struct Sink_Removed {
  ~Sink_Removed() { run_services::Set_Message_Sink({}); }
};

int run_child(const std::vector<std::string>& args, const std::string& err_path) {
  return child_process::run_with_stderr(QV_STOP_CHILD, args, err_path);
}

}  // namespace

TEST(WindowSink, LinesAreAppendedToTheTextPane) {
  Harness h;
  Sink_Removed removed;
  open_text_pane();
  run_services::Write_Message("  abc");
  run_services::Write_Message("");
  // The pane's editor keeps its text at the end even when another window
  // was selected in between.
  guikit::select_window(0, 2);
  run_services::Write_Message_Int(" Termination forced by user at cycle", 12, 0.0f, 1);
  std::string text;
  ASSERT_TRUE(guikit::editor_text(0, Text_Pane, text));
  // Leading blanks give way to the arrow, an empty message is a bare line without one, and the
  // integer fills eight columns: six blanks, then 12.
  EXPECT_EQ(text, " => abc\r\n\r\n => Termination forced by user at cycle      12\r\n");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(WindowSink, BoxesShowTheirIconAndTitle) {
  Harness h;
  Sink_Removed removed;
  h.script()
      .expect_box("Stop/Warning Box", " Program interrupted")
      .answer_box(1)
      .expect_box("Error Message", "! Error opening the job1.pcr file !")
      .answer_box(1)
      .expect_box(std::string(80, 'T'), "long title")
      .answer_box(1);
  open_text_pane();
  // The three trailing blanks are dropped from the box's text and the leading one stays, as the
  // transcript check shows.
  run_services::Stop_Warning_Box(" Program interrupted   ", 0);  // returns after OK
  run_services::Error_Message_Box("! Error opening the job1.pcr file !");
  run_services::Error_Message_Box("long title", std::string(100, 'T'));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("box \"Stop/Warning Box\" icon=stop buttons=ok \" Program interrupted\" -> 1"))
      << h.report();
  EXPECT_TRUE(transcript_has("box \"Error Message\" icon=exclamation buttons=ok")) << h.report();
}

TEST(WindowSink, StopFlagEndsTheProcessAfterOkWithEveryRecordOnDisk) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "stop_child";
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.out").string(), err = (dir / "stderr.txt").string();
  const struct {
    const char* flag;
    int status;
  } cases[] = {{"1", 1}, {"0", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(run_child({out, c.flag}, err), c.status) << "flag " << c.flag;
    std::istringstream lines(slurp(out));
    int k = 0;
    for (std::string line; std::getline(lines, line);) {
      ++k;
      // ASSERT ends the test at the first bad record instead of reporting thousands.
      ASSERT_EQ(line, "record " + std::to_string(k));
    }
    // The count catches a file cut short at a line end, which the check of each line would pass.
    EXPECT_EQ(k, 20000);
    EXPECT_NE(slurp(err).find("Stop/Warning Box"), std::string::npos) << slurp(err);
  }
}
