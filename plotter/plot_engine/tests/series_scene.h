// The scenes of the series views' snapshot goldens: a series of 12
// profiles of 40 points drawn as the contour map of each type, the surface
// of each style and the 3-D stack, in the 1200 x 800 main window.
#pragma once
#include <cmath>
#include <string>

#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"

namespace engine_test {

// The scenes by name: "contour1".."contour5", "surface1".."surface5", "stack".
inline const char* const Series_Scenes[] = {"contour1", "contour2", "contour3", "contour4", "contour5", "surface1",
                                            "surface2", "surface3", "surface4", "surface5", "stack"};

// Needs the main window open. The result is false when the grid is refused or the name matches no
// scene; by then the plot state has already been reset and refilled.
inline bool draw_series_scene(const std::string& scene) {
  namespace ps = qv::plot_state;
  namespace pe = qv::plot_engine;
  ps::Reset_Plot_State();
  for (int k = 1; k <= 12; ++k) {
    auto& p = ps::Profile_Pattern(k);
    // A fresh pattern empties x and y, so the push_backs below give exactly npts points.
    p = ps::Diffraction_Pattern_Type{};
    p.scat_var = "2theta";
    p.npts = 40;
    p.has_x = p.has_y = true;
    for (int i = 0; i < 40; ++i) {
      // The first peak moves with k, from 30 at k = 1 to 46.5 at k = 12, across a fixed one at 45
      // that grows from 40 to 172. At k = 11 they coincide, and x = 45 gives 100 + 160 = 260.
      const double x = 10.0 + i, a = (x - 30 - 1.5 * (k - 1)) / 3, b = (x - 45) / 4;
      p.x.push_back(static_cast<float>(x));
      p.y.push_back(static_cast<float>(100 * std::exp(-a * a) + 40 * (1 + 0.3 * (k - 1)) * std::exp(-b * b)));
    }
  }
  // Set before the grid is built, which refuses a range beyond nperfiles.
  ps::nperfiles = 12;
  ps::Present_XSpace = "2theta";
  ps::X_Axis_Title = "2theta (deg)";
  auto& pref = ps::Plot_Preferences;
  pref.contour2d.title = "Series of twelve";
  pref.contour2d.min_z_colour = ps::Rgb(0, 0, 255);
  pref.contour2d.max_z_colour = ps::Rgb(255, 0, 0);
  pref.contour2d.foreground = ps::Rgb(255, 255, 255);
  pref.contour2d.background = ps::Rgb(200, 200, 200);
  pref.contour2d.granularity = 8;
  // i = 19 gives (228, 27, 128), so the components stay within 0..255.
  for (int i = 0; i < 20; ++i) pref.contour2d.custom_colours[static_cast<std::size_t>(i)] = ps::Rgb(12 * i, 255 - 12 * i, 128);
  pref.surface3d.title = "Surface";
  pref.surface3d.min_z_colour = ps::Rgb(0, 0, 255);
  pref.surface3d.max_z_colour = ps::Rgb(255, 0, 0);
  pref.surface3d.background = ps::Rgb(255, 255, 255);
  pref.graph3d.background = ps::Rgb(255, 255, 255);
  pref.graph3d.title = "Stack";
  bool failed = true;
  std::string message;
  // The window comparisons are strict: 9.5 and 49.5 keep the end points 10 and 49.
  pe::Build_Pattern_Grid(9.5f, 49.5f, 1, 12, failed, message);
  if (failed) return false;
  if (scene.rfind("contour", 0) == 0) {
    // The last character is the type, so "contour3" gives 3; this works for single digits only.
    pref.contour2d.graph_type = scene.back() - '0';
    ps::Plot_Mode = "graph2dcontour";
    // Same window and range as the grid above, as the map requires.
    pe::Plot_Graph2DContour(9.5f, 49.5f, 1, 12);
  } else if (scene.rfind("surface", 0) == 0) {
    pref.surface3d.graph_type = scene.back() - '0';
    ps::Plot_Mode = "graph3dsurf";
    pe::Plot_Graph3DSurf(30.0f, 22.0f);
  } else if (scene == "stack") {
    ps::Plot_Mode = "graph3d";
    pe::Plot_Graph3D(12, 10.0f, 49.0f, 0.0f, 160.0f, 30.0f, 22.0f);
  } else {
    return false;
  }
  return true;
}

}  // namespace engine_test
