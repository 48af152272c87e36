// Eigenvalues and eigenvectors of real symmetric and complex Hermitian
// matrices in single precision: Householder tridiagonalisation, the QL
// algorithm with implicit shifts, and a descending sort.
// Uses: array views, the math module's error state.
//
// Tridiagonal layout: d(1..n) the diagonal, e(2..n) the sub-diagonal (e(i) in
// row i, column i-1), e(1) = 0. The QL routines shift e down one place on
// entry, so they take exactly what the reductions leave.
#pragma once
#include <complex>

#include "library/math/math_core.h"
#include "library/core/views.h"

namespace qv::math {

// Eigenvalues of the real symmetric leading n x n block of `a` (only its lower
// triangle is read; `a` is not changed) in descending order into e_val (which
// is zeroed first, all of it), and the normalised eigenvectors in the columns
// of e_vect in the same order.
// Failure contract: clears Math_Error_State on entry. When an extent of `a` is
// below n: e_val stays zero, e_vect untouched, Math_Error_State set to
// " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ".
// An eigenvalue that does not converge in 200 sweeps sets " Too many
// iterations in TQLI1" (or TQLI2); the results are returned all the same.
void Diagonalize_SYMM(lib::Matrix_View<const float> a, int n, lib::Vector_View<float> e_val);
void Diagonalize_SYMM(lib::Matrix_View<const float> a, int n, lib::Vector_View<float> e_val,
                      lib::Matrix_View<float> e_vect);

// The same for a complex Hermitian matrix, solved as the real symmetric
// problem [[Re A, -Im A], [Im A, Re A]] of order 2n. Each eigenvector has unit
// norm; the vectors of a repeated eigenvalue are made orthonormal (complex
// Gram-Schmidt over the 2m real eigenvectors of the group), those of a simple
// eigenvalue keep the phase that the real computation gave.
// Failure contract as Diagonalize_SYMM, with the message
// " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ".
void Diagonalize_HERM(lib::Matrix_View<const std::complex<float>> a, int n,
                      lib::Vector_View<float> e_val);
void Diagonalize_HERM(lib::Matrix_View<const std::complex<float>> a, int n,
                      lib::Vector_View<float> e_val, lib::Matrix_View<std::complex<float>> e_vect);

// Householder reduction of the symmetric leading n x n block of `a` (lower
// triangle read, `a` destroyed) to tridiagonal form in d and e.
void Tridiagonalize(lib::Matrix_View<float> a, int n, lib::Vector_View<float> d,
                    lib::Vector_View<float> e);
// The same, leaving in `a` the orthogonal Q with Q^T A Q = tridiagonal(d, e).
void Tridiagonalize_With_Vectors(lib::Matrix_View<float> a, int n, lib::Vector_View<float> d,
                                 lib::Vector_View<float> e);

// QL iteration on the tridiagonal (d, e): eigenvalues (unsorted) in d, e
// destroyed. TQLI2 also applies every rotation to the columns of z, so that
// z = Q from Tridiagonalize_With_Vectors yields the eigenvectors of A.
// Failure contract: clears Math_Error_State on entry; an eigenvalue still
// unconverged after 200 sweeps sets " Too many iterations in TQLI1" (TQLI2)
// and is left as it stands while the others are computed.
void TQLI1(lib::Vector_View<float> d, lib::Vector_View<float> e, int n);
void TQLI2(lib::Vector_View<float> d, lib::Vector_View<float> e, int n, lib::Matrix_View<float> z);

// Selection sort of d(1..n) into descending order (a later position wins on
// equal values); when flag == 1 the columns of v (rows 1..n) follow.
void Sort_Eigenvalues_Descending(lib::Vector_View<float> d, lib::Matrix_View<float> v, int n,
                                 int flag);

}  // namespace math
