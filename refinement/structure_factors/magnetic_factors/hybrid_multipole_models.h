// Two more density models of a magnetic atom, in its local frame: the sp
// hybrid (species DISP), one orbital mixing a p shell and an s shell with
// complex coefficients, whose p-p and s-s products give the even part F1
// and whose s-p cross terms give the odd part F2; and the multipole
// expansion (species MULT), two spherical Slater terms and the terms of
// orders 1 to 4, each a normalised Slater density r^n exp(-zeta r) times
// density-normalised real harmonics. Both return the transform before the
// dispatch's scale 0.269542.
// Uses: the run tables (atoms, orbital model records), the real and density
// harmonics, the Slater-Bessel integral, the radial functions, the error
// box and the stop box.
//
// D1, D2: slot-indexed (1..64), either may be null; derivatives of F1 and
// F2 by the model slots (DISP 19..28, MULT 19..50).
#pragma once
#include "refinement/structure_factors/magnetic_factors/orbital_models.h"

namespace qv::magnetic_factors {

// Slots 19 Occ, 20 A(11+), 21 A(11-), 22 Phi(11-), 23 A(10+), 24 Phi(10+),
// 25 A(00+), 26 Phi(00+), 27 Zeff(p), 28 Zeff(s); Radial_Ints np, ns and the
// radial selector (< 0 Slater functions, else hydrogen-like). The phases are
// reduced modulo 360 with the sign of the phase and written back. The
// derivatives are formed only when both arrays are given. The Slater s-p
// cross integral takes the product of the two normalised Slater functions,
// (2 zs)^(ns+1.5) (2 zp)^(np+1.5) / sqrt((2ns+2)! (2np+2)!), as Jpp and Jss
// do. A zero norm gives the message of the orbital models and zero results;
// the hydrogen-like cross term stops the run for ns < 2 or a charge <= 0.
void Calc_Disp_Form_Factor(int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1 = nullptr,
                           float* D2 = nullptr);

// Slots 19 A(00+), 20 Zed(s1), 21 B(00+), 22 Zed(s2), 23-25 A(1m) m = -1..1,
// 26 Zed(1), 27-31 A(2m), 32 Zed(2), 33-39 A(3m), 40 Zed(3), 41-49 A(4m),
// 50 Zed(4); exponents per Bohr radius, Radial_Ints the six Slater powers
// (ns1, ns2, n1 .. n4). A term whose exponent is not above 0 adds nothing.
// Each array given receives its derivatives (elements 19..50 cleared
// first).
void Calc_Mult_Form_Factor(int atom, float s2, const Vector3& u, float& F1, float& F2, float* D1 = nullptr,
                           float* D2 = nullptr);

}  // namespace qv::magnetic_factors
