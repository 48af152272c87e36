// The simulated-annealing module: conditions and state vectors, conventional
// and multi-configuration annealing, local optimisation of a configuration.
// It knows nothing of what the parameters mean.
#pragma once
#include "optimiser/annealing/anneal_conditions.h"
#include "optimiser/annealing/anneal_state.h"
#include "optimiser/annealing/anneal_types.h"
#include "optimiser/annealing/local_optimise.h"
#include "optimiser/annealing/simanneal_gen.h"
#include "optimiser/annealing/simanneal_multiconf.h"
