// The script steps of controls, grids, windows and timers in their text form.
#include "platform/guikit_session/script_controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/session.h"

using namespace qv;
using namespace guikit;
using namespace guikit_session;

// A round trip: each line is parsed and printed again, and the two must match letter for letter. A
// new row therefore has to be in the exact form step_text prints, with its spacing, quotes and
// escapes.
TEST(ScriptSteps, EveryNewStepReadsAndPrintsAsWritten) {
  // Each line as step_text prints it back.
  const char* lines[] = {
      "focus 901 1007",
      "select-radio 901 1154",
      "choose-option 901 1413 2",
      "select-options 901 1010 1 3",
      "select-options 901 1010",
      "spin 901 1356 -2",
      "track 901 1005 40",
      "select-tab 198 1208 134",
      "select-node 129 1445 1001",
      "focus-cell 901 1001 3 2",
      "set-cell 901 1001 3 2 \"1.25\"",
      "check-cell 901 1001 4 2 on",
      "choose-cell 901 1001 2 2 3",
      "enter 101",
      "toolbar 0 40182",
      "highlight-menu 40001",
      "clock 250",
      "timer 3",
      "mouse-move 0 2 0.3 0.5 ctrl shift",
      "mouse-down 0 2 1 px 10 20 shift",
      "expect-check 901 1017 off",
      "expect-option 901 1010 1 3",
      "expect-state 901 1007 readonly",
      "expect-state 901 1001 3 2 hidden",
      "expect-cell 901 1001 3 2 \"a \\\"b\\\"\"",
      "expect-rows 901 1001 24",
      "expect-tab 198 1208 134",
      "expect-node 129 1445 -1",
      "expect-status 2 \"Profiles:  1\"",
      "expect-cursor crosshair",
      "expect-toolbar 40182 checked enabled",
      "expect-menu 40043 greyed \"Tool A\"",
      "expect-title 101 \"Phase Information: Phase 12\"",
      "key \"Ctrl+O\"",
      "highlight-toolbar 40012",
      "snapshot-form 101 \"form.png\"",
  };
  std::string text;
  // One step to a line, so the step at index i comes from line i + 1; the check on where below
  // rests on this.
  for (const char* l : lines) text += std::string(l) + "\n";
  Script s;
  std::string error;
  ASSERT_TRUE(read_script(text, "t", s, error)) << error;
  // ASSERT rather than EXPECT, because the loop below indexes steps() by the size of lines and
  // would run past a shorter list.
  ASSERT_EQ(s.steps().size(), std::size(lines));
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    EXPECT_EQ(step_text(s.steps()[i]), lines[i]);
    EXPECT_EQ(s.steps()[i].where, "t:" + std::to_string(i + 1));
  }
  // The indices from here on are positions in lines, counted from 0: 5 is the spin row, 18 the
  // mouse-move row. A row inserted higher up shifts them, so add new rows at the end.
  EXPECT_EQ(s.steps()[5].number, -2);
  // The words ctrl and shift together give 3; the builder call below passes the same 3.
  EXPECT_EQ(s.steps()[18].keys, 3);
  EXPECT_TRUE(is_action(s.steps()[17].kind));
  EXPECT_TRUE(is_check(s.steps()[20].kind));
  EXPECT_FALSE(is_check(s.steps()[17].kind));
  EXPECT_TRUE(is_check(s.steps()[32].kind));
  EXPECT_TRUE(is_action(s.steps()[33].kind));
  EXPECT_TRUE(is_action(s.steps()[34].kind));
  // snapshot-form counts as a check and not as an action, unlike the two steps before it.
  EXPECT_TRUE(is_check(s.steps()[35].kind));
  EXPECT_FALSE(is_action(s.steps()[35].kind));
  // The builder makes the same steps.
  Script b;
  // The three builder steps are compared through their text with rows 10, 31 and 18, in the order
  // of the calls.
  b.set_cell(901, 1001, 3, 2, "1.25").expect_menu(40043, {"greyed"}, "Tool A").mouse_move_keys(0, 2, 0.3, 0.5, 3);
  EXPECT_EQ(step_text(b.steps()[0]), lines[10]);
  EXPECT_EQ(step_text(b.steps()[1]), lines[31]);
  EXPECT_EQ(step_text(b.steps()[2]), lines[18]);
}

TEST(ScriptSteps, MalformedStepsNameTheirLine) {
  const struct { const char* script; const char* error; } bad[] = {
      {"set-cell 901 1001 3 \"x\"\n", "s:1: set-cell: field 4: expected an integer"},
      {"\ncheck-cell 901 1001 3 2 yes\n", "s:2: check-cell: expected on or off"},
      {"expect-state 901 1007 sleepy\n", "s:1: expect-state: field 3: expected enabled, disabled, readonly or hidden"},
      {"expect-cursor hand\n", "s:1: expect-cursor: field 1: expected arrow, busy, crosshair or move"},
      {"expect-menu 40043\n", "s:1: expect-menu: expected the states to check"},
      {"expect-title 101 Phase\n", "s:1: expect-title: field 2: expected a quoted text"},
      {"expect-toolbar 40182 pressed\n", "s:1: expect-toolbar: field 2: expected checked, unchecked, enabled or greyed"},
      {"expect-option 901 1413\n", "s:1: expect-option: expected the option numbers"},
      {"select-options 901 1010 1 x\n", "s:1: select-options: field 4: expected an option number"},
      {"clock\n", "s:1: clock: field 1: expected an integer"},
      {"timer 3 4\n", "s:1: timer: unexpected '4'"},
      {"key Ctrl+O\n", "s:1: key: field 1: expected a quoted text"},
      {"snapshot-form \"form.png\"\n", "s:1: snapshot-form: field 1: expected an integer"},
      {"mouse-move 0 0 0.3 0.5 alt\n", "s:1: mouse-move: unexpected 'alt'"},
      {"select-tabs 198 1208 134\n", "s:1: unknown step 'select-tabs'"},
  };
  for (const auto& c : bad) {
    // A new script and error for each row, so that no message is carried over from the row before.
    Script s;
    std::string error;
    EXPECT_FALSE(read_script(c.script, "s", s, error)) << c.script;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScriptStepsDeathTest, AMalformedScriptStopsTheProgramBeforeItStarts) {
  const std::filesystem::path p = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "bad.script";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // initialise reads it. Its first line is good and its second stops short of field 4, hence the
  // :2 in the message.
  std::ofstream(p) << "command 40001\nset-cell 901 1001 3\n";
  EXPECT_EXIT(
      {
        setenv("GUIKIT_SCRIPT", p.c_str(), 1);
        initialise(Resource_Set{});
        std::exit(0);  // never reached: the script is refused first
      },
      testing::ExitedWithCode(3), "bad.script:2: set-cell: field 4: expected an integer");
}
