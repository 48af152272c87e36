// The float 3x3 algebra of a change of basis shared by the non-conventional
// settings and the transformed-cell groups: products, transposes, reduced
// translations, the translation of an operator in the new basis, and the
// candidate centring vectors of the new cell.
// Uses: the 3-D matrix type, the lattice bound and the space-group record.
//
// Internal to the symmetry module: not part of the chief header.
#pragma once
#include <array>

#include "library/math/math3d.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry::basis {

using M3 = math3d::Matrix3<float>;
using V3 = math3d::Vector3<float>;
using Candidate_List = std::array<std::array<float, 3>, Max_Lattice_Points>;

M3 transpose(const M3& a);
M3 product(const M3& a, const M3& b);        // a b, each element summed over k = 1, 2, 3
V3 times(const M3& a, const V3& v);           // a v
V3 reduced(const V3& v);                      // each component into [0, 1)
M3 real_of(const math3d::Matrix3<int>& r);
bool finite(const M3& a);                     // no element infinite or NaN

// P^-1 (w - (I - W) p): the translation of (W, w) in the new basis whose
// origin lies at p (old basis); not reduced.
V3 new_translation(const M3& p_inv, const M3& w_rot, const V3& w, const V3& p);

// Appends to list[0, n) the candidate centring vectors of the new cell, in
// the new basis and reduced into [0, 1): the centring vectors of `source`
// after the null one, the old cell edges (the columns of `p_inv`) and, when
// `d` > 1, the first d - 1 new lattice points of the old cell (i, j, k in
// [0, d)). Vectors whose components sum below 0.0002 are left out, and so
// are repeats among the lattice points. Returns false when more than
// Max_Lattice_Points would be needed (list then holds those that fitted).
bool collect_lattice_candidates(const M3& p_inv, const SpaceGroup_Type& source, int d, Candidate_List& list, int& n);

}  // namespace qv::symmetry::basis
