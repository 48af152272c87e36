// Dense linear algebra in single precision: LU factorisation with scaled
// (implicit) partial pivoting, determinant, inversion, back substitution and
// Gauss-Jordan inversion with full pivoting.
// Uses: array views.
//
// These routines report near-singularity only through their `singular`
// argument (or a zero determinant); they never touch Math_Error_State.
// Matrices are column-major views; the order n is the first extent of the
// matrix unless an explicit n is an argument. Shapes are the caller's duty
// and are checked by assert only.
#pragma once
#include "library/core/views.h"

namespace qv::math {

// Relative size below which a pivot counts as zero: a pivot whose magnitude is
// at most this fraction of the largest magnitude of its row (the row scale the
// implicit pivoting works with) makes the matrix singular. Being relative, the
// test accepts 1e-8 * I or 0.1 * I of order 40 alike; only a row that is
// exactly zero (or so small that its reciprocal overflows) fails before the
// elimination.
constexpr float LU_Pivot_Tolerance = 1.0e-7f;

// Factors the square matrix `a` (order n = a.rows()) in place: P*A = L*U with
// the multipliers of L below the diagonal and U on and above it.
// `parity` is +1 or -1, the sign of P. `indx(j)` receives the row exchanged
// with row j at step j (j itself when none): an interchange record, not a
// permutation vector.
// Failure contract: a zero row sets `singular` at once and leaves `a`
// untouched (parity 1, record 1..n). A small pivot is replaced by
// LU_Pivot_Tolerance times its row scale (+1.0e-7 for a row whose largest
// magnitude is 1), `singular` is set and the elimination goes on, so that the
// caller can still see which diagonal element failed.
void LU_Factorize(lib::Matrix_View<float> a, float& parity, bool& singular);
void LU_Factorize(lib::Matrix_View<float> a, float& parity, bool& singular,
                  lib::Vector_View<int> indx);

// Determinant of the leading n x n block of `a` (not changed), formed from the
// LU factors as sign * exp(sum of ln|u(i,i)|). 0.0 when the factorisation
// reports a singular matrix; 1.0 for n = 0.
void Determinant_By_LU(lib::Matrix_View<const float> a, int n, float& determinant);

// Inverse of the square matrix `a` (order n = a.rows()) into `inv` (at least
// n x n; elements outside the leading n x n block are set to zero). `a` is
// copied first, so `inv` may be the same array as `a`.
// Failure contract: when the factorisation reports singularity, `singular` is
// true and `inv` holds the working array instead of an inverse: the input
// itself after a zero row, otherwise the factors with each small pivot
// replaced (see LU_Factorize). `indx` receives the interchange record on
// every path.
void Invert_By_LU(lib::Matrix_View<const float> a, lib::Matrix_View<float> inv, bool& singular);
void Invert_By_LU(lib::Matrix_View<const float> a, lib::Matrix_View<float> inv, bool& singular,
                  lib::Vector_View<int> indx);

// Solves A*x = b in place in `b`, given the factors and the interchange record
// that LU_Factorize left (order n = a.rows()). Leading zeros of the permuted
// right-hand side are skipped without arithmetic. No singularity test: a zero
// diagonal element of U gives non-finite values.
void LU_Back_Substitute(lib::Matrix_View<const float> a, lib::Vector_View<const int> indx,
                        lib::Vector_View<float> b);

// Replaces a(1..n, 1..n) by its inverse in place, by Gauss-Jordan elimination
// with full pivoting (ties go to the last entry of largest magnitude in
// row-by-row order). No singularity test: a zero pivot gives non-finite values.
void Invert_By_Gauss_Jordan(lib::Matrix_View<float> a, int n);

}  // namespace math
