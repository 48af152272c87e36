// Householder QR factorisation with column pivoting, and the solution of the
// damped least-squares system from such a factorisation (MINPACK's qrfac
// and qrsolv: J. J. More, B. S. Garbow and K. E. Hillstrom, User guide for
// MINPACK-1, Argonne ANL-80-74, 1980).
// Uses: array views and the norm of the real type (real_kind.h).
//
// Built for float in the library; templates on the real type so that a
// double instance can be set beside the double-precision original.
#pragma once
#include "library/core/views.h"
#include "library/least_squares/real_kind.h"

namespace qv::least_squares {

// A·P = Q·R for the m x n matrix a (exactly m x n). On return the strict
// upper triangle of the first min(m, n) rows of a holds that of R, the lower
// trapezoid the Householder vectors (column j, rows j..m, is u_j of
// Q = (I - u_1 u_1'/u_1(1))...), rdiag(1..n) the diagonal of R and acnorm(1..n)
// the norms of the columns of the input. With pivoting the column of
// largest remaining norm comes next (the first of equal ones), and ipvt(j)
// is the column of A that became column j; without it ipvt is not touched.
// A column whose remaining part is 0 gives rdiag(j) = 0 (rank deficiency).
// Views of the wrong extent (rdiag, acnorm or, with pivoting, ipvt shorter
// than n) leave everything as it was.
template <class T>
void QR_Factorize(int m, int n, lib::Matrix_View<T> a, bool pivot, lib::Vector_View<int> ipvt,
                  lib::Vector_View<T> rdiag, lib::Vector_View<T> acnorm);

// Given R of A·P = Q·R in the upper triangle of r (at least n x n), the
// permutation ipvt, a diagonal D (diag) and qtb = the first n components of
// Q'·b: x minimises |A·x - b|^2 + |D·x|^2. On return the upper triangle and
// diagonal of r are unchanged, its strict lower triangle holds the strict
// upper triangle of S (transposed), S'S = P'(A'A + DD)P, and sdiag its
// diagonal. Components past the first zero diagonal element of S are 0.
// Views of the wrong extent leave everything as it was.
template <class T>
void QR_Solve(int n, lib::Matrix_View<T> r, lib::Vector_View<const int> ipvt, lib::Vector_View<const T> diag,
              lib::Vector_View<const T> qtb, lib::Vector_View<T> x, lib::Vector_View<T> sdiag);

extern template void QR_Factorize<float>(int, int, lib::Matrix_View<float>, bool, lib::Vector_View<int>,
                                         lib::Vector_View<float>, lib::Vector_View<float>);
extern template void QR_Solve<float>(int, lib::Matrix_View<float>, lib::Vector_View<const int>,
                                     lib::Vector_View<const float>, lib::Vector_View<const float>,
                                     lib::Vector_View<float>, lib::Vector_View<float>);

}  // namespace qv::least_squares
