// The conversions of the moment forms: a moment along the cell axes to its
// modulus, a moment in spherical form to its components along the cell
// axes, each with standard deviations from the inverted normal matrix, and
// the perpendicularity of the real and imaginary parts of helical moments.
// All arithmetic in single precision.
// Uses: the run arrays (RJAC), the library's degree functions.
#pragma once
#include <array>

namespace qv::magnetic_results {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;  // m[i][j]: row i + 1, column j + 1

// The cell of a magnetic phase as the moment forms use it: the lengths,
// D = Cr_Orth_cel, D^-1 = Orth_Cr_cel, and the cosines of the angles of the
// phase in its first pattern in use.
struct Moment_Cell {
  Vec3 length{1, 1, 1};
  Mat3 D{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Dinv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  float cos_alpha = 0, cos_beta = 0, cos_gamma = 0;
};

// Three slots of one moment: their refined-parameter numbers and multipliers.
struct Slot_Triple {
  std::array<int, 3> k{};
  Vec3 m{};
};

// m n RJAC(k, l); 0 when k or l is 0 or outside the run arrays.
float Covariance(int k, float m, int l, float n);

// The Cartesian vector D (v1/a, v2/b, v3/c) and its length.
Vec3 Cartesian_Of_Components(const Vec3& v, const Moment_Cell& cell);
float Length(const Vec3& v);

// Modulus of a moment R along the cell axes and its standard deviation:
// sigma = sqrt(|V|)/M with V = sum g_i g_j m_i m_j RJAC(k_i, k_j) and
// g = M dM/dR from the cell's cosines. `negative` is set when V < 0. A
// modulus of 0 has the standard deviation 0.
struct Modulus {
  float M = 0, sigma = 0;
  bool negative = false;
};
Modulus Modulus_Of_Components(const Vec3& R, const Slot_Triple& s, const Moment_Cell& cell);

// A spherical moment (modulus, phi, theta in degrees, measured in the
// Cartesian frame of the cell) as components along the cell axes,
// (a, b, c) times D^-1 (X, Y, Z), and their standard deviations
// sqrt(|J V J^T|) with V the covariance of the three slots.
struct Components {
  Vec3 C{}, sigma{};
};
Components Spherical_Components(float M, float phi, float theta, const Slot_Triple& s, const Moment_Cell& cell);

}  // namespace qv::magnetic_results
