// Lattice vectors of one plane: the primitive vectors of a two-dimensional
// lattice (a plane of the direct lattice, or a zone of reciprocal-lattice
// vectors) up to a length, with their coordinates in a Cartesian frame laid
// in the plane; the frame itself; the angle of two vectors of known lengths.
// Uses: the cell's metric tensors, the 3x3 inverse, the coprimality test
// and the degree arc cosine of the mathematics module. Nothing here writes to the console.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "library/structure/cell.h"

namespace qv::crystal_calculator {

// Double precision throughout: the angles of nearly parallel and nearly
// opposite vectors (h and -h of a zone, at 180 degrees) are then good to
// well below 1e-4 degrees, where single precision loses a few hundredths.
using Vector3d = math3d::Vector3<double>;
using Matrix3d = math3d::Matrix3<double>;

struct Plane_Vector_List_Type {
  int count = 0;
  std::vector<double> length;               // Cartesian length of each vector
  std::vector<std::array<int, 3>> index;    // components on the lattice basis
  std::vector<Vector3d> cart;               // in the plane's frame (third ~ 0)
};

// The angle (degrees) of u and v from their plain scalar product divided by
// lu, then by lv, clamped to [-1, 1]. lu and lv must not be zero.
double Angle_From_Norms(const Vector3d& u, double lu, const Vector3d& v, double lv);

// The matrix that takes a vector of the plane of e1 and e2 (components on
// the lattice basis) to Cartesian coordinates in the plane's frame: x along
// e1, y in the plane on the side of e2. The metric is GD with a mode (direct
// lattice), GR without one. A zero or parallel pair gives the zero matrix.
void Get_Plane_Frame_Matrix(const Vector3d& e1, const Vector3d& e2, const cell::Cell_Type& cell, Matrix3d& m,
                            std::optional<std::string_view> mode = std::nullopt);

// Every primitive p = i1 e1 + i2 e2 with |p| <= L, in the order i1 then i2
// ascending: with a mode the direct lattice and L = value (angstrom);
// without one the reciprocal lattice and L = 1 / value (value a minimum
// d-spacing). A bound that is not a finite positive number (a zero vector,
// value 0 or below in reciprocal mode, a negative value) gives the empty
// list, as does a bound whose candidates would exceed max_candidates.
void Get_Plane_Lattice_Vectors(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value,
                               const cell::Cell_Type& cell, Plane_Vector_List_Type& list,
                               std::optional<std::string_view> mode = std::nullopt);

// The number of candidates Get_Plane_Lattice_Vectors examines for these
// arguments, (2 m1 + 3)(2 m2 + 3) - 1, or -1 when its bound is unusable.
long long Plane_Lattice_Candidates(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value,
                                   const cell::Cell_Type& cell, bool direct);

}  // namespace qv::crystal_calculator
