// Fitting the four-Gaussian form-factor coefficients of a species to the
// (sin theta / lambda, f) pairs the control file gives with it, by a
// variable-metric (Davidon-Fletcher-Powell) minimisation.
// Uses: the run tables (scattering entries).
#pragma once

namespace qv::structure_factors {

// Fits species j of pattern n to its first m pairs (1..59) from the start
// p = 1, 2, ... and stores a1 b1 a2 b2 a3 b3 a4 b4 c and f(0) in its
// coefficients 1 to 10 (Z, Dfp and Dfpp kept); an a2 of 0 is stored as
// -1e-6. The minimisation runs until it stops making progress (at most 1000
// iterations), not a fixed three, which leave the fit far from the values.
void Fit_Form_Factor_Coeffs(int j, int m, int n);

// The residual sum of squares of the model sum_k p(2k-1) exp(-p(2k) t) over
// the points of the current fit, and its gradient g[0..9] (p[0..9]).
void Form_Factor_Fit_Residual(const float* p, float& F);
void Form_Factor_Fit_Gradient(const float* p, float* g);

// At most niter Davidon-Fletcher-Powell iterations from p[0..np-1] (np at
// most 10); niter 0 does nothing. Each iteration's line search brackets a
// minimum along the direction (doubling the trial step while F still falls
// downhill), interpolates a cubic from the signed change of F and the two
// slopes, and accepts only a point with a lower F (the cubic's, the trial
// point, or a halved step): the residual never rises. H restarts from the
// identity when s.y <= 0 or y.Hy <= 0 would spoil it, or when it no longer
// gives a downhill direction. The minimisation ends with p as it stands when
// the gradient is zero or no lower point is found along the direction.
void Minimise_Variable_Metric(float* p, int niter, int np);

// The points of the current fit (t = s^2), for tests and callers that set
// them without a species.
void Set_Form_Factor_Fit_Points(int m, const float* s, const float* f);

}  // namespace qv::structure_factors
