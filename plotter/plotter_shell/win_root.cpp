/*
 * Handles the messages of the main window. Ihand_WinRoot() reads Current_Message and sends menu
 * numbers through Run_Command() to a table of small functions, mouse messages to a handler picked
 * by plot mode and MoveMode, and the rest to the plot engine or the exit sequence. Many rows run
 * an operation that fills an error flag and a message, pass both to Report(), and then remake or
 * redraw the plot. State is shared through globals: a selection command leaves MoveMode and
 * Selected_Profiles behind, and later mouse messages act on them.
 */
#include "plotter/plotter_shell/win_root.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"
#include "platform/runtime/stop.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/detector_images/detector_mode.h"
#include "plotter/generic_graphics/generic_window.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/graphics_export.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/quick_view/quick_view_window.h"
#include "plotter/scattering_variables/xspace.h"
#include "plotter/plotter_shell/commands.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/mouse.h"
#include "plotter/plotter_shell/outside_programs.h"
#include "plotter/plotter_shell/series_mouse.h"
#include "plotter/plotter_shell/shell_state.h"
#include "plotter/plotter_shell/start_up.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;
namespace po = pattern_operations;

namespace {

// An operation that sets the error flag (false on success) and the message
// ("Cancelled" when the user left the dialog).
using Reported_Operation = void (*)(bool& error, std::string& message);
// An operation that chooses profiles in a dialog, with the reporting rule.
using Selection_Operation = void (*)(bool& selection, std::vector<int>& selected, bool& error, std::string& message);

// Whether the plot can be remade as it is: only the profile views can.
bool profile_view() { return ps::Mode_Is("none") || ps::Mode_Is("single") || ps::Mode_Is_Multi(); }

// A remake of the profile view. A tool in use ("calculation") is switched
// off first, as its own Disable command does, and a series view (contour or
// 3-D) goes back to the profile view, single or multi by the profiles
// loaded: those modes cannot be remade, and the plot engine stops the program
// on such a remake.
void remake() {
  // This test comes first because profile_view() is false in "calculation" mode too. With the
  // order swapped, the second branch would only change the mode and the tool would never be
  // switched off.
  if (ps::Mode_Is("calculation")) {
    Switch_Tool_Off();
  } else if (!profile_view()) {
    // The count alone decides: 2 or more profiles give the multi view, while 0 or 1 give the
    // single view.
    if (ps::nperfiles >= 2) pe::Set_Mode_Multi();
    else pe::Set_Mode_Single();
  }
  pe::Plot_ReMake();
}

// After the commands that bring profiles in: equal grids of neighbouring
// profiles are found now, beside the reading, not at the first sum.
void loaded() {
  ps::Profile_Pattern.note_equal_neighbour_grids(ps::Loaded_Profiles());
  remake();
}
void redraw() { pe::Plot_Redraw(); }

// An operation with the reporting rule, then the refresh on success.
void reported(Reported_Operation op, void (*on_success)()) {
  // The flag starts as true, so an operation that returns without setting it counts as failed and
  // no refresh follows. A null on_success means that nothing is refreshed.
  bool error = true;
  std::string message;
  op(error, message);
  if (Report(error, message) && on_success != nullptr) on_success();
}

// File dialogs D1 and D2: an existing file, only OK continues.
bool open_dialog(std::string_view filter, std::string_view title, std::string& name) {
  // The name is cleared first so that text left from an earlier call cannot pass for a choice. A
  // chooser that succeeds with an empty name still counts as no choice.
  name.clear();
  return guikit::choose_file(guikit::Chooser_Mode::Open, 0, filter, title, "", name) && !name.empty();
}

// The first of the three numor commands sets the numor directory.
void numor_first_use() {
  // The flag makes this a one-time step, so later numor commands keep the directory that is set by
  // then. The separator is added only when it is missing: with '/' as separator, "/data" becomes
  // "/data/" and "/" stays as it is.
  if (Numor_Directory_Set) return;
  std::string dir = os::current_directory();
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  if (dir.empty() || dir.back() != sep) dir += sep;
  datafiles::Numor_Directory = dir;
  Numor_Directory_Set = true;
}

// Profiles chosen in a dialog, then the mouse step when there is one.
void selection_command(Selection_Operation op, int move_mode, std::string_view status) {
  // One flag per loaded profile, all zero at the start. The dialog operation fills them, and the
  // mouse handlers for move modes 3, 4 and 5 are given the same vector later, so it has to outlive
  // this call.
  Selected_Profiles.assign(static_cast<std::size_t>(ps::Loaded_Profiles()), 0);
  bool selection = false, error = true;
  std::string message;
  op(selection, Selected_Profiles, error, message);
  // The mouse action changes only after a successful operation with a selection made. After a
  // cancel, a failure or an empty selection the previous MoveMode stays in force. The redraw below
  // runs in all of these cases.
  if (Report(error, message) && selection) {
    ps::MoveMode = move_mode;
    if (!status.empty()) pe::put_status(pe::Status_Tools, status);
  }
  redraw();
}

// "2theta" and "Time (TOF)": refused with mixed x-spaces.
void convert(std::string_view target, bool mixed_test) {
  // The rows for "2theta" and "TOF" ask for this test; d-space, q-space and s-space go ahead with
  // mixed profiles. The early return leaves the plot untouched.
  if (mixed_test && ps::Plot_Limits.xspace_mixed) {
    messages::Show_Error("Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
    return;
  }
  bool error = true;
  std::string message;
  scattering_variables::Convert_XSpace(target, error, message);
  // The message is shown as it comes, without the exception that Report() makes for "Cancelled",
  // and the remake follows a failed conversion as well.
  if (error) messages::Show_Error(message);
  remake();
}

// The fields are filled between loading and showing, since a modal dialog holds the program until
// the user closes it. When the dialog cannot be loaded nothing is shown and nothing needs
// unloading.
void about() {
  const auto& c = ps::Plotter_Configuration;
  if (!guikit::dialog_load(103)) return;
  guikit::field_put_text(1230, c.Program_Name.trimmed());
  guikit::field_put_text(1231, std::string(c.Version_Text.view()) + std::string(c.Version_Date.view()));
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  guikit::dialog_unload();
}

// Focusing needs one of these four modes. In another mode, such as "none" or a contour view, the
// program stops, so command 40021 has to be kept out of reach there.
void focus() {
  if (!(ps::Mode_Is("single") || ps::Mode_Is("multi") || ps::Mode_Is("multi_log") || ps::Mode_Is("calculation")))
    runtime::Program_Stop(1, "Fault: kserp_win_root/ihand_win_root/017 focus no permited");
  pe::Focus_Y_Range();
  redraw();
}

using Row = std::function<void()>;

// The table is built on the first call and stays constant afterwards. Its rows read the global
// state when they run, not when they are built. Assigning a number twice would silently replace
// the earlier row, so a new number must not be in use already.
const std::map<int, Row>& command_table() {
  static const std::map<int, Row> table = [] {
    std::map<int, Row> t;
    // File.
    t[40014] = [] { datafiles::Open_Pattern_Files(""); loaded(); };
    // loaded() is outside the condition, so the plot is remade after a cancelled dialog too.
    t[40016] = [] {
      std::string name;
      if (open_dialog("Input PRF File (*.prf)|*.prf;*.qkx|", "Select PRF files to open", name))
        datafiles::Open_Prf_File(name);
      loaded();
    };
    t[40015] = [] { datafiles::Read_Buffer_File(""); loaded(); };
    t[40157] = [] {
      std::string name;
      if (open_dialog("Input RawData File (*.8p5,*.h79,*.8p5o)|*.8p5;*.h79|", "Select RawData file to open", name))
        datafiles::Open_Raw_Data_File(name);
      loaded();
    };
    // The directory is set before the numor operation is called, because the first numor command
    // may be any of these three.
    t[40212] = [] { numor_first_use(); datafiles::Open_Numor_Files(); loaded(); };
    t[40211] = [] { numor_first_use(); datafiles::Open_Instrument_Numors(); loaded(); };
    t[40210] = [] { numor_first_use(); datafiles::View_Numor_Header(); };
    t[40208] = datafiles::Write_DAT_File;
    t[40209] = datafiles::Write_XYS_File;
    t[40009] = datafiles::Write_Buffer_File;
    t[40044] = [] { pe::Save_Plot_File(); };
    // The command is disabled before the window opens, which keeps a second quick view from being
    // started from the menu. Closing the quick view enables it again.
    t[40030] = [] {
      pe::set_command_state(40030, false);
      quick_view::Open_Quick_View_Window();
      ps::QuickView_Open = true;
    };
    t[40169] = [] { detector_images::Detector2D_Main(); ps::Detector2D_Active = true; };
    t[40179] = [] {
      generic_graphics::Generic_Graphics_Main(std::nullopt);
      // The other window may have become the current one, so the main window is selected again
      // before the plot is drawn.
      guikit::select_window(guikit::Main_Window);
      // Its window changes no profile: a tool in use or a series view stays
      // as it was and is only drawn again.
      if (profile_view()) remake();
      else redraw();
    };
    t[40122] = [] { pe::Print_Plot(); };
    // The list is emptied before the mode goes to "none", and the title screen comes last so that
    // it is drawn in that mode.
    t[40019] = [] { pe::Reset_Profile_List(); pe::Set_Mode_None(); pe::Draw_Title_Screen(); };
    // The five numbers are not consecutive, so this array ties each to its place in the list:
    // 40038 opens entry 0 and 40067 entry 1. The file name is looked up when the command runs, so
    // a row follows later changes of the recent files.
    const int recent[5] = {40038, 40067, 40068, 40069, 40070};
    for (int k = 0; k < 5; ++k)
      t[recent[k]] = [k] {
        datafiles::Open_Recent_File(ps::Plotter_Configuration.Recent_Files[static_cast<std::size_t>(k)].trimmed());
        loaded();
      };
    t[40005] = [] { Exit_Sequence(); };
    // Plot.
    t[40021] = [] { focus(); };
    t[40111] = [] { Target_At_Centre_Command(); };
    // Each row captures its own number by value, which lets one handler tell the plot types apart.
    for (int n : {40027, 40226, 40028, 40031, 40227, 40125, 40022}) t[n] = [n] { Plot_Type_Command(n); };
    // Profiles.
    t[40141] = [] { reported(po::Shift_Profiles, remake); };
    // The second argument must match the cases in mouse_message(): 3 aligns offsets, 5 scales X
    // and 4 scales Y. An empty status text leaves the status bar as it is.
    t[40149] = [] { selection_command(po::Offset_Align_Profiles, 3, ""); };
    t[40124] = [] { selection_command(po::Scale_X_Profiles, 5, "Select pivot reference point to scaling X"); };
    t[40115] = [] { selection_command(po::Scale_Y_Profiles, 4, "Select pivot reference point to scaling Y"); };
    t[40036] = [] { reported(po::Focus_Profile, redraw); };
    t[40026] = [] { reported(po::Normalize_Profiles_Monitor, remake); };
    t[40102] = [] { Copy_Profile_Command(); };
    t[40023] = [] { po::ShowProfile_Config(); redraw(); };
    t[40025] = [] { po::Sort_Profiles(); redraw(); };
    t[40037] = [] { po::Delete_Profiles(); remake(); };
    // Nothing is drawn here. Move mode 2 sends the following mouse messages to
    // MouseMovement_SelExclReg(), and the command is disabled so that it is not started again from
    // the menu.
    t[40110] = [] { ps::MoveMode = 2; pe::set_command_state(40110, false); };
    // A failure or a cancel leaves the plot alone. On success the preference
    // ignore_excluded_at_sides decides between a full remake and a plain redraw.
    t[40151] = [] {
      bool error = true;
      std::string message;
      po::Add_Excluded_Region(0.0f, 0.0f, error, message);
      if (!Report(error, message)) return;
      if (ps::Plot_Preferences.prf.ignore_excluded_at_sides) remake();
      else redraw();
    };
    t[40034] = [] { po::Admin_Excluded_Regions(); remake(); };
    t[40158] = [] { po::Play_Profiles(); redraw(); };
    t[40033] = [] { plot_preferences_dialog::Edit_Preferences(); };
    // X space.
    t[40042] = [] { convert("2theta", true); };
    t[40043] = [] { convert("TOF", true); };
    t[40017] = [] { convert("d-space", false); };
    t[40089] = [] { convert("q-space", false); };
    t[40081] = [] { convert("s-space", false); };
    // The flag is there only to satisfy the parameter. Unlike the conversions above, these two
    // rows show no message and start no refresh themselves.
    t[40087] = [] { bool e = true; scattering_variables::Change_Wavelength(e); };
    t[40088] = [] { bool e = true; scattering_variables::Change_Dtt1_Dtt2(e); };
    // The pattern operations.
    t[40100] = [] {
      bool error = true;
      std::string message;
      po::Sum_Average_Profiles(0, error, message);
      if (Report(error, message)) remake();
    };
    t[40101] = [] { reported(po::Difference_Profiles, remake); };
    t[40162] = [] { reported(po::Multiply_Shift_Normalize, redraw); };
    t[40123] = [] {
      bool error = true;
      std::string message;
      po::Sum_Average_Profiles(1, error, message);
      Report(error, message);
      redraw();
    };
    t[40163] = [] { reported(po::Apply_Efficiency_Correction, redraw); };
    // The smoothing operations return no error flag, so the redraw is unconditional. With two or
    // more profiles the view goes to multi first; with fewer the mode is kept. The rows copy this
    // function, since the local one is gone once the table is built.
    const auto smoothing = [](void (*smooth)()) {
      smooth();
      if (ps::nperfiles >= 2) pe::Set_Mode_Multi();
      redraw();
    };
    t[40020] = [smoothing] { smoothing(po::Smooth_Fourier); };
    t[40090] = [smoothing] { smoothing(po::Smooth_Polynomial); };
    // Tools.
    for (int n : {40095, 40099, 40194, 40225, 40224, 40146, 40150})
      t[n] = [n] {
        // The fitting handler is asked first. When it returns false the same number goes on to the
        // outside programs.
        if (!Profile_Fitting_Command(n)) Outside_Program_Command(n);
      };
    for (int n : {40096, 40097, 40092, 40180, 40147, 40093, 40094}) t[n] = [n] { Peak_Detection_Command(n); };
    t[40010] = [] { Save_Free_Format_Peaks(); };
    for (int n : {40098, 40160, 40177, 40191}) t[n] = [n] { Outside_Program_Command(n); };
    for (int n : {40138, 40139, 40159, 40148, 40144, 40145}) t[n] = [n] { Background_Command(n); };
    t[40002] = [] { reported(datafiles::Write_Background_File, nullptr); };
    for (int n : {40128, 40132, 40107, 40213, 40135, 40117, 40129, 40142, 40134, 40108, 40188, 40192, 40178, 40193,
                  40197, 40207, 40104, 40161})
      t[n] = [n] { Outside_Program_Command(n); };
    // An empty row does nothing when run, yet Has_Command_Row() reports the number as known. The
    // empty rows at the end of the table work the same way.
    t[40140] = [] {};
    t[40154] = [] { HKL_Gen_Command(); };
    for (int n : {40220, 40221, 40216, 40217, 40218, 40219, 40222}) t[n] = [n] { Spectral_Lines_Command(n); };
    for (int n : {40082, 40085, 40084, 40086, 40076, 40121, 40156, 40130, 40080, 40079})
      t[n] = [n] { Document_Command(n); };
    t[40018] = [] { about(); };
    for (int n : {40105, 40113}) t[n] = [n] { Drag_Mode_Command(n); };
    for (int n : {40106, 40109, 40116, 40133, 40118, 40119, 40136, 40137}) t[n] = [n] { Navigation_Command(n); };
    // The toolbar's sequential view opens the file chooser at once.
    t[40155] = [] { generic_graphics::Generic_Graphics_Main(true); };
    for (int n : {40112, 40143, 40153}) t[n] = [] {};
    return t;
  }();
  return table;
}

// The plot mode is tested first, and MoveMode counts only in the profile views. A tool in use
// gives the readout whatever MoveMode holds, and a mode that matches no branch, such as "none",
// ignores the mouse.
void mouse_message() {
  using ps::Mode_Is;
  if (Mode_Is("single") || Mode_Is("multi") || Mode_Is("multi_log")) {
    switch (ps::MoveMode) {
      case 0: MouseMovement_Readout(); return;
      case 1: MouseMovement_DragPlot(); return;
      case 2: MouseMovement_SelExclReg(); return;
      case 3: MouseMovement_OffsetAlign(Selected_Profiles); return;
      case 4: MouseMovement_ScalingY(Selected_Profiles); return;
      case 5: MouseMovement_ScalingX(Selected_Profiles); return;
      // This call does not return, so control cannot run on from here into the mode tests below.
      default: Unknown_MoveMode();
    }
  }
  if (Mode_Is("calculation")) {
    MouseMovement_Readout();
  } else if (Mode_Is("graph2dcontour") || Mode_Is("graph2dcontour_log")) {
    MouseMovement_graph2dcontour();
  } else if (Mode_Is("graph3d") || Mode_Is("graph3dsurf")) {
    MouseMovement_graph3d();
  }
}

}  // namespace

void Unknown_MoveMode() { runtime::Program_Stop(1, "Fault: /kserp_win_root/Ihand_WinRoot/17 Unknown MoveMode "); }

// Trailing blanks are removed before the comparison, so "Cancelled  " stays silent too, while
// "cancelled" in small letters would be shown. Both a cancel and a failure return false, so a
// caller cannot tell them apart from the result.
bool Report(bool error, std::string_view message) {
  if (!error) return true;
  if (runtime::Trim_Right(message) != "Cancelled") messages::Show_Error(message);
  return false;
}

bool Has_Command_Row(int command) { return command_table().count(command) != 0; }

// The lookup uses find(), so a number without a row is ignored and adds nothing to the table.
void Run_Command(int command) {
  const auto& t = command_table();
  const auto it = t.find(command);
  if (it != t.end()) it->second();
}

// Both saves come before the main window is closed. The flag is set last and only marks the end
// for the message loop, so the rest of the current message is still carried out.
void Exit_Sequence() {
  Save_Directory_Memory();
  datafiles::Save_Recent_Files();
  guikit::close_main_window();
  Program_Ending = true;
}

void Ihand_WinRoot() {
  const guikit::Message& m = Current_Message;
  switch (m.kind) {
    case guikit::Message_Kind::Menu_Select: {
      const int n = m.value1;
      // Numbers 40002 to 40227 pass: 40227 - 40002 = 225 is accepted and 40228 gives 226 and is
      // dropped. A command added outside this range needs the limit changed as well as a row.
      if (n - 40002 < 0 || n - 40002 > 225) return;
      Run_Command(n);
      return;
    }
    case guikit::Message_Kind::Mouse_Down:
    case guikit::Message_Kind::Mouse_Up:
    case guikit::Message_Kind::Mouse_Move:
      mouse_message();
      return;
    case guikit::Message_Kind::Expose: pe::Refresh_Plot_Window(); return;
    case guikit::Message_Kind::Resize: redraw(); return;
    case guikit::Message_Kind::Close_Request: Exit_Sequence(); return;
    default: return;
  }
}

}  // namespace qv::plotter_shell
