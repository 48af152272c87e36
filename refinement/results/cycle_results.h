// The results of one least-squares cycle: Write_Cycle_Results turns the
// solution of the normal equations (VX, RJAC) into new parameter values,
// phase by phase and pattern by pattern, and lists the cycle in the main
// listing (.out, unit 7), the summary (.sum, unit 8) and the archive (.rpa,
// unit 2).
// Uses: the run tables and arrays, the shift rule and the atom, global and
// profile steps of this folder, the limits of structure_exports, the
// agreement factors of the cycle stage, the magnetic results through the
// stage table (results_stages.h), the run messages and edit formats. The
// cycle driver reaches it through its own table (refinement/cycle/
// cycle_stages.h), where the program installs it.
#pragma once

namespace qv::results {

// `cycle` the cycle number; `code` 123 in the call after convergence (the
// driver has set every VX to 0, so nothing moves), any other value
// otherwise. The summary switch is set in the last cycle (cycle = NCY) and in
// the convergence call, the main-listing switch with it or when Sho is 0.
// Sets tables::Cycle_Results_Failed when a shift or sigma was not finite or
// a cell could no longer be formed; the driver then stops the cycles.
void Write_Cycle_Results(int cycle, int code);

}  // namespace qv::results
