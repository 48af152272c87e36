// Option [10] of the geometry menu: the edges of a quadrilateral face lying
// in a lattice plane (hkl), known by the angles between consecutive edges,
// indexed as four lattice directions of the plane, ranked by an angular
// R-factor.
// Uses: the current cell, the zone basis of the cell module, the
// plane-lattice helpers, the console layer and the log.
#pragma once
#include <array>
#include <vector>

#include "calculators/crystal_calculator/plane_lattice.h"

namespace qv::crystal_calculator {

void Index_Trapezoid_Edges();  // [10]

// One entry of the pair table: list positions i < j (from 1), their angle
// and the number (1 to 4) of the first observed angle it matched.
struct Trapezoid_Pair {
  int i = 0, j = 0;
  float angle = 0.0f;
  int code = 0;
};

// Every pair of list positions i < j whose angle lies strictly within tol of
// one of the four observed angles, with the lowest such code. The list's
// vectors are distinct, so a pair can meet itself only under another code.
std::vector<Trapezoid_Pair> Build_Trapezoid_Pairs(const Plane_Vector_List_Type& list,
                                                  const std::array<float, 4>& alpha, float tol);

// A quadrilateral written as a new best: its number among all closed
// quadrilaterals, its R-factor (%), its edge pairs (A, B), (E2, E3), (C, D),
// (E1, E4) as list positions, and their calculated angles.
struct Trapezoid_Solution {
  int number = 0;
  double r_factor = 0.0;
  std::array<std::array<int, 2>, 4> edges{};
  std::array<double, 4> angles{};
};

struct Trapezoid_Search {
  int count = 0;              // closed quadrilaterals
  double best = 999999.0;     // R-factor of the best
  int equivalents = 0;        // further ones within 0.001 of it
  std::vector<Trapezoid_Solution> written;  // each new best in turn; the last is the best
};

// The quadrilaterals from code-1 and code-3 entries of the pair table.
Trapezoid_Search Search_Trapezoids(const Plane_Vector_List_Type& list, const std::vector<Trapezoid_Pair>& pairs,
                                   const std::array<float, 4>& alpha, float tol);

}  // namespace qv::crystal_calculator
