// The listings of the Marquardt fits by cycles: the table of the free
// parameters after a cycle and the final report.
// Uses: array views, the run time's edit formats and units, the records and
// module state.
#pragma once
#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"

namespace qv::least_squares {

// " => Cycle No.:" with chi2, then old value, change, new value, sigma and
// change/sigma of each free parameter (values are those before the cycle,
// Parameter_Values and Parameter_Shifts those after it). Returns the I/O
// status.
int Write_Marquardt_Cycle(int icyc, int unit, float chi2, const LSQ_Parameters_Type& params);

// R-factors, the last lambda, the correlations above control.corr_threshold
// (Correlation_Matrix, the inverse of the scaled normal matrix, becomes
// covariances and then correlations in percent in place), the final list of
// refined parameters and chi2. Returns the I/O status, or Report_Refused
// when the free parameters do not fit the module matrices
// or an array is shorter than n.
int Report_Marquardt_Fit(float chi2, float lambda, int n, lib::Vector_View<const float> y,
                         lib::Vector_View<const float> yc, lib::Vector_View<const float> w, int unit,
                         const LSQ_Control_Type& control, const LSQ_Parameters_Type& params);

}  // namespace qv::least_squares
