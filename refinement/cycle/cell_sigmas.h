// The direct cell constants of a phase and their standard deviations from
// the six coefficients of its reciprocal metric, 1/d^2 = A h^2 + B k^2 +
// C l^2 + D kl + E hl + F hk, with the covariance of the coefficients taken
// from the refinement or given by the caller.
// Uses: the run tables (phase parameters), the run arrays (RJAC), the edit
// formats.
#pragma once
#include <array>

namespace qv::cycle {

// Element [k][l] (0-based) couples coefficients k and l of A..F. On output
// the diagonal holds sigma(a), sigma(b), sigma(c), sigma(alpha), sigma(beta),
// sigma(gamma); the off-diagonal elements stay the covariances.
using Cell_Matrix = std::array<std::array<float, 6>, 6>;
// A..F on input (Calc_Cell_Sigmas), a, b, c and alpha, beta, gamma in
// degrees on output.
using Cell_Vector = std::array<float, 6>;

// Phase ip in pattern n: the covariance of A..F from RJAC with their
// multipliers (a coefficient not refined contributes nothing), the cell and
// its sigmas. A metric that is not positive definite writes a warning line
// naming the phase and the pattern on the listing (unit 7, when open); the
// values are still formed from absolute values and are never NaN.
void Calc_Cell_Covariance(int n, Cell_Matrix& s, Cell_Vector& cell, int ip);

// The same from a covariance the caller gives (variances on the diagonal,
// covariances above it); every g'Sg is multiplied by f before its root.
void Calc_Cell_Sigmas(Cell_Matrix& s, Cell_Vector& values, float f);

// sqrt(max(0, g'Sg * f)): the diagonal of S and, doubled, S[k][l] with k < l.
float Calc_Sigma_Gradient(const Cell_Matrix& s, const std::array<float, 6>& g, float f);

}  // namespace qv::cycle
