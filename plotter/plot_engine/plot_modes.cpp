/*
 * Moves the main window from one plot mode to another and keeps the menu, toolbars, status bar and
 * shared plotter tables in step with it. The Set_Mode_ routines and Set_Mouse_Mode end in
 * switch_mode, which stores the mode name, deals with the toolbars and then sets command states
 * from one letter column of menu_rows. Set_Mouse_Mode sets the tool items itself before that,
 * because they depend on the tool code as well as on the mode. Reset_Profile_List clears the
 * profile data and the flags around it but leaves the mode alone, so reaching the empty state also
 * takes a call of Set_Mode_None.
 */
#include "plotter/plot_engine/plot_modes.h"

#include <initializer_list>
#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::plot_engine {

namespace ps = plot_state;

namespace {

// The columns of the menu-state table.
enum Column { N, S, M, C, CL, D3, D3S, K, Columns };

// A group of commands that change state together shares one string. It is indexed by Column
// without a check, so it must hold a letter for each mode in the order of the enum, and a new mode
// needs a new letter in every row. For example "GGEGGGGG" for Cmd_Shift has its E at index 2,
// column M, so Shift is enabled in the multi modes alone.
struct Menu_Row {
  std::initializer_list<int> commands;
  const char* states;  // one letter per column: E enabled, G greyed, '.' unchanged
};

// The menu states by mode; the tool items of column K are Set_Mouse_Mode's.
const Menu_Row menu_rows[] = {
    {{Cmd_Open_Pattern, Cmd_Open_Prf, Cmd_Open_Buffer, Cmd_Open_Raw}, "EEEGGGGG"},
    {{Cmd_Save_Buffer, Cmd_Print, Cmd_Save_Graphic}, "GEEEEEEE"},
    {{Cmd_Focus}, "GEEGGGGE"},
    {{Cmd_Graph2D, Cmd_Graph2D_Log}, "GGEEEEEG"},
    {{Cmd_Graph3D}, "GGEEEGEG"},
    {{Cmd_Contour}, "GGEGEEEG"},
    {{Cmd_Contour_Log}, "GGEEGEEG"},
    {{Cmd_Surface}, "GGEEEEGG"},
    {{Cmd_OpenGL}, "GGEEEEEG"},
    {{Cmd_Shift}, "GGEGGGGG"},
    {{Cmd_Offset, Cmd_Scale_X, Cmd_Scale_Y}, "GEEGGGGG"},
    {{Cmd_Drag_On}, "GEEGGGGG"},
    {{Cmd_Drag_Off}, "GGGGGGGG"},
    {{Cmd_Normalize}, "GGEGGGGG"},
    {{Cmd_Copy_Profile}, "GEEGGGGG"},
    {{Cmd_Show}, "GEEGGGGE"},
    {{Cmd_Sorting, Cmd_Delete}, "GEEGGGGG"},
    {{Cmd_Select_Excluded, Cmd_Insert_Excluded, Cmd_Admin_Excluded}, "GEEGGGGG"},
    {{Cmd_Playing}, "GGEGGGGG"},
    {{Cmd_XSpace_2theta, Cmd_XSpace_TOF, 40017, 40089, 40081, 40087, 40088}, "G......."},
    {{Cmd_Sum, Cmd_Difference, Cmd_Average}, "GGEGGGGG"},
    {{Cmd_Multiply, Cmd_Efficiency}, "GEEGGGGG"},
    {{Cmd_Fourier}, "GEEGGGGG"},
    {{Cmd_HKL_Gen}, "GEEGGGGG"},
    {{Cmd_Fit_Enable}, "E.GGGGG."},
    {{Cmd_Fit_Disable, Cmd_Fit_Start}, "G.GGGGG."},
    {{Cmd_Fit_Edit_Pik, Cmd_Fit_Load_Pik}, "G....GG."},
    {{Cmd_Fit_Auto, Cmd_Fit_Clear}, "G......."},
    {{Cmd_Peak_Enable}, "E......."},
    {{Cmd_Peak_Disable, Cmd_Peak_Auto, Cmd_Peak_Satellites, Cmd_Peak_Clear, Cmd_Peak_Insert, Cmd_Peak_Delete},
     "G......."},
    {{Cmd_Bkg_Enable}, "E......."},
    {{Cmd_Bkg_Disable, Cmd_Bkg_Auto, Cmd_Bkg_Clear, Cmd_Bkg_Insert, Cmd_Bkg_Delete, Cmd_Bkg_Save}, "G......."},
};

// The items of the three tool submenus and "HKL Gen".
constexpr int tool_items[] = {Cmd_Fit_Enable,   Cmd_Fit_Disable,  Cmd_Fit_Auto,        Cmd_Fit_Clear,  Cmd_Fit_Start,
                              Cmd_Fit_Edit_Pik, Cmd_Fit_Load_Pik, Cmd_Peak_Enable,     Cmd_Peak_Disable,
                              Cmd_Peak_Auto,    Cmd_Peak_Satellites, Cmd_Peak_Clear,   Cmd_Peak_Insert,
                              Cmd_Peak_Delete,  Cmd_Bkg_Enable,   Cmd_Bkg_Disable,     Cmd_Bkg_Auto,
                              Cmd_Bkg_Clear,    Cmd_Bkg_Insert,   Cmd_Bkg_Delete,      Cmd_Bkg_Save,
                              Cmd_HKL_Gen};

// Gives Clear_Peak_List the plain signature that switch_mode takes for mid, so that
// Set_Mode_Single can pass either this or a null pointer.
void clear_fit() { ps::Clear_Peak_List(); }

// Column N has no dot in any row, so a switch to "none" gives each listed command a definite
// state; the other columns let some items keep theirs.
void apply_column(Column column) {
  for (const Menu_Row& row : menu_rows) {
    const char s = row.states[column];
    // The state left by an earlier call stands. After Set_Mouse_Mode(1) has greyed Cmd_Fit_Enable,
    // a switch to "single" does not enable it again, since column S has a dot there;
    // Set_Mouse_Mode(0) does.
    if (s == '.') continue;
    for (const int c : row.commands) set_command_state(c, s == 'E');
  }
}

// Without a main window the load is passed over, while the mode text and flags of the switch are
// still stored.
void load_toolbar(int toolbar, int place) {
  if (guikit::window_exists(guikit::Main_Window)) guikit::toolbar_load(toolbar, place);
}

// What a switch does to the toolbars.
enum class Toolbars { Title, Single, Multi, Grid, Unchanged };

// What every switch of mode does: the toolbars, the mode text, the column
// and the menus. `mid` runs after the mode text is written and before the
// rest.
void switch_mode(std::string_view mode, Toolbars bars, Column column, void (*mid)() = nullptr) {
  // The toolbar choice, made on the previous mode.
  bool reload = false;
  // This must be tested before Plot_Mode is overwritten, or the new mode would be compared with
  // itself and the toolbars would not be loaded. Going from "calculation" to "single" gives true,
  // from "single" to "single" false.
  if (bars == Toolbars::Single) reload = !ps::Mode_Is("single");
  if (bars == Toolbars::Multi) reload = !ps::Mode_Is_Multi();
  // The mode, the caller's own part, the drag mode cleared, the status.
  ps::Plot_Mode = mode;
  if (mid != nullptr) mid();
  ps::MoveMode = 0;
  put_status(Status_Mode, ps::Plot_Mode.trimmed());
  // Mouse messages.
  const bool none = mode == "none";
  guikit::enable_messages(guikit::Message_Kind::Mouse_Down, !none);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, !none);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
  // The cursor.
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  // Toolbars, then the menu states (a loaded toolbar takes its buttons'
  // states from the menu; buttons of their own are set after it).
  switch (bars) {
    // Title and Grid load their toolbars on every switch; reload stays false for them and is not
    // consulted.
    case Toolbars::Title:
      load_toolbar(Toolbar_Title, guikit::Toolbar_Main);
      load_toolbar(0, guikit::Toolbar_Second);
      break;
    case Toolbars::Single:
    case Toolbars::Multi:
      if (reload) {
        load_toolbar(bars == Toolbars::Single ? Toolbar_Single : Toolbar_Multi, guikit::Toolbar_Main);
        load_toolbar(Toolbar_Navigation, guikit::Toolbar_Second);
      }
      break;
    case Toolbars::Grid:
      load_toolbar(Toolbar_Multi, guikit::Toolbar_Main);
      load_toolbar(0, guikit::Toolbar_Second);
      break;
    case Toolbars::Unchanged: break;
  }
  apply_column(column);
}

}  // namespace

// The tool items are first greyed together and then those of the chosen tool enabled, so nothing
// of the previous tool stays active. Whatever the code, 0 included, the plotter ends up in
// calculation mode.
void Set_Mouse_Mode(int code) {
  // Read now because switch_mode at the end replaces the mode; code 3 needs to know whether it was
  // started from a multi-profile view.
  const bool was_multi = ps::Mode_Is_Multi();
  for (const int c : tool_items) set_command_state(c, false);
  ps::Mouse_Action_Mode = code;
  switch (code) {
    case 0:
      for (const int c : {Cmd_Fit_Enable, Cmd_Peak_Enable, Cmd_Bkg_Enable, Cmd_Drag_On, Cmd_HKL_Gen})
        set_command_state(c, true);
      break;
    case 1:
      for (const int c : {Cmd_Fit_Disable, Cmd_Fit_Auto, Cmd_Fit_Clear, Cmd_Fit_Start, Cmd_Fit_Edit_Pik, Cmd_Fit_Load_Pik})
        set_command_state(c, true);
      break;
    case 2:
      for (const int c : {Cmd_Peak_Disable, Cmd_Peak_Auto, Cmd_Peak_Clear, Cmd_Peak_Insert, Cmd_Peak_Delete})
        set_command_state(c, true);
      // Without a loaded PRF profile the satellites item stays greyed by the loop above.
      if (ps::PRF_Loaded) set_command_state(Cmd_Peak_Satellites, true);
      break;
    case 3:
      for (const int c : {Cmd_Bkg_Disable, Cmd_Bkg_Clear, Cmd_Bkg_Insert, Cmd_Bkg_Delete, Cmd_Bkg_Save})
        set_command_state(c, true);
      if (!was_multi) set_command_state(Cmd_Bkg_Auto, true);
      break;
    default: break;  // 4 and unknown codes: no tool item
  }
  // Column K has dots for the fitting, peak and background items, so the states set for them above
  // survive apply_column.
  switch_mode("calculation", Toolbars::Unchanged, K);
}

// Set_Mouse_Mode(0) writes "calculation" into Plot_Mode, so the switch to "none" has to come last.
// The profile slots keep their contents here; Reset_Profile_List is what resets them.
void Set_Mode_None() {
  Set_Mouse_Mode(0);
  ps::nperfiles = 0;
  ps::ProfilePRFactive = 0;
  ps::PRF_Loaded = false;
  ps::Plot_Limits.xspace_mixed = false;
  ps::Plot_Limits.last_pattern = 0;
  ps::Present_XSpace = "----";
  ps::X_Axis_Title.blank();
  ps::Y_Axis_Title.blank();
  switch_mode("none", Toolbars::Title, N);
}

// Presence alone decides, so Set_Mode_Single(0) keeps the fitting job just as Set_Mode_Single(1)
// does. When the job is cleared, this happens inside switch_mode, after "single" is stored and
// before the menus are set.
void Set_Mode_Single(std::optional<int> keep_fit_table) {
  switch_mode("single", Toolbars::Single, S, keep_fit_table ? nullptr : &clear_fit);
}

// The text of scale is not examined. Both modes share the toolbars and column M and differ in the
// mode name, by which Plot_Redraw chooses the scale.
void Set_Mode_Multi(std::optional<std::string_view> scale) {
  switch_mode(scale ? "multi_log" : "multi", Toolbars::Multi, M);
}

// Each of these four views greys its own command and leaves the other three enabled: column C has
// G for Cmd_Contour but E for Cmd_Contour_Log, Cmd_Graph3D and Cmd_Surface.
void Set_Mode_Graph2DContour() { switch_mode("graph2dcontour", Toolbars::Grid, C); }
void Set_Mode_Graph2DContour_Log() { switch_mode("graph2dcontour_log", Toolbars::Grid, CL); }
void Set_Mode_Graph3D() { switch_mode("graph3d", Toolbars::Grid, D3); }
void Set_Mode_Graph3DSurf() { switch_mode("graph3dsurf", Toolbars::Grid, D3S); }

void Reset_Profile_List() {
  // The loaded profiles emptied, no PRF file among them.
  const int n = ps::Loaded_Profiles();
  // Profiles are numbered from 1. The count was taken before nperfiles goes to 0, so the loop
  // still reaches the slots in use; with none loaded it does not run.
  for (int k = 1; k <= n; ++k) {
    ps::Reset_Profile_Pattern(ps::Profile_Pattern(k));
    ps::Reset_Profile_Info(ps::Profile_Info(k));
  }
  ps::nperfiles = 0;
  ps::PRF_Loaded = false;
  ps::ProfilePRFactive = 0;
  ps::Plot_Limits.last_pattern = 0;
  // Every profile shown again and the switches and point lists back to their start.
  ps::Profile_Shown.fill(true);
  ps::Profile_Calc_Shown.fill(false);
  ps::Show_Ycalc = ps::Show_Ydif = ps::Show_Reflections = true;
  ps::Raw_Data_Opened = false;
  ps::Uniform_Profiles = false;
  ps::Selected_Peak_List.insert = ps::Selected_Peak_List.remove = false;
  ps::Background_Point_List.insert = ps::Background_Point_List.remove = false;
  // A zero count is enough to empty the list, because the overlays loop up to count and leave the
  // old points in the array unread.
  ps::Background_Point_List.count = 0;
  ps::Target_At_Centre = false;
  // The centre-target menu check and the cursor readout cleared.
  if (guikit::window_exists(guikit::Main_Window) && guikit::menu_has(Cmd_Target_Centre))
    guikit::set_menu_check(Cmd_Target_Centre, false);
  put_status(Status_X, "");
  put_status(Status_Y, "");
  // No shift, the 2-D and quick views off, no generated reflections.
  ps::Shift_Last_X = ps::Shift_Last_Y = 0.0f;
  ps::Detector2D_Active = false;
  ps::QuickView_Open = false;
  ps::Plot_Preferences.quickview.show_excluded = true;
  ps::HKLGen_Reflection_List.hklgen_count = 0;
  // The generator's and the clipboard's dialogs unloaded when they are up.
  const auto unload = [](int dialog) {
    // dialog_unload takes no dialog number, so the dialog must be selected first, and nothing is
    // unloaded when the selection fails.
    if (guikit::dialog_select(dialog)) guikit::dialog_unload();
  };
  if (ps::HKLGen_State.hklgen_active) {
    unload(Dialog_HKL_Gen);
    ps::HKLGen_State.hklgen_active = false;
  }
  if (ps::Plotter_Configuration.Clipboard_Loaded) {
    unload(Dialog_Clipboard);
    ps::Plotter_Configuration.Clipboard_Loaded = false;
  }
  messages::Close_Info_Window();
}

void Update_Recent_Files_Menu() {
  const auto& files = ps::Plotter_Configuration.Recent_Files;
  for (int k = 0; k < ps::Recent_File_Count; ++k) {
    const int c = Cmd_Recent[k];
    // Tested for each item, so a missing menu entry is skipped and the others are still updated.
    if (!guikit::window_exists(guikit::Main_Window) || !guikit::menu_has(c)) continue;
    const std::string number = std::to_string(k + 1) + ". ";
    const auto& entry = files[static_cast<std::size_t>(k)];
    // A lone "-" marks an unused slot. With k = 0 it gives "1. <Empty>", greyed so that it cannot
    // be chosen as a file.
    if (runtime::Text_Equal(entry.view(), "-")) {
      guikit::set_menu_caption(c, number + "<Empty>");
      guikit::set_menu_enabled(c, false);
    } else {
      guikit::set_menu_caption(c, number + std::string(entry.trimmed()));
      guikit::set_menu_enabled(c, true);
    }
  }
}

}  // namespace qv::plot_engine
