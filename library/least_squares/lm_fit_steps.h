// A step of the fit on plain arrays that its tests reach directly. Private
// to the module.
// Uses: the module state.
#pragma once

namespace qv::least_squares::detail {

// Correlation_Matrix(1..n, 1..n), the inverse Ci of the curvature matrix, to
// correlation coefficients Ci(i,j)/sqrt(Ci(i,i) Ci(j,j)), every element from
// the diagonal as it was. `inverted` false (the inversion failed and Ci is
// what it left): a diagonal element that is not positive counts as 1.
// `inverted` true: a row and column whose diagonal element is not positive
// become 0, with 1 on the diagonal.
void normalise_inverse(int n, bool inverted);

}  // namespace qv::least_squares::detail
