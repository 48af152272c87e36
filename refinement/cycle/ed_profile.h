// Energy-dispersive patterns: one reflection prepared for the profile sum
// (its energy, Gaussian FWHM, for profile 7 the Lorentzian width and the TCH
// width and mixing, the intensity and the derivative vector in its row of
// the derivative ring), the profile sum of one point with the profile
// evaluator of the cycle (profile 7 through Calc_Point_Derivs, profile 5
// through its Gaussian-form factors) and the point loop of a pattern.
// Uses: the run tables and arrays, the strain, size and shift models, the
// peak shapes, the point derivatives and the shared end of a point of this
// folder, the nuclear structure-factor kernel, the energy-dispersive
// corrections, the edit formats and the stop box.
#pragma once

namespace qv::cycle {

// Reflection i of pattern n (profiles 5 and 7). A reflection of a phase that
// does not contribute to the pattern is left untouched. A negative squared
// Gaussian width stores 1.0e-10 (a negative Lorentzian width the same), with
// a line on the main listing and its flag set.
void Calc_Reflections_ED(int i, int n, bool& negative_gauss, bool& negative_lorentz);

// Point i of pattern n at energy t (keV). The asymmetry of the shapes is off.
void Calc_Profile_Sum_ED(int& i, int n, float t);

// The point loop of an energy-dispersive pattern, as the cycle driver runs it.
void Calc_Pattern_ED(int n, bool& negative_gauss, bool& negative_lorentz);

}  // namespace qv::cycle
