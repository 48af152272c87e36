// Simulated annealing of one configuration (Metropolis rule), with Corana's
// variable steps (nalgor 0 or 1) or constant steps (any other nalgor), ending
// with a local optimisation once a temperature's mean cost falls below the
// threshold.
// Uses: this module's records, check, seeding and local optimisation; the
// instrument module's console line; the run time's units and edit formats.
#pragma once
#include <optional>
#include <string_view>

#include "optimiser/annealing/anneal_types.h"

namespace qv::annealing {

// Anneals `state` against `cost_function`, which is called once at the start,
// once per trial (with all 80 slots) and once at the end with the best
// configuration, so that its last call always sees the best one. Reports on
// the console and appends to the open text unit `listing`. With `log_name`,
// keeps the log file <log_name>.anl of one record per temperature. With
// `scene`, calls its writer with its text, the best configuration and its
// cost after every strict improvement of the best cost and after the local
// optimisation.
// On return: `config` the best configuration, `cost` its cost, `state` the
// current configuration (equal to `config` after a local optimisation), `step`
// the last steps; the conditions hold the defaults the check put in place.
// Refusals, with the message in Anneal_Error_State and on the console: those of
// Check_Anneal_Input (the records unchanged), and an initial configuration
// whose cost is not a finite number (the state as it was on entry). A trial
// whose cost is not finite is rejected.
void Simanneal_Gen(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                   Anneal_State_Type& state, int listing, std::optional<std::string_view> log_name = std::nullopt,
                   const std::optional<Anneal_Scene>& scene = std::nullopt);

}  // namespace qv::annealing
