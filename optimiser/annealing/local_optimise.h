// Local optimisation of one configuration: a random-direction descent with an
// adaptive step length, after an annealing has found the region of a minimum.
// Uses: the run time's uniform source (seeded by Seed_Anneal_Random) and this
// module's records and boundary conditions.
#pragma once
#include "optimiser/annealing/anneal_types.h"

namespace qv::annealing {

// Improves the first npar of `values` in place. Along random unit directions,
// tries values + step and values - step (step 0.001 at first); an improvement
// is kept and the step doubled while the same direction keeps paying, then
// returns, positive, to the last length that paid; the step halves after every
// second failed direction. Every trial obeys the boundary conditions of
// Apply_Anneal_Boundaries; `code` is not consulted. Returns, with `cost` the
// cost of `values` (its value on entry is not used), at the first trial
// without improvement after more than 10000 trials, or at a halving once the
// last relative gain is below 1e-5 or the step below 1e-5. A trial whose cost
// is not a finite number is no improvement. Does nothing for npar < 1.
// The first evaluation passes `values` (80 slots), every trial npar values.
void Local_Optimise_Config(const Cost_Function_Callback& cost_function, int npar, Anneal_Values& values,
                           float& cost, const Anneal_Values& low, const Anneal_Values& high,
                           const Anneal_Codes& bcond);

}  // namespace qv::annealing
