// The form factors of one electron in a single p, d or f orbital (species
// DIPO, QUAD, HXAP): the orbital is a complex combination of the 2l + 1 real
// harmonics of order l with amplitudes and phases from the atom's parameters
// 19 on; its density is expanded on the real harmonics of orders 0 to 2l by
// the generated Gaunt coefficients and transformed with the radial
// integrals <j_L> of the atom's radial selector:
//   F = sum over even L of (-1)^(L/2) <j_L> S_L,   F1 = 4 pi Occ F, F2 = 0,
// S_L = sum of C(L, M, p) y(L, M, p)(u), S_0 = (sum of a_j^2) Y00^2.
// Uses: the run tables (atoms, orbital model records, scattering tables),
// the real harmonics, the radial functions, the error box.
//
// Parameters of atom `atom` from slot 19: Occ, A of orbital 1, then A and
// Phi (degrees) of orbitals 2 .. 2l+1 (orbital order (l,l,+), (l,l,-),
// (l,l-1,+), ..., (l,0,+)), then Zeff (slots 25, 29, 33). The phases are
// reduced to [0, 360) and written back. The radial selector is element 2 of
// the record's Radial_Ints: 0..l the tabulated <j_k> of the atom's magnetic
// form-factor slot, < 0 a Slater function of power -n and exponent Zeff
// (1/A), > l the hydrogen-like function (n, l) of effective charge Zeff.
//
// D1 and D2 are slot-indexed (elements 1..64, element 0 unused) and may be
// null; only when both are given are the derivatives of F1 added to D1 (F2
// and D2 are identically 0). Amplitude derivatives pass through the
// normalisation, (I - a a^T)/t; phase derivatives are per degree.
// A zero norm (t <= 1e-5) shows "Zero norm of an orbital, nothing is
// calculated" (error box and unit 6), gives F1 = F2 = 0 and clears both
// arrays; the run goes on.
#pragma once
#include <array>

namespace qv::magnetic_factors {

using Vector3 = std::array<float, 3>;

void Calc_P_Orbital_FF(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1 = nullptr,
                       float* D2 = nullptr);
void Calc_D_Orbital_FF(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1 = nullptr,
                       float* D2 = nullptr);
void Calc_F_Orbital_FF(int pattern, int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1 = nullptr,
                       float* D2 = nullptr);

// The density coefficients C(L, M, p) of an orbital of order l (1..3) with
// normalised amplitudes a[0..2l] and phases phi[0..2l] (radians, phi[0] =
// 0): C[L/2][i], harmonic i of order L as in gaunt_tables.h.
using Density_Coefficients = std::array<std::array<float, 13>, 4>;
Density_Coefficients Orbital_Density_Coefficients(int l, const float* a, const float* phi);

// The phase of an orbital model brought into [0, 360) (modulo with the sign
// of the divisor; 360 after rounding becomes 0).
float Reduce_Phase_360(float phase);

}  // namespace qv::magnetic_factors
