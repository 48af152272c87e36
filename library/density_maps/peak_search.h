// Peaks of a density map: the sub-grid position of a maximum and the search
// for the highest symmetry-unique peaks.
// Uses: the space-group record and its operators, the cell record and the
// fractional distance, the module's map view and error state.
#pragma once
#include <array>

#include "library/core/views.h"
#include "library/density_maps/maps_state.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::density_maps {

// Two peaks closer than this, in angstrom, directly or through an operator,
// are one peak.
constexpr float Peak_Merge_Distance = 0.25f;

// The fractional position, reduced into [0, 1), of the maximum of the
// scaled integer map `map` at grid point (i, j, k): a quadratic fitted to
// ln(max(1, m)) over the 19 points of the 3x3x3 block that are not its
// corners (neighbours wrap periodically) gives the shift in grid steps by
// Cramer's rule; the shift is kept only when none of its components exceeds
// one step. A coordinate within 0.001 of 0 or of 1 becomes 0. For a map
// whose logarithm is a quadratic (a Gaussian peak) the shift is exact.
// Indices outside 1..n are taken periodically. An empty map sets "Some
// dimension on Rho is zero" and gives (0, 0, 0); the routine has no other
// failure.
math3d::Vector3<float> Calc_Peak_Position(Map_View<const int> map, int i, int j, int k);

// Lists the highest peaks of `rho`, one for each set of symmetry-equivalent
// positions, in `peaks` (4 rows: x, y, z in [0, 1) and the density at the
// peak's grid point). On entry `npeaks` is the number wanted (W), on return
// the number found; every element of `peaks` is zeroed first.
//
// The map is scaled to integers with its largest absolute value at 1000
// (absolute values of the scaled map when `absolute`). The grid points of
// the group's asymmetric unit are taken in falling bands 10 units wide,
// within a band in storage order; a point is a peak when it is above the
// band's floor and higher than the 18 neighbours of the 19-point block (not
// lower than those after it in storage order, strictly higher than those
// before it, so that a plateau gives one peak). Each peak is placed by
// Calc_Peak_Position, moved into the asymmetric unit and listed unless an
// image of a listed peak lies within 0.25 angstrom of it (Add_Unique_Peak);
// the search stops at W peaks. Distances are taken to the nearest lattice
// image, so that a site on a cell face is listed once.
//
// Clears Maps_Error_State on entry. Refuses, with `npeaks` 0 and a message:
// an empty or too large map (see check_map_size), W below 1, W above the
// columns of `peaks` or fewer than 4 rows, a group without operators, an
// asymmetric unit with limits that are not finite or lie outside -1..2, and
// a map without a finite non-zero scale (0 everywhere, or holding NaN or an
// infinite value). Fewer maxima than wanted is no failure.
void Search_Rho_Peaks(Map_View<const float> rho, const symmetry::SpaceGroup_Type& group, const cell::Cell_Type& cell,
                      int& npeaks, lib::Matrix_View<float> peaks, bool absolute = false);

// Appends `peak` (x, y, z fractional and a value) to the first `npeaks`
// columns of `peaks`, moved into the asymmetric unit (the first operator
// image inside it, with 1.0e-5 of tolerance on the upper limits, else the
// last operator's image), unless an image of a listed peak lies within 0.25
// angstrom of it. Refuses, listing nothing, with a message in
// Maps_Error_State: a group without operators, `npeaks` outside
// 0..columns, fewer than 4 rows, or a full array when the peak is new.
void Add_Unique_Peak(const std::array<float, 4>& peak, const symmetry::SpaceGroup_Type& group,
                     const cell::Cell_Type& cell, int& npeaks, lib::Matrix_View<float> peaks);

}  // namespace qv::density_maps
