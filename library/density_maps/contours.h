// Contour lines of a two-dimensional grid as segments, by the CONREC scheme
// (P. Bourke, Byte, June 1987): each cell is split into four triangles
// around its centre, whose value is the mean of the four corners, and in
// each triangle a level crosses as one straight segment.
// Uses: the module's error state and the capacity of its point arrays.
#pragma once
#include <array>

#include "library/core/views.h"
#include "library/density_maps/maps_state.h"

namespace qv::density_maps {

// Appends the segments of every level of z(1..nl) in the grid d over the
// rows ilo..ihi and columns jlo..jhi to `segments` (3 rows: x, y and the
// level number), two points a segment, after the `npoints` points already
// there; `npoints` grows by 2 a segment. d(1, 1) holds the value of grid
// point (ilo, jlo); x(1) and y(1) the coordinates of row ilo and column jlo.
// Cells are taken by rows from j = jhi - 1 down to jlo, and in each row from
// i = ilo up to ihi - 1; a cell entirely below z(1) or above z(nl) is skipped, so
// the levels are expected in ascending order. A segment that would take
// the count above Point_Capacity() (Max_Points) is dropped without notice:
// a count at the capacity tells the caller that lines were lost. ihi <= ilo,
// jhi <= jlo or nl < 1 append nothing.
// Refusals (Maps_Error_State set, nothing written): `segments` with fewer
// than 3 rows or fewer columns than Point_Capacity(), `npoints` outside
// 0..Point_Capacity(), d, x, y or z smaller than the bounds say. The routine
// does not otherwise touch Maps_Error_State.
void Calc_Contour_Segments(lib::Matrix_View<const float> d, int ilo, int ihi, int jlo, int jhi,
                           lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                           lib::Vector_View<const float> z, int nl, int& npoints, lib::Matrix_View<float> segments);

// The coordinate where the level crosses side p1-p2 of a triangle, h the
// heights above the level of the five vertices 0..4 (0 the cell centre) and
// w one coordinate of them: (h(p2) w(p1) - h(p1) w(p2)) / (h(p2) - h(p1)).
// p1 or p2 outside 0..4 gives 0.
float Contour_Crossing(int p1, int p2, const std::array<float, 5>& h, const std::array<float, 5>& w);

}  // namespace qv::density_maps
