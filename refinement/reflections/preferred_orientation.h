// The intensity correction of one reflection, stored in CORR and multiplied
// into its intensity: the preferred-orientation factor of the pattern's
// model Nor (exponential, March-Dollase, several directions, several
// directions with azimuthal integration) with the overall temperature
// factor and, by pattern kind, the microabsorption (constant wavelength) or
// the absorption and extinction factors (time of flight); with their
// derivatives added to DERIV through each parameter's multiplier.
// Uses: the run tables (patterns, phases, phase and global parameters, the
// phase's March-Dollase directions and space group), the run arrays (CORR,
// DERIV, FF, REFS), the absorption coefficients of this folder, the run's
// stop box.
//
// Each routine first multiplies DERIV(1..NPAR) by the correction, so that a
// kernel's derivatives of F^2 become those of F^2 CORR. A March-Dollase G1
// at or below 0 (the term divides by it) and a correction that is not a
// finite number end the program through the stop box with a line naming the
// phase, the pattern and the reflection.
#pragma once
#include <string>

#include "refinement/reflections/reciprocal_form.h"

namespace qv::reflections {

// The intensity weight of the second wavelength of pattern n: the pattern's
// Ratio, or global parameter 13 while that is refined (VARY ratio), whose
// value the cycle results copy back into Ratio. The first weight is 1.
float Second_Wavelength_Weight(int n);

// Constant wavelength: wavelength k (1, 2), reflection j of pattern n, phase
// p, Q2 = 1/d^2, s2 = Q2/4, the real indices h, the phase's form G, x = sin
// theta. Nor outside 0..3: " Illegal value of NORI  ".
void Calc_PO(int n, int k, int j, int p, float Q2, float s2, const float h[3], const Reciprocal_Form& G,
             float x, float& I, bool derivatives);

// Time of flight (lambda = G9 d, d from REFS column 4). Nor 3: " Illegal
// value of NORI for TOF "; outside 0..3: " Illegal value of NORI  ".
void Calc_PO_TOF(int n, int j, int p, float Q2, float s2, const float h[3], const Reciprocal_Form& G, float& I,
                 bool derivatives);

// Energy dispersive: models 0 and 1 on the single reflection. Nor 2: " P.Orient.
// Model not available "; any other: " Illegal value of NORI  ".
void Calc_PO_ED(int n, int j, int p, float Q2, float s2, const float h[3], const Reciprocal_Form& G, float& I,
                bool derivatives);

// The set-up check of the March-Dollase models of phase p in pattern n: G1
// (each direction's G1 with Nor 2 and 3) must be above 0. On failure returns
// false with the line naming the phase and the pattern in `why`.
bool Check_March_Dollase(int p, int n, std::string& why);

}  // namespace qv::reflections
