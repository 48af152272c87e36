/*
 * Averages the selected patterns onto one constant-step grid in three stages: check every selected
 * pattern, derive the grid and the splines, then evaluate each grid point. The list of chosen
 * indices built in the first stage drives all the later loops. A failure before the evaluation
 * leaves the result empty, because nothing is stored in it until its arrays are allocated.
 */
#include "library/diffraction_patterns/merge_patterns.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/math/splines.h"

namespace qv::diffraction_patterns {

void Merge_Patterns(lib::Vector_View<const Diffraction_Pattern_Type> patterns, int n,
                    lib::Vector_View<const bool> selected, Diffraction_Pattern_Type& merged, std::optional<float> norm) {
  // The result is emptied before the patterns are read, so it must not be one of them.
  merged = Diffraction_Pattern_Type{};
  Reset_Pattern_Error();
  n = std::min({n, patterns.size(), selected.size()});
  if (n < 1) return;

  // The selection, each pattern checked before anything is built.
  std::vector<int> chosen;
  for (int l = 1; l <= n; ++l) {
    if (!selected(l)) continue;
    const Diffraction_Pattern_Type& p = patterns(l);
    // A negative count is taken as 0, so the conversion to an unsigned size cannot wrap to a huge
    // number.
    const auto np = static_cast<std::size_t>(std::max(p.npts, 0));
    if (p.x.size() < np || p.y.size() < np || p.sigma.size() < np) {
      Set_Pattern_Error("Pattern " + std::to_string(l) + " has fewer x, y or sigma values than points! ");
      return;
    }
    // Its scale factor M/ymax would be infinite or change the sign.
    if (!(p.ymax > 0.0f)) {
      Set_Pattern_Error("Pattern " + std::to_string(l) +
                        " has a maximum intensity of zero or less: it cannot be scaled! ");
      return;
    }
    chosen.push_back(l);
  }
  // The limits start at the opposite extremes so that the first chosen pattern replaces them. With
  // nothing chosen n0 stays 0, which the next check reports.
  float x0 = Largest_Real, x1 = -Largest_Real, s = Largest_Real, top = -Largest_Real;
  int n0 = 0;
  for (int l : chosen) {
    const Diffraction_Pattern_Type& p = patterns(l);
    x0 = std::min(x0, p.xmin);
    x1 = std::max(x1, p.xmax);
    n0 = std::max(n0, p.npts);
    s = std::min(s, p.step);
    top = std::max(top, p.ymax);
  }
  if (n0 < 1) {
    Set_Pattern_Error("Number of Points in the new Pattern was zero! ");
    return;
  }
  if (std::fabs(s) <= 1.0e-5f) {
    Set_Pattern_Error("Step size in the new Pattern was close to zero! ");
    return;
  }
  // Counted in double and tested before the conversion to int, which is undefined out of range.
  // From 10 to 20 in steps of 0.05 gives 200 + 1 = 201 points. The negated test also rejects NaN,
  // and a negative step over a real range gives a count below 1.
  const double count = std::round(static_cast<double>((x1 - x0) / s)) + 1.0;
  if (!(count >= 1.0 && count <= static_cast<double>(INT_MAX))) {
    Set_Pattern_Error("Number of Points in the new Pattern is too large! ");
    return;
  }

  // The second derivatives of each selected pattern's spline.
  std::vector<std::vector<float>> y2(static_cast<std::size_t>(n + 1));
  // The table has n + 1 slots so that the 1-based pattern number indexes it directly; slot 0 and
  // those of unselected patterns stay empty.
  for (int l : chosen) {
    const Diffraction_Pattern_Type& p = patterns(l);
    y2[static_cast<std::size_t>(l)].resize(static_cast<std::size_t>(p.npts));
    math::Spline_Second_Derivatives_Auto(p.x, p.y, p.npts, y2[static_cast<std::size_t>(l)]);
  }

  const int big_n = static_cast<int>(count);
  Allocate_Pattern_Arrays(merged, big_n);
  if (Pattern_Error_State.flag) {
    merged = Diffraction_Pattern_Type{};
    return;
  }
  const float m_norm = norm.value_or(top);
  // A grid point a rounding error past a pattern's end still lies in it.
  const float slack = 1.0e-3f * s;
  for (int m = 1; m <= big_n; ++m) {
    const auto k = static_cast<std::size_t>(m - 1);
    // Computed from the index rather than by adding the step repeatedly, so rounding errors do not
    // build up along the grid.
    const float xm = x0 + static_cast<float>(m - 1) * s;
    merged.x[k] = xm;
    int c = 0;
    float y = 0.0f, sigma = 0.0f;
    for (int l : chosen) {
      const Diffraction_Pattern_Type& p = patterns(l);
      if (p.npts < 1 || xm < p.xmin - slack || xm > p.xmax + slack) continue;
      // The located point j has x(j) <= xm < x(j+1).
      int j = math::Bisect_Locate(p.x, p.npts, xm);
      if (j < 1) continue;
      if (j < p.npts && p.x[static_cast<std::size_t>(j)] == xm) ++j;
      float v = 0.0f;
      math::Spline_Interpolate(p.x, p.y, y2[static_cast<std::size_t>(l)], p.npts, xm, v);
      ++c;
      // Brings each pattern to the common maximum before averaging: with M = 2000, a pattern whose
      // ymax is 500 is multiplied by 4.
      y += (m_norm / p.ymax) * v;
      sigma += p.sigma[static_cast<std::size_t>(j - 1)];
    }
    if (c == 0) {
      merged.y[k] = 0.0f;
      merged.sigma[k] = 1.0f;
      merged.n_contrib[k] = 0;
    } else {
      merged.y[k] = y / static_cast<float>(c);
      // Two contributions with variances 100 and 120 give 220 / 4 = 55, the variance of their
      // mean.
      merged.sigma[k] = std::fabs(sigma) / static_cast<float>(c * c);
      merged.n_contrib[k] = c;
    }
  }
  merged.monitor = m_norm;
  merged.xmin = x0;
  merged.xmax = x1;
  merged.step = s;
  merged.ymin = Largest_Real;
  merged.ymax = -Largest_Real;
  // Grid points that no pattern covers take part with their intensity of 0, so a gap pulls ymin
  // down to 0 or less.
  for (float v : merged.y) {
    merged.ymin = std::min(merged.ymin, v);
    merged.ymax = std::max(merged.ymax, v);
  }
}

}  // namespace qv::diffraction_patterns
