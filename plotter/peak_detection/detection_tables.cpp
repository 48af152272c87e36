/*
 * Sums the strong tops' tails at one abscissa and empties the run's tables; the sum needs the
 * shapes sorted and shape_reach set with them, as Strong_Shapes::publish does.
 */
#include "plotter/peak_detection/detection_tables.h"

#include <algorithm>
#include <cmath>

namespace qv::peak_detection {

float Detection_Tables::shapes_at(float x, std::initializer_list<float> but) const {
  double sum = 0;
  // The shapes are in order of position; none reaches beyond 25 of its
  // FWHM, the widest shape_reach.
  const auto first = std::lower_bound(shapes.begin(), shapes.end(), x - shape_reach,
                                      [](const Shape& sh, float v) { return sh.p < v; });
  for (auto it = first; it != shapes.end() && it->p <= x + shape_reach; ++it) {
    const Shape& sh = *it;
    if (!(sh.w > 0.0f) || std::fabs(x - sh.p) > 25.0f * sh.w) continue;
    // Exact match: pass the stored position itself, or that top's own tail is counted.
    if (std::find(but.begin(), but.end(), sh.p) != but.end()) continue;
    const double u = (x - sh.p) / sh.w;
    // At 4 FWHM the factor is 0.5, so a tail sets in without a step.
    const double taper = std::clamp((std::fabs(u) - 3.0) / 2.0, 0.0, 1.0);
    if (taper > 0) sum += taper * (sh.g * std::exp(-2.7725887 * u * u) + sh.l / (1.0 + 4.0 * u * u));
  }
  return static_cast<float>(sum);
}

void Detection_Tables::clear() {
  values_below_zero = false;
  // Zeroed along with the arrays, since Background_Line reads their front() once the count is 1.
  n_background = 0;
  background_x.clear();
  background_y.clear();
  background_sigma.clear();
  background_use.clear();
  background_window.clear();
  width_x.clear();
  width_w.clear();
  fallback_width = 0;
  peak_x.clear();
  peak_y.clear();
  peak_background.clear();
  peak_height.clear();
  peak_sigma.clear();
  shapes.clear();
  shape_reach = 0;
}

}  // namespace qv::peak_detection
