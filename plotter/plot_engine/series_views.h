// The views of a series of profiles: the pattern grid, the contour map and
// the 3-D stack and surface, each drawn into a new Plot_Bitmap that is then
// copied into the main window.
// Uses: the plotter's tables and preferences, the kit's presentation
// graphics of regular grids (contours, shaded grids, surfaces), the library's
// message boxes.
//
// What the map asks of the graphics layer (kit presentation_grids.h):
//   types 1, 2   contour lines at 10 levels zmin + k (zmax - zmin) / 11,
//                k = 1..10; level 1 in min_z_colour, level 2 in max_z_colour,
//                the others black; width 1 (fine) or 2 (coarse)
//   type 3       filled contours between those 10 levels, the 11 bands in
//                colours ramped linearly in RGB from min_z_colour to
//                max_z_colour
//   type 4       smooth shading: one picture of the frame's pixels, each in the
//                ramp colour of the bilinear value of the grid at its centre
//                (the kit's shaded grid colours whole cells, and a cell per
//                polygon is too slow for grids of 10^6 cells)
//   type 5       filled contours at the n custom thresholds, band i in
//                custom_colours(i), with a colour key on the right
// The map spans the X window of the call (the grid lies strictly inside it)
// and the Y range of the grid, which it records in graph_y_min, graph_y_max
// for the mouse. The grid's nodes are placed evenly between its first and last abscissa
// and its first and last Y value, as the kit's regular grids take them.
// The 3-D views use the kit's surface projection: an orthographic view
// rotated by the azimuth and the elevation, cells painted back to front;
// the stack is drawn from the back, each curve over its area filled in the
// background colour, so that nearer curves hide farther ones. Values that
// are not finite are left out (cells with such a corner draw nothing).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::plot_engine {

// The pattern grid of profiles first..last inside the X window x_lo..x_hi
// (strict comparisons), natural logarithms of values floored at 1 with scale
// present ("log"). failed false on success; on a refusal failed true, the
// reason in message and Pattern_Grid unchanged. A range outside 1..nperfiles
// is refused with "Profile range outside the loaded profiles".
void Build_Pattern_Grid(float x_lo, float x_hi, int first, int last, bool& failed, std::string& message,
                        std::optional<std::string_view> scale = std::nullopt);

// The contour map of Pattern_Grid (built for the same window and range).
// Clamps contour2d granularity and n_levels and writes them back.
void Plot_Graph2DContour(float x_min, float x_max, int first, int last);

// The custom thresholds of type 5 for a Z range and granularity n (already
// clamped), and their key labels.
std::vector<double> Custom_Thresholds(double zmin, double zmax, int n);
std::vector<std::string> Custom_Key_Labels(int n);
// granularity clamped: below 5 -> 4, above 20 -> 20, down to a multiple of 4.
int Clamp_Granularity(int granularity);
int Clamp_Levels(int n_levels);
// The colour at fraction t (0..1) of the linear RGB ramp from c1 to c2.
int Ramp_Colour(int c1, int c2, double t);

// The angles as the views take them: rotation at or beyond +-360 -> 0,
// negative + 360; elevation within 0..45 (not finite: 0).
double View_Rotation_Drawn(double rotation);
double View_Elevation_Drawn(double elevation);

// The 3-D stack of profiles 1..n (m = the smallest point count).
void Plot_Graph3D(int n, float x_min, float x_max, float y_min, float y_max, float rotation, float elevation);
// Pattern_Grid as a shaded surface.
void Plot_Graph3DSurf(float rotation, float elevation);
// The pixels of the eight corners of the surface's box as last drawn,
// corner k at (x2 if k & 1, y2 if k & 2, z2 if k & 4; else the lower ends).
inline std::array<std::array<double, 2>, 8> Last_Surface_Corners{};

}  // namespace qv::plot_engine
