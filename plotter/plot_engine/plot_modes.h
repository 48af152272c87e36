// The plot modes of the main window: the switches between them with their
// toolbars, menu states, mouse messages, cursor and status text; the
// calculation tools' mouse-action codes; the reset of the profile list; the
// recent-file entries of the File menu.
// Uses: the plotter's tables (mode, profile list, point tables, flags), the
// kit's toolbars, menus, status bar, cursor and message switches, the
// library's info window.
//
// None of these routines redraws; the caller calls Plot_Redraw afterwards.
// Other parts of the plotter name two of these Set_Mode_Calculation: the
// one that ends in the empty state is Set_Mode_None (which first switches
// through "calculation"), the one that selects calculation mode with tool 0
// is Set_Mouse_Mode(0).
//
// Every switch, in order: (for "single" and "multi") the toolbar choice,
// which sees the previous mode; Plot_Mode; MoveMode := 0; status part 5 :=
// the mode; mouse messages (in "none" no button or move messages, else
// button-down and move messages only); the arrow cursor; the toolbars and
// the menu states of the mode's column. Commands that neither the menu nor
// a loaded toolbar carries are passed over.
#pragma once
#include <optional>
#include <string_view>

namespace qv::plot_engine {

// Empties the profile count (and the PRF profile, the mixed x-space flag,
// the x-space "----", the axis titles), after a switch through
// calculation mode with code 0, and switches to "none".
void Set_Mode_None();
// Switches to "single"; without the argument (its value is not read) it
// also clears the fitting job (Clear_Peak_List).
void Set_Mode_Single(std::optional<int> keep_fit_table = std::nullopt);
// Switches to "multi_log" when the argument is present ("log"), else to
// "multi".
void Set_Mode_Multi(std::optional<std::string_view> scale = std::nullopt);
void Set_Mode_Graph2DContour();
void Set_Mode_Graph2DContour_Log();
void Set_Mode_Graph3D();
void Set_Mode_Graph3DSurf();
// Stores the tool code (0 none, 1 profile fitting, 2 peak detection,
// 3 background points, 4 reflection-generator marks; another code acts as
// 4), sets the tool items and switches to "calculation" (no toolbar
// change).
void Set_Mouse_Mode(int code);

// Empties the profile list and the tables that hang on it (menu "Reset",
// start-up, deletion of all profiles): the loaded slots reset, the counts
// and PRF profile cleared, every profile shown and no calculated curve,
// the PRF switches, the insert and delete switches, the background points,
// the centre target (40111 unticked), status parts 3 and 4 blank, the
// "Shift" dialog's last shifts, the detector and quick-view flags, the
// generator's list; dialogs 156 and 128 unloaded when loaded; the info
// window closed.
void Reset_Profile_List();

// The five recent-file items of the File menu from Recent_Files: "k. <Empty>"
// greyed for an entry that is "-", else "k. " and the entry, enabled.
void Update_Recent_Files_Menu();

}  // namespace qv::plot_engine
