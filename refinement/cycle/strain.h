// Anisotropic microstrain: the strain term of one reflection's squared
// Gaussian width and its derivatives with respect to the phase's fifteen
// strain parameters, by the phase's Str and Strain-Model: phenomenological
// models (Str 0), the quartic form in hkl by Laue class (Str 1), spherical
// and cubic harmonics (Str 4), the propagated cell-parameter variances (any
// other Str).
// Uses: the run tables (patterns, phases, their cells, strain vectors and
// parameters), the shared microstructure forms, the run's stop box.
#pragma once
#include "refinement/cycle/microstructure_forms.h"

namespace qv::cycle {

// Pattern n, reflection number `reflection` (above MaxREFLX: stop box
// "  Too many reflections passed to STRAIN!"), indices h, k, l, phase p,
// SQ = 1/d^2, the phase's form. `d`, when given, is cleared first; entry i
// is the derivative with respect to strain parameter i (angles per degree).
// The harmonic lists of the trigonal classes with mirrors are evaluated with
// the mirror normal along x of the cell's frame (the direction turned by 90
// degrees about z where the frame has it elsewhere), so that the value is
// the same on equivalent reflections; the trigonal quartic term of codes 6
// and 7 is h^2 kl - h k^2 l + (2/3)(h^3 - k^3) l.
void STRAIN(int n, int reflection, float h, float k, float l, int p, float& value, float SQ,
            const Reciprocal_Form& metric, Microstructure_Derivatives* d = nullptr);

// The strain scale factor of pattern n by its unit.
float Strain_Kappa(int n);

}  // namespace qv::cycle
