// Zones: the zone axis of two planes (option [2]), the planes of a zone with
// the angles between them and the special angles they match (option [9]),
// the planes that meet a given plane along a zone axis within a range of
// angles (option [11]); and the polygon-edge screen that no option reaches.
// Uses: the current cell, the plane-lattice helpers, the zone basis and
// Cartesian vectors of the cell module, the integer cross product, the
// coprimality and colinearity tests, the console layer and the log.
#pragma once
#include <array>
#include <vector>

#include "library/structure/cell.h"

namespace qv::crystal_calculator {

void Zone_Axis_Of_Two_Planes();     // [2]
void List_Zone_Plane_Angles();      // [9]
void List_Planes_At_Zone_Angle();   // [11]
void Index_Polygon_Edges();         // no option

// The search of option [11]: h from 0 up to hmax, k from kmax down to
// -kmax, l from lmax down to -lmax (hmax = nint(a/dmin + 1), ...); every
// primitive (hkl) whose zone with the given plane runs along [uvw] and whose
// angle with it (180 - the angle of the normals) lies in [ang1, ang2].
struct Zone_Angle_Plane {
  std::array<int, 3> hkl{};
  float angle = 0.0f;
};
std::vector<Zone_Angle_Plane> Search_Planes_At_Zone_Angle(const cell::Cell_Type& cell, const std::array<int, 3>& plane,
                                                          const std::array<int, 3>& axis, float ang1, float ang2,
                                                          float dmin);
// The number of index triples that search visits, (hmax + 1)(2 kmax + 1)(2
// lmax + 1); -1 when dmin is not a positive number or the bounds overflow.
long long Zone_Angle_Search_Size(const cell::Cell_Type& cell, float dmin);

}  // namespace qv::crystal_calculator
