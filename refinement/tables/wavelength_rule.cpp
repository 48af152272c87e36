/*
 * Moves a pattern to a refined wavelength, with Lambda1 overwritten last because the scaling
 * divides by its old value.
 */
#include "refinement/tables/wavelength_rule.h"

#include <cmath>

namespace qv::tables {

void Set_Refined_Wavelength(Pattern_Entry& p, float lambda) {
  // NaN fails this comparison too and changes nothing.
  if (!(lambda > 0.0f)) return;
  const bool doublet = std::fabs(p.Lambda1 - p.Lambda2) > 1.0e-6f && p.Lambda1 > 0.0f;
  if (doublet) {
    p.Lambda2 = p.Lambda2 * (lambda / p.Lambda1);
  } else {
    p.Lambda2 = lambda;
  }
  p.Lambda1 = lambda;
}

}  // namespace qv::tables
