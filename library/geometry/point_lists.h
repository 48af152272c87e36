// Point lists: named positions with orbit numbers, for work on points that
// are not full atoms. Allocation, orbit numbering under a space group, and
// re-expression in a new cell with every lattice image that falls into it.
// Uses: the space-group record, its operators and lattice test, the 3x3
// inverse, Reduce_Modulo_Lattice.
#pragma once
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::geometry {

struct Point_List_Type {
  int N_Points = 0;                                // in use
  std::vector<runtime::Fixed_Text<12>> Point_Names;  // capacity
  std::vector<int> Point_Orbit;                    // 0 = not yet assigned
  std::vector<math3d::Vector3<float>> Point_Coords;  // fractional
};

// status 1 for n <= 0 (nothing else happens), otherwise 0, or 1 when the
// room cannot be had. Every array whose extent differs from n is
// reallocated; all names blank, orbits and coordinates 0, N_Points 0.
void Allocate_Point_List(int n, Point_List_Type& list, int& status);
// Frees the arrays; N_Points is left as it was.
void Deallocate_Point_List(Point_List_Type& list);

// Orbit numbers in order of first appearance; equivalence under every
// operator of the group, its centring translations and whole lattice
// translations.
void Set_Point_List_Orbits(const symmetry::SpaceGroup_Type& sg, Point_List_Type& list);

// The points of `source` in the cell whose basis vectors are the rows of m
// (on the old ones), with `origin` the new origin in old coordinates: every
// lattice image in [0, 1), each once, named "<name>_<n>" in target order
// (Fe1_1, O3_12). The target's capacity is fixed by the caller.
// fail 0; 1 for a singular m (target untouched); 2 when the target is full
// (adding stops there, the points stored so far are kept).
void Transform_Point_List(const math3d::Matrix3<float>& m, const math3d::Vector3<float>& origin,
                          const Point_List_Type& source, Point_List_Type& target, int& fail);

namespace detail {
// Orbit numbers of positions[0..n) by the rule of Set_Point_List_Orbits;
// returns the number of orbits. orbit[i] is 1-based.
int number_orbits(const symmetry::SpaceGroup_Type& sg, const std::vector<math3d::Vector3<float>>& positions, int n,
                  std::vector<int>& orbit);
}  // namespace detail

}  // namespace qv::geometry
