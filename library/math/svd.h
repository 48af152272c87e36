// Singular-value decomposition of a real rectangular matrix by the
// Golub-Reinsch procedure (Householder bidiagonalisation, accumulation of the
// transformations, implicitly shifted QR sweeps), in double and in single
// precision, with its helpers and the numerical rank.
// Uses: array views, the math module's error state.
#pragma once
#include "library/math/math_core.h"
#include "library/core/views.h"

namespace qv::math {

// Decomposes a (m x n, m = a.rows(), n = a.cols()) as U * diag(w) * V^T:
// a is replaced by U (m x n), w(1..n) receives the singular values (all
// non-negative, unsorted: in the order the diagonalisation leaves them) and
// v (n x n) receives V itself.
// Failure contract: clears Math_Error_State on entry. When w does not have
// exactly n elements or v is not n x n, nothing is touched and the state says
// " => Physical dimensions of arguments in SVDcmp_dp are not compatible ".
// When a singular value has not converged after 500 passes, the state says
// " => SVDcmp_dp: convergence not reached ! " and a, w, v hold partial
// results that must not be used. (SVDcmp_sp names itself in its messages.)
void SVDcmp_dp(lib::Matrix_View<double> a, lib::Vector_View<double> w, lib::Matrix_View<double> v);
void SVDcmp_sp(lib::Matrix_View<float> a, lib::Vector_View<float> w, lib::Matrix_View<float> v);

// sqrt(x^2 + y^2) without overflow or destructive underflow. A larger-or-equal
// second magnitude below the smallest normal number gives 0, so the result
// depends on the order for subnormal inputs.
double Safe_Hypot(double x, double y);
float Safe_Hypot(float x, float y);

// r(i,j) = x(i) * y(j), i = 1..size(x), j = 1..size(y); r must be at least
// that large.
void Outer_Product(lib::Vector_View<const double> x, lib::Vector_View<const double> y,
                   lib::Matrix_View<double> r);
void Outer_Product(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                   lib::Matrix_View<float> r);

// Number of singular values of a (not changed) strictly greater than tol
// (a negative tol counts them all). 0 when the decomposition fails, with
// Math_Error_State left as the decomposition set it, or when a has no column.
void Rank_By_SVD(lib::Matrix_View<const double> a, double tol, int& rank);
void Rank_By_SVD(lib::Matrix_View<const float> a, float tol, int& rank);

}  // namespace math
