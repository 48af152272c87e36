// Distances, bond angles and torsion angles with their standard deviations,
// propagated from the deviations of the fractional coordinates and, for
// distances and angles, of the cell parameters.
// Uses: the cell record and the derivatives of its orthogonalisation matrix,
// the degree trigonometry, the geometry error state.
//
// Positions and their deviations are fractional; results in angstroms and
// degrees. `d` is Calc_Orth_Matrix_Derivatives of the cell, computed once by
// the caller.
#pragma once
#include "library/geometry/rotations.h"
#include "library/structure/cell_conversions.h"

namespace qv::geometry {

// d = |Cr_Orth_cel (x1 - x0)| and its deviation, with the cell terms from
// Length_Std and Angle_Std. sd is 0 when d is 0.
void Distance_and_Sigma(const cell::Cell_Type& cell, const cell::Orth_Derivatives& d, const Vector3& x0,
                        const Vector3& x1, const Vector3& s0, const Vector3& s1, float& dist, float& sd);

// The angle at x2 between x1 and x3. Clears Geometry_Error_State; a distance
// of 0.0001 or less sets it to "Some of the distances between atoms are
// zero! " with both outputs 0.
void Angle_and_Sigma(const cell::Cell_Type& cell, const cell::Orth_Derivatives& d, const Vector3& x1,
                     const Vector3& x2, const Vector3& x3, const Vector3& s1, const Vector3& s2, const Vector3& s3,
                     float& angle, float& sangle);

// The torsion angle of x1-x2-x3-x4 in (-180, 180], positive when, seen from
// atom 2 towards atom 3, the bond to atom 1 turns clockwise onto the bond to
// atom 4. Clears Geometry_Error_State; a bond of 0.0001 or less sets it to
// "Some of the distances between atoms are zero! ", a straight bond angle
// (|cos| > 0.9999) or a negative variance to "Problem in Torsion and Sigma
// routine!. Please check!", both outputs 0.
void Torsion_and_Sigma(const cell::Cell_Type& cell, const Vector3& x1, const Vector3& x2, const Vector3& x3,
                       const Vector3& x4, const Vector3& s1, const Vector3& s2, const Vector3& s3, const Vector3& s4,
                       float& tau, float& stau);

}  // namespace qv::geometry
