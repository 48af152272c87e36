// Background values of a pattern: interpolated refined points, Chebyshev,
// Fourier cosine and polynomial series, amorphous terms, additional
// profiles; the background of one point.
// Uses: the run tables (pattern items, global parameters, background
// profiles), the run arrays (TXV, BK), the library's degree functions and
// bisection.
#pragma once

namespace qv::cycle {

// BK(1..Npts(n), n) from the current background parameters, for a pattern
// whose Bkg_Analytic is set; any other pattern's BK is left as it is.
void Calc_Background(int n);

// The background of point i of pattern n: BK itself or, for a background
// given as a plain list of points, BK interpolated at the corrected abscissa
// with its scale and offset (global items 14 to 17).
float Get_Background_Point(int i, int n);

}  // namespace qv::cycle
