// The normalised peak shapes of the refinement (profile functions 0 to 13)
// and the routines around them: Thompson-Cox-Hastings widths, the
// pseudo-Voigt and its derivatives, the three-component pseudo-Voigt
// derivatives, the Pearson VII set-up, the breadth split and the Gaussian
// terms of the asymmetry correction. Single precision, no allocation.
// Uses: the run tables (shape record, phase-and-pattern shape parameters,
// numerical shapes, global parameters), the library's peak shapes and
// bisection, the run's stop box.
//
// x is always the squared reduced offset (Δ/H)².
#pragma once
#include "refinement/tables/profile_shape_state.h"

namespace qv::cycle {

// The value of profile Npr at the point described by Profile_Shape_State,
// per abscissa unit; sets Shape_Dlog (profiles 7 and 12 also the five
// derivative outputs). Npr outside 0..13: stop box " Illegal profile
// function request" (program ends; 0 should the stop return).
float Calc_Profile_Value_Shift(int pattern, int Npr, float x, float peak_position);

// The Pearson VII auxiliaries of (Shape_Phase, pattern) from Peak_Shape_Par.
// m < 0.6: listing line and stop box " Pearson VII M-value unacceptable!".
void Calc_Pearson_VII(int pattern);

// Derivative of the profile-4 bracket with respect to 1 η, 2 a, 3 b, 4 s;
// any other `which` leaves `result` as it was.
void Calc_PV_Triplet_Deriv(int pattern, int which, float& result);

float Calc_pV_Value(float eta, float x);
float Calc_pV_Deriv_X2(float eta, float x);  // -d(pV)/dx
float Calc_pV_Deriv_Eta(float x);
// The three above at one point from one exponential: the bits of
// Calc_pV_Value, Calc_pV_Deriv_X2 and Calc_pV_Deriv_Eta.
struct PV_Terms {
  float value = 0, deriv_x2 = 0, deriv_eta = 0;
};
PV_Terms Calc_pV_Terms(float eta, float x);
float Calc_PV_Unnorm(float eta, float x);
float Calc_PV_Unnorm_Deriv_Eta(float x);

void Calc_Gauss_Deriv_Terms(float z, float& Fa, float& Fb);

// The Berar-Baldinozzi asymmetry factor of a point at z = Delta / H from its
// peak, with c13 = Asy1/tan(theta) + Asy3/tan(2theta) and c24 the same of
// Asy2 and Asy4: A = 1 - (c13 Fa + c24 Fb), floored at 1e-4 (then the log
// derivatives are 0), and d ln A / dT and d ln A / dH of the position T and
// the width H.
struct Asymmetry_Terms {
  float A = 1.0f, Fa = 0.0f, Fb = 0.0f, aT = 0.0f, aH = 0.0f;
};
Asymmetry_Terms Calc_Asymmetry_Terms(float z, float H, float c13, float c24);

}  // namespace qv::cycle
