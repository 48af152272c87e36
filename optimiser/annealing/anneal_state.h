// State vectors of the annealing module: built from the refinable vector,
// checked before every run, listed; the boundary conditions and the seeding
// of the uniform source the algorithms draw from.
// Uses: the library's one-based matrix view, the run time's edit formats,
// uniform source and clocks, this module's records.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "library/core/views.h"
#include "optimiser/annealing/anneal_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::annealing {

// A name of the refinable vector (20 characters).
using Vector_Name_Text = runtime::Fixed_Text<20>;

// The state of `n` parameters: `bcond` the boundary conditions, `bounds` the
// 3 x n bounds (lower limit, upper limit, step of each parameter, as the
// refinable vector holds them), `names` and `values`. Every code becomes 1
// unless `code_src` gives them; names keep their first 15 characters,
// right-adjusted. n < 1 leaves a cleared state with npar = n.
// Fails, with the state as it was and Anneal_Error_State set, for n > 80
//   " => Too many parameters! Simulated Anneling module limited to   80 parameters"
// and for arrays that hold fewer than n parameters.
void Set_Anneal_State(int n, std::span<const std::int32_t> bcond, lib::Matrix_View<const float> bounds,
                      std::span<const Vector_Name_Text> names, std::span<const float> values,
                      Anneal_State_Type& state, std::optional<std::span<const std::int32_t>> code_src = std::nullopt);

// The same for `nconf` configurations that all start from the values and
// steps. Besides the failures above it refuses, leaving the record as it was,
//   nconf > 30: " => Too many configurations! Simulated Anneling module limited to   30 configurations"
//   nconf < 1:  " => At least one configuration is needed"
void Set_Anneal_Multi_State(int n, int nconf, std::span<const std::int32_t> bcond,
                            lib::Matrix_View<const float> bounds, std::span<const Vector_Name_Text> names,
                            std::span<const float> values, Anneal_Multi_State_Type& state,
                            std::optional<std::span<const std::int32_t>> code_src = std::nullopt);

// The check every run makes. Refuses, changing nothing and setting
// Anneal_Error_State, a state without parameters (npar < 1) or with more than
// 80 (more than 30 configurations, or none, in the multi-state form),
// nm_cycl <= 1, and conditions that leave no cycle after the thermalisation
// cycles (num_therm >= nm_cycl). Otherwise clears the error state and puts
// the defaults in place: num_temps >= 1; num_therm, initconfig, nalgor >= 0;
// anneal <= 0.001 -> 0.9; T_ini <= 0 -> 5; accept <= 0 -> 0.01; a blank cost
// name -> "Unnamed Cost_function"; a blank parameter name -> "Par_<i>"; code 0
// for a parameter whose limits are equal. Returns whether it passed.
bool Check_Anneal_Input(Anneal_Conditions_Type& conditions, Anneal_State_Type& state);
bool Check_Anneal_Input(Anneal_Conditions_Type& conditions, Anneal_Multi_State_Type& state);

// The boundary conditions on the first n values of v: bcond 0 clamps into
// low..high; any other wraps once upwards (below low) and then once downwards
// (above high) by high - low.
void Apply_Anneal_Boundaries(int n, std::span<float> v, std::span<const float> low, std::span<const float> high,
                             std::span<const std::int32_t> bcond);

// Seeds the uniform source of the algorithms. A first element 0 (or no
// element) seeds from the time of day and the processor time, so that runs
// differ; otherwise the values alone fix the sequence.
void Seed_Anneal_Random(std::span<const std::int32_t> seed);

// The state listings, appended to the open text unit; `text` completes the
// heading ("INITIAL STATE", "FINAL STATE"). The multi-state listing adds the
// table of costs when `show_costs` is given.
void Write_Anneal_State(int unit, const Anneal_State_Type& state, std::string_view text);
void Write_Anneal_Multi_State(int unit, const Anneal_Multi_State_Type& state, std::string_view text,
                              std::optional<bool> show_costs = std::nullopt);

}  // namespace qv::annealing
