// The model reaches whatever plays the user only through the table it was
// given: the unattended defaults, and a table a program installs.
#include "platform/guikit/session_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_session/session.h"

using namespace qv;
using namespace guikit;

namespace {

Resource_Set one_dialog() {
  Resource_Set set;
  std::string error;
  // EXPECT, not ASSERT: a fatal gtest assertion returns without a value, so it compiles only in a
  // function returning void. If the parse fails, the reader's message is printed and the set is
  // still returned.
  EXPECT_TRUE(read_resources("dialog 120 \"Options\"\n  button 1 \"OK\" default\n  button 2 \"Cancel\"\nend\n",
                             "t.kitrc", set, error))
      << error;
  return set;
}

// A table that writes down what the model asked of it.
std::vector<std::string> calls;

// The prefix keeps the model's transcript lines apart from direct requests in the one shared list,
// and the last test filters on it.
void note(const std::string& line) { calls.push_back("transcript " + line); }
// Returning false brings no event, and next_message() is then expected to report a close request.
bool wait_once() {
  calls.push_back("wait");
  return false;
}
void abort_it() { calls.push_back("abort"); }
int answer_yes(const Box_Request& box) {
  calls.push_back("box " + box.title);
  return Answer_Yes;
}
bool pick_file(Chooser_Mode, const std::string& title, const std::string&, const std::string&, std::string& path) {
  calls.push_back("file " + title);
  path = "/data/picked.dat";
  return true;
}
bool pick_files(const std::string&, const std::string&, const std::string&, std::string&, std::vector<std::string>&) {
  return false;
}
bool pick_directory(const std::string&, const std::string&, std::string&) { return false; }
bool pick_colour(int, int& colour) {
  colour = 255;
  return true;
}
// Runs while dialog_show() is in its modal call: pressing button 1 here is what gives
// dialog_exit_button() its 1. An empty string from user_press means the press was accepted.
void press_ok(int dialog) {
  calls.push_back("modal " + std::to_string(dialog));
  ASSERT_TRUE(detail::user_press(dialog, 1).empty());
}
Runner_Mode record(const std::vector<std::string>& argv) {
  calls.push_back("command " + argv[0]);
  return Runner_Mode::Record;
}
int exit_seven(const std::vector<std::string>&) { return 7; }

// Entries match the table's members by position, so their order must follow Session_Table. Plain
// functions have no state of their own, hence the shared list above.
constexpr Session_Table recording{note,       wait_once,      abort_it,    answer_yes, pick_file, pick_files,
                                  pick_directory, pick_colour, press_ok, record,     exit_seven};

}  // namespace

TEST(SessionTable, UnattendedKitAnswersWithDefaults) {
  // Ends any session an earlier test left in this process, so that the defaults answer.
  guikit_session::end_session();
  message_box(Box_Buttons::Yes_No, Box_Icon::Question, 1, "Save?", "Save");
  EXPECT_EQ(message_box_answer(), Answer_No);
  // A non-empty start value shows that a refused choice leaves the caller's path alone; colour
  // starts at 3 but only its refusal is checked.
  std::string path = "kept";
  EXPECT_FALSE(choose_file(Chooser_Mode::Open, 0, "All|*|", "Open", "", path));
  EXPECT_EQ(path, "kept");
  int colour = 3;
  EXPECT_FALSE(choose_colour(0, colour));
  const Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Close_Request);
  EXPECT_EQ(m.window, Main_Window);
}

TEST(SessionTable, AnInstalledTableGetsEveryRequest) {
  guikit_session::start_session(one_dialog(), {});
  install_session(recording);
  // Cleared after the setup, so the list holds only what the requests below cause.
  calls.clear();
  ASSERT_TRUE(open_main_window("Main", 400, 300));
  message_box(Box_Buttons::Yes_No, Box_Icon::Question, 1, "Save?", "Save");
  EXPECT_EQ(message_box_answer(), Answer_Yes);
  std::string path;
  ASSERT_TRUE(choose_file(Chooser_Mode::Open, 0, "All|*|", "Open data", "", path));
  EXPECT_EQ(path, "/data/picked.dat");
  int colour = 0;
  ASSERT_TRUE(choose_colour(0, colour));
  EXPECT_EQ(colour, 255);
  ASSERT_TRUE(dialog_load(120));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Modal));
  EXPECT_EQ(dialog_exit_button(), 1) << "the table pressed OK";
  const os::Run_Result r = run_command({"fourier", "job.inp"}, os::Run_Wait);
  EXPECT_EQ(r.outcome, os::Run_Outcome::Exited);
  EXPECT_EQ(r.exit_status, 7);
  EXPECT_EQ(next_message().kind, Message_Kind::Close_Request);
  // Order matters here. The colour choice is missing because pick_colour records nothing.
  const std::vector<std::string> want = {
      "transcript window 0 opened \"Main\" 400x300",
      "box Save",
      "file Open data",
      "transcript dialog 120 shown modal \"Options\"",
      "modal 120",
      "command fourier",
      "wait",
  };
  // rfind(..., 0) != 0 means "does not start with": "transcript command ..." is dropped, while
  // "command fourier" stays.
  std::vector<std::string> got;
  for (const auto& c : calls)
    if (c.rfind("transcript command", 0) != 0) got.push_back(c);
  EXPECT_EQ(got, want);
  guikit_session::end_session();
}
