// The views of a series of profiles: the pattern grid, the contour map and
// the 3-D stack and surface. Declared here for the redraw of the main
// window; until they are built each refuses with a message naming the
// view, draws nothing and changes no state.
// Uses: the plotter's tables, the library's message boxes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::plot_engine {

// The pattern grid of profiles first..last inside the X window x_lo..x_hi
// (logarithms with scale "log"): failed true and the reason in message
// until it is built.
void Build_Pattern_Grid(float x_lo, float x_hi, int first, int last, bool& failed, std::string& message,
                        std::optional<std::string_view> scale = std::nullopt);
void Plot_Graph2DContour(float x_min, float x_max, int first, int last);
void Plot_Graph3D(int n, float x_min, float x_max, float y_min, float y_max, float rotation, float elevation);
void Plot_Graph3DSurf(float rotation, float elevation);

}  // namespace qv::plot_engine
