// The records of the simulated-annealing module: the annealing conditions,
// the state vector of one configuration and the multi-state of up to 30
// configurations side by side, the cost routine the algorithms minimise, the
// scene writer they are handed, and the module's error state.
// Uses: the library's error convention and the run time's fixed-length text.
//
// The module knows nothing of what the parameters mean. All reals are 32-bit,
// all integers 32-bit signed. Arrays are indexed from 0: parameter i of the
// listings and messages (1-based) is slot i - 1.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "library/core/module_error_state.h"
#include "platform/runtime/fixed_text.h"

namespace qv::annealing {

constexpr int Max_Anneal_Params = 80;
constexpr int Max_Anneal_Confs = 30;
constexpr int Cost_Name_Length = 60;
constexpr int Par_Name_Length = 15;

using Par_Name = runtime::Fixed_Text<Par_Name_Length>;
using Anneal_Values = std::array<float, Max_Anneal_Params>;
using Anneal_Codes = std::array<std::int32_t, Max_Anneal_Params>;

// The conditions of a run, read from the SIM_ANN lines (fields in this order;
// the defaults are those Set_Anneal_Conditions starts from).
struct Anneal_Conditions_Type {
  float T_ini = 5.0f;             // initial temperature
  float anneal = 0.9f;            // each temperature is the previous one times this
  float accept = 0.01f;           // acceptance floor, in percent; also Corana's relative step limit
  float threshold = 0.0f;         // a mean cost below it counts as good
  std::int32_t initconfig = 0;    // 0: random start; 1: start from the given values
  std::int32_t nalgor = 0;        // 0, 1: Corana's variable steps; other: constant steps
  std::int32_t nm_cycl = 0;       // Monte Carlo cycles per temperature (above 1)
  std::int32_t num_temps = 1;     // maximum number of temperatures
  std::int32_t num_therm = 0;     // thermalisation cycles (below nm_cycl)
  std::int32_t num_conf = 1;      // 1: single configuration
  runtime::Fixed_Text<Cost_Name_Length> cost_function_name{" Unnamed Cost Function"};
  std::int32_t seed = 0;          // 0: seeded from the clocks
};

// One configuration.
struct Anneal_State_Type {
  std::int32_t npar = 0;   // parameters in use, 1..80
  Anneal_Codes code{};     // 1: varied; 0: held fixed
  Anneal_Codes bcond{};    // 0: fixed limits; 1: periodic over high - low
  Anneal_Values state{};   // current values
  Anneal_Values step{};
  Anneal_Values low{};
  Anneal_Values high{};
  Anneal_Values config{};  // best configuration found so far
  float cost = 0.0f;       // its cost
  std::array<Par_Name, Max_Anneal_Params> par_name{};
};

// Up to 30 configurations of the same parameters. state[k][i] and step[k][i]
// hold parameter i of configuration k: the parameter index runs fastest, so
// one configuration's values lie together (80 x 30, as the listings read them).
struct Anneal_Multi_State_Type {
  std::int32_t npar = 0;   // 1..80
  std::int32_t nconf = 0;  // 1..30
  Anneal_Codes code{};
  Anneal_Codes bcond{};
  std::array<Anneal_Values, Max_Anneal_Confs> state{};
  std::array<Anneal_Values, Max_Anneal_Confs> step{};
  std::array<float, Max_Anneal_Confs> cost{};  // current cost of each configuration
  Anneal_Values low{};
  Anneal_Values high{};
  Anneal_Values config{};  // best configuration over all
  Anneal_Values sigma{};   // spread of each parameter of the best configuration
  std::array<Par_Name, Max_Anneal_Params> par_name{};
};

// The cost routine: the current values in the first npar elements of `values`
// (read only; the annealing algorithms pass all 80 slots, the local
// optimisation arrays of npar elements, so the routine reads nothing beyond
// npar) and the cost out. Lower is better. It reports no failure; a cost that
// is not a finite number counts as a rejected trial.
using Cost_Function_Callback = std::function<void(std::span<const float> values, float& cost)>;

// The scene file of the best configuration, handed down by the program that
// owns the writer: `write` receives `text` unchanged, the 80 values of the
// best configuration and its cost. The algorithms call it right after the cost
// routine has evaluated the configuration to be written.
using Scene_Writer = std::function<void(std::string_view text, std::span<const float, Max_Anneal_Params> values,
                                        float cost)>;
struct Anneal_Scene {
  std::string text;
  Scene_Writer write;
};

// The module's error state (150 characters). Set by the routines that build
// and check the records; only a successful Check_Anneal_Input clears it.
inline thread_local lib::Module_Error_State Anneal_Error_State;

}  // namespace qv::annealing
