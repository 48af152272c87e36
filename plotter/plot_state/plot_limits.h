// Where the main plot stands (the ranges of the loaded profiles, the window
// shown, the reflection-tick rows of a PRF profile, the profile range of
// the grid modes, the limits of the graph last drawn) and the pattern grid
// of a profile series.
// Uses: nothing beyond the standard library.
//
// All reals are single precision in the plot's user units: X in the
// profiles' scattering variable, Y in intensity. In "multi_log" the Y
// window (y_min, y_max) holds values on the scale drawn, natural logarithms.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

constexpr int Max_Tick_Phases = 16;

struct Plot_Limits_Type {
  float x_data_min = 0.0f, x_data_max = 0.0f;  // X covered by all profiles
  float y_data_min = 0.0f, y_data_max = 0.0f;  // smallest minimum, largest maximum
  float x_min = 0.0f, x_max = 0.0f, y_min = 0.0f, y_max = 0.0f;  // the window shown
  float y_min_prf = 0.0f;  // room under the data for the difference and the ticks
  int first_pattern = 0, last_pattern = 0;  // range of the grid modes
  float graph_x_min = 0.0f, graph_x_max = 0.0f, graph_y_min = 0.0f, graph_y_max = 0.0f;  // graph last drawn
  int contour_first = 0, contour_last = 0;
  float tick_band_bottom = 0.0f;
  float tick_band_height = 0.0f;
  float tick_step = 0.0f;
  // Phase j (1..16) at [j - 1]: the ends of its tick row, measured upwards
  // from tick_band_bottom.
  std::array<float, Max_Tick_Phases> tick_top{};
  std::array<float, Max_Tick_Phases> tick_bottom{};
  int nphases_prf = 0;  // rows laid out, 0..16
  bool xspace_mixed = false;
};
inline Plot_Limits_Type Plot_Limits;

// The grid of a series of profiles on one X grid (built by the grid
// routine of the plot engine): grid_z(i, j) at [(i - 1) + nx (j - 1)].
struct Pattern_Grid_Type {
  std::vector<float> grid_x;  // nx abscissae
  std::vector<float> grid_y;  // ny profile numbers or sample temperatures
  std::vector<float> grid_z;  // nx x ny intensities, X index first
  int nx = 0, ny = 0;
  runtime::Fixed_Text<40> grid_x_legend;  // the X axis: the scattering variable
  runtime::Fixed_Text<30> grid_y_legend;  // "Patterns" or "Temperature"
};
inline Pattern_Grid_Type Pattern_Grid;

}  // namespace qv::plot_state
