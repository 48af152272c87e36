// The optimised calculation modes of constant-wavelength patterns (modes 1
// and 5: plain nuclear phases of one radiation, no microstructure, profiles
// 5, 7 and 12): one reflection prepared once per cycle (the Bragg angle,
// the Gaussian and, for profile 7, the Lorentzian width with the TCH width
// and mixing, the squared structure factor, the intensity and its
// derivative vector in the reflection's row of the derivative ring), the
// profile sum of one point with one factor per parameter class, and the
// value of the profile of the current reflection.
// Uses: the run tables and arrays, the peak shapes, the kernels and the
// shared end of a point of this folder, the nuclear structure-factor
// kernel, the preferred-orientation correction, the edit formats and the
// stop box.
#pragma once

namespace qv::cycle {

// Reflection i of pattern n. A negative squared Gaussian width or a negative
// Lorentzian width is set to 1.0e-10 with a line on the main listing and its
// flag set. A reflection of a phase that does not contribute is left
// untouched; one beyond 2 theta = 180 degrees is absent for the pass.
void Calc_Reflections_Opt(int i, int n, bool& negative_gauss, bool& negative_lorentz);

// The squared structure factor of a plain nuclear phase (the nuclear
// kernel: per-atom operator sums, the Friedel average or, for Irf +-4, the
// reflection's own |F|^2, the fixed parts of Irf 3 and -4, ASFA, BSFA and
// FHASEN), with its atom derivatives added to DERIV.
void Calc_SF_Opt(int n, int i, int p, int nops, int nat, int first, int acentric, const float hkl[3], float s2,
                 float& F2);

// Point i of pattern n at abscissa x (degrees 2 theta): YC, DERIV and, for a
// refinement, the weight and the normal equations (Finish_Profile_Point).
// A profile other than 5, 7 and 12 stops the run (" Illegal profile
// function request").
void Calc_Profile_Sum_Opt(int& i, int n, float x);

// The point derivatives of reflection k (profile 12) from the derivative
// items Asym_PV_Peak left in the shape state: Y its point weight, omega its
// value, A, Fa, Fb the asymmetry factor and terms, aT and aH the log
// derivatives of A with respect to the position and the width.
void Calc_Point_Derivs_Opt(int n, int k, int slot, float Y, float omega, float Fa, float Fb, float A, float aT,
                           float aH);

// The value of profile 5, 7 or 12 for the reflection held in the shape
// state at squared reduced offset x2; any other profile stops the run
// through the stop box " Illegal profile function request".
float Calc_Profile_Value_Opt(int n, int profile, float x2);

}  // namespace qv::cycle
