// The Levenberg-Marquardt parameter and the step it gives inside a trust
// region (MINPACK's lmpar, with the solver of qr_factor.h).
// Uses: array views, the QR solve and the norm of the real type.
#pragma once
#include "library/core/views.h"
#include "library/least_squares/real_kind.h"

namespace qv::least_squares {

// Given R, ipvt and qtb of the pivoted factorisation A·P = Q·R (R in the
// upper triangle of r, at least n x n), the non-zero scale factors diag and
// the step bound delta > 0: par >= 0 (starting from the estimate passed in)
// and x solving A·x = b, sqrt(par)·D·x = 0 in the least-squares sense, with
// either par = 0 and |D·x| - delta <= 0.1 delta, or par > 0 and
// ||D·x| - delta| <= 0.1 delta, or the state after 10 iterations. The strict
// lower triangle of r and sdiag receive S of the last solve, as QR_Solve
// leaves them. Views of the wrong extent leave everything as it was.
template <class T>
void LM_Parameter(int n, lib::Matrix_View<T> r, lib::Vector_View<const int> ipvt, lib::Vector_View<const T> diag,
                  lib::Vector_View<const T> qtb, T delta, T& par, lib::Vector_View<T> x, lib::Vector_View<T> sdiag);

extern template void LM_Parameter<float>(int, lib::Matrix_View<float>, lib::Vector_View<const int>,
                                         lib::Vector_View<const float>, lib::Vector_View<const float>, float,
                                         float&, lib::Vector_View<float>, lib::Vector_View<float>);

}  // namespace qv::least_squares
