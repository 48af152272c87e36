// Reflection-dependent peak shifts in the pattern's unit and their
// derivatives, by the phase's ModS: uniaxial cosine and sine forms, a user
// coefficient per reflection, condition rows, quadratic and quartic forms by
// Laue class.
// Uses: the run tables (patterns, phases, shift axis, conditions and
// parameters), the run arrays (FHASEN), the shared microstructure forms.
#pragma once
#include <string>

#include "refinement/cycle/microstructure_forms.h"

namespace qv::cycle {

// Pattern n, reflection number `reflection`, wavelength index `lambda` (read
// by model 2 only; an index outside 1..2 gives no shift), indices h, k, l,
// phase p, t (tan theta for 2 theta, d for time of flight, 1/d for energy),
// SQ, the phase's form; `d` cleared first and packed as the model lists its
// parameters (the Laue forms: the quadratic names, then the quartic ones).
// The trigonal quartic form of 106 and 107 is h^2 kl - h k^2 l +
// (2/3)(h^3 - k^3) l and the cubic quadratic form of 113 and 114 is
// h^2 + k^2 + l^2 + |h||k| + |h||l| + |k||l|: both take one value on
// equivalent reflections.
void Calc_Hkl_Shift(int n, int reflection, int lambda, float h, float k, float l, int p, float t, float& value,
                    float SQ, const Reciprocal_Form& metric, Microstructure_Derivatives* d = nullptr);

// The set-up check of phase p in pattern n: the user coefficient per
// reflection (ModS 2) is scaled by tan(theta) of a wavelength, which only a
// two-theta pattern has; false with the line naming the phase and the
// pattern in `why` for ModS 2 with Uni not 0.
bool Check_Shift_Model(int p, int n, std::string& why);

// The scale factor of the condition and Laue-class models.
float Shift_Kappa(int n, float t, float SQ);

}  // namespace qv::cycle
