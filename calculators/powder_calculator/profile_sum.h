// The powder profile: reflections with structure factors summed into a
// constant-wavelength pattern of Thompson-Cox-Hastings pseudo-Voigt peaks on
// an even 2theta grid.
// Uses: the peak shapes of this folder, the pattern record, the bisection
// of the mathematics module.
#pragma once
#include <string>

#include "calculators/powder_calculator/powder_job.h"

namespace qv::powder_calculator {

// Rebuilds `pattern` with npts = INT((Thmax - Thmin)/Step + 1.02) points at
// Thmin + (i - 1) Step and adds, for every reflection j with cos(theta) of
// at least 1e-6 (a reflection at 2theta = 180 has no finite peak and is left
// out),
//   F_j pV(x - 2theta_j; H_j, eta_j),
//   F_j = Mult_j Scale |Fc_j|^2 0.5 / (cos(theta) sin^2(theta)),
// over the window 2theta_j -+ f H_j, f = 25, 45, 60 or 90 by NINT(10 eta).
// HG^2 = U tan^2 + V tan + W + (c/Size_G)^2/cos^2, HL = X tan + (c/Size_L)/cos,
// c = Lambda 180/pi. The background is not added. The peaks are summed
// eight points at a time (the processor's AVX2 when it has it, the same bits
// either way) by the formula of Calc_Pseudo_Voigt_Peak.
// With the cell of the list, each reflection's sin(theta)/lambda is
// recomputed in double precision from its indices, and its position and
// trigonometry taken in double: a single-precision sin(theta)/lambda puts a
// peak up to 4e-5 degrees off at high angles, 0.3 % of the profile on the
// flank of a 0.05 degree peak.
// Returns false, with " => Negative Gaussian width at 2theta = x: check U, V, W"
// in `error`, at the first reflection whose HG^2 is below 0, and false with a
// message for a range that gives no points (Step <= 0, Thmax <= Thmin);
// the pattern then holds no values to be written.
bool Sum_Powder_Profile(const Powder_Conditions_Type& conditions, const reflections::Hkl_Reflection_List_Type& list,
                        diffraction_patterns::Diffraction_Pattern_Type& pattern, std::string* error = nullptr,
                        const cell::Cell_Type* cell = nullptr);

// The pattern title: the trimmed, left-adjusted job title, one blank, then
// " => lambda,Ls,Gs: " with Lambda (F7.4), Size_L and Size_G (F7.1).
std::string Powder_Pattern_Title(const Powder_Conditions_Type& conditions);

}  // namespace qv::powder_calculator
