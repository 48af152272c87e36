/*
 * Runs ordinary guikit code against a script in place of a user. A test queues steps on its
 * Harness and then calls the code; waits for messages, message boxes, file choosers and waited
 * commands take their answers from those steps in order. Steps must therefore be queued before the
 * call that uses them. Afterwards the test compares the returned values, the failures the harness
 * gathered and the transcript of what was shown.
 */
#include "platform/guikit_session/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "platform/os/files.h"

using namespace qv;

const guikit::Resource_Set& test_resources();

using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;
namespace fs = std::filesystem;

namespace {

// What the sequential-options dialog gives back.
struct Options {
  std::string code, data, ext;
  int first = 0, last = 0;
  // In the order of the boxes array in get_options; the last entry belongs to 1001, out of number
  // order.
  bool save[5] = {};
  bool cancelled = false;
};

// The polling loop of a semi-modeless options dialog: Browse asks for a
// control file and puts its name without the extension into 1007; OK reads
// the fields; Cancel sets the flag.
Options get_options() {
  Options o;
  dialog_load(901);
  dialog_show(Dialog_Mode::Semi_Modeless);
  // Each way out is a break, so dialog_unload below runs for OK, Cancel and a close request alike.
  // The close request must end the loop, as that is what a script which has run out keeps sending.
  for (;;) {
    const Message m = next_message();
    if (m.kind == Message_Kind::Close_Request) {
      o.cancelled = true;
      break;
    }
    if (m.kind != Message_Kind::Push_Button) continue;
    if (m.value1 == 1002) {
      std::string path;
      // When the chooser is cancelled nothing is put into 1007 and the loop goes on waiting.
      if (choose_file(Chooser_Mode::Open, 0, "Starting PCR File (*.pcr)|*.pcr|", "Select PCR file", "", path)) {
        // For "dir/start.pcr" the last dot is at index 9, so the first 9 characters, "dir/start",
        // go into the field. A path without a dot is kept whole.
        const std::size_t dot = path.rfind('.');
        field_put_text(1007, dot == std::string::npos ? path : path.substr(0, dot));
      }
    } else if (m.value1 == Button_Ok) {
      // The fields are read before the break, while the dialog is still loaded.
      field_get_text(1007, o.code);
      field_get_text(1009, o.data);
      field_get_text(1011, o.ext);
      field_get_int(1014, o.first);
      field_get_int(1015, o.last);
      const int boxes[] = {1017, 1018, 1019, 1020, 1001};
      for (int i = 0; i < 5; ++i) field_get_check(boxes[i], o.save[i]);
      break;
    } else if (m.value1 == Button_Cancel) {
      o.cancelled = true;
      break;
    }
  }
  dialog_unload();
  return o;
}

}  // namespace

TEST(ScriptedDialog, SequentialOptionsRoundTrip) {
  Harness h(test_resources());
  // answer_file follows the press on 1002 because the chooser opens while that press is being
  // handled. The text of 1007 can be checked only after that, when the answer has been put into
  // the field.
  h.script()
      .expect_shown(901)
      .set_text(901, 1009, "scan")
      .set_text(901, 1011, ".xy")
      .set_int(901, 1014, 5)
      .set_int(901, 1015, 123456789)  // clamps at the top of the range
      .check(901, 1017, true)
      .check(901, 1019, true)
      .check(901, 1001, true)
      .press(901, 1002)
      .answer_file("dir/start.pcr")
      .expect_text(901, 1007, "dir/start")
      .press(901, Button_Ok);
  const Options o = get_options();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_FALSE(o.cancelled);
  EXPECT_EQ(o.code, "dir/start");
  EXPECT_EQ(o.data, "scan");
  EXPECT_EQ(o.ext, ".xy");
  EXPECT_EQ(o.first, 5);
  // 123456789 was entered, and the field gives back the top of its range.
  EXPECT_EQ(o.last, 99999999);
  // Ticked were 1017, 1019 and 1001, which are entries 0, 2 and 4; the other two must read false.
  const bool want[5] = {true, false, true, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o.save[i], want[i]) << i;
  // A step left over would mean that the loop ended before the script did.
  EXPECT_EQ(h.steps_left(), 0u);
  EXPECT_TRUE(transcript_has("dialog 901 shown semi-modeless"));
  EXPECT_TRUE(transcript_has(R"(chooser open "Select PCR file" filter="Starting PCR File (*.pcr)|*.pcr|" initial="" -> "dir/start.pcr")"));
}

TEST(ScriptedDialog, CancelAndScriptFaultsWithTheirLines) {
  {
    // In a block of its own, so that this harness is gone before the next one is made.
    Harness h(test_resources());
    h.script().set_text(901, 1007, "x").press(901, Button_Cancel);
    const Options o = get_options();
    EXPECT_TRUE(o.cancelled);
    EXPECT_TRUE(h.passed()) << h.report();
  }
  {
    Harness h(test_resources());
    ASSERT_TRUE(h.load_script("# a text script\n"
                              "press 902 8\n"               // dialog 902 is not shown
                              "set-text 901 1007 \"a\"\n"
                              "press 901 2\n",
                              "options.script"));
    // The bad press is recorded as a failure but does not abort the run: get_options still returns
    // in the normal way.
    EXPECT_TRUE(get_options().cancelled);
    ASSERT_EQ(h.failures().size(), 1u);
    const std::string& f = h.failures()[0];
    EXPECT_NE(f.find("options.script:2: press 902 8: dialog 902 is not shown"), std::string::npos) << f;
    // A failure carries the transcript so far, so the report shows what was on screen.
    EXPECT_NE(f.find("-- transcript --\ndialog 901 shown"), std::string::npos) << f;
  }
  const struct { const char* script; const char* error; } bad[] = {
      {"press 901\n", "s:1: press: field 2: expected an integer"},
      {"\n\nfrobnicate 1\n", "s:3: unknown step 'frobnicate'"},
      {"set-text 901 1007 \"open\n", "s:1: quoted text not closed"},
      {"check 901 1017 maybe\n", "s:1: check: expected on or off"},
      {"answer-box 7\n", "s:1: answer-box: answer must be 1, 2, 3, yes, no, cancel or ok"},
      {"mouse-down 0 0 1 px 5\n", "s:1: mouse-down: expected a position x y"},
      {"command 40001 extra\n", "s:1: command: unexpected 'extra'"},
  };
  for (const auto& c : bad) {
    // A harness for each row, so that the failure count starts from zero.
    Harness h(test_resources());
    EXPECT_FALSE(h.load_script(c.script, "s"));
    ASSERT_EQ(h.failures().size(), 1u) << c.script;
    // Searched for and not compared whole, since a failure holds more than the message.
    EXPECT_NE(h.failures()[0].find(c.error), std::string::npos) << h.failures()[0];
  }
}

TEST(ScriptedDialog, ExhaustedScriptClosesThenAborts) {
  Harness h(test_resources());
  // The only step: the first wait gets the menu command, and the waits after it find the script at
  // its end.
  h.script().command(40001);
  ASSERT_TRUE(open_main_window("Main", 100, 100, 30001));
  EXPECT_EQ(next_message().kind, Message_Kind::Menu_Select);
  int polls = 0;
  try {
    // The first 100 waits give close requests and the next one throws. The throw skips the
    // increment, so polls stays at 100. The limit of 1000 ends the loop if nothing is thrown, and
    // the last check then fails.
    for (; polls < 1000; ++polls) ASSERT_EQ(next_message().kind, Message_Kind::Close_Request);
  } catch (const guikit_session::test::Script_Aborted& a) {
    EXPECT_NE(a.report.find("the script ended 100 waits ago"), std::string::npos);
  }
  EXPECT_EQ(polls, 100);
}

TEST(ScriptedDialog, UnansweredRequestsFailAndUnwind) {
  Harness h(test_resources());
  // This step answers neither a box nor a chooser, so the requests below go unanswered.
  h.script().command(40001);
  ASSERT_TRUE(open_main_window("Main", 100, 100, 30001));
  message_box(Box_Buttons::Yes_No, Box_Icon::Question, 1, "Sure?", "Q");
  // An unanswered box still returns, with No, so the code that asked can run on to its end.
  EXPECT_EQ(message_box_answer(), Answer_No);
  std::string path = "unchanged";
  EXPECT_FALSE(choose_file(Chooser_Mode::Save, 0, "All|*|", "Save as", "x.dat", path));
  // A refused chooser must leave the caller's path as it was.
  EXPECT_EQ(path, "unchanged");
  ASSERT_TRUE(dialog_load(903));
  // The modal dialog has no step to close it either; it returns as if Cancel had been pressed.
  ASSERT_TRUE(dialog_show(Dialog_Mode::Modal));
  EXPECT_EQ(dialog_exit_button(), Button_Cancel);
  // One failure each for the box, the chooser and the dialog at the least. ASSERT, because the
  // next line indexes the list.
  ASSERT_GE(h.failures().size(), 3u);
  EXPECT_NE(h.failures()[0].find("message box \"Q\" \"Sure?\" was not answered"), std::string::npos);
  EXPECT_TRUE(transcript_has(R"(box "Q" icon=question buttons=yes-no "Sure?" -> 2)"));
  EXPECT_TRUE(transcript_has("chooser save \"Save as\""));
}

TEST(ScriptedDialog, YesNoCancelBoxes) {
  Harness h(test_resources());
  // Used up in this order: 3 is Cancel for the first box, 1 is Yes for the second, and the last 3
  // meets a box that has just Yes and No.
  h.script().answer_box(3).answer_box(1).answer_box(3);
  message_box(Box_Buttons::Yes_No_Cancel, Box_Icon::Question, 1, "Save first?", "");
  EXPECT_EQ(message_box_answer(), Answer_Cancel);
  message_box(Box_Buttons::Yes_No_Cancel, Box_Icon::Question, 1, "Save first?", "");
  EXPECT_EQ(message_box_answer(), Answer_Yes);
  // A box without Cancel takes No, and the step fails.
  message_box(Box_Buttons::Yes_No, Box_Icon::Question, 1, "Sure?", "Q");
  EXPECT_EQ(message_box_answer(), Answer_No);
  ASSERT_EQ(h.failures().size(), 1u);
  EXPECT_NE(h.failures()[0].find("has no Cancel button"), std::string::npos);
  EXPECT_TRUE(transcript_has(R"(box "" icon=question buttons=yes-no-cancel "Save first?" -> 3)"));
}

TEST(ScriptedDialog, ChooserFiltersAndDirectory) {
  Harness h(test_resources());
  // The name holds a space, a semicolon and shell characters, which must pass through as plain
  // text although a semicolon also separates patterns in a filter.
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "chooser dir;$(x)";
  fs::create_directories(dir);
  // The current directory belongs to the whole process, so it is kept here and put back below,
  // before the checks that depend on it.
  const std::string before = os::current_directory();
  const std::string chosen = (dir / "job 1.pcr").string();
  // One answer for each of the four choose_file calls below, in order.
  h.script().answer_file(chosen).answer_file("plain.pcr").answer_file("b.pcr").cancel_file();
  std::string path;
  ASSERT_TRUE(choose_file(Chooser_Mode::Open, Chooser_Change_Directory, "PCR files|*.pcr;*.new|", "t", "", path));
  EXPECT_EQ(path, chosen);
  // The system reports the directory with symbolic links resolved, so the expected path is
  // resolved as well.
  EXPECT_EQ(fs::path(os::current_directory()), fs::canonical(dir));
  ASSERT_TRUE(os::change_directory(before));
  EXPECT_FALSE(error_set());
  // A name without a folder leaves the directory alone.
  ASSERT_TRUE(choose_file(Chooser_Mode::Open, Chooser_Change_Directory, "PCR files|*.pcr|", "t", "", path));
  EXPECT_EQ(os::current_directory(), before);
  // In turn: no bar at all, no closing bar, an empty label, a label without its pattern, and
  // nothing.
  for (const char* bad : {"PCR files", "PCR files|*.pcr", "|*.pcr|", "a|b|c|", ""}) {
    clear_error();
    EXPECT_FALSE(filter_is_valid(bad)) << bad;
  }
  clear_error();
  // A bad filter does not stop the choice. The call succeeds with the answer "b.pcr", sets the
  // error code and shows the filter for all files instead.
  ASSERT_TRUE(choose_file(Chooser_Mode::Open, 0, "PCR files|*.pcr", "t", "", path));
  EXPECT_EQ(error_code(), Error_Bad_Filter);
  EXPECT_TRUE(transcript_has("filter=\"All files|*|\""));
  EXPECT_FALSE(choose_file(Chooser_Mode::Open, 0, "A|*|B|*.b|", "t", "", path));
  // Neither the bad filter nor the cancelled chooser counts as a script failure.
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(ScriptedDialog, RecordedCommands) {
  Harness h(test_resources());
  h.set_runner(Runner_Mode::Record);
  ASSERT_TRUE(open_main_window("Main", 100, 100, 30001));
  // The command is not waited for, so this expectation is met at the next wait, which then goes on
  // to deliver 40003.
  h.script().expect_run({"vigol", "job.pcr"}).command(40003);
  h.script().expect_run({"zq2k", "job"}, 3);
  // Not waited: recorded, checked at the next wait.
  os::Run_Result r = run_command({"vigol", "job.pcr"}, 0);
  EXPECT_EQ(r.outcome, os::Run_Outcome::Started);
  EXPECT_EQ(next_message().value1, 40003);
  // Waited: the script's expect-run answers with the exit status.
  r = run_command({"zq2k", "job"}, os::Run_Wait);
  EXPECT_EQ(r.outcome, os::Run_Outcome::Exited);
  // The 3 comes from the second argument of expect_run; no program was run.
  EXPECT_EQ(r.exit_status, 3);
  // A waited command that the script leaves unanswered is not started: error 13.
  clear_error();
  r = run_command({"zq2k", "other"}, os::Run_Wait);
  EXPECT_FALSE(r.started());
  EXPECT_EQ(error_code(), Error_Command_Failed);
  clear_error();
  r = run_command({}, 0);
  EXPECT_FALSE(r.started());
  EXPECT_EQ(error_code(), 13);
  EXPECT_TRUE(transcript_has(R"(command ["vigol" "job.pcr"] dir=)"));
  EXPECT_TRUE(transcript_has("wait=yes -> recorded exit 3"));
  // Two calls were refused above, but just one of them, the waited command without an answer, is a
  // script failure. The empty command sets the error code alone.
  EXPECT_EQ(h.failures().size(), 1u) << h.report();
  // Spawned for real: a missing program is not started, error 13, no crash.
  h.set_runner(Runner_Mode::Spawn);
  // The code is still set from the empty command; without clearing it the check below would prove
  // nothing.
  clear_error();
  r = run_command({"no-such-program-9d2e"}, os::Run_Wait);
  EXPECT_FALSE(r.started());
  EXPECT_EQ(error_code(), Error_Command_Failed);
  r = run_command({"/bin/true"}, os::Run_Wait);
  EXPECT_EQ(r.outcome, os::Run_Outcome::Exited);
  EXPECT_EQ(r.exit_status, 0);
}
