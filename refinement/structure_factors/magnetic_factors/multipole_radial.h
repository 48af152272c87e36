// The form factor of a multipole-radial atom (species MPOL): the weights W0,
// W2, W4, W6 of its parameters 19 to 22 times the tabulated <j0>, <j2>,
// <j4>, <j6> of its magnetic form-factor slot (seven coefficients each,
// times s2 above order 0), in scattering-length units (0.269542 per Bohr
// magneton). F2 is 0.
// Uses: the run tables (atoms, scattering tables).
#pragma once

namespace qv::magnetic_factors {

// D1 and D2 (65 elements, slot-indexed) may be null; both are cleared, and
// D1(19..22) = 0.269542 <j_k> for the weights that are refined.
void Calc_Multipole_Radial_FF(int pattern, int slot, int atom, float s2, float& F1, float& F2, float* D1 = nullptr,
                              float* D2 = nullptr);
void Calc_Multipole_Radial_Value(int pattern, int slot, int atom, float s2, float& F1, float& F2);

}  // namespace qv::magnetic_factors
