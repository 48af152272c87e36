// Scripts of the headless kit: the steps a test (or the file named by
// GUIKIT_SCRIPT) plays against a program, built in C++ or read from text.
// Uses: nothing beyond the standard library.
//
// Three kinds of step: actions change the model as a user would (and queue
// the message when the program asked for that kind); checks are evaluated
// when the program waits; answers resolve modal requests (message boxes,
// choosers, modal dialogs, waited commands).
//
// Text form, one step a line, '#' starts a comment, texts in double quotes
// (\" and \\ inside):
//   command 40001                    menu command of the main window
//   command 40050 window 60001       ... of a child window's own menu
//   press 901 1002                   push button 1002 of dialog 901
//   set-text 901 1007 "start"        set-int 901 1014 5      set-real 901 1030 0.5
//   check 901 1017 on|off
//   mouse-down 0 2 1 0.25 0.5        window, pane, button, x, y in graphics units
//   mouse-down 0 2 1 px 200 150      ... or in pixels
//   mouse-move 0 2 0.3 0.5 [ctrl] [shift]    mouse-up 0 2 1 0.3 0.5
//   resize 0 800 600                 close 0
//   answer-box 1 | yes | no | cancel | ok     answer-file "dir/start.pcr" | answer-file cancel
//   answer-files "dir" "a.dat" "b.dat" | answer-files cancel   (the open chooser of several files)
//   answer-dir "dir" | answer-dir cancel
//   answer-colour 16711680 | answer-colour 0 0 255 | answer-colour cancel   (packed, or red green blue)
//   expect-shown 901                 expect-text 901 1007 "start"
//   expect-box "Error Message" ["text"]
//   expect-run [exit N] "vigol" "job.pcr"
//   snapshot 0 2 "plot.png"
//   snapshot-form 101 "form.png"     a loaded dialog drawn as the user sees it (form_picture.h)
// Controls, grids, windows and timers:
//   focus 901 1007                   the focus moves to a field (no change)
//   select-radio 901 1154            choose-option 901 1413 2
//   select-options 901 1010 1 3      several options of a list box (none: no numbers)
//   spin 901 1356 +2                 clicks of a spinner's arrows (negative: down)
//   track 901 1005 40                a track bar's position
//   select-tab 198 1208 134          select-node 129 1445 1001
//   focus-cell 901 1001 3 2          set-cell 901 1001 3 2 "1.25"
//   check-cell 901 1001 4 2 on|off   choose-cell 901 1001 2 2 3
//   enter 101                        Enter in a dialog: its default push button
//   toolbar 0 40182                  a toolbar button of the main window
//   highlight-menu 40001             the user rests on a menu item (its help in status part 1)
//   highlight-toolbar 40012          ... or on a toolbar button (its help, else its menu item's)
//   clock 250                        the kit's clock moves on 250 ms
//   timer 3                          the clock moves on to timer 3's next tick
//   key "Ctrl+O"                     a key of the main window: its accelerator's command
//   expect-check 901 1017 on|off     expect-option 901 1413 2 [more for list boxes]
//   expect-state 901 1007 enabled|disabled|readonly|hidden
//   expect-state 901 1001 3 2 readonly                  a grid cell's state
//   expect-cell 901 1001 3 2 "1.25"  expect-rows 901 1001 24
//   expect-tab 198 1208 134          expect-node 129 1445 1001 (-1 none)
//   expect-status 2 "Profiles:  1"   expect-cursor arrow|busy|crosshair|move
//   expect-toolbar 40182 checked|unchecked|enabled|greyed ...
//   expect-menu 40043 checked|unchecked|enabled|greyed ... ["caption"]
//   expect-title 101 "Phase Information: Phase 12"    a loaded dialog's title
// Checks of the screen, for the on-screen backend only (session.h):
//   check-layout "shots"             the windows on screen and every dialog of
//                                    the resources laid out to fit (a picture
//                                    of each written into the folder)
//   expect-idle 5000 2               nothing to do for 5000 ms: under 2 % of a
//                                    processor used
#pragma once
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace qv::guikit_session {

enum class Step_Kind {
  Command, Press, Set_Text, Set_Int, Set_Real, Check, Mouse_Down, Mouse_Move, Mouse_Up,
  Resize, Close,                                               // actions
  Answer_Box, Answer_File, Answer_Files, Answer_Dir, Answer_Colour,  // answers
  Expect_Shown, Expect_Text, Expect_Box, Expect_Run, Snapshot,        // checks
  // Controls, grids, windows and timers.
  Focus, Select_Radio, Choose_Option, Select_Options, Spin, Track, Select_Tab, Select_Node, Focus_Cell,
  Set_Cell, Check_Cell, Choose_Cell, Enter, Toolbar, Highlight_Menu, Clock, Timer, Key, Highlight_Toolbar,  // actions
  Expect_Check, Expect_Option, Expect_State, Expect_Cell, Expect_Rows, Expect_Tab, Expect_Node,
  Expect_Status, Expect_Cursor, Expect_Toolbar, Expect_Menu, Expect_Title, Snapshot_Form,  // checks
  Check_Layout, Expect_Idle,  // checks of the screen
};

bool is_action(Step_Kind k);
bool is_answer(Step_Kind k);
bool is_check(Step_Kind k);

struct Step {
  Step_Kind kind = Step_Kind::Command;
  std::string where;  // "file:line" of the step
  int window = 0;     // window or dialog number
  int pane = 0;
  int id = 0;         // command, button or field number
  int button = 0;     // mouse button
  int number = 0;     // set-int value, answer-box answer, expected exit status, size
  int number2 = 0;
  double x = 0, y = 0;
  bool pixels = false;
  bool flag = false;  // check on/off; answer-file, -files, -dir and -colour cancel
  std::string text;   // texts, file names, box title
  std::string text2;  // box text
  std::vector<std::string> argv;  // expect-run: the command; expect-toolbar, expect-menu: the states
  std::vector<int> values;        // select-options, expect-option: option numbers; choose-cell: the option
  int keys = 0;                   // mouse steps: 1 Ctrl, 2 Shift held
};

class Script {
 public:
  using Loc = std::source_location;
  Script& command(int command, Loc loc = Loc::current());
  Script& command_in(int window, int command, Loc loc = Loc::current());
  Script& press(int dialog, int button, Loc loc = Loc::current());
  Script& set_text(int dialog, int field, std::string_view text, Loc loc = Loc::current());
  Script& set_int(int dialog, int field, int value, Loc loc = Loc::current());
  Script& set_real(int dialog, int field, double value, Loc loc = Loc::current());
  Script& check(int dialog, int field, bool on, Loc loc = Loc::current());
  // Mouse steps in the graphics units of the pane (pixels with the _px forms).
  Script& mouse_down(int window, int pane, int button, double x, double y, Loc loc = Loc::current());
  Script& mouse_move(int window, int pane, double x, double y, Loc loc = Loc::current());
  Script& mouse_up(int window, int pane, int button, double x, double y, Loc loc = Loc::current());
  Script& mouse_down_px(int window, int pane, int button, int x, int y, Loc loc = Loc::current());
  Script& mouse_move_px(int window, int pane, int x, int y, Loc loc = Loc::current());
  Script& mouse_up_px(int window, int pane, int button, int x, int y, Loc loc = Loc::current());
  Script& resize(int window, int width, int height, Loc loc = Loc::current());
  Script& close(int window, Loc loc = Loc::current());
  Script& answer_box(int answer, Loc loc = Loc::current());
  Script& answer_file(std::string_view path, Loc loc = Loc::current());
  Script& cancel_file(Loc loc = Loc::current());
  Script& answer_files(std::string_view directory, std::vector<std::string> names, Loc loc = Loc::current());
  Script& cancel_files(Loc loc = Loc::current());
  Script& answer_dir(std::string_view directory, Loc loc = Loc::current());
  Script& cancel_dir(Loc loc = Loc::current());
  Script& answer_colour(int packed, Loc loc = Loc::current());
  Script& cancel_colour(Loc loc = Loc::current());
  Script& expect_shown(int dialog, Loc loc = Loc::current());
  Script& expect_text(int dialog, int field, std::string_view text, Loc loc = Loc::current());
  Script& expect_box(std::string_view title, std::string_view text = {}, Loc loc = Loc::current());
  Script& expect_run(std::vector<std::string> argv, int exit_status = 0, Loc loc = Loc::current());
  Script& snapshot(int window, int pane, std::string_view file, Loc loc = Loc::current());
  Script& snapshot_form(int dialog, std::string_view file, Loc loc = Loc::current());
  // Controls, grids, windows and timers (see the text form above).
  Script& focus(int dialog, int field, Loc loc = Loc::current());
  Script& select_radio(int dialog, int member, Loc loc = Loc::current());
  Script& choose_option(int dialog, int field, int option, Loc loc = Loc::current());
  Script& select_options(int dialog, int field, std::vector<int> options, Loc loc = Loc::current());
  Script& spin(int dialog, int field, int clicks, Loc loc = Loc::current());
  Script& track(int dialog, int field, int position, Loc loc = Loc::current());
  Script& select_tab(int dialog, int tab, int page, Loc loc = Loc::current());
  Script& select_node(int dialog, int tree, int node, Loc loc = Loc::current());
  Script& focus_cell(int dialog, int grid, int column, int row, Loc loc = Loc::current());
  Script& set_cell(int dialog, int grid, int column, int row, std::string_view text, Loc loc = Loc::current());
  Script& check_cell(int dialog, int grid, int column, int row, bool on, Loc loc = Loc::current());
  Script& choose_cell(int dialog, int grid, int column, int row, int option, Loc loc = Loc::current());
  Script& enter(int dialog, Loc loc = Loc::current());
  Script& toolbar(int window, int command, Loc loc = Loc::current());
  Script& highlight_menu(int command, Loc loc = Loc::current());
  Script& highlight_toolbar(int command, Loc loc = Loc::current());
  Script& clock(int ms, Loc loc = Loc::current());
  Script& timer(int number, Loc loc = Loc::current());
  Script& key(std::string_view keys, Loc loc = Loc::current());
  // Mouse steps with keys held (1 Ctrl, 2 Shift).
  Script& mouse_move_keys(int window, int pane, double x, double y, int keys, Loc loc = Loc::current());
  Script& expect_check(int dialog, int field, bool on, Loc loc = Loc::current());
  Script& expect_option(int dialog, int field, std::vector<int> options, Loc loc = Loc::current());
  Script& expect_state(int dialog, int field, std::string_view state, Loc loc = Loc::current());
  Script& expect_cell_state(int dialog, int grid, int column, int row, std::string_view state,
                            Loc loc = Loc::current());
  Script& expect_cell(int dialog, int grid, int column, int row, std::string_view text, Loc loc = Loc::current());
  Script& expect_rows(int dialog, int grid, int rows, Loc loc = Loc::current());
  Script& expect_tab(int dialog, int tab, int page, Loc loc = Loc::current());
  Script& expect_node(int dialog, int tree, int node, Loc loc = Loc::current());
  Script& expect_status(int part, std::string_view text, Loc loc = Loc::current());
  Script& expect_cursor(std::string_view shape, Loc loc = Loc::current());
  Script& expect_toolbar(int command, std::vector<std::string> states, Loc loc = Loc::current());
  Script& expect_title(int dialog, std::string_view title, Loc loc = Loc::current());
  Script& expect_menu(int command, std::vector<std::string> states, std::string_view caption = {},
                      Loc loc = Loc::current());
  Script& check_layout(std::string_view directory, Loc loc = Loc::current());
  Script& expect_idle(int ms, double max_percent, Loc loc = Loc::current());

  Script& add(Step step);
  const std::vector<Step>& steps() const { return steps_; }
  void clear() { steps_.clear(); }

 private:
  Step& push(Step_Kind kind, const Loc& loc);
  std::vector<Step> steps_;
};

// Reads the text form. On failure returns false with "<name>:<line>: <what>".
bool read_script(std::string_view text, std::string_view name, Script& script, std::string& error);

// One step as a line of the text form, for reports.
std::string step_text(const Step& step);

}  // namespace guikit_session
