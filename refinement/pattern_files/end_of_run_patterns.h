// The listing the final output closes with: the array dimensions of the
// run (the spin-density map is spin_density_map.h).
// Uses: the run dimensions and array memory, the edit formats.
#pragma once
#include "refinement/pattern_files/spin_density_map.h"

namespace qv::pattern_files {

// The array dimensions of the run, at the end of the listing on `unit`: the
// four dynamic dimensions, the approximate memory of the run's tables and
// arrays, and the fixed dimensions of the release.
void Write_Array_Dimensions(int unit);

}  // namespace qv::pattern_files
