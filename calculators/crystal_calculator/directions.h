// Options [3] to [7] of the geometry menu: the angle of two lattice
// directions (both direct, both reciprocal, or one of each) and the unit
// vector of one direction on the axes of both spaces and the Cartesian axes
// of the current cell.
// Uses: the current cell, the Cartesian vectors of the cell module, the
// degree arc cosine, the calculator's console layer and log.
#pragma once
#include <array>

#include "library/structure/cell.h"

namespace qv::crystal_calculator {

void Calc_Angle_Direct_Directions();      // [3]
void Calc_Angle_Reciprocal_Directions();  // [4]
void Calc_Angle_Reciprocal_Direct();      // [5]
void Get_Reciprocal_Unit_Direction();     // [6]
void Get_Direct_Unit_Direction();         // [7]

// The three views of a direction: on the reciprocal axes, Cartesian, on the
// direct axes. `reciprocal` tells what the indices are.
struct Direction_Views {
  std::array<float, 3> reciprocal{}, cartesian{}, direct{};
  float length = 0.0f;  // Cartesian
  // The Cartesian components again in double precision, from Cr_Orth_cel
  // and its inverse formed in double (A u, and A^-T h for [hkl]*): the
  // angles come from these, so that parallel and opposite directions of
  // either space give 0 and 180 exactly.
  std::array<double, 3> cartesian_double{};
};
Direction_Views Direction_Views_Of(const std::array<float, 3>& v, bool reciprocal, const cell::Cell_Type& cell);

}  // namespace qv::crystal_calculator
