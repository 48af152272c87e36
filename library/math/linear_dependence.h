// Is a vector linearly dependent on the rows, or on the columns, of a matrix?
// Decided by the numerical rank (singular values above 1.0e-6) of the matrix
// with the vector stacked on it, in double precision.
// Uses: array views, the singular-value decomposition, the math module's
// error state.
#pragma once
#include <complex>

#include "library/math/math_core.h"
#include "library/core/views.h"

namespace qv::math {

// b(1..na) against a(1..nb, 1..mb). Row case when na == mb (b is tested
// against the rows of a), column case when na == nb otherwise. `dependent` is
// true when b depends on the rows (columns), when a's own rows (columns) are
// dependent, when there are not fewer rows than columns in the row case (not
// fewer columns than rows in the column case), or when an error stopped the
// test.
// Failure contract: clears Math_Error_State on entry. An extent of a or b
// below nb, mb, na (or a negative count) sets
// " Linear_DependentR: Error in dimension of input matrix or vector"; na equal
// to neither mb nor nb sets
// " Linear_DependentR: input dimension of vector incompatible with matrix";
// a failed decomposition leaves its own message. (Each routine names itself.)
// The caller tests the flag before trusting a true result.
void Linear_DependentC(lib::Vector_View<const std::complex<float>> b, int na,
                       lib::Matrix_View<const std::complex<float>> a, int nb, int mb, bool& dependent);
void Linear_DependentR(lib::Vector_View<const float> b, int na, lib::Matrix_View<const float> a,
                       int nb, int mb, bool& dependent);
void Linear_DependentI(lib::Vector_View<const int> b, int na, lib::Matrix_View<const int> a, int nb,
                       int mb, bool& dependent);

}  // namespace math
