// Options [8] and [12] of the geometry menu: the cell in a new basis typed
// as three expressions in a, b, c (2a+b,c,-b), and an orthonormal frame u,
// v, w from three Euler angles with its angles to a direct and a reciprocal
// direction.
// Uses: the current cell, the matrix texts of the text module, the change
// of setting, metrics listing and Cartesian vectors of the cell module, the
// degree functions, the console layer and the log.
#pragma once
#include <array>

#include "library/math/math3d.h"

namespace qv::crystal_calculator {

void Basis_Change_New_Cell();  // [8]
void Euler_Frame_Angles();     // [12]

// The columns u, v, w of Rz(phi) Ry(theta) Rz(chi) (degrees).
std::array<math3d::Vector3<float>, 3> Euler_Frame(float chi, float phi, float theta);

}  // namespace qv::crystal_calculator
