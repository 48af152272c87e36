// The point derivatives of one reflection drawn with the TCH pseudo-Voigt:
// its stored derivative vector times one factor per parameter class (the
// Gaussian and Lorentzian widths through the TCH combination, the strain and
// its Lorentzian share, the position, the special-reflection block, the
// axial and Berar-Baldinozzi asymmetry).
// Uses: the run tables and arrays, the TCH derivatives of this folder.
#pragma once

namespace qv::cycle {

// The TCH width of (HG, HL) and its derivatives, as Calc_TCH_Derivatives
// gives them. A pure function of the two widths: a caller that meets the
// same reflection at many points forms it once.
struct TCH_Derivative_Terms {
  float HG = 0, HL = 0;  // the widths they belong to
  float H = 0, dH_dHG = 0, dH_dHL = 0, deta_dHG = 0, deta_dHL = 0;
};
TCH_Derivative_Terms Make_TCH_Derivative_Terms(float HG, float HL);

// Adds to DERIV(1..NP) the derivatives of reflection k of pattern n at the
// point: `slot` its ring row, c the phase slot before its special-reflection
// block (Special_Block; 0 for an ordinary reflection), Y its point weight Yk, omega and A its profile value and
// asymmetry factor, Fa and Fb the asymmetry terms, `nosize` true when the
// phase has no size model (its size coefficients then keep the intensity
// factor). With asymmetry, `asym` is true; the shape state holds the
// derivatives of the last Calc_Profile_Value_Shift or Asym_PV_Peak call;
// aT and aH are d ln A/dT and d ln A/dH of the asymmetry factor at the point
// (T the peak position, H the TCH width). Ω A at or below 1.0e-6 adds
// nothing. `tch`, when given, holds Make_TCH_Derivative_Terms(HALFG(k, n),
// HALFL(k, n)); otherwise they are formed here.
void Calc_Point_Derivs(int n, int k, int slot, int c, float Y, float omega, float Fa, float Fb, float A,
                       bool nosize, bool asym = false, float aT = 0.0f, float aH = 0.0f,
                       const TCH_Derivative_Terms* tch = nullptr);

}  // namespace qv::cycle
