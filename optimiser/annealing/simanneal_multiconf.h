// Simulated annealing of up to 30 configurations side by side: each live
// configuration runs its own Metropolis chain at every temperature; after it,
// configurations that have converged, stagnated or become equal to an earlier
// one die. The second form adds local optimisation: a stagnant configuration,
// or one whose mean cost falls below the threshold, is optimised before it dies.
// Uses: this module's records, check, seeding and local optimisation; the
// instrument module's console line; the run time's units and edit formats.
#pragma once
#include <optional>
#include <string_view>

#include "optimiser/annealing/anneal_types.h"

namespace qv::annealing {

// Anneals the nconf configurations of `state` against `cost_function` (called
// with the 80 slots of one configuration at a time, and last with the best
// configuration). Console lines go through Write_Console_Line, listing lines to
// the open text unit `listing`; `log_name` and `scene` as for Simanneal_Gen
// (the log record of a temperature holds T, the best cost and at most the
// first 29 values of the best configuration).
// On return: `config` the best configuration over all, `state[k]` and
// `cost[k]` the values and cost of configuration k when it was last annealed,
// `step[k]` its last steps; `sigma` is left as it is.
// Refusals as for Simanneal_Gen: those of Check_Anneal_Input, and an initial
// configuration whose cost is not a finite number.
void SimAnneal_MultiConf(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                         Anneal_Multi_State_Type& state, int listing,
                         std::optional<std::string_view> log_name = std::nullopt,
                         const std::optional<Anneal_Scene>& scene = std::nullopt);

// SimAnneal_MultiConf with local optimisation, and `sigma` following the
// configuration that holds the best cost.
void SimAnneal_MultiConf_LocOpt(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                                Anneal_Multi_State_Type& state, int listing,
                                std::optional<std::string_view> log_name = std::nullopt,
                                const std::optional<Anneal_Scene>& scene = std::nullopt);

}  // namespace qv::annealing
