// gtoluvern on the GUI kit: the form, the commands and the event loop.
#include "representations/irreps_frontend/irreps_gui.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/system.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "representations/irreps_frontend/front_end_commands.h"

// Declared outside the namespace because the function is global; Irreps_Resources calls it with a
// leading :: for the same reason.
const qv::guikit::Resource_Set& gtoluvern_resources();

namespace qv::irreps_frontend {

namespace {

constexpr std::string_view Window_Title = "TolUvern Gui Interface";
constexpr std::string_view Smb_Filter = "TolUvern Input File|*.smb|";

// These numbers arrive as value1 of a Menu_Select message and must agree with the menu and toolbar
// resources. Some actions have two numbers, such as Cmd_Exit and Cmd_File_Exit, or Cmd_View_Bsr
// and Cmd_View_Results.
enum Command : int {
  Cmd_Run = 40002,
  Cmd_Help = 40003,
  Cmd_Exit = 40004,
  Cmd_New = 40005,
  Cmd_Open = 40006,
  Cmd_View_Bsr = 40007,
  Cmd_Save = 40008,
  Cmd_Save_As = 40009,
  Cmd_View_Zq = 40010,
  Cmd_File_Exit = 40011,
  Cmd_View_Results = 40012,
  Cmd_Edit_Input = 40102,
};

// The ids must agree with the dialog resource. F_Polar is the first button of a radio pair; the
// second one has no name here and is addressed as F_Polar + 1.
enum Field : int {
  F_Code = 1002,
  F_Title = 1004,
  F_Group = 1006,
  F_Kvec = 1007,
  F_Zone = 1012,
  F_Atoms = 1013,
  F_Polar = 1015,
  F_In_Cell = 1017,
  F_Atom_Count = 1020,
  F_Working_Directory = 1022,
  F_Full = 1025,
  F_Sublattices = 1026,
  F_Short = 1027,
  F_Extended = 1028,
  F_Help_Button = 9,
};

// The form's text when it was last filled, read or saved. Unsaved work is found by comparing it
// with the form as it is now, so no field has to keep a flag of its own.
thread_local std::string Saved_Form;
thread_local char Os_Tag = 'L';
// The job's own .smb file (an absolute name) and its text as it was read or
// written by this run: Save writes in place only into it or a new file.
thread_local std::string Own_File, Own_File_Text;

std::string trim(std::string_view s) {
  const std::size_t b = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

// Each message gets a box of its own; an empty list shows nothing.
void show_messages(const std::vector<std::string>& messages) {
  for (const std::string& m : messages) messages::Show_Error(m);
}

// The number is set right-justified in fourteen places, so the labels of the rows line up.
std::string row_label(int i) {
  return "Atom #" + runtime::Format_Text("(i14)", {i});
}

// Everything the form shows, for the question before unsaved work is dropped.
std::string form_text() {
  // t is cleared before each read, so a field that cannot be read adds an empty text and not the
  // value of the field before it.
  std::string out, t;
  for (int f : {F_Code, F_Working_Directory, F_Title, F_Group, F_Zone, F_Atom_Count}) {
    t.clear();
    guikit::field_get_text(f, t);
    // The separator keeps neighbouring fields apart: "ab" and "c" must not give the same text as
    // "a" and "bc".
    out += t + '\x1f';
  }
  for (int f : {F_Full, F_Extended, F_Short, F_In_Cell, F_Sublattices}) {
    bool on = false;
    guikit::field_get_check(f, on);
    out += on ? '1' : '0';
  }
  int radio = 0;
  guikit::field_get_radio(F_Polar, radio);
  out += std::to_string(radio);
  for (int c = 1; c <= 3; ++c) {
    t.clear();
    guikit::grid_get_text(F_Kvec, c, 1, t);
    out += t + '\x1f';
  }
  // The rows are counted in the grid itself and not taken from the atom count, so an edit in any
  // row the grid has is noticed.
  int rows = 0;
  guikit::grid_rows(F_Atoms, rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 4; ++c) {
      t.clear();
      guikit::grid_get_text(F_Atoms, c, r, t);
      out += t + '\x1f';
    }
  // Empty cells may leave an error in the kit; it is cleared so that a later check of error_code
  // does not take it for its own.
  guikit::clear_error();
  return out;
}

// Has to be called after the last change to the form, or the program's own filling would later
// look like unsaved work.
void mark_saved() { Saved_Form = form_text(); }

// Declared ahead because confirm_discard saves, while save needs the helpers defined after it.
bool save(bool ask_name);

// Yes saves, No discards, Cancel keeps the window as it is.
bool confirm_discard() {
  // An unchanged form needs no question. The result true means that the caller may drop the data.
  if (form_text() == Saved_Form) return true;
  guikit::message_box(guikit::Box_Buttons::Yes_No_Cancel, guikit::Box_Icon::Question, 1,
                      "The data have changes that are not saved. Save them?", Window_Title);
  const int answer = guikit::message_box_answer();
  if (answer == guikit::Answer_No) return true;
  // Whatever is neither No nor Yes counts as Cancel, so a box closed in another way drops nothing.
  if (answer != guikit::Answer_Yes) return false;
  // A save that fails or is called off gives false as well, and the caller then leaves the data
  // where they are.
  return save(false);
}

// Relative when the code has no folder, so the name means the file in the current directory.
std::string smb_file(const Irreps_Dialog_Store& s) { return trim(s.file_code) + ".smb"; }

// The text is read back from the disk, so it is what the file really holds. If that fails Own_File
// is left empty, and no existing file then passes for the job's own.
void take_own_file(const std::string& file) {
  Own_File_Text.clear();
  Own_File = os::read_whole_file(file, Own_File_Text) ? os::absolute_name(file) : std::string();
}

// Whether Save may write `file` without asking: there is no such file yet
// (a folder of that name is none: the write then fails and says so), or it
// is the job's own and holds what this run read or wrote there.
bool writes_in_place(const std::string& file) {
  const os::File_Info f = os::file_info(file);
  if (!f.exists || (f.attributes & os::Attribute_Directory) != 0) return true;
  std::string now;
  // All three must hold. The absolute name tells apart files of the same code in two folders, and
  // the text notices a change from elsewhere: after an edit of the .smb file in the viewer, for
  // example, Save opens the chooser instead of overwriting that edit.
  return os::absolute_name(file) == Own_File && os::read_whole_file(file, now) && now == Own_File_Text;
}

bool write_file(Irreps_Dialog_Store& s) {
  std::vector<std::string> messages;
  const bool ok = Write_Smb_File(s, messages);
  show_messages(messages);
  // Only a successful write makes the file the job's own; after a failed one the former file stays
  // on record.
  if (ok) take_own_file(smb_file(s));
  return ok;
}

// The save chooser (`offered` shown): the chosen name up to its last "."
// with ".smb" is written, a question naming that file asked before it is
// replaced. The form then names it, code and working directory, so that
// Save and Run write that file again. Nothing written leaves the job's
// names as they were.
bool write_file_as(Irreps_Dialog_Store& s, const std::string& offered) {
  const char sep = s.path_separator;
  // Given to the chooser so that its question concerns the file that will really be written: for
  // "run.txt" that is "run.smb".
  const auto smb_of = [sep](const std::string& chosen) {
    std::string path, code;
    Code_Of_Chosen_File(chosen, sep, path, code);
    return path + ".smb";
  };
  std::string name, file;
  if (!guikit::choose_save_file(0, Smb_Filter, Window_Title, offered, smb_of, name, file)) {
    guikit::clear_error();
    return false;
  }
  std::string path, code;
  Code_Of_Chosen_File(name, sep, path, code);
  // Kept so that a failed write can put them back, as the store has to name the new file before it
  // is written.
  const std::string old_path = s.path_code, old_code = s.file_code;
  s.path_code = path;
  // The full path goes into file_code for the write, since smb_file builds the name from it. The
  // bare code replaces it once the folder has become the current directory.
  s.file_code = path;
  if (!write_file(s)) {
    s.path_code = old_path;
    s.file_code = old_code;
    return false;
  }
  const std::string folder = std::filesystem::path(os::absolute_name(file)).parent_path().string();
  // Check_Irreps_Dialog cuts both fields at 150 characters, so longer names would come back from
  // the form shortened. The directory change stands last and happens only when both lengths fit.
  if (code.size() <= 150 && folder.size() <= 150 && os::change_directory(folder)) {
    s.file_code = code;
    s.working_directory = folder;
    guikit::field_put_text(F_Code, code);
    guikit::field_put_text(F_Working_Directory, folder);
  }
  guikit::clear_error();
  return true;
}

// Save (and the save before a run): in place into the job's own file or a
// new one; a code whose file is another's opens the chooser, that file
// offered.
bool save(bool ask_name) {
  Irreps_Dialog_Store& s = Irreps_Store();
  // Must come first: it copies the form into the store and enters the working directory, and both
  // decide which file the name below means.
  Check_Irreps_Dialog();
  if (s.error_flag) return false;
  const std::string file = smb_file(s);
  bool ok = false;
  if (ask_name) ok = write_file_as(s, "");
  else if (writes_in_place(file)) ok = write_file(s);
  else ok = write_file_as(s, os::absolute_name(file));
  // Done after the write because a save under another name also changes the code and directory
  // fields, which belong to the saved state.
  if (ok) mark_saved();
  return ok;
}

void read_into_dialog() {
  std::vector<std::string> messages;
  Irreps_Dialog_Store& s = Irreps_Store();
  // When reading fails the form is not refilled and the own file stays as it was. Messages are
  // shown either way, since a file that was read can have some too.
  if (Read_Smb_File(s, messages)) {
    Fill_Irreps_Dialog();
    take_own_file(trim(s.path_code) + ".smb");
  }
  show_messages(messages);
}

void help() {
  const Irreps_Dialog_Store& s = Irreps_Store();
  if (trim(s.suite_directory).empty()) return;
  guikit::show_help_file(Help_File_Path(s.suite_directory, s.path_separator));
}

void run() {
  Irreps_Dialog_Store& s = Irreps_Store();
  // The program reads the .smb file and not the form, so the form is saved first. A save that
  // fails or is called off also ends the run.
  if (!save(false)) return;
  const Run_Outcome_Text r = Run_Irreps_Program(s, "TolUvern");
  show_messages(r.messages);
  // Opened only for a listing of this run, so an older one is not mistaken for its result.
  if (r.listing_written) View_Bsr_Output("bsr");
}

void browse() {
  Irreps_Dialog_Store& s = Irreps_Store();
  std::string d = trim(s.working_directory);
  if (!guikit::choose_directory(0, "Select Working Directory", d, d)) d.clear();
  guikit::clear_error();
  s.working_directory = d;
  guikit::field_put_text(F_Working_Directory, d);
}

// The form's buttons and fields, which work whether or not the results
// window is open.
void form_message(const guikit::Message& m) {
  if (m.kind == guikit::Message_Kind::Push_Button) {
    if (m.value1 == F_Help_Button) help();
    else browse();
  } else if (m.kind == guikit::Message_Kind::Field_Changed) {
    // The message carries two field ids and the atom count can be either of them, so both are
    // looked at.
    if (m.value1 == F_Atom_Count || m.value2 == F_Atom_Count) Update_Atom_Grid_Rows();
  }
}

// While the results window is open the main window keeps its form, Save
// and Save as (but for the job's input file shown in the window, which
// would have two editors), Help and Exit; the commands that would start
// another job, run or window are greyed until it closes.
void set_viewer_open(bool open, bool input_shown) {
  // The nested loop of the viewer handles its own messages; greying these keeps a second job, run
  // or viewer from starting inside it.
  for (const int c : {Cmd_New, Cmd_Open, Cmd_Run, Cmd_View_Bsr, Cmd_View_Zq}) guikit::set_menu_enabled(c, !open);
  for (const int c : {Cmd_View_Results, Cmd_Edit_Input}) guikit::toolbar_set_enabled(c, !open);
  // Greyed only when the viewer is open and shows the .smb file; with a listing open, Save stays
  // available.
  for (const int c : {Cmd_Save, Cmd_Save_As}) guikit::set_menu_enabled(c, !(open && input_shown));
  guikit::clear_error();
}

// The result tells the main loop whether to go on: false ends the program, and only the two Exit
// commands can give it.
bool command(int id) {
  Irreps_Dialog_Store& s = Irreps_Store();
  switch (id) {
    case Cmd_New:
      if (!confirm_discard()) break;
      Reset_Irreps_Store(s);
      Fill_Irreps_Dialog();
      mark_saved();
      break;
    case Cmd_Open: {
      if (!confirm_discard()) break;
      Reset_Irreps_Store(s);
      std::string name;
      if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, Smb_Filter, Window_Title, "", name)) {
        // The name is checked before its extension is dropped. Otherwise "x.cfl" would become the
        // code x, and x.smb would be read in its place.
        if (const std::string why = Not_Smb_File_Message(name); !why.empty()) {
          messages::Show_Error(why);
        } else {
          Code_Of_Chosen_File(name, s.path_separator, s.path_code, s.file_code);
          read_into_dialog();
        }
        mark_saved();
      }
      guikit::clear_error();
      break;
    }
    case Cmd_Save: save(false); break;
    case Cmd_Save_As: save(true); break;
    case Cmd_Run: run(); break;
    case Cmd_View_Bsr:
    case Cmd_View_Results: View_Bsr_Output("bsr"); break;
    case Cmd_View_Zq: View_Bsr_Output("zq"); break;
    case Cmd_Edit_Input: View_Bsr_Output("smb"); break;
    case Cmd_Help: help(); break;
    case Cmd_Exit:
    // The sense is turned round: leave to drop the data (true) means stop running (false), and
    // Cancel keeps the program open.
    case Cmd_File_Exit: return !confirm_discard();
    default: break;
  }
  return true;
}

}  // namespace

const guikit::Resource_Set& Irreps_Resources() { return ::gtoluvern_resources(); }

// One store for each thread, made at the first call. Form, commands and viewer all work on this
// object, so a reference to it stays valid while the thread runs.
Irreps_Dialog_Store& Irreps_Store() {
  static thread_local Irreps_Dialog_Store store;
  return store;
}

void Fill_Irreps_Dialog() {
  Irreps_Dialog_Store& s = Irreps_Store();
  guikit::field_put_text(F_Code, trim(s.file_code));
  // Taken from the process and not from the store, so the form shows the directory in which
  // relative names are really looked up.
  s.working_directory = os::current_directory();
  guikit::field_put_text(F_Working_Directory, s.working_directory);
  guikit::field_put_text(F_Title, trim(s.title));
  guikit::field_put_text(F_Group, trim(s.group_text));
  // Grid columns count from 1 and the array from 0. The format gives nine places with five
  // decimals, so 0.5 is shown as 0.50000.
  for (int c = 0; c < 3; ++c) guikit::grid_put_real(F_Kvec, c + 1, 1, s.kvec[c], "(f9.5)");
  guikit::field_put_text(F_Zone, trim(s.zone_label));
  guikit::field_put_radio(s.polar == 1 ? F_Polar : F_Polar + 1);
  guikit::field_put_check(F_Full, s.full_irreps == 1);
  guikit::field_put_check(F_Extended, s.extended_little_group == 1);
  guikit::field_put_check(F_Short, s.short_output == 1);
  guikit::field_put_int(F_Atom_Count, s.atom_count);
  guikit::field_put_check(F_In_Cell, s.in_cell == 1);
  guikit::field_put_check(F_Sublattices, s.sublattices == 1);
  // Without atoms the grid is only disabled; its rows are left as they are.
  if (s.atom_count == 0) {
    guikit::field_set_state(F_Atoms, guikit::Field_State::Disabled);
  } else {
    guikit::field_set_state(F_Atoms, guikit::Field_State::Enabled);
    // The rows must exist before labels and cells are put into them.
    guikit::grid_set_rows(F_Atoms, s.atom_count);
    for (int i = 1; i <= s.atom_count; ++i) {
      const Store_Atom& a = s.atoms[i - 1];
      guikit::grid_set_row_label(F_Atoms, i, row_label(i));
      guikit::grid_put_text(F_Atoms, 1, i, a.label);
      for (int c = 0; c < 3; ++c) guikit::grid_put_real(F_Atoms, c + 2, i, a.xyz[c], "(f9.5)");
    }
  }
  guikit::clear_error();
}

// Copies the form into the store, checking as it goes. It does not stop at the first fault: each
// one is shown and sets error_flag, and the rest of the fields are still copied. Callers must look
// at error_flag before they use the store for a file.
void Check_Irreps_Dialog() {
  Irreps_Dialog_Store& s = Irreps_Store();
  s.error_flag = false;
  auto failed = [&](const char* message) {
    messages::Show_Error(message);
    s.error_flag = true;
  };
  std::string t;
  guikit::clear_error();
  // The code is the one text that may not be blank, because the file names are built from it.
  if (!guikit::field_get_text(F_Code, t) || guikit::error_code() != 0 || trim(t).empty())
    failed("Codefil isn't defined, please enter a code for files!");
  s.file_code = trim(t).substr(0, 150);
  t.clear();
  guikit::clear_error();
  guikit::field_get_text(F_Working_Directory, t);
  s.working_directory = trim(t).substr(0, 150);
  if (!s.working_directory.empty()) {
    // This changes the current directory of the whole process, and the relative names used by
    // Save, Run and the viewer follow it. A blank field leaves the directory as it is.
    if (!os::change_directory(s.working_directory)) {
      messages::Show_Error("The working directory " + s.working_directory + " cannot be entered");
      s.error_flag = true;
    }
  }
  t.clear();
  guikit::field_get_text(F_Title, t);
  s.title = trim(t).substr(0, 80);
  t.clear();
  guikit::clear_error();
  // The error is cleared just before the read, so error_code tells about this field alone.
  if (!guikit::field_get_text(F_Group, t) || guikit::error_code() != 0) failed("Space Group isn't defined");
  s.group_text = trim(t).substr(0, 80);
  // Gathers the result of all three components, so a k-vector with several empty cells gives one
  // message and not three.
  bool k_ok = true;
  for (int c = 0; c < 3; ++c) {
    double v = 0;
    guikit::clear_error();
    if (!guikit::grid_get_real(F_Kvec, c + 1, 1, v) || guikit::error_code() != 0) k_ok = false;
    s.kvec[c] = static_cast<float>(v);
  }
  if (!k_ok) failed("K-Vector isn't defined");
  t.clear();
  guikit::clear_error();
  if (!guikit::field_get_text(F_Zone, t) || guikit::error_code() != 0) failed("Brillouin zone isn't defined");
  s.zone_label = trim(t).substr(0, 2);
  int radio = 0;
  guikit::field_get_radio(F_Polar, radio);
  // The kit gives the position of the chosen button within the group: 1 is the button F_Polar, and
  // anything else is stored as 0.
  s.polar = radio == 1 ? 1 : 0;
  auto check = [](int f) {
    bool on = false;
    guikit::field_get_check(f, on);
    return on ? 1 : 0;
  };
  s.full_irreps = check(F_Full);
  s.extended_little_group = check(F_Extended);
  s.short_output = check(F_Short);
  s.in_cell = check(F_In_Cell);
  s.sublattices = check(F_Sublattices);
  int n = 0;
  guikit::field_get_int(F_Atom_Count, n);
  // Keeps the loop below inside the store's array whatever number was typed; -1, for example,
  // becomes 0.
  s.atom_count = std::clamp(n, 0, Max_Store_Atoms);
  bool atoms_ok = true;
  for (int i = 1; i <= s.atom_count; ++i) {
    Store_Atom& a = s.atoms[i - 1];
    t.clear();
    guikit::clear_error();
    if (!guikit::grid_get_text(F_Atoms, 1, i, t) || guikit::error_code() != 0) atoms_ok = false;
    // Store limits are applied by cutting without a message: four characters for a label, two for
    // the zone, eighty for title and group.
    a.label = trim(t).substr(0, 4);
    for (int c = 0; c < 3; ++c) {
      double v = 0;
      guikit::clear_error();
      if (!guikit::grid_get_real(F_Atoms, c + 2, i, v) || guikit::error_code() != 0) atoms_ok = false;
      a.xyz[c] = static_cast<float>(v);
    }
  }
  if (!atoms_ok) failed("Maybe some cells on Atoms informations aren't defined");
  guikit::clear_error();
}

void Update_Atom_Grid_Rows() {
  int n = 0;
  guikit::field_get_int(F_Atom_Count, n);
  // n stays 0 when the field cannot be read, so an empty count disables the grid like a zero. The
  // grid keeps three rows then, though they cannot be edited.
  if (n <= 0) {
    guikit::grid_set_rows(F_Atoms, 3);
    guikit::field_set_state(F_Atoms, guikit::Field_State::Disabled);
  } else {
    guikit::field_set_state(F_Atoms, guikit::Field_State::Enabled);
    guikit::grid_set_rows(F_Atoms, n);
    for (int i = 1; i <= n; ++i) guikit::grid_set_row_label(F_Atoms, i, row_label(i));
  }
  guikit::clear_error();
}

void View_Bsr_Output(const std::string& extension) {
  // The name comes from the store and not from the form, so a code typed since the last check is
  // not used yet.
  const std::string file = (trim(Irreps_Store().file_code) + "." + extension).substr(0, 80);
  if (!std::filesystem::exists(file)) {
    messages::Show_Information("The file " + file + " does not exist!");
    return;
  }
  const int w = guikit::open_child_window("TolUvern Text Editor", 0, 0);
  // A window that cannot be opened ends the command before anything is greyed, so there is nothing
  // to set back.
  if (w < 0) {
    guikit::clear_error();
    return;
  }
  // The editor is opened in the selected window, so the new window has to be selected first.
  guikit::select_window(w);
  guikit::editor_open(file, guikit::Editor_Mode::Editable);
  set_viewer_open(true, extension == "smb");
  // A loop of its own inside the command: the main loop waits until the viewer closes, and the
  // messages of both windows arrive here.
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // Exit and the main window's close end the viewer and go on to the main
    // loop, which asks about unsaved work and ends the program.
    const bool main_close = m.kind == guikit::Message_Kind::Close_Request && m.window == guikit::Main_Window;
    const bool exit = m.kind == guikit::Message_Kind::Menu_Select && (m.value1 == Cmd_Exit || m.value1 == Cmd_File_Exit);
    if (main_close || exit) {
      // Put back so that the main loop receives it again once this function has returned, and
      // handles it as if no viewer had been open.
      guikit::put_back_message(m);
      break;
    }
    // The main window's close has been dealt with above, so this one is the viewer's.
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    // menu_enabled is asked here so that a Save greyed for the input file does nothing.
    if (m.kind == guikit::Message_Kind::Menu_Select && guikit::menu_enabled(m.value1) &&
        (m.value1 == Cmd_Save || m.value1 == Cmd_Save_As || m.value1 == Cmd_Help)) {
      // Save reads and writes the fields of the selected window, so the main window is selected
      // for the command and the viewer again after it.
      guikit::select_window(guikit::Main_Window);
      if (m.value1 == Cmd_Help) help();
      else save(m.value1 == Cmd_Save_As);
      guikit::select_window(w);
    } else if (m.window != w) {
      form_message(m);
    }
  }
  // The commands are released and the main window selected again however the loop ended, as every
  // way out of it passes here.
  set_viewer_open(false, false);
  guikit::close_child_window(w);
  guikit::select_window(guikit::Main_Window);
  guikit::clear_error();
}

int Irreps_Gui_Main() {
  Irreps_Dialog_Store& s = Irreps_Store();
  // A new store also clears the separator, so path_separator has to be set after this and before
  // the command line is taken apart.
  s = Irreps_Dialog_Store{};
  Saved_Form.clear();
  switch (guikit::operating_system()) {
    case guikit::Operating_System::Windows: Os_Tag = 'W'; break;
    case guikit::Operating_System::Linux: Os_Tag = 'L'; break;
    default: Os_Tag = 'M'; break;
  }
  s.path_separator = guikit::directory_separator();
  if (runtime::Command_Argument_Count() >= 1)
    Read_Command_Line_Code(runtime::Command_Argument(1), s.path_separator, s.path_code, s.file_code);
  guikit::Main_Window_Options o;
  o.title = std::string(Window_Title);
  o.x = 15;
  o.y = 15;
  o.menu = Main_Menu;
  o.toolbar = Main_Toolbar;
  o.content_dialog = Main_Dialog;
  o.status_bar = true;
  if (!guikit::open_main_window(o)) return 1;
  guikit::status_bar_set_parts({6000, 3000, -1});
  guikit::grid_set_row_label(F_Kvec, 1, "K-Vector");
  guikit::clear_error();
  const std::optional<std::string> q = os::environment_variable("QUORVANE");
  // When QUORVANE is not set the directory is blank, and the Help command then does nothing.
  s.suite_directory = q ? trim(*q).substr(0, 150) : std::string();
  // The state of the untouched form is taken here, so leaving without an entry asks no question.
  mark_saved();
  if (runtime::Command_Argument_Count() >= 1) {
    if (const std::string why = Not_Smb_File_Message(runtime::Command_Argument(1)); !why.empty()) {
      messages::Show_Error(why);
      // The codes were taken from the argument before its extension was checked. For "x.cfl"
      // path_code is "x", and without this x.smb would be read below.
      s.path_code.clear();
      s.file_code.clear();
    }
  }
  if (!trim(s.path_code).empty()) {
    read_into_dialog();
    mark_saved();
  }
  // Switched on only after the form has been filled, so that the program's own changes to the
  // fields do not arrive as messages.
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  bool running = true;
  while (running) {
    const guikit::Message m = guikit::next_message();
    switch (m.kind) {
      case guikit::Message_Kind::Menu_Select: running = command(m.value1); break;
      case guikit::Message_Kind::Push_Button:
      case guikit::Message_Kind::Field_Changed: form_message(m); break;
      case guikit::Message_Kind::Close_Request:
        // Only leave to drop the data ends the loop; after Cancel or a failed save the window
        // stays open.
        if (confirm_discard()) running = false;
        break;
      default: break;
    }
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::irreps_frontend
