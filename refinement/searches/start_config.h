// The searches of a starting configuration that the run driver calls in
// place of the least-squares cycles: simulated annealing (|Cry| 3) and Monte
// Carlo or grid search (|Cry| 2).
// Uses: the run's stop box.
//
// Not in this build: a job asking for either stops with a message naming the
// search (exit status 1), rather than going on to a final output that no
// search produced.
#pragma once

namespace qv::searches {

// Simulated annealing from configuration `start`, with `nre` parameters
// under the annealing's own limits.
void Anneal_Start_Config(int start, int nre);

// Monte Carlo or grid search from configuration `start`.
void Search_Start_Config_MC(int start);

}  // namespace qv::searches
