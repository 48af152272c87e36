// The agreement summaries of the integrated data of a phase in a pattern,
// which the R-factors of each cycle and the final output call for a phase
// refined against integrated intensities (|Irf| 4, or Cry 4).
// Uses: nothing beyond the standard library.
//
// Not in this build: refinement against integrated intensities is refused
// before cycle 1, and the summaries write nothing (the README lists them).
#pragma once

namespace qv::integrated_intensities {

// Pattern n, phase p, flag (0 from the Bragg R-factors, 2 from the cycle
// driver, 1 from the final output with the listing heading), cycle number;
// the second for Laue patterns (Uni 10).
void Write_Intensity_Summary(int n, int p, int flag, int cycle);
void Write_Laue_Intensity_Summary(int n, int p, int flag, int cycle);

}  // namespace qv::integrated_intensities
