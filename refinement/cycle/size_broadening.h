// Anisotropic crystallite size: the size term of one reflection's
// Lorentzian width and its derivatives with respect to the phase's size
// parameters, by Str and Size-Model: the quadratic form, platelets and
// needles, broadening of classes of reflections, antiphase domains,
// condition rows, spherical and cubic harmonics.
// Uses: the run tables (patterns, phases, size vectors, conditions and
// parameters), the run arrays (IHKL), the shared microstructure forms.
#pragma once
#include "refinement/cycle/microstructure_forms.h"

namespace qv::cycle {

// Pattern n, reflection number `reflection`, wavelength index `lambda`
// (1, 2; read for two-theta patterns only), indices h, k, l, phase p, SQ,
// the phase's form; `d` cleared first, entry i the derivative with respect
// to size parameter i (for the condition rows, the row's parameter). The
// -3m harmonics are taken with the mirror normal along x of the cell's
// frame, as STRAIN does.
void Calc_Size_Broadening(int n, int reflection, int lambda, float h, float k, float l, int p, float& value,
                          float SQ, const Reciprocal_Form& metric, Microstructure_Derivatives* d = nullptr);

// The size scale factor of pattern n for wavelength index `lambda`.
float Size_Kappa(int n, int lambda);

}  // namespace qv::cycle
