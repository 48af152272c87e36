/*
 * Starts the front end, runs its message loop and guards unsaved edits. Bond_Valence_Main takes
 * the job name from the command line, opens the window, finds the settings file and loads the job;
 * then it passes menu messages to Bond_Valence_Command until one returns false. No flag records
 * that the job was edited: Saved_Form keeps the form's text from the last Mark_Form_Saved, and
 * Confirm_Discard_Changes compares it with the text of the moment. New, open, import and exit go
 * through that question before they touch the job.
 */
#include "calculators/bond_valence_job/bond_valence_shell.h"

#include <fstream>

#include "calculators/bond_valence_job/bond_valence_dialog.h"
#include "calculators/bond_valence_job/bond_valence_job.h"
#include "calculators/bond_valence_job/bond_valence_run.h"
#include "calculators/bond_valence_job/cif_import.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/system.h"
#include "platform/os/environment.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"

const qv::guikit::Resource_Set& gvark_nel_resources();

namespace qv::bond_valence_job {

namespace {

constexpr std::string_view Window_Title = "Vark_Nel GUI-Interface";

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Only blanks are skipped, not tabs. Text of nothing but blanks gives an empty string, as substr
// would throw on npos.
std::string left_adjust(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

// The form's text when it last agreed with the saved job; any difference from
// Bond_Valence_Form_Text counts as unsaved work.
thread_local std::string Saved_Form;

// Does nothing when no installation folder is known. On Windows the one .chm file is opened and
// html is ignored; elsewhere "/opt/q" and "vark_nel.html" give "/opt/q/Html/vark_nel.html".
void help(std::string_view html) {
  const auto& env = Bond_Valence_Environment;
  if (env.Installation_Dir.is_blank()) return;
  const std::string s(1, env.Separator);
  const std::string dir = trim(env.Installation_Dir.view());
  const std::string path = env.System_Tag == "WIND" ? dir + s + "Help" + s + "vark_nel.chm"
                                                    : dir + s + "Html" + s + std::string(html);
  guikit::show_help_file(path);
  guikit::clear_error();
}

// The question must come before the reset, because a Yes saves the very job that the reset
// empties.
void new_job() {
  if (!Confirm_Discard_Changes()) return;
  Reset_Bond_Valence_Job();
  Put_Bond_Valence_Dialog();
}

void open_job() {
  if (!Confirm_Discard_Changes()) return;
  auto& j = Bond_Valence_Job;
  // Copied before the reset so that a cancelled choice can put them back.
  std::string own = j.Own_File, own_text = j.Own_File_Text;
  Reset_Bond_Valence_Job();
  if (!Select_Bond_Valence_File()) {
    // The dialog still shows the job, whose file stays its own.
    j.Own_File = std::move(own);
    j.Own_File_Text = std::move(own_text);
    return;
  }
  if (!Bond_Valence_Job.Job_Code.is_blank()) Load_Bond_Valence_File();
}

void import_cif() {
  if (!Confirm_Discard_Changes()) return;
  Reset_Bond_Valence_Job();
  Import_Cif_To_Cfl();
  // A blank code is how the import reports that there is nothing to load, as after a cancel or a
  // No to replacing the file.
  if (!Bond_Valence_Job.Job_Code.is_blank()) Load_Bond_Valence_File();
}

// False means the job was not saved, and Confirm_Discard_Changes passes that on to stop its
// caller. A blank code gives no file name to write to, so a plain Save then asks for one as Save
// As does.
bool save_job(bool ask_name) {
  Take_Bond_Valence_Dialog();
  if (Bond_Valence_Job.Check_Failed) return false;
  if (ask_name || Bond_Valence_Job.Job_Code.is_blank()) return Save_Bond_Valence_Cfl_As();
  if (!Save_Bond_Valence_Cfl()) return false;
  Mark_Form_Saved();
  return true;
}

}  // namespace

const guikit::Resource_Set& Bond_Valence_Resources() { return ::gvark_nel_resources(); }

// The line "  VESTA = /usr/bin/vesta" gives "/usr/bin/vesta". Only the first five characters are
// compared, so a longer keyword that starts with VESTA matches too. The first match decides, even
// when its value is empty or too long; later lines are not tried.
std::string Vesta_Program_From_Settings(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF file in place, where it would become the last
    // character of the program name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = left_adjust(line);
    if (line.empty() || line[0] == '!' || line.compare(0, 5, "VESTA") != 0) continue;
    const auto eq = line.find('=');
    std::string v = left_adjust(eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1));
    v = trim(v);
    return v.size() > 512 ? std::string() : v;  // never a cut program name
  }
  return {};
}

std::string Read_Vesta_Program(std::string_view path) {
  std::ifstream in{std::string(path)};
  if (!in) return {};
  return Vesta_Program_From_Settings(in);
}

// Call this only when the form agrees with what is stored, since edits present at this moment are
// no longer asked about.
void Mark_Form_Saved() { Saved_Form = Bond_Valence_Form_Text(); }

std::string Bond_Valence_Form_Text() {
  const int previous = guikit::current_dialog();
  // The field and grid calls name no dialog and read the current one, so the main dialog is
  // selected here and the previous one restored at the end.
  guikit::dialog_select(Main_Dialog);
  std::string out, t;
  for (int f : {F_Code, F_Restraints_File, F_Title, F_Symbol, F_Cell, F_Dmax, F_Tolerance, F_Restraint_Limits,
                F_Map_Parameters, F_Percolation_Energy, F_Atom_Count, F_Param_Count, F_Command_Count}) {
    t.clear();
    guikit::field_get_text(f, t);
    out += t;
    // The separator keeps neighbouring fields apart: without it "ab" then "c" would equal "a" then
    // "bc", and an edit could go unseen.
    out += '\x1f';
  }
  for (int f : {F_Distances, F_Restraints, F_Soft, F_Percolation}) {
    bool on = false;
    guikit::field_get_check(f, on);
    // One character per switch, so these need no separator.
    out += on ? '1' : '0';
  }
  for (int f : {F_Map_First, F_Ascii_First}) {
    int radio = 0;
    guikit::field_get_radio(f, radio);
    out += std::to_string(radio);
  }
  for (int g : {F_Atoms, F_Params, F_Commands}) {
    int rows = 0;
    guikit::grid_rows(g, rows);
    // Grid rows count from 1, and the text is in column 1.
    for (int r = 1; r <= rows; ++r) {
      t.clear();
      guikit::grid_get_text(g, 1, r, t);
      out += t;
      out += '\x1f';
    }
  }
  guikit::clear_error();
  if (previous > 0 && previous != Main_Dialog) guikit::dialog_select(previous);
  return out;
}

bool Confirm_Discard_Changes() {
  // Texts are compared, not keystrokes: an edit that was typed and then undone by hand raises no
  // question.
  if (Bond_Valence_Form_Text() == Saved_Form) return true;
  guikit::message_box(guikit::Box_Buttons::Yes_No_Cancel, guikit::Box_Icon::Question, 1,
                      "The job has changes that are not saved. Save them?", Window_Title);
  const int answer = guikit::message_box_answer();
  if (answer == guikit::Answer_No) return true;
  // Any answer but Yes or No counts as Cancel, so the edits stay.
  if (answer != guikit::Answer_Yes) return false;
  return save_job(false);
}

void Take_Job_From_Command_Line() {
  auto& env = Bond_Valence_Environment;
  auto& j = Bond_Valence_Job;
  env.Argument.blank();
  j.Job_Path.blank();
  j.Job_Code.blank();
  // Set here because the search for the last folder mark below needs it, and this runs before
  // Bond_Valence_Main sets it.
  env.Separator = guikit::directory_separator();
  if (runtime::Command_Argument_Count() < 1) return;
  std::string arg = runtime::Command_Argument(1);
  // The limit is the width of Argument; a longer name is refused with a message, not cut to a
  // different file's name.
  if (arg.size() > 250) {
    messages::Show_Error("The job file name must hold at most 250 characters: " + arg);
    return;
  }
  env.Argument = arg;
  arg = trim(arg);
  const auto s = arg.rfind(env.Separator);
  const std::size_t base = s == std::string::npos ? 0 : s + 1;
  const auto dot = arg.rfind('.');
  // In "/a.b/job" the dot at 2 lies before the base at 5, so it belongs to a folder and names no
  // extension.
  if (dot == std::string::npos || dot < base) return;  // no extension: no job
  const std::string path = arg.substr(0, dot);
  if (path.size() > 150) {
    messages::Show_Error("The job file name must hold at most 150 characters before its extension: " + arg);
    return;
  }
  // For "/data/rutile.cfl" the base is 6 and the dot 12: the path is "/data/rutile" and the code
  // "rutile".
  j.Job_Path = path;
  j.Job_Code = path.substr(base);
}

bool Open_Bond_Valence_Window() {
  guikit::Main_Window_Options o;
  o.title = std::string(Window_Title);
  o.x = 15;
  o.y = 15;
  o.menu = Main_Menu;
  o.content_dialog = Main_Dialog;
  if (!guikit::open_main_window(o)) return false;
  std::string q = os::environment_text("QUORVANE");
  // A value wider than Installation_Dir counts as unset, which also turns help off.
  if (q.size() > 256) q.clear();
  Bond_Valence_Environment.Installation_Dir = q;
  return true;
}

bool Bond_Valence_Command(int command) {
  auto& j = Bond_Valence_Job;
  switch (command) {
    case Cmd_New: new_job(); break;
    case Cmd_Open: open_job(); break;
    case Cmd_Import_Cif: import_cif(); break;
    case Cmd_Save: save_job(false); break;
    case Cmd_Save_As: save_job(true); break;
    case Cmd_Run: Run_Command(); break;
    case Cmd_Run_Vesta:
      // With no VESTA program in the settings the command does nothing and shows no message.
      if (!Bond_Valence_Environment.Vesta_Program.is_blank()) Run_Vesta_Viewer();
      break;
    case Cmd_Bvs_Files: View_Text_File("bvs"); break;
    case Cmd_Restraints_File: View_Text_File("", trim(j.Restraints_File.view())); break;
    case Cmd_Summary_File: View_Text_File("", trim(j.Job_Code.view()) + "_sum.bvs"); break;
    case Cmd_Help: help("vark_nel.html"); break;
    case Cmd_Exit:
    // The sense is turned round: leave to discard (true) becomes "stop the loop" (false), and a
    // Cancel keeps it running.
    case Cmd_File_Exit: return !Confirm_Discard_Changes();
    default: break;
  }
  return true;
}

int Bond_Valence_Main() {
  auto& env = Bond_Valence_Environment;
  // The snapshot lives as long as its thread, so one left by an earlier call must not be compared
  // with this form.
  Saved_Form.clear();
  Take_Job_From_Command_Line();
  if (!Open_Bond_Valence_Window()) return 1;
  switch (guikit::operating_system()) {
    case guikit::Operating_System::Windows: env.System_Tag = "WIND"; break;
    case guikit::Operating_System::Linux: env.System_Tag = "LINU"; break;
    default: env.System_Tag = "MACO"; break;
  }
  env.Separator = guikit::directory_separator();
  const std::string s(1, env.Separator);
  if (env.System_Tag == "WIND") {
    env.Line_Break = "\r\n";
    // With "C:\q" installed this is "C:\q\ziv.set"; with no folder known, the bare name is looked
    // up in the current directory.
    env.Settings_Path = env.Installation_Dir.is_blank() ? std::string("ziv.set")
                                                        : trim(env.Installation_Dir.view()) + s + "ziv.set";
  } else {
    env.Line_Break = "\r ";
    std::string home = os::environment_text("HOME");
    if (home.size() > 150) home.clear();
    // A HOME of "/home/u" gives "/home/u/.zqs/ziv.set".
    env.Settings_Path = trim(home) + s + ".zqs" + s + "ziv.set";
  }
  env.Vesta_Program = Read_Vesta_Program(trim(env.Settings_Path.view()));
  // The untouched form is the first snapshot, so a start without a job can be left without a
  // question.
  Mark_Form_Saved();
  Load_Bond_Valence_File();
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  bool running = true;
  while (running) {
    const guikit::Message m = guikit::next_message();
    switch (m.kind) {
      case guikit::Message_Kind::Menu_Select: running = Bond_Valence_Command(m.value1); break;
      case guikit::Message_Kind::Push_Button:
        if (m.value1 == F_Help_Button) help("vark_nel.html");
        else if (m.value1 == F_View_List) Show_Operator_List();
        else Browse_Working_Directory();
        break;
      case guikit::Message_Kind::Field_Changed: Resize_Bond_Valence_Grids(m.value2); break;
      case guikit::Message_Kind::Close_Request:
        // Requests for other windows are ignored here, and a Cancel or failed save keeps the
        // program open.
        if (m.window == guikit::Main_Window && Confirm_Discard_Changes()) running = false;
        break;
      default: break;
    }
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::bond_valence_job
