// The background of a pattern given as Nba -2: after every cycle the
// residual Y - YC - BK, blanked over the excluded regions, is smoothed by the
// Fourier filter and twice the result is added to BK.
// Uses: the run tables (pattern items), the run arrays (Y, YC, BK, TXV), the
// library's bisection, the Fourier filter of the results stage.
#pragma once

namespace qv::cycle {

// Pattern n with a work array of M values (the caller passes
// 4 x (Npts + nearest integer of the "Window for Fourier filtering")). Too
// small an M stops the program ("=> Too many points for Fourier filtering!").
void Filter_Background_Fourier(int n, int M);

}  // namespace qv::cycle
