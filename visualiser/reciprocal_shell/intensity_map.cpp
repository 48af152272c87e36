/*
 * Maps the observed intensities around one reflection in a child window. Each call collects the
 * samples anew into the shared Profile vectors, derives their extent, grids them and draws
 * contours or a surface. Dragging changes the two view angles and goes through the same path in
 * surface mode. Once the child window has been selected, each way out selects the main window
 * again, so later drawing does not land in the child.
 */
#include "visualiser/reciprocal_shell/intensity_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/guikit/contours.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;
namespace gk = guikit;

namespace {

// The samples of the spot file within the window of hkl along View_Axis.
void Collect_Samples(const std::array<int, 3>& hkl) {
  // Emptied before the axis is checked, so an axis outside 1..3 yields no samples rather than
  // those of the last map.
  Profile_X.clear();
  Profile_Y.clear();
  Profile_I.clear();
  const int axis = View.View_Axis;
  if (axis < 1 || axis > 3) return;
  const int across = axis - 1;
  // The two indices that vary in the plane: K and L for axis 1, H and L for axis 2, H and K for
  // axis 3.
  const int u = axis == 1 ? 1 : 0, v = axis == 3 ? 1 : 2;
  const int n = std::min<int>(ri::Observation_Count, static_cast<int>(ri::Observed_Spots.size()));
  for (int k = 0; k < n && static_cast<int>(Profile_X.size()) < Max_Profile_Samples; ++k) {
    const auto& s = ri::Observed_Spots[static_cast<std::size_t>(k)];
    // The bounds in the samples' own single precision, both included.
    const float p[3] = {s.H, s.K, s.L};
    // Around index 2 the in-plane window is 1.5 to 2.5, and the layer window 1.95 to 2.05. As both
    // ends count, a sample at 2.5 belongs to the maps of 2 and of 3.
    auto within = [&](int i, float half) {
      const float c = static_cast<float>(hkl[static_cast<std::size_t>(i)]);
      return p[i] >= c - half && p[i] <= c + half;
    };
    if (!within(u, 0.5f) || !within(v, 0.5f) || !within(across, 0.05f)) continue;
    Profile_X.push_back(p[u]);
    Profile_Y.push_back(p[v]);
    Profile_I.push_back(s.Intensity);
  }
}

}  // namespace

void Show_Picked_Reflection(const std::array<int, 3>& hkl, std::optional<int> mode) {
  // A negative number means that no child window is open yet; otherwise the same window is reused.
  // The test below stops when there is none to draw in.
  if (Window_State.Child_Window < 0) Window_State.Child_Window = gk::open_child_window("", 400, 400);
  if (Window_State.Child_Window < 1) return;
  gk::select_window(Window_State.Child_Window);
  gk::set_background_colour(White);
  gk::clear_target();
  gk::set_window_title(Window_State.Child_Window, "HKL " + Hkl_Status_Text(hkl));
  Collect_Samples(hkl);
  constexpr double big = std::numeric_limits<float>::max();
  // The limits start reversed, so the first sample sets both ends; without samples each maximum
  // stays below its minimum.
  double x_min = big, x_max = -big, y_min = big, y_max = -big, i_min = big, i_max = -big;
  for (std::size_t k = 0; k < Profile_X.size(); ++k) {
    x_min = std::min(x_min, Profile_X[k]), x_max = std::max(x_max, Profile_X[k]);
    y_min = std::min(y_min, Profile_Y[k]), y_max = std::max(y_max, Profile_Y[k]);
    i_min = std::min(i_min, Profile_I[k]), i_max = std::max(i_max, Profile_I[k]);
  }
  Profile_Limits = {x_min, x_max, y_min, y_max};
  // At least 0.2 index units: samples spanning a full unit would give 1 / 20 = 0.05, and 0.2 is
  // taken.
  Profile_Steps = {std::max(0.2, (x_max - x_min) / 20), std::max(0.2, (y_max - y_min) / 20)};
  gk::set_presentation_area(0.05, 0.05, 0.95, 0.95);
  gk::set_presentation_units(x_min, y_min, x_max, y_max);
  gk::Gridding g;
  g.nx = g.ny = Profile_Nodes;
  g.x1 = x_min, g.x2 = x_max, g.y1 = y_min, g.y2 = y_max;
  g.step_x = Profile_Steps[0], g.step_y = Profile_Steps[1];
  g.missing = Profile_Missing;
  // Filled with the missing mark before the check below, so an early return leaves no nodes of the
  // previous map.
  Profile_Grid.assign(static_cast<std::size_t>(Profile_Nodes * Profile_Nodes), Profile_Missing);
  // A single sample, samples in line along one axis, or equal intensities leave a zero range, from
  // which neither a grid nor distinct levels can be made.
  if (Profile_X.empty() || !(x_max > x_min) || !(y_max > y_min) || !(i_max > i_min)) {
    gk::select_window(gk::Main_Window);
    return;  // no extent to draw: the window stays empty
  }
  gk::grid_samples(Profile_X, Profile_Y, Profile_I, g, Profile_Grid);
  gk::Grid_Values grid;
  grid.nx = grid.ny = Profile_Nodes;
  grid.z = Profile_Grid;
  grid.x1 = x_min, grid.x2 = x_max, grid.y1 = y_min, grid.y2 = y_max;
  grid.has_missing = true;
  grid.missing = Profile_Missing;
  if (mode.value_or(0) == 0) {
    std::vector<double> levels;
    std::vector<gk::Contour_Pen> pens;
    // Ten levels strictly between the extremes: intensities 0 to 110 give 10, 20, up to 100. The
    // lowest has a pen of its own.
    for (int k = 1; k <= 10; ++k) {
      levels.push_back(i_min + k * (i_max - i_min) / 11);
      pens.push_back({k == 1 ? Packed(0, 0, 255) : Packed(0, 255, 0)});
    }
    gk::plot_contour_lines(grid, levels, pens);
  } else {
    gk::Surface_View view;
    view.azimuth = View.Profile_Azimuth;
    view.elevation = View.Profile_Elevation;
    view.z1 = i_min;
    view.z2 = i_max;
    gk::normalise_view(view);
    const std::vector<int> colours{Packed(255, 0, 0),   Packed(255, 255, 0), Packed(0, 255, 0),    Packed(0, 0, 255),
                                   Packed(0, 255, 255), Packed(255, 0, 255), Packed(255, 255, 255)};
    std::vector<double> levels;
    // Six levels part the range into seven bands, one for each colour above: 0 to 70 is cut at 10,
    // 20, up to 60. The two counts must change together.
    for (int k = 1; k <= 6; ++k) levels.push_back(i_min + k * (i_max - i_min) / 7);
    gk::plot_surface(grid, view, levels, colours);
  }
  gk::select_window(gk::Main_Window);
}

void Profile_Drag() {
  const auto& m = Current_Message;
  // Only the direction of the move counts, not its length, and no change in x turns by -2. From
  // 358 a positive step reaches 360, which fmod brings to 0.
  View.Profile_Azimuth = std::fmod(View.Profile_Azimuth + (m.gx - View.Press_GX > 0 ? 2.0f : -2.0f), 360.0f);
  View.Press_GX = m.gx;
  // Held at the ends rather than wrapped: 44 plus 2 gives 45. Storing the press position after
  // each angle makes the next step relative to this one.
  View.Profile_Elevation = std::clamp(View.Profile_Elevation + (m.gy - View.Press_GY > 0 ? 2.0f : -2.0f), 0.0f, 45.0f);
  View.Press_GY = m.gy;
  Show_Picked_Reflection(View.Hovered_Hkl, 1);
}

}  // namespace qv::reciprocal_shell
