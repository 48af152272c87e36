// A map resampled over a box of the cell, and sections of a map at a fixed
// grid index.
// Uses: the module's map view, error state and trilinear and bilinear
// interpolation.
#pragma once
#include <array>

#include "library/core/views.h"
#include "library/density_maps/maps_state.h"

namespace qv::density_maps {

// Samples `rho` on the closed grid of (nx + 1) x (ny + 1) x (nz + 1) points
// over the box (xmin, xmax, ymin, ymax, zmin, zmax), both faces included:
// element (i, j, k) of `out` lies at x = xmin + (i - 1) |xmax - xmin| / nx,
// and likewise along y and z. The unit box copies the map and repeats its
// first plane at each far face; any other box interpolates trilinearly
// between the grid points, the coordinates folded periodically into the
// cell. `grid` must equal the extents of `rho`, and `out` must have the
// extents grid + 1. Refusals (Maps_Error_State, `out` untouched): an empty or
// too large map, a grid that differs from the map's extents, `out` of other
// extents, a box limit that is not finite.
void Resample_Rho_Box(Map_View<const float> rho, const std::array<int, 3>& grid, const std::array<float, 6>& box,
                      Map_View<float> out);

// The section of `rho` at grid index `index` along one axis, sampled on
// pu x pv points over the in-plane limits (umin, vmin, umax, vmax):
// element (i, j) lies at u = umin + (i - 1)(umax - umin)/(pu - 1),
// v = vmin + (j - 1)(vmax - vmin)/(pv - 1), both folded into [0, 1), and
// holds the bilinear interpolation of the four grid points around it.
//   axis code 1: plane xy at index along z, u along x, v along y;
//             2: plane yz at index along x, u along y, v along z;
//             3: plane zx at index along y, u along z, v along x.
// The index is taken modulo M + 1 (M the extent along the fixed axis), 0
// standing for 1, so that index M + 1 gives the section of index 1. The
// whole of `section` is set to 0 first. Refusals (Maps_Error_State, the
// section left at 0): an axis code other than 1, 2 or 3, pu or pv below 2,
// a section with fewer than pu rows or pv columns, an empty or too large
// map, a grid that differs from the map's extents, a limit that is not
// finite.
void Get_Rho_Section(Map_View<const float> rho, const std::array<int, 3>& grid, int axis, int index,
                     const std::array<float, 4>& limits, const std::array<int, 2>& points,
                     lib::Matrix_View<float> section);

}  // namespace qv::density_maps
