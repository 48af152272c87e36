// The Gauss-Legendre tables behind the axial-divergence asymmetry of the
// constant-wavelength peak shape.
// Uses: the peak-shape module state.
#pragma once
#include "library/peaks/peak_shapes_state.h"

namespace qv::peaks {

// Fills Peak_Shapes.Asym_GL_Abscissa and Asym_GL_Weight with the 14 rules and
// sets Asym_Quadrature_Set. The asymmetric evaluators call it themselves on
// first use, so an explicit call is only needed to move the cost (about a
// millisecond) to a set-up phase.
void Set_Asym_Quadrature();

// The n/2 positive abscissas (ascending) and their weights of the n-point
// Gauss-Legendre rule on [-1, 1], n even, by Newton's method on the
// three-term recurrence, in double precision (|error| ~ 1e-15).
void gauss_legendre_half(int n, double* x, double* w);

}  // namespace peaks
