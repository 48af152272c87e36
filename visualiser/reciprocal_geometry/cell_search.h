// Unit cells from the shown points: the spots and their differences taken
// as reciprocal-lattice vectors, grouped into directions, every cell of
// three short directions tried, the cells that index every direction
// reduced (Niggli, then the conventional cell of their two-fold axes),
// listed by agreement; the best one becomes cell 1 and indexes the points
// and the electron-diffraction planes.
// Uses: the sort and number theory of the mathematics module, the Niggli
// reduction and lattice type of the cell module, the cell of a UB matrix of
// the instrument module, the visualiser's module data.
#pragma once

namespace qv::reciprocal_geometry {

// The most flagged points the search takes: their n(n - 1)/2 + n vectors
// must fit in memory.
constexpr int Max_Search_Points = 3000;

// found: true when at least one cell was accepted. Writes its listing on
// standard output. With more than Max_Search_Points flagged points it writes
// " => Too many shown points for the cell search: N (at most 3000)" and
// gives false. In electron mode without a plane the longest vector is
// 1/D_Min, as without electron mode.
void Find_Cells_From_Spots(bool& found);

}  // namespace qv::reciprocal_geometry
