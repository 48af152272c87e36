// Several patterns averaged onto one common constant-step grid.
// Uses: the bisection search and the cubic splines of the mathematics
// module, this module's record and error state.
#pragma once
#include <optional>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Rebuilds `merged` (every field back to its default first) from the
// patterns l = 1..n with selected(l) true. The grid runs from the smallest
// xmin to the largest xmax at the smallest step, N = nint((x1 - x0)/s) + 1
// points. Each pattern is evaluated at the grid points that lie within its
// own xmin..xmax (to a thousandth of the step), by the cubic spline through
// its points with the end slopes of its end intervals, and scaled by
// M / ymax (M = norm, or the largest ymax of the selection). At each point,
// y is the mean of the c contributions, sigma the sum of the located points'
// sigma over c^2 (the variance of the mean, when sigma holds variances), and
// n_contrib = c; a point that no pattern covers gets y 0, sigma 1 and
// n_contrib 0. monitor = M, xmin = x0, xmax = x1, step = s.
//
// n < 1 returns merged empty and no error. Clears Pattern_Error_State on
// entry. Failures (merged stays empty):
//   "Number of Points in the new Pattern was zero! "   (nothing selected, or no points)
//   "Step size in the new Pattern was close to zero! "
//   "Pattern 3 has a maximum intensity of zero or less: it cannot be scaled! "
//   "Pattern 3 has fewer x, y or sigma values than points! "
//   "Number of Points in the new Pattern is too large! "
void Merge_Patterns(lib::Vector_View<const Diffraction_Pattern_Type> patterns, int n,
                    lib::Vector_View<const bool> selected, Diffraction_Pattern_Type& merged,
                    std::optional<float> norm = std::nullopt);

}  // namespace qv::diffraction_patterns
