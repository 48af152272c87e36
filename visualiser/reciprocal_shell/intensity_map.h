// The intensity map of a picked reflection: the observed samples around it
// (one lattice unit across the plane, a tenth across the layer, at most
// 1000) gridded onto 50 x 50 nodes in a child window, as a ten-level
// contour map or as a surface in seven bands turned by dragging.
// Uses: the kit's child windows and presentation grids, the observed spots
// of the input half, the view state.
#pragma once
#include <array>
#include <optional>
#include <vector>

namespace qv::reciprocal_shell {

constexpr int Max_Profile_Samples = 1000;
constexpr int Profile_Nodes = 50;
constexpr double Profile_Missing = -100000.0;

// The samples of the last map (X, Y, intensity) and its grid (column-major,
// node (i, j) at i + 50 j).
inline thread_local std::vector<double> Profile_X, Profile_Y, Profile_I;
inline thread_local std::vector<double> Profile_Grid;
// The extent and the gridding steps of the last map.
inline thread_local std::array<double, 4> Profile_Limits{};  // x_min, x_max, y_min, y_max
inline thread_local std::array<double, 2> Profile_Steps{};

// Mode 0 (absent) the contour map, 1 the surface at Profile_Elevation and
// Profile_Azimuth.
void Show_Picked_Reflection(const std::array<int, 3>& hkl, std::optional<int> mode = std::nullopt);
// One drag step in the map window: +-2 degrees in azimuth (kept in
// (-360, 360)) and in elevation (held to 0..45), then the surface.
void Profile_Drag();

}  // namespace qv::reciprocal_shell
