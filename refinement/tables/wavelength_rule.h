// The one rule that sets the wavelengths of a pattern from a refined value,
// used at set-up and after each cycle: a doublet keeps its ratio (lambda2 is
// scaled by lambda1new / lambda1old), a single wavelength stays single.
// Uses: the pattern tables.
#pragma once
#include "refinement/tables/job_tables.h"

namespace qv::tables {

inline void Set_Refined_Wavelength(Pattern_Entry& p, float value) {
  if (p.Lambda2 != p.Lambda1 && p.Lambda1 != 0.0f)
    p.Lambda2 = p.Lambda2 * (value / p.Lambda1);
  else
    p.Lambda2 = value;
  p.Lambda1 = value;
}

}  // namespace qv::tables
