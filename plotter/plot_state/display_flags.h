// What the drawing of the main window shows: the per-slot flags of the
// profiles, the switches of a calculated-profile (PRF) profile, the centre
// target, the view angles of the 3-D views, and the window units and plot
// frame that every drawing of the main window shares.
// Uses: the profile list's slot arrays.
#pragma once
#include "plotter/plot_state/profile_list.h"

namespace qv::plot_state {

// Per slot: the profile is drawn (all true after the list is reset), and
// it carries a calculated curve that is drawn too (all false after the
// reset; set only for a slot whose pattern has a calculated profile).
// Both move with their profiles when the list is sorted.
inline Slot_Array<bool, Max_Profiles> Profile_Shown{true};
inline Slot_Array<bool, Max_Profiles> Profile_Calc_Shown;

// The four switches of the PRF profile (dialog "GRAPH SHOW").
inline bool Show_Ycalc = true;        // "Y calc."
inline bool Show_Ydif = true;         // "Y obs. - Y calc."
inline bool Show_Background = false;  // "Background"
inline bool Show_Reflections = true;  // "Reflexions"

// Menu "View target at centre"; false after "Reset".
inline bool Target_At_Centre = false;

// The angles of the 3-D line and surface views, degrees.
inline float View_Rotation = 0.0f;
inline float View_Elevation = 22.0f;

// The window units of every drawing of the main window (0..1200 across,
// 0..800 up) and the plot frame as fractions (left, bottom, right, top) of
// the drawing area. Only the 2-D detector mode changes them, and it puts
// them back when it ends.
struct Window_Units_Type {
  float x1 = 0.0f, y1 = 0.0f, x2 = 1200.0f, y2 = 800.0f;
};
struct Plot_Area_Type {
  float left = 0.15f, bottom = 0.15f, right = 0.85f, top = 0.85f;
};
inline Window_Units_Type Window_Units;
inline Plot_Area_Type Plot_Area;

// Every flag and switch of this header as at start.
void Reset_Display_Flags();

}  // namespace qv::plot_state
