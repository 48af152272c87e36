// The preferences dialog of the plotter (menu "Preferences..."): dialog 115
// with its tab control 1075 and eight tab pages, the working copy, the
// per-tab fill, read-back and swatch routines, the message loop, "Apply"
// and "Exit".
// Uses: the kit's dialogs, tabs and choosers; the plotter's preferences,
// profile list and plot mode; the plot engine's redraw; the quick view's
// drawing; the preferences file.
#pragma once
#include <optional>

#include "platform/guikit/kit_types.h"

namespace qv::plot_preferences_dialog {

constexpr int Dialog_Preferences = 115, Tab_Control = 1075;
constexpr int Tab_Environment = 118, Tab_Graph2D = 111, Tab_Graph3D = 112, Tab_Surface = 114,
              Tab_Profiles = 116, Tab_PRF = 117, Tab_QuickView = 113, Tab_Contour = 125;

// Runs the whole dialog (owner: the window that owns it) and returns when
// it is closed.
void Edit_Preferences(std::optional<int> owner = std::nullopt);

// Copies Plot_Preferences into Pref_Working_Copy, fills every tab (118, 116,
// 117, 125, 111, 112, 114, 113) and paints all swatches.
void PutFieldSubD_Pref();

// Per-tab fill, read-back and swatch routines; each selects its tab page,
// works, and selects dialog 115 again.
void PutFieldSubD_Pref_PRF();
void GetFieldSubD_Pref_PRF();
void Show_Colours_PRF();
void PutFieldSubD_Pref_Contour();
void Show_Colours_Contour();
void PutFieldSubD_Pref_Graph2D();
void GetFieldSubD_Pref_Graph2D();
void Show_Colours_Graph2D();
void PutFieldSubD_Pref_3D();
void Show_Colours_3D();
void PutFieldSubD_Pref_Surface();
void Show_Colours_Surface();
void Show_Colours_QuickView();
// Every swatch of tabs 116, 117, 125, 111, 112, 114 and 113.
void Show_All_Colours();

// The loop of the open dialog; one field-changed notification; one push
// button other than "Exit".
void Pref_Dialog_Loop();
void Pref_Field_Changed(const guikit::Message& msg);
void Pref_Button_Pressed(const guikit::Message& msg);
// "Apply": every tab's fields taken into the preferences.
void Apply_Preferences();

// The working palette for granularity 4, 8, 12, 16 or 20 (others: nothing).
void Set_Palette_A(int granularity);

// The palette buttons of tab 125 enabled by the working granularity.
void Set_Palette_Buttons();

}  // namespace qv::plot_preferences_dialog
