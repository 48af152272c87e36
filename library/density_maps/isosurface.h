// Isosurfaces of a map as polygons, by marching cubes with the vertices at
// the midpoints of the cube edges that a level cuts, and the cube case table
// with its small helpers.
// Uses: the module's map view, error state and point capacity.
//
// The cube of a grid cell has corners 1..8 at (0,0,0), (1,0,0), (1,1,0),
// (0,1,0), (0,0,1), (1,0,1), (1,1,1), (0,1,1), and edges 1..12 joining
// corners 1-2, 2-3, 4-3, 1-4, 5-6, 6-7, 8-7, 5-8, 1-5, 2-6, 4-8, 3-7 (the
// first corner at the lower coordinate along the edge). Corner n is flagged
// when its value is at or above the level; the case index is the sum of
// flag n times 2^(n-1).
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "library/core/views.h"
#include "library/density_maps/maps_state.h"
#include "library/math/math3d.h"

namespace qv::density_maps {

// One row of the case table: the number of groups, the polygon type (0 for
// an empty row) and 12 edge slots (0 when not used). Group g of a row of
// type t holds the slots (g - 1) P + 1 .. g P, with P points a group:
//   type 1: P = 3, 1 to 4 triangles (the only type of rows 128..255);
//   type 2: P = 4, 1 or 2 quadrilaterals, corners in cyclic order;
//   type 3: P = 7, one triangle and one quadrilateral;
//   type 4: P = 10, two triangles and one quadrilateral;
//   type 5: P = 4, two groups, each a triangle and one further point;
//   type 6: P = 7, one group: two triangles and one further point.
// Every row uses exactly the edges whose corners have different flags; rows
// c and 255 - c use the same edges. Rows 0..127 are read in polygon mode,
// rows 128..255 in triangle mode.
struct Cube_Case_Row {
  int groups = 0;
  int type = 0;
  std::array<int, 12> edges{};
};
inline thread_local std::array<Cube_Case_Row, 256> Cube_Case_Table;

// Points of one group of each type (index 0 unused).
constexpr std::array<int, 7> Cube_Group_Points = {0, 3, 4, 7, 10, 4, 7};

// Fills Cube_Case_Table from the module's constant rows. No failure.
void Set_Cube_Tables();

// The case index of the corner flags (a flag counts when it is not 0),
// folded for the mode: in polygon mode an index above 127 becomes 255 - c,
// in triangle mode an index below 128 becomes 255 - c.
int Cube_Index(const std::array<int, 8>& flags, bool triangle_mode);

// Flag n is bit n - 1 of the index (the low eight bits are read).
std::array<int, 8> Cube_Corner_Flags(int index);

// The midpoint of edge 1..12 in the unit cube; (0, 0, 0) for any other
// number.
math3d::Vector3<float> Edge_Midpoint(int edge);

// The point of edge 1..12 where the value interpolated linearly between its
// corners a and b equals `level`: t = (level - va)/(vb - va) along the edge,
// 0.5 when |vb - va| <= 1.0e-5; the other two coordinates are the edge's.
// `values` are the eight corner values in corner order. (0, 0, 0) for any
// other edge number.
math3d::Vector3<float> Edge_Crossing_Point(int edge, float level, const std::array<float, 8>& values);

// The isosurfaces of `rho` at levels(1..n_levels), level by level, as points
// in `points` (4 rows: x, y, z fractional and the type code of the row as a
// real, 1.0 to 6.0) and the number of points of each level in counts(l).
//
// `mode` selects triangle mode when it starts with "TR" or "tr", polygon
// mode otherwise. `box` is (xmin, xmax, ymin, ymax, zmin, zmax) in cell
// fractions, each pair in either order, the whole cell by default; `steps`
// (sx, sy, sz) thin the grid for previews, 1 by default. Cube origins run
// along x from nint(lo nx) - 1 to nint(hi nx) + 1 in steps of sx (likewise
// along y and z, z fastest); corners wrap periodically into the map, and a
// point lies at the midpoint of its cube edge, (i - 1 + ex sx)/nx along x,
// never reduced into the cell: with the default box the points range from
// -2/n to 1 + 1/n, and the cubes near the cell faces are visited twice.
//
// The counts are set to 0 and the list filled from its first column. A
// group that does not fit the Point_Capacity() (Max_Points) columns is not
// stored, nor the rest of its cube's groups; Maps_Error_State is set to
// "The number of points (ntr+P) is higher than Max_Points: 500000!" with
// P = 3, 4, 7 or 10 for the group's type, and the scan goes on, so the
// message left is that of the last group refused. The error state is not
// cleared on entry. n_levels < 1 returns at once, writing nothing.
// Refusals before anything is written (Maps_Error_State set): an empty or
// too large map, a grid that differs from the map's extents, levels or
// counts shorter than n_levels, `points` with
// fewer than 4 rows or fewer columns than Point_Capacity(), a step below 1,
// a box limit that is not finite or lies outside -1000..1000, a box of more
// than 2^34 cubes.
void Calc_Isosurface_Mesh(Map_View<const float> rho, const std::array<int, 3>& grid, int n_levels,
                          lib::Vector_View<const float> levels, std::string_view mode, lib::Vector_View<int> counts,
                          lib::Matrix_View<float> points, const std::optional<std::array<float, 6>>& box = std::nullopt,
                          const std::optional<std::array<int, 3>>& steps = std::nullopt);

}  // namespace qv::density_maps
