// The magnetic domain populations of a phase: moved by the cycle's solution
// (R_pr, limits, the first positive multiplier recording), the last one set
// to 1 minus the others, and listed on the main listing (unit 7) and the
// summary (unit 8).
// Uses: the shift rule of the cycle results, the run tables, the edit formats.
#pragma once

namespace qv::magnetic_results {

// Phase p; nothing when the phase has no domain set. The listed standard
// deviation keeps the sign of the population's multiplier.
void Update_Domain_Populations(int p, bool main_switch, bool summary_switch);

}  // namespace qv::magnetic_results
