// Time-of-flight patterns: one reflection prepared for the profile sum (its
// position in microseconds, Gaussian variance and Lorentzian width, the rise
// and decay constants of the pulse, the TCH width and mixing, the intensity
// and the derivative vector of every refined parameter in its row of the
// derivative ring), the profile sum of one point with the back-to-back
// exponential, moderator and plain pseudo-Voigt shapes, the point loop of a
// pattern, and the TCH width derivatives in variance form.
// Uses: the run tables and arrays, the strain, size and shift models, the
// peak shapes and the shared end of a point of this folder, the library's
// time-of-flight shapes and erfc, the nuclear structure-factor kernel, the
// time-of-flight corrections, the edit formats and the stop box.
#pragma once
#include <string>

namespace qv::cycle {

// Reflection i of pattern n (profiles 7, 9, 10 and 13). A negative variance
// or Lorentzian width is set to 1.0e-10 with a line on the main listing and
// its flag set. A width or an intensity that is not a finite number ends the
// program through the stop box with a line naming the phase, the pattern and
// the reflection.
void Calc_Reflections_Tof(int i, int n, bool& negative_gauss, bool& negative_lorentz);

// Point i of pattern n at time t (microseconds): YC, DERIV and, for a
// refinement, the weight and the normal equations (Finish_Profile_Point).
void Calc_Profile_Sum_Tof(int& i, int n, float t);

// The point loop of a time-of-flight pattern, as the cycle driver runs it.
void Calc_Pattern_Tof(int n, bool& negative_gauss, bool& negative_lorentz);

// From the Gaussian variance s2, the Lorentzian FWHM g and the TCH FWHM H:
// dH/dHG, dH/dHL, d eta/d s2, d eta/dHL and the partial d eta/dH at fixed g.
void Calc_TCH_Derivatives_Var(float s2, float g, float H, float& dH_dHG, float& dH_dHL, float& deta_ds2,
                              float& deta_dHL, float& deta_dH);

// Set-up check of the phases of a time-of-flight or energy-dispersive
// pattern n: false with one line (naming the phase and the pattern) for a
// profile this kind has no shape for or a phase type without a kernel here.
bool Check_Tof_ED_Phases(int n, std::string& why);

}  // namespace qv::cycle
