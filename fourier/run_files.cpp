/*
 * Opens the user's files, runs the outside synthesis program on them and shows or prints its
 * listings. Opening goes in two stages: Name_Opened_File turns the path left in Model.File_Code
 * into directory, names and Input_Kind, then Load_Map_Input opens the matching unit and passes it
 * to the input or density readers. The steps return nothing and report failure through
 * Input_Error, which has to be tested before the next step. The menu commands are switched to
 * match what is loaded: an input file can be run, a density can be plotted.
 */
#include "fourier/run_files.h"

#include "fourier/density_file.h"
#include "fourier/input_file.h"
#include "fourier/main_program.h"
#include "fourier/map_window.h"
#include "fourier/menu_states.h"
#include "fourier/program_state.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/runtime/units.h"

namespace qv::fourier {

namespace {

// An absolute name is returned unchanged, so names typed or chosen with a full path are not joined
// to Work_Dir a second time.
std::string work_path(std::string_view name) {
  const std::string n = trim(name);
  if (!n.empty() && n.front() == Dir_Separator) return n;
  return in_directory(Model.Work_Dir.view(), n);
}

void show_file_status(std::string_view name) { guikit::status_bar_put_text(2, "File: " + std::string(name)); }

bool open_unit(int unit, const std::string& path, bool binary) {
  // The file may still be connected to a unit from an earlier open; that unit is closed first so
  // that the new connection does not clash with it.
  if (const int u = runtime::Unit_Of_File(path); u >= 0) runtime::Close_Unit(u);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  // Density files are read as a raw byte stream without record structure; the other kinds are
  // opened as ordinary text.
  if (binary) {
    o.form = runtime::File_Form::Unformatted;
    o.access = runtime::File_Access::Stream;
  }
  return runtime::Open_Unit(unit, path, o) == runtime::Io_Ok;
}

// A binary file's modification time, or nothing when it is missing.
struct Stamp {
  bool exists = false;
  os::File_Info info;
};
Stamp stamp(const std::string& path) {
  Stamp s;
  s.info = os::file_info(path);
  s.exists = s.info.exists;
  return s;
}

// Expects Binary_Unit to be open already. The header has to come first because the arrays are
// sized before the values are read, and each step runs only while Input_Error is clear. The unit
// is closed on failure too, so the next open finds it free.
void read_density_steps(bool peaks) {
  Read_Density_Header();
  if (!Input_Error) Allocate_Density_Arrays();
  if (!Input_Error) Read_Density_Values();
  if (!Input_Error && peaks) Read_Density_Peaks();
  runtime::Close_Unit(Binary_Unit);
}

}  // namespace

// Leaves its result in Run_Succeeded and Input_Error and loads no density itself; success only
// enables the Plot command. Density files opened directly have a blank Input_File and so stop at
// the empty-name test.
void Run_Fourier_Program() {
  auto& m = Model;
  Run_Succeeded = false;
  if (Edit_Cancelled || Input_Error) return;
  const std::string input = trim(m.Input_File.view());
  if (input.empty()) {
    messages::Show_Error("There is no Fourier input file to run: save the input first (File, Save)");
    Input_Error = true;
    return;
  }
  guikit::clear_error();
  guikit::set_cursor(guikit::Cursor_Shape::Busy);
  guikit::status_bar_put_text(1, "Fourier Program is running...");
  guikit::dialog_load(Dialog_Running);
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  const std::string bin = work_path(with_extension(input, "bin"));
  // The binary file's time is taken before the start, because an old file of the same name would
  // otherwise pass for the result of this run.
  const Stamp before = stamp(bin);
  os::Run_Options o;
  o.flags = 3;
  o.working_directory = trim(m.Work_Dir.view());
  const os::Run_Result r = guikit::run_command({"fourier", input}, o);
  // Unloading acts on the current dialog, so the running dialog is made current first if another
  // one has taken its place.
  if (guikit::current_dialog() == Dialog_Running || guikit::dialog_select(Dialog_Running)) guikit::dialog_unload();
  guikit::status_bar_put_text(1, "");
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  if (!r.started()) {
    // The search on PATH only chooses the wording: a program that is not installed is told apart
    // from one that is there but could not start.
    const bool missing = os::find_program("fourier").empty();
    messages::Show_Error(missing ? "Error executing Fourier Calculations: the Fourier-synthesis program fourier is "
                                   "not installed (it is not on PATH); it is not part of this suite"
                                 : "Error executing Fourier Calculations: fourier could not be started: " + r.reason);
    Input_Error = true;
  } else if (r.outcome != os::Run_Outcome::Exited || r.exit_status != 0) {
    messages::Show_Error(r.outcome == os::Run_Outcome::Exited
                             ? "Error executing Fourier Calculations: fourier ended with exit status " +
                                   std::to_string(r.exit_status) + "; no map is loaded"
                             : "Error executing Fourier Calculations: fourier was stopped by signal " +
                                   std::to_string(r.signal) + "; no map is loaded");
    Input_Error = true;
  } else {
    const Stamp after = stamp(bin);
    // With no file before, any file found now counts as new. With one before, its time must be
    // strictly later: an equal time is treated as the earlier run's file and rejected.
    if (!after.exists || (before.exists && os::compare_modification(after.info, before.info) <= 0)) {
      messages::Show_Error("Error executing Fourier Calculations: fourier left no new binary file " + bin +
                           (after.exists ? " (the file is the one of an earlier run)" : "") + "; no map is loaded");
      Input_Error = true;
    } else {
      Run_Succeeded = true;
      Set_Menu_Enabled(Menu_Plot, true);
      Input_Modified = false;
      Edit_Cancelled = false;
    }
  }
  // Reached after success and failure alike, so the status bar names the input even when the run
  // went wrong.
  show_file_status(input);
}

void View_Fourier_Output() {
  // Zero is turned into the "no window" value, so that the test further down opens a new window
  // instead of selecting number 0.
  if (Output_Window == 0) Output_Window = -1;
  const std::string input = trim(Model.Input_File.view());
  bool found = false;
  if (!input.empty()) {
    // The order is the preference: for "a.inp", "a.fout" is shown if it exists, and "a.out" is
    // tried only when it does not.
    for (const char* ext : {"fout", "out"}) {
      const std::string f = with_extension(input, ext);
      if (os::file_info(work_path(f)).exists) {
        Output_File = f;
        found = true;
        break;
      }
    }
  }
  std::string path;
  if (found) {
    path = work_path(Output_File.view());
  } else {
    // With no listing beside the input, or no input at all, the user picks one. The old name is
    // cleared first, so after a cancel Output_File is blank.
    Output_File.blank();
    if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Fourier Output |*.out;*.fout|",
                             "Load Output Fourier File", "", path) ||
        trim(path).empty())
      return;
    // Output_File holds Name_Length characters, so a longer path is refused before it is stored.
    if (static_cast<int>(trim(path).size()) > Name_Length) {
      messages::Show_Error("The file name " + trim(path) + " is longer than 150 characters");
      return;
    }
    Output_File = trim(path);
    path = trim(path);
  }
  // One window serves all listings; a new one is opened only when none was made yet or the user
  // has closed it.
  if (Output_Window < 0 || !guikit::window_exists(Output_Window)) {
    Output_Window = guikit::open_child_window("View of calculations", 640, 480);
    if (Output_Window < 0) return;
  }
  guikit::select_window(Output_Window);
  guikit::editor_open(path, guikit::Editor_Mode::Read_Only);
}

void Print_Fourier_File() {
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Fourier files|*.inp;*.out;*.fout|", "Print Fourier Files", "",
                           path) ||
      trim(path).empty())
    return;
  guikit::print_text_file(trim(path));
}

// Expects the whole path in File_Code and overwrites it. "/data/my.data.inp" gives Work_Dir
// "/data", Input_File "my.data.inp", File_Code "my.data" and Input_Kind 0.
void Name_Opened_File() {
  auto& m = Model;
  Input_Error = false;
  std::string code = trim(m.File_Code.view());
  std::string dir;
  if (const auto s = code.rfind(Dir_Separator); s != std::string::npos) {
    dir = code.substr(0, s);
    // For "/a.inp" the part before the separator is empty, which would read as "no directory"; the
    // root is put back.
    if (dir.empty()) dir = std::string(1, Dir_Separator);
    code = code.substr(s + 1);
  }
  // A missing or relative directory is completed from the current one now, because Load_Map_Input
  // changes the current directory afterwards.
  if (dir.empty() || dir.front() != Dir_Separator) {
    const std::string here = os::current_directory();
    dir = dir.empty() ? here : in_directory(here, dir);
  }
  m.File_Code = code;
  std::string input;
  if (const auto dot = code.rfind('.'); dot != std::string::npos) {
    input = code;
    m.File_Code = code.substr(0, dot);
  } else {
    // A name without a '.' is taken as an input file: "run1" becomes "run1.inp".
    input = code + ".inp";
  }
  // Tested before Input_File and Work_Dir are assigned, as both hold at most Name_Length
  // characters.
  if (static_cast<int>(dir.size()) > Name_Length || static_cast<int>(input.size()) > Name_Length) {
    messages::Show_Error("Input Control File Not Found: the name " + in_directory(dir, input) +
                         " is longer than 150 characters");
    m.Input_File.blank();
    m.File_Code.blank();
    m.Work_Dir = os::current_directory();
    Input_Error = true;
    return;
  }
  m.Input_File = input;
  const std::string looked_for = in_directory(dir, input);
  if (!os::file_info(looked_for).exists) {
    messages::Show_Error("Input Control File Not Found\n" + looked_for);
    m.Input_File.blank();
    m.File_Code.blank();
    m.Work_Dir = os::current_directory();
    Input_Error = true;
    return;
  }
  m.Work_Dir = dir;
  const auto dot = input.rfind('.');
  // The name has a '.' on every path that gets here, so dot is valid. Only three characters after
  // it count, in either case: "x.BINARY" is taken as "bin", while "x." gives an empty extension
  // and ends as an unknown type.
  const std::string ext = text::Lower_Case(input.substr(dot + 1, 3));
  if (ext == "inp") {
    Input_Kind = 0;
  } else if (ext == "bin") {
    Input_Kind = 1;
    m.Binary_File = input;
    // Input_File stays blank for density files, which is how Run_Fourier_Program knows there is
    // nothing to run.
    m.Input_File.blank();
  } else if (ext == "asc" || ext == "map") {
    Input_Kind = ext == "asc" ? 2 : 3;
    Ascii_File = input;
    m.Input_File.blank();
  } else {
    messages::Show_Error("Input file type is unknown\n" + looked_for);
    m.Input_File.blank();
    Input_Error = true;
  }
}

void Open_Command_Line_File() { Name_Opened_File(); }

void Load_Map_Input() {
  auto& m = Model;
  std::string path;
  // With no working directory yet (the first Open, or after a cancel) the
  // chooser starts where the program runs.
  const std::string start =
      (m.Work_Dir.is_blank() ? os::current_directory() : trim(m.Work_Dir.view())) + Dir_Separator;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Fourier Input File|*.inp;*.bin;*.asc;*.map|",
                           "Load Input File", start, path) ||
      trim(path).empty()) {
    m.Work_Dir.blank();
    Edit_Cancelled = true;
    Draw_Title_Screen();
    return;
  }
  // The reset waits until a file is chosen, so a cancelled chooser keeps the loaded density. It
  // also blanks Work_Dir, which is why the chooser's starting directory is worked out earlier.
  Init_Program_State();
  Reset_Map_View();
  path = runtime::Adjust_Left(path);
  if (static_cast<int>(trim(path).size()) > Name_Length) {
    messages::Show_Error("The file name " + trim(path) + " is longer than 150 characters: nothing is opened");
    Input_Error = true;
    Draw_Title_Screen();
    return;
  }
  m.File_Code = path;
  Name_Opened_File();
  if (!Input_Error) {
    os::change_directory(trim(m.Work_Dir.view()));
    switch (Input_Kind) {
      case 0:
        if (!open_unit(Directives_Unit, work_path(m.Input_File.view()), false)) {
          messages::Show_Error("Error opening the input file\n" + work_path(m.Input_File.view()));
          Input_Error = true;
        }
        break;
      case 1:
        if (!open_unit(Binary_Unit, work_path(m.Binary_File.view()), true)) {
          messages::Show_Error("Error opening the binary file\n" + work_path(m.Binary_File.view()));
          Input_Error = true;
        }
        break;
      // The text file is opened only to prove that it can be read and is closed at once; the
      // density itself comes from its binary twin.
      default: {
        const std::string a = work_path(Ascii_File.view());
        if (!open_unit(Ascii_Unit, a, false)) {
          messages::Show_Error((Input_Kind == 2 ? "Error opening the ASC file\n" : "Error opening the MAP file\n") + a);
          Input_Error = true;
        }
        runtime::Close_Unit(Ascii_Unit);
        break;
      }
    }
  }
  Draw_Title_Screen();
  if (Input_Error || Edit_Cancelled) return;
  switch (Input_Kind) {
    case 0:
      Read_Fourier_Input();
      runtime::Close_Unit(Directives_Unit);
      Set_Menu_Enabled(Menu_Fourier_Program, true);
      // The directives bring no density, so Plot stays off until Run_Fourier_Program has
      // succeeded.
      Set_Menu_Enabled(Menu_Plot, false);
      break;
    case 1:
      read_density_steps(true);
      if (Input_Error) return;
      Set_Menu_Enabled(Menu_Fourier_Program, false);
      Set_Menu_Enabled(Menu_Plot, true);
      break;
    default: {
      // "a.b.map" is read through "a.b.bin". Convert_Map_To_Binary runs first for a MAP file,
      // while an ASC file needs its binary twin to be there already, since open_unit accepts only
      // existing files.
      m.Binary_File = with_extension(Ascii_File.view(), "bin");
      if (Input_Kind == 3) {
        Convert_Map_To_Binary();
        if (Input_Error) return;
      }
      if (!open_unit(Binary_Unit, work_path(m.Binary_File.view()), true)) {
        messages::Show_Error("Error opening the binary file\n" + work_path(m.Binary_File.view()));
        Input_Error = true;
        return;
      }
      read_density_steps(false);
      if (Input_Error) return;
      Set_Menu_Enabled(Menu_Fourier_Program, false);
      Set_Menu_Enabled(Menu_Plot, true);
      break;
    }
  }
  // The bar names the file the user chose, so for ASC and MAP files it is not the binary twin.
  show_file_status(Input_Kind == 1 ? m.Binary_File.view() : Input_Kind == 0 ? m.Input_File.view() : Ascii_File.view());
  Set_Menu_Enabled(Menu_Edit, true);
  Set_Menu_Enabled(Menu_Calculations, true);
}

}  // namespace qv::fourier
