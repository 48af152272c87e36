/*
 * Runs the calculator's main window: a message loop hands menu commands, the browse button and
 * field changes to the functions that open, save, calculate and show a job. What the user types
 * stays in the dialog until Get_Powder_Dialog copies it into Powder_Job, so saving and calculating
 * begin with that call. Steps report through Powder_Job.Stop_Flag, which the loop examines after
 * each menu command. Unsaved changes are found by comparing the dialog's present text with
 * Saved_Form, the text taken when the job was last loaded or saved. After a calculation the
 * pattern is passed to the separate plotter program.
 */
#include "calculators/powder_calculator/powder_shell.h"

#include <algorithm>

#include "calculators/powder_calculator/powder_calculation.h"
#include "calculators/powder_calculator/powder_input.h"
#include "calculators/powder_calculator/powder_job.h"
#include "calculators/powder_calculator/powder_output.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/system.h"
#include "platform/guikit/windows.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/os/peer_programs.h"
#include "platform/runtime/units.h"

// Declared in the global namespace, hence the leading :: where Powder_Resources calls it.
const qv::guikit::Resource_Set& grelland_resources();

namespace qv::powder_calculator {

namespace {

constexpr std::string_view Open_Filter = "Powder Pattern Calculation File|*.cfl;*.cif|";
constexpr std::string_view Template_Filter = "CFL file|*.cfl|";
constexpr std::string_view Plotter = "Serapont-2006";

// The plotter's copy of the pattern this run wrote last (an absolute name)
// and its text: written again without a question, as a new file is; a file
// of that name that Grelland did not write (another program's pattern) is
// asked about first.
thread_local std::string Plotter_Copy, Plotter_Copy_Text;

// Absolute names are compared because the current directory can change during the run, and the
// same short name may then mean another file. The text is compared too, so a copy that was altered
// after this run wrote it is also asked about.
bool may_write_plotter_copy(const std::string& xys) {
  const os::File_Info f = os::file_info(xys);
  std::string now;
  if (!f.exists || (os::absolute_name(xys) == Plotter_Copy && os::read_whole_file(xys, now) && now == Plotter_Copy_Text))
    return true;
  return guikit::ask_replace_file(xys, "Powder Pattern Calculator");
}

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// With '/' as separator, "data/a.cfl" gives "a.cfl"; a path without a separator comes back whole.
std::string after_separator(std::string_view path) {
  const auto k = path.find_last_of(Powder_Job.Dir_Separator);
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

// The text is read from the dialog, not from the job, so the job must already be shown there when
// this is called.
void mark_saved() { Saved_Form = Powder_Form_Text(); }

void set_job_loaded(bool on) {
  Job_Loaded = on;
  if (on) mark_saved();
}

// Select_Powder_File overwrites the job's two names before the new file is read, so they are kept
// here and put back when the reading fails. The new job is shown before it is marked as loaded,
// because the saved text is taken from the dialog.
void open_job_file() {
  if (!Confirm_Discard_Changes()) return;
  const auto old_input = Powder_Job.Input_File;
  const auto old_code = Powder_Job.File_Code;
  if (!Select_Powder_File()) {
    // A cancelled choice also ends the command through the flag; the main loop sets it back to 0.
    Powder_Job.Stop_Flag = 1;
    return;
  }
  Read_Powder_Input();
  if (Powder_Job.Stop_Flag != 0) {
    Powder_Job.Input_File = old_input;
    Powder_Job.File_Code = old_code;
    return;
  }
  Show_Powder_Input();
  set_job_loaded(true);
}

// The template is written to disk and then read back by the same reader as an opened file, so the
// job shown is the one the file gives.
void template_flow() {
  if (!Confirm_Discard_Changes()) return;
  // The template is a job file: written as a .cfl only, so that it
  // replaces no CIF and reads back as the job it is.
  const std::string input = Choose_Cfl_File(Template_Filter, "Saving Template for Powder Pattern Calculation",
                                            "SrTiO3_Template.cfl", "The template is not written");
  if (input.empty()) {
    Powder_Job.Stop_Flag = 1;
    return;
  }
  const auto dot = input.find('.');
  const std::string code = dot == std::string::npos ? std::string() : input.substr(0, dot);
  // The 11 is the length of "_velnar.dat", so that the pattern name made from the code fits its 80
  // characters: "SrTiO3_Template" gives 15 + 11 = 26.
  if (input.empty() || input.size() > 80 || code.size() + 11 > 80) {
    messages::Show_Error("The template name must hold 1 to 68 characters before its extension: " + input);
    Powder_Job.Stop_Flag = 1;
    return;
  }
  Powder_Job.Input_File = input;
  Powder_Job.File_Code = code;
  Powder_Job.Pattern_File = trim(code) + "_velnar.dat";
  if (!Write_Powder_Template()) return;
  Read_Powder_Input();
  if (Powder_Job.Stop_Flag != 0) return;
  Show_Powder_Input();
  set_job_loaded(true);
}

// Only a successful save renews the saved text. After a failed one the job still counts as
// changed, and the user is asked again before it is dropped.
void save_job(bool ask_name) {
  Get_Powder_Dialog();
  if (Powder_Job.Stop_Flag != 0) return;
  if (ask_name) Powder_Job.File_Code.blank();
  if (Save_Powder_Input()) mark_saved();
}

}  // namespace

const guikit::Resource_Set& Powder_Resources() { return ::grelland_resources(); }

// Joins the contents of the input fields into one string that serves only for comparison. A field
// missing from these lists can be edited without the change being noticed, so a new input field
// must be added here. The call also leaves the main dialog selected.
std::string Powder_Form_Text() {
  guikit::dialog_select(Main_Dialog);
  std::string out;
  std::string t;
  for (int f : {F_Title, F_Space_Group, F_Lambda, F_Bkg, F_Size_L, F_Size_G, F_Random_Box, F_Atom_Count, F_Work_Dir,
                F_Pattern_File}) {
    // Emptied before each read, so that a read that delivers nothing does not repeat the previous
    // field's text.
    t.clear();
    guikit::field_get_text(f, t);
    out += t;
    // The separator keeps neighbouring fields apart: without it "1" and "23" would give the same
    // string as "12" and "3".
    out += '\x1f';
  }
  for (int f : {F_Supercell_On, F_Save_Atoms, F_Save_Reflections}) {
    bool on = false;
    guikit::field_get_check(f, on);
    out += on ? '1' : '0';
  }
  int radio = 0;
  guikit::field_get_radio(F_Xrays, radio);
  out += std::to_string(radio);
  for (int g : {F_Cell, F_UVWX, F_Range, F_Supercell, F_Atoms}) {
    int rows = 0, cols = 0;
    guikit::grid_rows(g, rows);
    guikit::grid_columns(g, cols);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        t.clear();
        // The grid calls take the column before the row, and both count from 1.
        guikit::grid_get_text(g, c, r, t);
        out += t;
        out += '\x1f';
      }
  }
  // A failed read is of no interest for the comparison, so no error is left behind for the next
  // kit call's check.
  guikit::clear_error();
  return out;
}

// True means that the caller may drop the job: nothing has changed, the user answered No, or the
// changes have been saved. Cancel, a field that does not read and a failed save all give false,
// and the caller must then leave the job as it is.
bool Confirm_Discard_Changes() {
  if (!Job_Loaded || Powder_Form_Text() == Saved_Form) return true;
  guikit::message_box(guikit::Box_Buttons::Yes_No_Cancel, guikit::Box_Icon::Question, 1,
                      "The job has changes that are not saved. Save them?", "Powder Pattern Calculator");
  const int answer = guikit::message_box_answer();
  if (answer == guikit::Answer_No) return true;
  if (answer != guikit::Answer_Yes) return false;
  Get_Powder_Dialog();
  if (Powder_Job.Stop_Flag != 0) return false;
  if (!Save_Powder_Input()) return false;
  mark_saved();
  return true;
}

bool Open_Powder_Main_Window() {
  guikit::Main_Window_Options o;
  o.title = "Powder Pattern Calculator";
  o.x = 20;
  o.y = 125;
  o.menu = Main_Menu;
  o.toolbar = Main_Toolbar;
  o.content_dialog = Main_Dialog;
  o.status_bar = true;
  return guikit::open_main_window(o);
}

void Select_Work_Directory() {
  auto& job = Powder_Job;
  job.Work_Dir = os::current_directory();
  std::string dir;
  // A directory longer than the 255 characters of Work_Dir is treated like a cancelled choice, and
  // the current directory is taken.
  if (guikit::choose_directory(0, "Selecting Work Directory for Grelland", job.Work_Dir.trimmed(), dir) &&
      dir.size() <= 255)
    job.Work_Dir = dir;
  else
    job.Work_Dir = os::current_directory();
  guikit::dialog_select(Main_Dialog);
  guikit::field_put_text(F_Work_Dir, job.Work_Dir.trimmed());
}

// Only the name without its directory is stored, so later reads depend on the current directory,
// which the chooser is asked to change. Nothing in the job is altered when the choice is cancelled
// or the name is refused.
bool Select_Powder_File() {
  auto& job = Powder_Job;
  const std::string start = os::current_directory() + job.Dir_Separator + "*.cfl";
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory, Open_Filter,
                           "Powder Pattern Calculation", start, path))
    return false;
  const std::string input = after_separator(path);
  if (input.empty() || input.size() > 80) {
    messages::Show_Error("The input file name must hold 1 to 80 characters: " + input);
    return false;
  }
  job.Input_File = input;
  // The last dot ends the code, so "a.b.cif" gives "a.b"; a name without a dot is its own code.
  const auto dot = input.rfind('.');
  job.File_Code = dot == std::string::npos ? input : input.substr(0, dot);
  return true;
}

std::string Plotter_Program() { return os::find_peer_program(Plotter); }

std::string Plotter_Pattern_Name(std::string_view pattern_file) {
  const std::string name = trim(pattern_file);
  const auto dot = name.rfind('.');
  const auto slash = name.rfind('/');
  // A dot counts as the start of an extension only after the last slash: "out.dat" becomes
  // "out.xys", but "run.1/out" becomes "run.1/out.xys".
  const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_dot ? name.substr(0, dot) : name) + ".xys";
}

// The pattern file must exist already. Trouble with the copy or with starting the plotter gives a
// warning and leaves Stop_Flag alone, since the calculation itself has succeeded.
void Run_Plotter_On_Pattern() {
  const std::string name = trim(Powder_Job.Pattern_File.view());
  if (!runtime::File_Exists(name)) {
    messages::Show_Error("Sorry, the file " + name + " was not found");
    return;
  }
  // The plotter opens a .xys file as x, y and sigma without asking for its
  // format: the pattern is handed to it in that form too.
  // A copy that may not be replaced: the plotter is given the pattern file
  // itself.
  std::string shown = name;
  std::string why;
  // The order of the tests matters. A pattern file named "a.dat.xys" gives the same name again,
  // and writing the copy would overwrite it, so that case is ruled out first. The user is asked
  // next, and only then is anything written.
  if (const std::string xys = Plotter_Pattern_Name(name);
      xys != name && may_write_plotter_copy(xys) && Write_Plotter_Pattern(xys, why)) {
    shown = xys;
    // The file is read back to remember exactly what is on disk. If that fails the name is
    // blanked, so the next run of the plotter asks before replacing the copy.
    Plotter_Copy_Text.clear();
    Plotter_Copy = os::read_whole_file(xys, Plotter_Copy_Text) ? os::absolute_name(xys) : std::string();
  } else if (!why.empty()) {
    // The reason is filled only by a failed write, so a user who declined the replacement gets no
    // warning.
    messages::Show_Warning(why);
  }
  os::Run_Options o;
  o.flags = 0;
  o.working_directory = os::current_directory();
  // The pattern and the listing are written: a plotter that cannot start
  // is a warning.
  const std::string program = Plotter_Program();
  if (program.empty()) {
    messages::Show_Warning("The pattern is in " + name + "; the plotter " + std::string(Plotter) +
                           " could not be started: " + os::peer_not_found_reason(Plotter));
    return;
  }
  const os::Run_Result r = guikit::run_command({program, shown}, o);
  if (!r.started()) {
    messages::Show_Warning("The pattern is in " + name + "; the plotter " + program + " could not be started: " +
                           r.reason);
    guikit::clear_error();
  }
}

// Shows the listing read-only in a child window with a message loop of its own. Until a close
// request arrives, other messages are taken and dropped, so menu commands do not run while the
// listing is open. The main window is selected again at the end for the calls that follow.
void Show_Powder_Listing() {
  const std::string name = trim(Powder_Job.File_Code.view()) + ".powder";
  if (!runtime::File_Exists(name)) {
    messages::Show_Information("The file " + name + " does not exist!");
    return;
  }
  const int w = guikit::open_child_window("Velnar Text Editor", 0, 0);
  if (w < 0) return;
  guikit::select_window(w);
  guikit::editor_open(name, guikit::Editor_Mode::Read_Only);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Close_Request) break;
  }
  guikit::close_child_window(w);
  guikit::select_window(guikit::Main_Window);
}

void Powder_Field_Changed(int field) {
  guikit::dialog_select(Main_Dialog);
  switch (field) {
    case F_Supercell_On: {
      bool on = false;
      guikit::field_get_check(F_Supercell_On, on);
      for (int f : {F_Random_Box, F_Supercell, F_Save_Atoms})
        guikit::field_set_state(f, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
      break;
    }
    case F_Atom_Count: {
      int n = 0;
      guikit::field_get_int(F_Atom_Count, n);
      // A count that does not read, such as a field just emptied, is no error while the user is
      // typing.
      guikit::clear_error();
      // A typed 250 is treated as 100, and a negative number as 0, which disables the grid.
      n = std::clamp(n, 0, Max_Atom_Rows);
      if (n == 0) {
        guikit::field_set_state(F_Atoms, guikit::Field_State::Disabled);
        break;
      }
      guikit::field_set_state(F_Atoms, guikit::Field_State::Enabled);
      // The grid keeps at least 9 rows. With 3 atoms, rows 1 to 3 can be edited in columns 1 to 7
      // and rows 4 to 9 are read-only; with 12 atoms there are 12 rows and the last loop does
      // nothing.
      guikit::grid_set_rows(F_Atoms, std::max(n, 9));
      for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= 7; ++c) guikit::grid_set_cell_state(F_Atoms, c, r, guikit::Field_State::Enabled);
        guikit::grid_set_cell_state(F_Atoms, Atom_Mult_Column, r, guikit::Field_State::Read_Only);
      }
      for (int r = n + 1; r <= 9; ++r)
        for (int c = 1; c <= Atom_Mult_Column; ++c) guikit::grid_set_cell_state(F_Atoms, c, r, guikit::Field_State::Read_Only);
      break;
    }
    case F_Save_Atoms: {
      bool on = false;
      guikit::field_get_check(F_Save_Atoms, on);
      Powder_Job.Save_Atoms = on;
      break;
    }
    case F_Save_Reflections: {
      bool on = false;
      guikit::field_get_check(F_Save_Reflections, on);
      Powder_Job.Save_Reflections = on;
      break;
    }
    default: break;
  }
}

// Carries out one menu command. A step that fails returns early and leaves Stop_Flag as it is for
// the main loop to handle.
void Powder_Pattern_Command(int command) {
  auto& job = Powder_Job;
  switch (command) {
    case Cmd_New:
      if (!Confirm_Discard_Changes()) return;
      New_Powder_Input();
      set_job_loaded(true);
      break;
    case Cmd_Template: template_flow(); break;
    case Cmd_Open: open_job_file(); break;
    case Cmd_Close:
      // Closing saves the job without asking whether to, and a failed read or save keeps it open.
      Get_Powder_Dialog();
      if (job.Stop_Flag != 0) return;
      if (!Save_Powder_Input()) return;
      New_Powder_Input();
      // This must follow New_Powder_Input, which enables the controls.
      Set_Powder_Controls_State(0);
      Job_Loaded = false;
      break;
    case Cmd_Save: save_job(false); break;
    case Cmd_Save_As: save_job(true); break;
    case Cmd_Exit:
      if (!Confirm_Discard_Changes()) return;
      job.Stop_Flag = -1;
      break;
    case Cmd_Calculate:
      // The dialog is read first so that the calculation uses what is on the screen. The plotter
      // runs only after a calculation that did not set the flag, as it would otherwise show an
      // older pattern.
      Get_Powder_Dialog();
      if (job.Stop_Flag != 0) return;
      Calc_Powder_Pattern();
      Show_Atom_Notes();  // the form of the occupancies the calculation took
      if (job.Stop_Flag != 0) return;
      Run_Plotter_On_Pattern();
      break;
    case Cmd_View_Results: Show_Powder_Listing(); break;
    default: break;  // Print, Manual, About
  }
}

// Returns 1 when the window cannot be opened and 0 after a normal end. The job starts as not
// loaded, with its controls disabled, until New, Open or Template brings one in.
int Powder_Pattern_Main() {
  Powder_Job.Stop_Flag = 0;
  Job_Loaded = false;
  Saved_Form.clear();
  Powder_Job.Dir_Separator = guikit::directory_separator();
  if (!Open_Powder_Main_Window()) return 1;
  Set_Powder_Defaults();
  Set_Powder_Controls_State(0);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  bool running = true;
  while (running) {
    const guikit::Message m = guikit::next_message();
    switch (m.kind) {
      case guikit::Message_Kind::Menu_Select:
        Powder_Pattern_Command(m.value1);
        // A flag of 1 ends only the command that set it. It is cleared here, or the checks after
        // the next command's dialog read could take the old failure for a new one.
        if (Powder_Job.Stop_Flag == -1) running = false;
        else if (Powder_Job.Stop_Flag == 1) Powder_Job.Stop_Flag = 0;
        break;
      case guikit::Message_Kind::Push_Button:
        if (m.value1 == F_Browse) Select_Work_Directory();
        break;
      case guikit::Message_Kind::Close_Request:
        // The window's close button ends the loop directly instead of through the flag, after the
        // same question about unsaved changes as Exit. Close requests for other windows are
        // ignored.
        if (m.window == guikit::Main_Window && Confirm_Discard_Changes()) running = false;
        break;
      case guikit::Message_Kind::Field_Changed:
        if (m.value1 == m.value2) Powder_Field_Changed(m.value1);
        break;
      default: break;
    }
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::powder_calculator
