// The scenes of the drawing tests and of their PNG goldens: one data file
// per plot type, drawn into a bitmap of the window's 1000 x 600 pixels with
// twelve distinct slot colours.
#pragma once
#include <string>

#include "platform/guikit/graphics.h"
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/generic_graphics/generic_drawing.h"
#include "plotter/plot_state/plot_preferences.h"

namespace gg_test {

struct Scene {
  const char* name;  // golden_<name>.png
  const char* file;  // in tests/data
};
constexpr Scene scenes[] = {
    {"polyline", "xy.gdf"}, {"scatter", "basic.gdf"}, {"histogram", "histo.gdf"},
    {"polar", "polar.gdf"}, {"pie", "pie.gdf"},
};

// Slot s: line colour (20 s, 0, 255 - 20 s), marker colour (0, 20 s, 0).
inline void distinct_slot_colours() {
  auto& st = qv::plot_state::Plot_Preferences.profile_styles;
  for (int s = 1; s <= 12; ++s) {
    st[static_cast<std::size_t>(s - 1)].line_colour = qv::plot_state::Rgb(20 * s, 0, 255 - 20 * s);
    st[static_cast<std::size_t>(s - 1)].marker_colour = qv::plot_state::Rgb(0, 20 * s, 0);
  }
}

// Reads the scene's file (plot_type reset first) and draws it into a new
// bitmap, selected; returns the bitmap, 0 when the file was refused.
inline int draw_scene(const std::string& data_dir, const Scene& s) {
  using namespace qv::generic_graphics;
  qv::plot_state::Plot_Preferences = qv::plot_state::Default_Plot_Preferences();
  distinct_slot_colours();
  Reset_Generic_Graph_Data();
  int error = 0;
  Read_Generic_Data_File(data_dir + "/" + s.file, error);
  if (error != 0) return 0;
  const int b = qv::guikit::create_bitmap(1000, 600);
  qv::guikit::select_bitmap(b);
  Draw_Generic_Graph();
  return b;
}

}  // namespace gg_test
