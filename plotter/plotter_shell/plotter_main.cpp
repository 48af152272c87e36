/*
 * Starts the plotter and then hands window messages to their handlers until Program_Ending is set.
 * Start-up runs in a fixed order: configuration and directories, then preferences, which supply
 * the window size, then the main window, and last the file of the command line, which needs a
 * window to be drawn in. Each message is stored in Current_Message and CurrentWindow before its
 * handler is called, and several handlers read it from there instead of taking an argument.
 * Plotter_Resources joins the resource sets of the plotter's parts into one.
 */
#include "plotter/plotter_shell/plotter_main.h"

#include <cstdio>
#include <string>

#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/datafiles/resources.h"
#include "plotter/detector_images/resources.h"
#include "plotter/generic_graphics/resources.h"
#include "plotter/hkl_generator/hklgen_window.h"
#include "plotter/hkl_generator/resources.h"
#include "plotter/model3d/resources.h"
#include "plotter/pattern_operations/resources.h"
#include "plotter/peak_fitting/resources.h"
#include "plotter/plot_preferences_dialog/resources.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/quick_view/quick_view_window.h"
#include "plotter/quick_view/resources.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/mouse.h"
#include "plotter/plotter_shell/resources.h"
#include "plotter/scattering_variables/resources.h"
#include "plotter/plotter_shell/shell_state.h"
#include "plotter/plotter_shell/start_up.h"
#include "plotter/plotter_shell/win_root.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

// Checked against the raw argument, so enclosing quotes count towards the limit.
constexpr int File_Name_Width = 256;
constexpr int Size_Width = 30;

void box(std::string_view text, std::string_view title) {
  guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::None, 1, text, title);
}

// At start-up: the first argument without its enclosing quotes.
bool command_line_file() {
  // Blanked first, so a missing or refused argument leaves no name to load. Only a refused one
  // returns false, which also makes start_up ignore the window size on the command line.
  Command_Line_File.blank();
  if (runtime::Command_Argument_Count() < 1) return true;
  std::string a = runtime::Command_Argument(1);
  if (a.size() > File_Name_Width) {
    messages::Show_Error("ERROR: the data file named on the command line is longer than 256 characters: "
                         "nothing is loaded");
    return false;
  }
  // Quotes are overwritten with blanks and the left adjustment then removes the leading one: "my
  // run.prf" in quotes becomes my run.prf. The closing quote is looked for at the last character
  // that is not blank, and an argument of a single quote ends up blank.
  if (!a.empty() && a.front() == '"') a.front() = ' ';
  const auto last = a.find_last_not_of(' ');
  if (last != std::string::npos && a[last] == '"') a[last] = ' ';
  Command_Line_File = runtime::Adjust_Left(a);
  return true;
}

// At start-up: argument i read as a window dimension.
int dimension(int i, int preference, std::string_view what) {
  const std::string a = runtime::Command_Argument(i);
  if (a.size() > Size_Width) {
    messages::Show_Error("ERROR: the window " + std::string(what) +
                         " on the command line is longer than 30 characters: the preference is used");
    return preference;
  }
  int v = 0;
  // v starts at 0, so a read that leaves it unset fails the lower limit as well. "800" gives 800,
  // while "abc", "0" and "-5" give the preference.
  if (runtime::List_Read_Text(a, {v}) != runtime::Io_Ok || v < 1 || v > guikit::Max_Pixel_Size) return preference;
  return v;
}

// At start-up: the command-line file by its extension; a file of another
// extension is not opened, and the box says so.
void load_command_line_file(const std::string& start_dir) {
  const std::string name(Command_Line_File.trimmed());
  if (name.empty()) return;
  // A relative name is meant from the directory the program was started in, which start_up
  // recorded before init_directories.
  os::change_directory(start_dir);
  const auto dot = os::extension_dot(name);
  if (dot == std::string::npos) {
    box("ERROR: Unkown Data File format", "Serapont-2006");
    return;
  }
  // Upper and lower case are treated alike: "scan.XRDML" gives "xrdml". Six characters are enough
  // because the longest known extension has five, so a longer one cannot match after the cut.
  const std::string ext = text::Lower_Case(name.substr(dot + 1, 6));
  if (ext == "prf" || ext == "qkx") {
    datafiles::Open_Prf_File(name);
    pe::Plot_ReMake();
  } else if (ext == "dat" || ext == "xys" || ext == "xy" || ext == "uxd" || ext == "xrdml" || ext == "csv" ||
             ext == "xye" || ext == "udf") {
    datafiles::Open_Pattern_Files(name);
    pe::Plot_ReMake();
  } else {
    // A file left unopened is said, as for a name without an extension.
    box("ERROR: Unkown Data File format", "Serapont-2006");
  }
}

void start_up() {
  const bool file_ok = command_line_file();
  init_configure();
  // Must be taken before init_directories, after which the current directory may be another one;
  // load_command_line_file returns to it.
  const std::string start_dir = os::current_directory();
  init_directories();
  ps::Set_Default_Graph_Prefs();
  const auto& c = ps::Plotter_Configuration;
  std::string prefs;
  // Under "WIND" a preferences file in the working directory wins over the one in the installation
  // directory. Otherwise the only place is the .zqs directory under HOME.
  if (runtime::Text_Equal(c.OS_Code.view(), "WIND")) {
    Work_Dir = os::current_directory();
    prefs = std::string(Work_Dir.trimmed()) + c.Dir_Sep + std::string(c.Prefs_File_Name.trimmed());
    if (!os::file_info(prefs).exists)
      prefs = std::string(c.Install_Dir.trimmed()) + c.Dir_Sep + std::string(c.Prefs_File_Name.trimmed());
  } else {
    prefs = os::environment_text("HOME") + c.Dir_Sep + ".zqs" + c.Dir_Sep + std::string(c.Prefs_File_Name.trimmed());
  }
  const bool found = os::file_info(prefs).exists;
  bool failed = false;
  std::string message;
  if (found) {
    // Set ahead of the call, so a reader that returns early without setting it counts as failed.
    failed = true;
    datafiles::Read_Preferences_File(prefs, failed, message);
    // A failed read may already have changed some values, so all defaults are set again instead of
    // keeping a mixture.
    if (failed) ps::Set_Default_Graph_Prefs();
  } else {
    ps::Set_Default_Graph_Prefs();
  }
  const auto& w = ps::Plot_Preferences.main_window;
  int width = w.Window_Width, height = w.Window_Height;
  // Width and height count only as a pair: with the file and one number, the number is ignored.
  // Each is checked on its own, so a bad width falls back to the preference while a good height is
  // kept.
  if (file_ok && runtime::Command_Argument_Count() >= 3) {
    width = dimension(2, w.Window_Width, "width");
    height = dimension(3, w.Window_Height, "height");
  }
  guikit::Main_Window_Options o;
  o.title = std::string(c.Program_Name.trimmed()) + " " + std::string(c.Version_Text.trimmed()) + "-2012";
  o.x = 0;
  o.y = 0;
  o.width = width;
  o.height = height;
  o.menu = 30001;
  o.toolbar = pe::Toolbar_Title;
  o.status_bar = true;
  guikit::open_main_window(o);
  guikit::status_bar_set_parts({4500, 1500, 1500, 1500, guikit::Status_Rest});
  datafiles::Load_Recent_Files();
  pe::Update_Recent_Files_Menu();
  // The outcome of reading the preferences is known earlier but reported only now, when the main
  // window is open.
  if (!found) {
    box("WARNING: No preferences file.\rDefault preferences will be used\rGo to <Options> menu, click on "
        "<Preferences>\rand then on <Save global preferences>",
        "Loading preferences file");
  } else if (failed) {
    box("ERROR: loading preferences file.\r" + std::string(runtime::Trim_Right(message)) +
            "\rDefault preferences will be used",
        "Loading preferences file");
  }
  pe::Draw_Title_Screen();
  pe::Reset_Profile_List();
  pe::Set_Mode_None();
  pe::Draw_Title_Screen();
  guikit::select_window(guikit::Main_Window);
  // Comes last because opening a file sets the plot up anew; done earlier, the profile list reset
  // and the title screen would undo it.
  load_command_line_file(start_dir);
}

}  // namespace

// Resets the shell's own variables and the mouse state, together with the peak detection flag of
// plot_state. Loaded profiles, preferences and configuration are not touched.
void Reset_Shell_State() {
  CurrentWindow = 0;
  Editor_Handle = 41;
  Command_Line_File.blank();
  Work_Dir.blank();
  Selected_Profiles.clear();
  Numor_Directory_Set = false;
  Graph_Log_Scale = false;
  Fit_First_Enable = true;
  ps::Peak_Mark_Table.Peaks_Just_Detected = false;
  Spectral_Lines_On = false;
  Spectral_Line_Shown.fill(false);
  Program_Ending = false;
  Reset_Mouse_State();
}

void ihand_wineditor() {
  guikit::select_window(Editor_Handle);
  const auto& m = Current_Message;
  // Button 2 and the window's close request have the same effect; other messages do no more than
  // select the window.
  if ((m.kind == guikit::Message_Kind::Push_Button && m.value1 == 2) || m.kind == guikit::Message_Kind::Close_Request)
    guikit::close_child_window(Editor_Handle);
}

void ihand_winclipboard() {
  const auto& m = Current_Message;
  if (m.kind == guikit::Message_Kind::Push_Button && m.value1 == 1266) {
    // The field call names no dialog, so the clipboard dialog has to be the selected one first.
    guikit::dialog_select(pe::Dialog_Clipboard);
    guikit::field_put_text(1264, " ");
  } else if ((m.kind == guikit::Message_Kind::Push_Button && m.value1 == 1267) ||
             m.kind == guikit::Message_Kind::Close_Request) {
    guikit::dialog_select(pe::Dialog_Clipboard);
    guikit::dialog_unload();
    // Cleared together with the unloading, so the flag does not claim a dialog that is gone.
    ps::Plotter_Configuration.Clipboard_Loaded = false;
  }
}

int Plotter_Main() {
  Plotter_Start_Up();
  Plotter_Message_Loop();
  return 0;
}

void Plotter_Start_Up() {
  // Cleared before start_up, not after it, so an end requested during start-up is kept and the
  // loop then handles no message.
  Program_Ending = false;
  start_up();
}

void Plotter_Message_Loop() {
  while (!Program_Ending) Plotter_Handle_Message(Plotter_Next_Message());
}

guikit::Message Plotter_Next_Message() {
  // Mouse positions arrive in the main window's graphics units.
  if (guikit::window_exists(guikit::Main_Window)) {
    // Repeated before each message because a handler may have left another window or other units
    // selected, and the mouse code relies on gx and gy being in these units.
    guikit::select_window(guikit::Main_Window);
    pe::whole_window_units();
  }
  return guikit::next_message();
}

void Plotter_Handle_Message(const guikit::Message& message) {
  // Stored before the dispatch: the root window, editor and clipboard handlers take no argument
  // and read the message from here. A message of a window that matches no branch is dropped.
  Current_Message = message;
  CurrentWindow = Current_Message.window;
  if (CurrentWindow == guikit::Main_Window) {
    Ihand_WinRoot();
  } else if (CurrentWindow == ps::QuickView_Window) {
    quick_view::ihand_winqvprf(Current_Message);
  } else if (CurrentWindow == Editor_Handle) {
    ihand_wineditor();
  } else if (CurrentWindow == pe::Dialog_Clipboard) {
    ihand_winclipboard();
  } else if (CurrentWindow == pe::Dialog_HKL_Gen) {
    hkl_generator::HKLGen_Window_Handler(Current_Message);
  } else if (messages::Info_Window_Open && CurrentWindow == messages::Info_Window_Handle &&
             Current_Message.kind == guikit::Message_Kind::Close_Request) {
    // The fit's report window closed by its close button; the next report
    // opens a fresh one.
    messages::Close_Info_Window();
  }
}

const guikit::Resource_Set& Plotter_Resources() {
  // Built on the first call and kept, so the returned reference stays valid until the program
  // ends.
  static const guikit::Resource_Set set = [] {
    guikit::Resource_Set s = plot_engine_resources();
    // A generic lambda, because the lists hold different element types.
    const auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    for (const guikit::Resource_Set* own :
         {&plotter_shell_resources(), &datafiles_resources(), &scattering_variables_resources(),
          &pattern_operations_resources(), &quick_view_resources(), &plot_preferences_dialog_resources(),
          &model3d_resources(), &generic_graphics_resources(), &hkl_generator_resources(),
          &peak_fitting_resources(), &detector_images_resources()}) {
      append(s.dialogs, own->dialogs);
      append(s.menus, own->menus);
      append(s.toolbars, own->toolbars);
      append(s.bitmaps, own->bitmaps);
      append(s.strings, own->strings);
      // The line break keeps the last line of one source text from running into the first line of
      // the next.
      s.source_text += "\n" + own->source_text;
    }
    return s;
  }();
  return set;
}

}  // namespace qv::plotter_shell
