// Contours of a regular grid: the level lines (marching squares with linear
// interpolation along the cell edges, saddles decided by the mean of the
// four corners), the areas between two levels (each cell cut into four
// triangles about its centre, each triangle cut by the two levels), and the
// gridding of scattered samples onto a regular grid.
// Uses: nothing beyond the standard library.
//
// Grids are column-major, as the programs hold them: the value of node
// (i, j), i = 0..nx-1 along x and j = 0..ny-1 along y, is z[i + nx * j];
// node i lies at x1 + i (x2 - x1) / (nx - 1), node j likewise. Nodes equal
// to the missing-data value (when one is given) belong to no cell: the
// cells around them draw nothing and lines end at their edges.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace qv::guikit {

struct Grid_Values {
  int nx = 0;
  int ny = 0;
  std::span<const double> z;  // nx * ny values
  double x1 = 0, x2 = 1;      // the positions of the first and last nodes
  double y1 = 0, y2 = 1;
  bool has_missing = false;
  double missing = 0;
};

// Checks the sizes (nx, ny >= 2, z of nx * ny values, x1 != x2, y1 != y2);
// false with the reason.
bool grid_ok(const Grid_Values& grid, std::string* why = nullptr);

struct Contour_Line {
  std::vector<double> x, y;  // grid units (x1..x2, y1..y2)
  bool closed = false;       // the last point is the first again
};

// The lines of one level, each traced from edge to edge of the grid (or of
// the missing data) or round a closed loop. A node equal to the level
// counts as below it. Empty for a bad grid or a level that is not finite.
std::vector<Contour_Line> contour_lines(const Grid_Values& grid, double level);

// The area where lo <= z < hi (either bound may be infinite), as convex
// rings of grid points, all turning the same way (anticlockwise with x to
// the right and y up). Adjacent rings share their edges exactly, so that
// the rings filled as one area show no seams.
struct Band_Area {
  std::vector<double> x, y;
  std::vector<std::size_t> rings;  // the first point of each ring after the first
};
Band_Area band_area(const Grid_Values& grid, double lo, double hi);

// Scattered samples (x, y, value) onto a grid of nx x ny nodes over
// x1..x2, y1..y2: each node takes the inverse-square-distance mean of the
// samples within the ellipse of semi-axes step_x, step_y around it (a
// sample on the node gives its value), and the missing-data value when no
// sample lies that close. Samples that are not finite are left out.
struct Gridding {
  int nx = 50, ny = 50;
  double x1 = 0, x2 = 1, y1 = 0, y2 = 1;
  double step_x = 0.2, step_y = 0.2;
  double missing = -100000.0;
};
// On bad sizes (nx or ny below 2 or above 4096, steps not positive, xs, ys
// and values of different lengths) returns false and leaves `z` alone.
bool grid_samples(std::span<const double> xs, std::span<const double> ys, std::span<const double> values,
                  const Gridding& g, std::vector<double>& z);

}  // namespace guikit
