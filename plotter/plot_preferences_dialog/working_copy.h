// The working copy of the preferences dialog: the colours, line styles and
// the few other values that the dialog edits before "Apply" copies them
// into Plot_Preferences. Every other field has no copy: the dialog shows it
// from Plot_Preferences and "Apply" reads it from its control.
// Uses: the plotter's preferences record.
#pragma once
#include <array>

#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_preferences_dialog {

struct Pref_Working_Copy_Type {
  // All seven fields of the 12 style slots.
  std::array<plot_state::Profile_Style, plot_state::Style_Slots> profile_styles{};
  // Tab 111: the frame and the colours of the five text items.
  int frame_background = 0, frame_foreground = 0;
  int title_colour = 0, label_x_colour = 0, label_y_colour = 0, scale_x_colour = 0, scale_y_colour = 0;
  // Tab 117.
  int ycalc_colour = 0, ydif_colour = 0, reflections_colour = 0, excluded_colour = 0;
  int ycalc_line_style = 0, ydif_line_style = 0;
  int ycalc_width = 1, ydif_width = 1, reflections_width = 1;
  bool live_reflections = false;
  // Tab 125.
  int contour_background = 0, contour_foreground = 0, contour_min_z = 0, contour_max_z = 0;
  int contour_graph_type = 1, granularity = 20;
  std::array<int, plot_state::Max_Custom_Colours> custom_colours{};
  // Tabs 112, 114 and 113.
  int graph3d_background = 0;
  int surface_background = 0, lattice_colour = 0, surface_min_z = 0, surface_max_z = 0, surface_graph_type = 1;
  int quickview_background = 0, quickview_foreground = 0;
};

// Exists while the dialog is open.
inline Pref_Working_Copy_Type Pref_Working_Copy;

// The working copy of a record, and the record with the working copy put
// back (the fields that have a copy only).
Pref_Working_Copy_Type Working_Copy_Of(const plot_state::Plot_Preferences_Type& p);
void Put_Working_Copy(const Pref_Working_Copy_Type& w, plot_state::Plot_Preferences_Type& p);

}  // namespace qv::plot_preferences_dialog
