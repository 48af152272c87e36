// The searches of a starting configuration that the run driver calls in
// place of the least-squares cycles: simulated annealing (|Cry| 3) and Monte
// Carlo or grid search (|Cry| 2). Both leave the best kept solution in the
// run tables (with Num_Ref lowered to the reflections of the phases, and
// after annealing the adapted steps in DVX and the searched phases' Bragg R
// factors), write the solution files and return; the final output then runs
// as after least-squares cycles.
// Uses: the configuration cost, the parameter places and shifts, the kept
// solutions, the solution files and the frames of this folder.
//
// Before any move a search refuses, stopping the run with a message naming
// the phase or the values: a phase type without a cost, a table of form
// factors that does not fit MaxPOINT, and (annealing) NCyclM <= NumThCyc.
// Flipping ratios of a Jbt +-10 phase are searched like intensities, rated
// on their departures from 1. Nsolu above 10 is cut to 10 with a line
// saying so; a phase with no observed reflection in its range is listed and
// not searched.
#pragma once

namespace qv::searches {

// Simulated annealing on pattern `pattern` (1) with the `nre` parameters of
// the limits block.
void Anneal_Start_Config(int pattern, int nre);

// Monte Carlo (Cry 2) or, under the grid heading, the rating of the start
// (Cry -2) on pattern p (1).
void Search_Start_Config_MC(int p);

}  // namespace qv::searches
