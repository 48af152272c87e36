// The orientation matrix of a molecule from its three angles.
// Uses: the degree trigonometry of the mathematics core.
#pragma once
#include <string_view>

#include "library/molecules/molecule_records.h"

namespace qv::molecules {

// M = Rz(a) Ry(b) Rz(c) with the active right-handed rotations; (a, b, c)
// are the three angles (degrees) as given, except that a code whose first
// character is "E" (upper case only) makes them Euler angles: a = first +
// 90, c = third - 90, so that M = Rz(alpha) Rx(-beta) Rz(gamma). Sines and
// cosines by Sin_Degrees and Cos_Degrees, the products and sums in single
// precision. Pure: no state, no error.
void Get_Orientation_Matrix(std::string_view code, float angle_1, float angle_2, float angle_3, Matrix3& m);

}  // namespace qv::molecules
