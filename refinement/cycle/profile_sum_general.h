// One point of a constant-wavelength pattern in the general calculation
// mode: the Bragg intensity summed over the reflections that reach the
// point, the derivative of the point with respect to every refined
// parameter (the reflection's stored derivatives times one factor of the
// parameter's class), the background and additional-profile derivatives,
// the weight, and the point's terms of the normal equations.
// Uses: the run tables and arrays, the peak shapes, the background of a
// point, the reflection routine of this folder, the run's stop box.
#pragma once
#include <cstddef>

namespace qv::cycle {

// Point i of pattern n at abscissa x (degrees 2 theta). Adds r g_q to VX and
// g_q DERIV(l) to RJAC(q, l), l >= q, g_q = DERIV(q) w W_PAT, summing points
// in order and reflections in list order. Weighting scheme 1 takes the
// variance of at least one count (factor / IWW); an IWW below 1 ends the
// program through the stop box with a line naming the pattern and point.
void Calc_Profile_Sum_General(int& i, int n, float x);

// One point's terms of the normal equations: g_q = deriv[q] wp, vx[q] +=
// r g_q, and for every column l the rows q <= l of the upper triangle of
// rjac (column-major, leading dimension lda) += g_q deriv[l]. Each element
// gets one add per call, so points summed in order give the same bits
// whatever the vector width. `g` is scratch of npar floats.
void Accumulate_Normal_Equations(const float* deriv, int npar, float r, float wp, float* vx, float* rjac,
                                 std::size_t lda, float* g);

// The cycle driver holds Calc_Reflections_General and this routine as the
// pair of the general constant-wavelength mode from the start.

}  // namespace qv::cycle
