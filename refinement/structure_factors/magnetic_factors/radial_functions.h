// The radial integrals <j_k>(Q) of the orbital models: the Fourier-Bessel
// transforms of the radial density of the magnetic electron,
//   <j_k>(Q) = integral over r of R(r)^2 j_k(Q r) r^2 dr,
// for even k from 0 to kmax, with their derivatives by the radial parameter:
// a hydrogen-like function (principal quantum number n, effective charge
// Zeff), a Slater-type function N r^n exp(-zeta r), the tabulated
// seven-coefficient approximation of a magnetic form-factor slot, and the
// s-p dipole integral of two hydrogen-like functions.
// Uses: the Slater-Bessel integral of the harmonics library, the scattering
// tables (form-factor slots), the run's stop box.
//
// Element i of A and D (i = 0, 1, ...) belongs to k = 2i: A[i] = <j_k>,
// D[i] = d<j_k>/dZeff (or d/dzeta). Factorials are formed in double
// precision, so every n is served (<j_0>(0) = 1 for n = 7 too). Q in 1/A.
#pragma once
#include <span>

namespace qv::magnetic_factors {

// Bohr radius in angstrom.
constexpr float Bohr_Radius = 0.52917725f;

// Q = 4 pi s, s = sqrt(s2) in single precision, the product in double.
float Scattering_Q(float s2);

// Hydrogen-like R_nl with zeta = 2 Zeff / (n a0): fills A[0 .. kmax/2] and
// D[0 .. kmax/2] (cleared first). l >= n, or Zeff <= 0, stop the run through
// the stop box (" Invalid n in hydrogen-like radial function", "Zeff smaller
// or equal zero in hydrogen-like radial function") with A and D zero.
void Calc_Hydrogen_Radial(int n, int l, int kmax, float Zeff, float Q, std::span<float> A, std::span<float> D);

// Slater-type r^n exp(-zeta r) normalised with (2 zeta)^(2n+3) / (2n+2)!:
// A[0 .. kmax/2], D the derivatives by zeta. Nothing is reported.
void Calc_Slater_Radial(int n, int kmax, float zeta, float Q, std::span<float> A, std::span<float> D);
// The fixed-size members: 2 (k = 0, 2), 3 (k = 0, 2, 4) and 4 (k = 0 .. 6)
// elements cleared, kmax/2 + 1 of them filled.
void Calc_Slater_Radial_2(int n, int kmax, float zeta, float Q, float A[2], float D[2]);
void Calc_Slater_Radial_3(int n, int kmax, float zeta, float Q, float A[3], float D[3]);
void Calc_Slater_Radial_4(int n, int kmax, float zeta, float Q, float A[4], float D[4]);

// The tabulated <j_0>, <j_2>, <j_4>, <j_6> of magnetic form-factor slot
// `slot` of pattern n, A = a exp(-b s2) + c exp(-d s2) + e exp(-f s2) + g,
// times s2 above order 0, for min(A.size(), 4) elements; D is cleared. A slot
// outside 1..30 gives zeros.
void Calc_Tabulated_Radial(int pattern, int slot, float s2, std::span<float> A, std::span<float> D);

// The s-p dipole integral A[0] = integral of R_ns(Zs) R_np(Zp) j_1(Q r) r^2
// dr of two hydrogen-like functions of the same n, zeta = Zeff / (n a0);
// D[0] by Zeff_p, D[1] by Zeff_s. n < 2 or a charge <= 0 stop the run
// through the stop box (the same two messages; the first with a trailing
// blank).
void Calc_Hydrogen_SP_Radial(int n, float Zeff_p, float Zeff_s, float Q, float A[1], float D[2]);

}  // namespace qv::magnetic_factors
