// The ionic dipole moment and polarisation of the loaded structure (option
// [4] of the atomistics menu): every atom a point charge, one unit cell
// filled with its images, the images on faces, edges and corners shared.
// Uses: the calculator's console layer, the loaded structure, orbits, the
// Cartesian conversions of the cell.
#pragma once
#include <span>
#include <vector>

#include "library/math/math3d.h"

namespace qv::crystal_calculator {

void Ionic_Polarisation();

// The angle between two vectors in degrees. A vector shorter than 1.0e-5
// writes " -> One of the directions is [0 0 0] ... retry!", pauses and
// gives 0.
float Angle_Between_Directions(std::span<const float> a, std::span<const float> b);

// One site of the expanded list of an atom: a position in the closed cell
// and its share of the charge.
struct Charge_Site {
  math3d::Vector3<float> x{};
  float q_eff = 0.0f;
};

// The orbit (positions in [0, 1)) expanded with the boundary partners of
// each position, each with its share of the charge q: q/8 at a corner, q/4
// on an edge, q/2 on a face. The shares add up to m q.
std::vector<Charge_Site> Expand_Boundary_Sites(const std::vector<math3d::Vector3<float>>& orbit, float q);

}  // namespace qv::crystal_calculator
