/*
 * Runs the launcher from start-up to exit: defaults, command line, window, message loop, then the
 * settings written back. Menu messages go from Launcher_Loop to Launcher_Command, which offers the
 * number to the file types, its own switch, the suite programs, the outside programs and the Help
 * menu until one takes it. Quit_Requested carries a quit command back to the loop, and
 * Editor_Window tells it which close request belongs to the editor. The order of start-up matters,
 * since the window is built from settings and the current file.
 */
#include "launcher/launcher_shell/launcher_main.h"

#include <ctime>
#include <string>

#include "launcher/launcher_shell/current_file.h"
#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/help_menu.h"
#include "launcher/launcher_shell/outside_programs.h"
#include "launcher/launcher_shell/refinement_run.h"
#include "launcher/launcher_shell/resources.h"
#include "launcher/launcher_shell/settings_dialog.h"
#include "launcher/launcher_shell/suite_programs.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

namespace {

// Popups and menu numbers that carry no command.
constexpr int No_Command[] = {40004, 40012, 40044, 40045, 40063, 40076, 40078,
                              40127, 40128, 40129, 40130, 40134, 40138};

// Local date, such as 05/07/2017. It is taken once, when the window opens, so the status bar keeps
// that date past midnight.
std::string today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
  return std::string(buf).substr(0, 20);
}

// Working_Dir, the menu, the status bar and the settings file follow only a directory that was
// really entered.
void select_working_directory() {
  std::string dir(Working_Dir.trimmed());
  const bool ok = guikit::choose_directory(guikit::Chooser_Change_Directory, "Select Working Directory", dir, dir);
  const char sep = Launcher_Settings.Dir_Separator;
  if (ok) {
    // The chooser has made the chosen directory current; one it could not
    // enter leaves everything as it was.
    std::string now = os::current_directory();
    // Both paths are given a closing separator before the comparison, so "/data/run" and
    // "/data/run/" count as the same directory.
    if (!now.empty() && now.back() != sep) now += sep;
    std::string chosen = dir;
    if (!chosen.empty() && chosen.back() != sep) chosen += sep;
    if (now != chosen) {
      messages::Show_Error("The directory " + dir + " cannot be entered: the working directory is unchanged");
      return;
    }
    Working_Dir = chosen;
  }
  // Done after a cancel too, so names can be appended to Working_Dir directly. The test for empty
  // comes first because back() needs at least one character.
  if (Working_Dir.trimmed().empty() || Working_Dir.trimmed().back() != sep)
    Working_Dir = std::string(Working_Dir.trimmed()) + sep;
  if (!ok) return;
  // The process is already in the new directory here, which the count of file types relies on.
  Update_File_Menu();
  guikit::status_bar_put_text(2, Shortened_Directory(Working_Dir.view()));
  suite_settings::Write_Suite_Settings(" ");
}

void edit_results() {
  // With no code the pattern would be "*.*" and list every file. With the code "si" it is "si*.*",
  // which fits "si.out" and also "si2.prf".
  if (Current_Code.is_blank()) return;
  std::string path;
  if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Results Files|" + Code() + "*.*|", "Select Results Files",
                          "", path))
    Open_In_Editor(path);
}

}  // namespace

const guikit::Resource_Set& Launcher_Resources() { return ::launcher_resources(); }

void Show_About_Box() {
  // The fields can be filled only once the dialog is loaded; without it there is nothing to show
  // or unload.
  if (!guikit::dialog_load(About_Dialog)) return;
  guikit::field_put_text(1021, "Toolbar Quorvane Suite Program (3.00)");
  guikit::field_put_text(1023, "July-2017");
  guikit::field_put_text(1022, "The Quorvane Suite's launcher of its programs");
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  guikit::dialog_unload();
}

void Open_Launcher_Window() {
  // The kit's window flags 103, or 615 with the always-on-top flag 512.
  guikit::Main_Window_Options o;
  o.title = "Quorvane Suite ToolBar";
  o.x = 10;
  o.y = 10;
  o.width = 1064;
  o.height = 1;
  o.menu = Main_Menu;
  o.toolbar = Main_Toolbar;
  o.status_bar = true;
  // Only the exact spelling "onTop" sets the flag; other text, case differences included, gives an
  // ordinary window.
  o.always_on_top = Launcher_Settings.Behaviour.trimmed() == "onTop";
  guikit::open_main_window(o);
  // Eight parts, each with an entry in both lists: odd ones hold labels, even ones the values for
  // directory, code, type and date. Other functions write to these parts by number, so a part put
  // in between would shift their texts.
  guikit::status_bar_set_parts({1200, 4350, 650, 1400, 410, 560, 425, guikit::Status_Rest}, {0, 1, 0, 1, 0, 1, 0, 1});
  guikit::status_bar_put_text(1, "Working Directory:");
  guikit::status_bar_put_text(3, "Code File:");
  guikit::status_bar_put_text(5, "Type:");
  guikit::status_bar_put_text(7, "Date:");
  Show_Current_File();
  guikit::status_bar_put_text(8, today());
}

// The groups are tried in a fixed order and the first match ends the search: 40018 opens the PCR
// chooser at once, while 40074 passes every earlier group and reaches the Help menu.
void Launcher_Command(int command) {
  if (command < 40003 || command > 40139) return;
  for (int c : No_Command)
    if (c == command) return;
  if (const File_Type_Row* row = find_file_type(command)) {
    Select_File_By_Type(row->filter);
    return;
  }
  switch (command) {
    case 40043: select_working_directory(); return;
    case 40055:
      Clear_Current_File();
      Update_File_Menu();
      return;
    case 40005:
      // Written only when a file became current; a cancelled chooser leaves the settings file
      // alone.
      if (Select_Suite_File()) suite_settings::Write_Suite_Settings(" ");
      return;
    // Only sets the flag; the loop returns after this call, without the question a close request
    // brings.
    case 40009: Quit_Requested = true; return;
    case 40136: edit_results(); return;
    case 40104: Run_Refinement_Program(); return;
    case 40014: Show_About_Box(); return;
    default: break;
  }
  if (Run_Suite_Command(command)) return;
  if (Run_Outside_Command(command)) return;
  Run_Help_Command(command);
}

void Launcher_Loop() {
  // Cleared first, as a flag left set would end the loop after its first menu command.
  Quit_Requested = false;
  Update_File_Menu();
  Show_User_Tools();
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Menu_Select) {
      Launcher_Command(m.value1);
      if (Quit_Requested) return;
    } else if (m.kind == guikit::Message_Kind::Close_Request) {
      if (Editor_Window > 0 && m.window == Editor_Window) {
        guikit::close_child_window(Editor_Window);
        // Forgetting the number lets Open_In_Editor open a new window. The editor is tested before
        // the main window, so closing it never brings up the quit question.
        Editor_Window = -1;
        continue;
      }
      if (m.window != guikit::Main_Window) continue;
      guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 1,
                          "Do you really want to quit the Quorvane Suite toolbar ?", "Exit");
      // Any answer but yes goes back to waiting for messages.
      if (guikit::message_box_answer() == guikit::Answer_Yes) return;
    }
  }
}

// Both ways out of the loop lead through the final write, which comes before the main window is
// closed.
int Suite_Launcher_Main() {
  suite_settings::Init_Launcher_Defaults();
  Take_Command_Line_File();
  Open_Launcher_Window();
  Launcher_Loop();
  // Settings that could not be written (said in a box) end the program
  // with status 1: the run did not end as it should.
  const bool saved = suite_settings::Write_Suite_Settings(" ");
  guikit::close_main_window();
  return saved ? 0 : 1;
}

}  // namespace qv::launcher_shell
