/*
 * Carries out root-window commands by changing the plotter's shared tables and then asking the
 * plot engine to draw them. Most command functions switch on a number and return false when it is
 * not theirs, so a caller can offer the number to one group after another. True means the number
 * was recognised, not that the work succeeded: a failed grid or a cancelled file choice also
 * returns true. The tool commands pick a mouse mode (1 fitting, 2 peaks, 3 background, 4
 * reflection generator) and leave the picking itself to the mouse handling. Work that can fail
 * starts with its error flag set to true, so the called routine has to clear it before anything
 * goes on.
 */
#include "plotter/plotter_shell/commands.h"

#include <string>

#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "plotter/hkl_generator/hklgen_window.h"
#include "plotter/model3d/model_state.h"
#include "plotter/model3d/model_window.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/peak_fitting/fit_runs.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plotter_shell/shell_state.h"
#include "plotter/plotter_shell/win_root.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

// The modes in which the window limits may be moved by a command. "calculation" counts here, so
// navigation keeps working while a tool such as peak picking is in use.
bool profile_mode() {
  return ps::Mode_Is("single") || ps::Mode_Is("multi") || ps::Mode_Is("multi_log") || ps::Mode_Is("calculation");
}

// " Rotation : " and the angle in 8 characters with one decimal, trailing
// blanks dropped.
std::string angle_text(std::string_view label, float angle) {
  // The number is right-aligned in its 8 characters, so 22.0 gives four blanks and "22.0" after
  // the label.
  return std::string(label) + std::string(runtime::Trim_Right(runtime::Format_Text("(f8.1)", {angle})));
}

void view_angle_status() {
  pe::put_status(pe::Status_X, angle_text(" Rotation : ", ps::View_Rotation));
  pe::put_status(pe::Status_Y, angle_text(" Elevation : ", ps::View_Elevation));
}

// Builds the pattern grid that the contour, surface and model views draw from, and reports a
// failure itself. Callers test the result before they change the plot mode, so a failed build
// leaves the previous mode in place.
bool grid(float first_x, float last_x, int first, int last, bool log) {
  bool failed = false;
  std::string message;
  pe::Build_Pattern_Grid(first_x, last_x, first, last, failed, message,
                         log ? std::optional<std::string_view>("log") : std::nullopt);
  if (failed) messages::Show_Error("ERROR: " + message);
  return !failed;
}

// Takes the tick off 40194, which is set when the fit peaks are prepared automatically. Both the
// disable and the reset command of the fitting tool go through here.
void untick_fit_auto() {
  if (guikit::menu_checked(40194)) guikit::set_menu_check(40194, false);
}

void tool_disabled() {
  Switch_Tool_Off();
  pe::Plot_Redraw();
}

// Writes both flags together so that exactly one of them is true afterwards. The references are
// the insert and remove members of either the peak list or the background list.
void insert_delete(bool& insert, bool& remove, bool to_insert, std::string_view status) {
  remove = !to_insert;
  insert = to_insert;
  guikit::set_cursor(guikit::Cursor_Shape::Crosshair);
  pe::put_status(pe::Status_Tools, status);
}

}  // namespace

// Clears no peak or background list itself, so the points remain available to a tool switched on
// later.
void Switch_Tool_Off() {
  pe::Set_Mouse_Mode(0);
  pe::Set_Mode_Single();
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  pe::put_status(pe::Status_Tools, " ");
}

// Pans or zooms by changing the window limits, then redraws. The steps are fractions of the
// current window and nothing here holds the result to the data range. A number outside the group
// returns before the mode check, so it cannot stop the program in another mode.
bool Navigation_Command(int command) {
  auto& L = ps::Plot_Limits;
  // Width and height are taken before either limit moves, so both ends shift by the same amount.
  // With a window of 20..60, w is 40 and command 40109 gives 24..64.
  const float w = L.x_max - L.x_min, h = L.y_max - L.y_min;
  const char* permitted = "/Fault: /kserp_win_root/ihand_winroot/035 Op. not permitted";
  const char* permited = "/Fault: /kserp_win_root/ihand_winroot/035 Op. not permited";
  const char* stop = permitted;
  switch (command) {
    case 40106: L.x_min -= 0.1f * w; L.x_max -= 0.1f * w; break;
    case 40109: L.x_min += 0.1f * w; L.x_max += 0.1f * w; break;
    // Moves the window to the end of the data with its width kept: for 20..60 and data ending at
    // 150, x_max becomes 150 and x_min rises by 90 to 110.
    case 40116: {
      const float old = L.x_max;
      L.x_max = L.x_data_max;
      L.x_min += L.x_data_max - old;
      break;
    }
    case 40133: L.x_min = L.x_data_min; L.x_max = L.x_data_min + w; break;
    case 40118: L.y_min -= 0.05f * h; L.y_max -= 0.05f * h; stop = permited; break;
    case 40119: L.y_min += 0.05f * h; L.y_max += 0.05f * h; stop = permited; break;
    // Widens by 5 % of the width at each end, so 20..60 becomes 18..62. The opposite command then
    // works from the new width of 44 and gives 20.2..59.8, so the pair does not cancel exactly.
    case 40136: L.x_min -= 0.05f * w; L.x_max += 0.05f * w; stop = permited; break;
    case 40137: L.x_min += 0.05f * w; L.x_max -= 0.05f * w; stop = permited; break;
    default: return false;
  }
  if (!profile_mode()) runtime::Program_Stop(1, stop);
  pe::Plot_Redraw();
  return true;
}

// Switches the pan on (40105) or off (40113). The two commands get opposite states, so one of them
// is on offer at a time; the right button in MouseMovement_DragPlot puts back the same pair when
// it ends the pan.
bool Drag_Mode_Command(int command) {
  const bool on = command == 40105;
  if (!on && command != 40113) return false;
  guikit::set_cursor(on ? guikit::Cursor_Shape::Move : guikit::Cursor_Shape::Arrow);
  pe::set_command_state(40113, on);
  pe::set_command_state(40105, !on);
  ps::MoveMode = on ? 1 : 0;
  return true;
}

// The menu tick is set from the flag after it is toggled, so the two agree whatever the tick
// showed before.
void Target_At_Centre_Command() {
  ps::Target_At_Centre = !ps::Target_At_Centre;
  guikit::set_menu_check(40111, ps::Target_At_Centre);
  pe::Plot_Redraw();
}

// Sets the mode and draws the chosen view. Graph_Log_Scale remembers the intensity scale of the
// last view chosen here, because the 3-D model command has no scale of its own and reads it.
bool Plot_Type_Command(int command) {
  auto& L = ps::Plot_Limits;
  const int n = ps::Loaded_Profiles();
  switch (command) {
    case 40027:
      pe::Set_Mode_Multi();
      pe::plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max);
      Graph_Log_Scale = false;
      return true;
    case 40226:
      pe::Set_Mode_Multi("log");
      pe::plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max, "log");
      Graph_Log_Scale = true;
      return true;
    // The 3-D view takes its intensity range from the data limits, not from the zoomed window, and
    // starts again at rotation 0 and elevation 22 each time it is chosen.
    case 40028:
      pe::Set_Mode_Graph3D();
      Graph_Log_Scale = false;
      ps::View_Rotation = 0.0f;
      ps::View_Elevation = 22.0f;
      pe::Plot_Graph3D(n, L.x_min, L.x_max, L.y_data_min, L.y_data_max, ps::View_Rotation, ps::View_Elevation);
      view_angle_status();
      return true;
    case 40031:
    case 40227: {
      // Both contour commands share this path and differ in the scale alone. The grid covers the
      // patterns first_pattern..last_pattern, and the plot must be given the same range.
      const bool log = command == 40227;
      Graph_Log_Scale = log;
      if (!grid(L.x_min, L.x_max, L.first_pattern, L.last_pattern, log)) return true;
      if (log) pe::Set_Mode_Graph2DContour_Log();
      else pe::Set_Mode_Graph2DContour();
      pe::Plot_Graph2DContour(L.x_min, L.x_max, L.first_pattern, L.last_pattern);
      return true;
    }
    case 40125:
      Graph_Log_Scale = false;
      // The surface takes the patterns from 1 to the number loaded, where the contour keeps to the
      // chosen range.
      if (!grid(L.x_min, L.x_max, 1, n, false)) return true;
      pe::Set_Mode_Graph3DSurf();
      ps::View_Rotation = 0.0f;
      ps::View_Elevation = 22.0f;
      pe::Plot_Graph3DSurf(ps::View_Rotation, ps::View_Elevation);
      view_angle_status();
      return true;
    case 40022:
      // The model is built on the scale left by the last plot type: logarithmic after 40226 or
      // 40227, linear after the other plots of this function.
      if (!grid(L.x_min, L.x_max, L.first_pattern, L.last_pattern, Graph_Log_Scale)) return true;
      model3d::Model3D_State.Program_Web_Address = Home_Page_Address.view();
      model3d::Model3D_Main();
      return true;
    default: return false;
  }
}

// Appends a copy of profile 1, whichever profile is active, in the slot after the last one. With
// three profiles loaded the copy goes into slot 4. Nothing happens when no profile is loaded.
void Copy_Profile_Command() {
  const int n = ps::nperfiles;
  if (n < 1) return;
  // A full list takes no copy: slot Max_Profiles + 1 does not exist.
  if (n >= ps::Max_Profiles) {
    messages::Show_Error("The maximum number of profiles has been attained!");
    return;
  }
  auto& pattern = ps::Profile_Pattern(n + 1);
  auto& info = ps::Profile_Info(n + 1);
  // The slot is reset first because an earlier, longer list may have left values in it.
  ps::Reset_Profile_Pattern(pattern);
  ps::Reset_Profile_Info(info);
  ps::Copy_Profile_Pattern(ps::Profile_Pattern(1), pattern);
  ps::Copy_Profile_Info(ps::Profile_Info(1), info);
  // The title is cut to 180 characters after the prefix is added, so a long file name loses its
  // end and not the "Copy of ".
  pattern.title = ("Copy of " + std::string(ps::Profile_Info(1).profile_file.trimmed())).substr(0, 180);
  info.profile_file = "<copy>";
  info.origin = "COPY";
  // The count goes up once the slot is filled, so the new profile is counted only when complete.
  ps::nperfiles = n + 1;
  pe::Plot_ReMake();
}

// Chooses between the constant-wavelength and the time-of-flight fit, sets the parameters and then
// runs it on profile 1. When the parameters cannot be set, it returns without a message of its
// own.
void Fitting_Run() {
  auto& pattern = ps::Profile_Pattern(1);
  auto& info = ps::Profile_Info(1);
  // Blanks and case are removed before comparing, so "  2Theta " is taken as "2theta".
  const std::string var = text::Lower_Case(runtime::Trim_Right(runtime::Adjust_Left(pattern.scat_var.view())));
  if (var == "2theta" || var == "distance") {
    bool error = true;
    peak_fitting::Set_CW_Fit_Parameters(error);
    if (error) return;
    int status = 0;
    peak_fitting::Fit_CW_Peaks(info, pattern, status);
  } else if (var == "tof") {
    bool error = true;
    peak_fitting::Set_TOF_Fit_Parameters(error);
    if (error) return;
    int status = 0;
    peak_fitting::Fit_TOF_Peaks(info, pattern, status);
  } else {
    messages::Show_Error("Fitting procedure is not available for this type of data");
  }
}

bool Profile_Fitting_Command(int command) {
  auto& table = ps::Peak_Mark_Table;
  switch (command) {
    case 40095:
      // The peak list is cleared at the first enabling only, so switching the tool off and on
      // again keeps the peaks already picked. Command 40146 sets the flag again for a fresh start.
      if (Fit_First_Enable) {
        ps::Clear_Peak_List();
        Fit_First_Enable = false;
      }
      pe::Set_Mouse_Mode(1);
      pe::put_status(pe::Status_Tools, "Select the range for fitting procedure on two Background points");
      pe::Plot_Redraw();
      return true;
    case 40099:
      untick_fit_auto();
      pe::Set_Mouse_Mode(0);
      pe::Set_Mode_Single(0);
      table.fit_result_available = false;
      ps::PRF_Loaded = false;
      messages::Close_Info_Window();
      pe::put_status(pe::Status_Tools, " ");
      pe::Plot_Redraw();
      return true;
    case 40194:
      guikit::set_menu_check(40194, true);
      pe::put_status(pe::Status_Tools, "Insert or delete peaks can be done before fitting procedure");
      pattern_operations::Prepare_Fit_Peaks();
      table.Fit_Tables_Ready = true;
      table.Peaks_Just_Detected = true;
      pe::Plot_Redraw();
      return true;
    case 40146:
      untick_fit_auto();
      // A reset keeps profile 1 alone, dropping the profiles after it by lowering the count.
      if (ps::nperfiles > 1) ps::nperfiles = 1;
      ps::PRF_Loaded = false;
      table.Peaks_Just_Detected = false;
      ps::Background_Point_List.count = 0;
      messages::Close_Info_Window();
      ps::Clear_Peak_List();
      Fit_First_Enable = true;
      pe::put_status(pe::Status_Tools, "Select the range for fitting procedure on two Background points");
      pe::Plot_Redraw();
      return true;
    case 40150:
      // Prepares the tables from the picked points if that has not been done. It takes two
      // background points, which bound the range, and at least one peak; otherwise the fit starts
      // with the tables as they are.
      if (!table.Fit_Tables_Ready && ps::Background_Point_List.count >= 2 && ps::Selected_Peak_List.count >= 1) {
        pattern_operations::Prepare_Fit_Peaks();
        table.Fit_Tables_Ready = true;
      }
      Fitting_Run();
      return true;
    case 40224: {
      std::string name;
      // Cancelling the chooser and getting an empty name both end the command quietly.
      if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|",
                               "Select PIK/NEW file to open", "", name) ||
          name.empty())
        return true;
      bool error = true;
      peak_fitting::Read_PIK_File(name, error);
      if (error) {
        messages::Show_Error("Error Reading the PIK file!");
        return true;
      }
      // The file has filled the tables, so they are marked ready; a later 40150 then does not
      // prepare them again from picked points.
      table.Fit_Tables_Ready = true;
      Fitting_Run();
      return true;
    }
    default: return false;
  }
}

bool Peak_Detection_Command(int command) {
  auto& peaks = ps::Selected_Peak_List;
  switch (command) {
    case 40096:
      // Neither insertion nor deletion is armed when the tool starts; the user picks one with
      // 40093 or 40094.
      peaks.insert = peaks.remove = false;
      pe::Set_Mouse_Mode(2);
      pe::put_status(pe::Status_Tools, "Peaks allocation: ");
      pe::Plot_Redraw();
      return true;
    case 40097: tool_disabled(); return true;
    case 40092: {
      bool error = true;
      std::string message;
      pattern_operations::Detect_Peaks_Dialog(error, message);
      ps::Peak_Mark_Table.Peaks_Just_Detected = true;
      if (Report(error, message)) pe::Plot_Redraw();
      return true;
    }
    case 40180: {
      bool error = true;
      std::string message;
      pattern_operations::Detect_Satellites_Dialog(error, message);
      if (Report(error, message)) pe::Plot_Redraw();
      return true;
    }
    case 40147:
      // Only the count is zeroed; the stored entries stay in place but are no longer part of the
      // list.
      peaks.count = 0;
      ps::Peak_Mark_Table.Peaks_Just_Detected = false;
      pe::Plot_Redraw();
      return true;
    case 40093: insert_delete(peaks.insert, peaks.remove, true, "Peaks allocation: Insert peak"); return true;
    case 40094: insert_delete(peaks.insert, peaks.remove, false, "Peaks allocation: Delete peak"); return true;
    default: return false;
  }
}

// Works as the peak commands do, on the background points and with mouse mode 3.
bool Background_Command(int command) {
  auto& points = ps::Background_Point_List;
  switch (command) {
    case 40138:
      points.insert = points.remove = false;
      pe::Set_Mouse_Mode(3);
      pe::put_status(pe::Status_Tools, "Background allocation: ");
      pe::Plot_Redraw();
      return true;
    case 40139: tool_disabled(); return true;
    case 40159: {
      bool error = true;
      std::string message;
      pattern_operations::Detect_Background_Dialog(error, message);
      if (Report(error, message)) pe::Plot_Redraw();
      return true;
    }
    case 40148:
      points.count = 0;
      pe::Plot_Redraw();
      return true;
    case 40144: insert_delete(points.insert, points.remove, true, "Background allocation: Insert point"); return true;
    case 40145: insert_delete(points.insert, points.remove, false, "Background allocation: Delete point"); return true;
    default: return false;
  }
}

// Applies the generator's change first, even when its window is already open. The rest opens the
// window, so it is skipped on an error or when hklgen_active is set, which prevents a second
// window.
void HKL_Gen_Command() {
  bool error = true;
  std::string message;
  hkl_generator::HKLGen_Change(error, message);
  if (!Report(error, message) || ps::HKLGen_State.hklgen_active) return;
  ps::HKLGen_Reflection_List.hklgen_count = 0;
  pe::Set_Mouse_Mode(4);
  if (!guikit::dialog_load(pe::Dialog_HKL_Gen)) return;
  // The fields are filled between loading and showing, so the dialog appears with its values in
  // place.
  hkl_generator::HKLGen_Init_Window();
  hkl_generator::HKLGen_Show_Setup();
  hkl_generator::HKLGen_Put_Cell();
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  // Raised last, so a dialog that fails to load leaves the flag down and the command can try
  // again.
  ps::HKLGen_State.hklgen_active = true;
}

bool Spectral_Lines_Command(int command) {
  // The order matters: the position of a command here is the index of its flag in
  // Spectral_Line_Shown, so 40218 belongs to flag 2.
  static constexpr int lines[4] = {40216, 40217, 40218, 40219};
  switch (command) {
    case 40220: {
      Spectral_Lines_On = true;
      pe::set_command_state(40220, false);
      pe::set_command_state(40221, true);
      for (int n : lines) pe::set_command_state(n, true);
      const auto& wave = ps::Profile_Pattern(1).wave;
      // A wavelength below 0.1 counts as not set, and the user is asked for the values before the
      // lines are used.
      if (wave[0] < 0.1f || wave[1] < 0.1f || wave[3] < 0.1f) pattern_operations::Set_Spectral_Wavelengths();
      return true;
    }
    case 40222: pattern_operations::Set_Spectral_Wavelengths(); return true;
    case 40221:
      Spectral_Lines_On = false;
      pe::set_command_state(40220, true);
      pe::set_command_state(40221, false);
      // Ticks, command states and flags are cleared together, so switching the lines on again
      // starts with none shown.
      for (int n : lines) {
        guikit::set_menu_check(n, false);
        pe::set_command_state(n, false);
      }
      Spectral_Line_Shown.fill(false);
      return true;
    default:
      for (int k = 0; k < 4; ++k) {
        if (command != lines[k]) continue;
        // The menu tick decides the new state and the flag follows it, so a tick changed elsewhere
        // without its flag would upset the pair.
        const bool now = !guikit::menu_checked(command);
        guikit::set_menu_check(command, now);
        Spectral_Line_Shown[static_cast<std::size_t>(k)] = now;
        return true;
      }
      return false;
  }
}

}  // namespace qv::plotter_shell
