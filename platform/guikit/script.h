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
//   press 901 1002                   push button 1002 of dialog 901
//   set-text 901 1007 "start"        set-int 901 1014 5      set-real 901 1030 0.5
//   check 901 1017 on|off
//   mouse-down 0 2 1 0.25 0.5        window, pane, button, x, y in graphics units
//   mouse-down 0 2 1 px 200 150      ... or in pixels
//   mouse-move 0 2 0.3 0.5           mouse-up 0 2 1 0.3 0.5
//   resize 0 800 600                 close 0
//   answer-box 1 | yes | no | ok     answer-file "dir/start.pcr" | answer-file cancel
//   answer-files "dir" "a.dat" "b.dat" | answer-files cancel   (the open chooser of several files)
//   answer-dir "dir" | answer-dir cancel
//   answer-colour 16711680 | answer-colour 0 0 255 | answer-colour cancel   (packed, or red green blue)
//   expect-shown 901                 expect-text 901 1007 "start"
//   expect-box "Error Message" ["text"]
//   expect-run [exit N] "vigol" "job.pcr"
//   snapshot 0 2 "plot.png"
#pragma once
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace qv::guikit {

enum class Step_Kind {
  Command, Press, Set_Text, Set_Int, Set_Real, Check, Mouse_Down, Mouse_Move, Mouse_Up,
  Resize, Close,                                               // actions
  Answer_Box, Answer_File, Answer_Files, Answer_Dir, Answer_Colour,  // answers
  Expect_Shown, Expect_Text, Expect_Box, Expect_Run, Snapshot  // checks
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
  std::vector<std::string> argv;
};

class Script {
 public:
  using Loc = std::source_location;
  Script& command(int command, Loc loc = Loc::current());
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

}  // namespace guikit
