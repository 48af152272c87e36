/*
 * Runs the message routines in a scripted GUI session and compares the boxes, the unit records and
 * the editor text with what is expected. The Harness supplies the button presses and keeps a
 * transcript, so an answer has to be scripted before the call that shows its box. Records are read
 * back from a unit in memory, except where the program ends and a real file is needed.
 */
#include "library/messages/message_windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/units.h"

using namespace qv;

using guikit_session::test::Harness;
using guikit_session::test::transcript_has;

namespace {

constexpr int unit = 77;

// Splits at line feeds. An empty record in the middle is kept and the final line feed adds none:
// "a\n\nb\n" gives a, an empty record and b.
std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

std::vector<std::string> memory_records() { return records_of(runtime::Memory_Unit_Output(unit)); }

// Reads through the handle, so it works although the main window is the selected one.
std::string info_text() {
  std::string t;
  guikit::editor_text(messages::Info_Window_Handle, 0, t);
  return t;
}

}  // namespace

TEST(MessageWindows, BoxesAndTheirCopies) {
  // Each case holds a call, a part of the transcript to look for and the full list of records. The
  // first one keeps the trailing blanks in the box and loses them in the record. The lambdas
  // capture nothing, which lets them convert to plain function pointers.
  const struct {
    void (*call)();
    const char* box;
    std::vector<std::string> records;
  } cases[] = {
      {[] { messages::Show_Warning("Cell not found   ", unit); },
       R"(box "Warning Message" icon=exclamation buttons=ok "Cell not found   ")",
       {" ****", " **** WARNING: Cell not found", " ****"}},
      {[] { messages::Show_Information("Done", unit); },
       R"(box "Information Message" icon=information buttons=ok "Done")", {" ", "  Done", " "}},
      {[] { messages::Show_Error("Bad cell", unit, "Read_Cell  ", false); },
       R"(box "Error Message" icon=exclamation buttons=ok "Bad cell")",
       {" ****", " **** ERROR: Bad cell", " ****", " ", " **** Subroutine: Read_Cell"}},
      {[] { messages::Show_Error("Bad cell", unit); }, R"(box "Error Message")",
       {" ****", " **** ERROR: Bad cell", " ****", " "}},
  };
  for (const auto& c : cases) {
    Harness h;
    h.script().answer_box(1);
    ASSERT_EQ(runtime::Connect_Unit_To_Memory(unit), runtime::Io_Ok);
    c.call();
    EXPECT_EQ(memory_records(), c.records) << c.box;
    EXPECT_TRUE(transcript_has(c.box)) << h.report();
    EXPECT_TRUE(h.passed()) << h.report();
    // Releases the unit so that the next case can connect it again and finds only its own records.
    runtime::Close_Unit(unit);
  }
}

TEST(MessageWindows, ErrorWithStopButNoUnitReturns) {
  Harness h;
  h.script().expect_box("Error Message", "Fatal").answer_box(1);
  messages::Show_Error("Fatal", std::nullopt, "Read_Cell", true);
  // Getting here is the main result: without a unit the stop request is ignored.
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(h.steps_left(), 0u);
}

// The call ends its process, so it runs in a child process of the death test. Output held in
// memory would be lost with the child; a file can be read by the parent.
TEST(MessageWindowsDeathTest, ErrorWithStopEndsWithFailureStatus) {
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/show_error_stop.out";
  // A file from an earlier run must not be able to satisfy the comparison.
  std::remove(path.c_str());
  EXPECT_EXIT(
      {
        Harness h;
        h.script().answer_box(1);
        runtime::Open_Unit(unit, path, {runtime::File_Status::Replace, runtime::File_Action::Write});
        messages::Show_Error("Cannot go on", unit, "Read_Cell", true);
        std::exit(0);  // not reached
      },
      testing::ExitedWithCode(1), "");
  // The last records being in the file shows that the unit was flushed before the process ended.
  std::ifstream f(path);
  std::ostringstream s;
  s << f.rdbuf();
  const std::vector<std::string> want = {" ****", " **** ERROR: Cannot go on", " ****", " ",
                                         " **** Subroutine: Read_Cell", "",
                                         " **** The Program Will Stop Here."};
  EXPECT_EQ(records_of(s.str()), want);
}

TEST(MessageWindows, QuestionsLeaveTheAnswerInTheKit) {
  Harness h;
  // An absent title reaches the box as 80 blanks, not as an empty text.
  const std::string blank(80, ' ');
  h.script().expect_box(blank, "Continue?").answer_box(1);
  messages::Ask_Yes_No("Continue?");
  EXPECT_EQ(guikit::message_box_answer(), 1);
  EXPECT_TRUE(transcript_has("icon=question buttons=yes-no")) << h.report();

  h.script().answer_box(2);
  // The bar is character 80 of the title, so it is the last one shown.
  messages::Ask_Yes_No_Stop("Stop now?", "A title longer than eighty characters is cut where the eightieth one ends: here|and not here");
  EXPECT_EQ(guikit::message_box_answer(), 2);
  EXPECT_TRUE(transcript_has("icon=stop buttons=yes-no")) << h.report();
  // The closing quote directly after the bar proves the cut.
  EXPECT_TRUE(transcript_has("ends: here|\" icon")) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(MessageWindows, InfoWindowCollectsLinesUntilClosed) {
  Harness h;
  ASSERT_TRUE(guikit::open_main_window("Main", 800, 600));
  // The handle and the flag are global and outlive a test, so this also gives a known start.
  messages::Close_Info_Window();  // nothing open: only the handle is reset
  EXPECT_EQ(messages::Info_Window_Handle, -1);
  EXPECT_FALSE(messages::Info_Window_Open);

  messages::Add_Info_Window_Line("first line   ");
  const int first = messages::Info_Window_Handle;
  messages::Add_Info_Window_Line("second", 7);  // a mode matters only on opening
  EXPECT_NE(first, -1);
  EXPECT_EQ(messages::Info_Window_Handle, first);
  EXPECT_TRUE(messages::Info_Window_Open);
  EXPECT_EQ(guikit::window_title(first), "Info Window");
  int w = 0, ht = 0;
  ASSERT_TRUE(guikit::window_client_size(first, 0, w, ht));
  // The routine rounds halves up and this division rounds down; the two agree because the
  // session's screen has even sides.
  EXPECT_EQ(w, guikit::screen_width() / 2);
  EXPECT_EQ(ht, guikit::screen_height() / 2);
  EXPECT_EQ(info_text(), "first line\r\nsecond\r\n");
  // The first line gave no mode, which opens a read-only editor, and the later mode 7 did not
  // change that.
  EXPECT_FALSE(guikit::editor_editable(first, 0));
  EXPECT_EQ(guikit::current_window(), guikit::Main_Window);

  messages::Close_Info_Window();
  EXPECT_EQ(messages::Info_Window_Handle, -1);
  EXPECT_FALSE(guikit::window_exists(first));
  messages::Add_Info_Window_Line("third", 1);
  // Reopening gives a new handle and an empty editor, so the earlier lines are gone.
  EXPECT_NE(messages::Info_Window_Handle, first);
  EXPECT_EQ(info_text(), "third\r\n");
  EXPECT_TRUE(guikit::editor_editable(messages::Info_Window_Handle, 0));
  messages::Close_Info_Window();
  EXPECT_EQ(guikit::error_code(), guikit::Error_None) << guikit::error_message();
  EXPECT_TRUE(h.passed()) << h.report();
}
