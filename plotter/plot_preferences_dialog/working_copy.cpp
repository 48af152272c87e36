/*
 * Moves the values the dialog edits between a preferences record and a flat working copy, one
 * function for each direction. Both work only on their arguments and copy by value, so edits to
 * the copy reach a record only when Put_Working_Copy is called. The two lists of assignments
 * mirror each other: a field added to the copy needs a line in both, or it would start from its
 * initializer or never be written back.
 */
#include "plotter/plot_preferences_dialog/working_copy.h"

namespace qv::plot_preferences_dialog {

Pref_Working_Copy_Type Working_Copy_Of(const plot_state::Plot_Preferences_Type& p) {
  Pref_Working_Copy_Type w;
  // The whole slot array is taken, marker type and size included, although the way back writes
  // single fields.
  w.profile_styles = p.profile_styles;
  const auto& g = p.graph2d;
  w.frame_background = g.frame_background;
  w.frame_foreground = g.frame_foreground;
  w.title_colour = g.title.colour;
  w.label_x_colour = g.label_x.colour;
  w.label_y_colour = g.label_y.colour;
  w.scale_x_colour = g.scale_x.colour;
  w.scale_y_colour = g.scale_y.colour;
  const auto& r = p.prf;
  w.ycalc_colour = r.ycalc.colour;
  w.ydif_colour = r.ydif.colour;
  w.reflections_colour = r.reflections_colour;
  w.excluded_colour = r.excluded_colour;
  w.ycalc_line_style = r.ycalc.line_style;
  w.ydif_line_style = r.ydif.line_style;
  w.ycalc_width = r.ycalc.line_width;
  w.ydif_width = r.ydif.line_width;
  w.reflections_width = r.reflections_width;
  w.live_reflections = r.live_reflections;
  const auto& c = p.contour2d;
  w.contour_background = c.background;
  w.contour_foreground = c.foreground;
  w.contour_min_z = c.min_z_colour;
  w.contour_max_z = c.max_z_colour;
  w.contour_graph_type = c.graph_type;
  w.granularity = c.granularity;
  // All twenty entries are copied whatever the granularity, so colours beyond those in use survive
  // a change to a smaller granularity and back.
  w.custom_colours = c.custom_colours;
  w.graph3d_background = p.graph3d.background;
  const auto& s = p.surface3d;
  w.surface_background = s.background;
  w.lattice_colour = s.lattice_colour;
  w.surface_min_z = s.min_z_colour;
  w.surface_max_z = s.max_z_colour;
  w.surface_graph_type = s.graph_type;
  w.quickview_background = p.quickview.background;
  w.quickview_foreground = p.quickview.foreground;
  return w;
}

// Overwrites only the copied fields of p. Titles, fonts, sizes, the contour's n_levels and the
// rest keep what p already holds, so p must be a filled record.
void Put_Working_Copy(const Pref_Working_Copy_Type& w, plot_state::Plot_Preferences_Type& p) {
  for (std::size_t k = 0; k < w.profile_styles.size(); ++k) {
    auto& s = p.profile_styles[k];
    const auto& ws = w.profile_styles[k];
    // Five fields are written one by one; marker_type and marker_size of the slot in p stay as
    // they are.
    s.line_colour = ws.line_colour;
    s.line_style = ws.line_style;
    s.line_width = ws.line_width;
    s.marker_colour = ws.marker_colour;
    s.match_colour = ws.match_colour;
  }
  auto& g = p.graph2d;
  g.frame_background = w.frame_background;
  g.frame_foreground = w.frame_foreground;
  g.title.colour = w.title_colour;
  g.label_x.colour = w.label_x_colour;
  g.label_y.colour = w.label_y_colour;
  g.scale_x.colour = w.scale_x_colour;
  g.scale_y.colour = w.scale_y_colour;
  auto& r = p.prf;
  r.ycalc.colour = w.ycalc_colour;
  r.ydif.colour = w.ydif_colour;
  r.reflections_colour = w.reflections_colour;
  r.excluded_colour = w.excluded_colour;
  r.ycalc.line_style = w.ycalc_line_style;
  r.ydif.line_style = w.ydif_line_style;
  r.ycalc.line_width = w.ycalc_width;
  r.ydif.line_width = w.ydif_width;
  r.reflections_width = w.reflections_width;
  r.live_reflections = w.live_reflections;
  auto& c = p.contour2d;
  c.background = w.contour_background;
  c.foreground = w.contour_foreground;
  c.min_z_colour = w.contour_min_z;
  c.max_z_colour = w.contour_max_z;
  c.graph_type = w.contour_graph_type;
  c.granularity = w.granularity;
  c.custom_colours = w.custom_colours;
  p.graph3d.background = w.graph3d_background;
  auto& s = p.surface3d;
  s.background = w.surface_background;
  s.lattice_colour = w.lattice_colour;
  s.min_z_colour = w.surface_min_z;
  s.max_z_colour = w.surface_max_z;
  s.graph_type = w.surface_graph_type;
  p.quickview.background = w.quickview_background;
  p.quickview.foreground = w.quickview_foreground;
}

}  // namespace qv::plot_preferences_dialog
