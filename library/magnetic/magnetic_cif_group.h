// The completion of a magnetic space group whose operators were read one by
// one (from a magnetic CIF file): the operators sorted, the identity first,
// the lattice centrings and anti-centrings, the group type, the
// centrosymmetry and the reduced set found, the multiplicity checked, and the
// whole list rebuilt in the library's order.
// Uses: the magnetic record, the operator texts of the symmetry module, the
// index sort and the lattice reduction of the math module.
#pragma once
#include <array>
#include <span>

#include "library/magnetic/magnetic.h"

namespace qv::magnetic {

// True when `v` is integral (position 0), or when v - list[i - 1] is
// integral for some i in 1..count, the first such i being returned in
// `position`; otherwise false with position 0. Integrality is
// math::Is_Integer_Vector under the shared Math_Tolerance. A count larger
// than the list is cut to the list.
bool Test_Centring_Translation(const math3d::Vector3<float>& v, std::span<const math3d::Vector3<float>> list,
                               int count, int& position);

// Brings the Multiplicity operators of `group` (as read, in any order) into
// the library's order: the reduced set (identity first), then, for a group
// with an inversion at the origin, the inverses of the reduced set, then the
// anti-centring copies (moment matrix and Phase negated) and the centring
// copies, every translation of a copy reduced into [0,1). Sets Group_Type
// (1, 3 or 4, and 2 for a grey group: the null vector among the
// anti-centrings, which then carry time reversal alone), Centring_Count
// with Centring_Vectors (the null vector first), Anticentring_Count with
// Anticentring_Vectors, Centre_Code with Centre_Text (2 "Centric (-1 at
// origin)", 0 "Centric (-1 not at origin)", 1 "Acentric") and Centre_Point,
// Reduced_Count, and both texts of every operator ("x,y,z" and "mx,my,mz").
//
// The operators are sorted by the sum of the magnitudes of their
// translations. The identity is the first operator with rotation I, no
// translation and Phase +1: an identity that carries time reversal is time
// reversal itself, which goes with the anti-centrings.
//
// Clears the flag of Magnetic_Error_State (not the message) once the
// identity is found. Failures, with the group as far as it was brought:
//   "The identity operator is not provided in the mCIF file"
//   " Warning! Multip=" I4 " Calculated Multip: " I4   (the operators are
//     not a whole group: a coset is incomplete)
//   " => Problem! the multiplicity " I3 " has not been recovered, value of ng=" I3
void Complete_Magnetic_CIF_Group(Magnetic_Space_Group_Type& group);

}  // namespace qv::magnetic
