/*
 * Builds, checks and lists the parameter vectors of an annealing run, in one form for a single
 * configuration and one for several. A Set call copies the caller's arrays into a fresh state;
 * Check_Anneal_Input then refuses bad counts or fills in defaults, and should pass before the
 * state is used for a run. Refusals go to Anneal_Error_State and leave the records as they were; a
 * passed check clears that state, a Set call does not. Seeding and the boundary rule work on their
 * arguments and need no state.
 */
#include "optimiser/annealing/anneal_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"

namespace qv::annealing {

namespace {

std::string too_many_parameters() {
  return runtime::Format_Text("(A,I4,A)", {" => Too many parameters! Simulated Anneling module limited to ",
                                           Max_Anneal_Params, " parameters"});
}
std::string too_many_configurations() {
  return runtime::Format_Text("(A,I4,A)", {" => Too many configurations! Simulated Anneling module limited to ",
                                           Max_Anneal_Confs, " configurations"});
}
constexpr std::string_view no_configuration = " => At least one configuration is needed";
constexpr std::string_view short_arrays = " => The parameter arrays hold fewer values than the number of parameters";
constexpr std::string_view zero_parameters =
    " Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR";
constexpr std::string_view few_cycles =
    " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL";
constexpr std::string_view many_therm = " Too many thermalisation cycles: PROVIDE NUM_THERM < NM_CYCL";

// The first 15 characters of a name, trailing blanks moved to the front.
Par_Name right_adjusted(std::string_view name) {
  // The cut comes before the trim, so the length is at most Par_Name_Length and the count of
  // blanks cannot fall below zero. "Scale" becomes ten blanks and "Scale".
  const std::string_view cut = runtime::Trim_Right(name.substr(0, std::min<std::size_t>(name.size(), Par_Name_Length)));
  return Par_Name(std::string(Par_Name_Length - cut.size(), ' ') + std::string(cut));
}

// The arguments hold n parameters.
bool arrays_hold(int n, std::span<const std::int32_t> bcond, lib::Matrix_View<const float> bounds,
                 std::span<const Vector_Name_Text> names, std::span<const float> values,
                 const std::optional<std::span<const std::int32_t>>& code_src) {
  const auto un = static_cast<std::size_t>(n);
  // Three rows are needed because they hold the low limit, the high limit and the step. An absent
  // code_src passes.
  return bcond.size() >= un && bounds.rows() >= 3 && bounds.cols() >= n && names.size() >= un &&
         values.size() >= un && (!code_src || code_src->size() >= un);
}

// The refusal of the check, shared by both forms; nothing is changed on failure.
bool refuse(std::string_view message) {
  lib::Set_Error(Anneal_Error_State, message);
  return false;
}

// The first test that fails gives the message. A negative num_therm counts as 0, the value
// complete() later stores. With nm_cycl 10, num_therm 9 passes and 10 is refused.
bool check_counts(const Anneal_Conditions_Type& c, int npar) {
  if (npar < 1) return refuse(zero_parameters);
  if (npar > Max_Anneal_Params) return refuse(too_many_parameters());
  if (c.nm_cycl <= 1) return refuse(few_cycles);
  if (std::max(c.num_therm, 0) >= c.nm_cycl) return refuse(many_therm);
  return true;
}

// Fills in defaults for either kind of state, using only fields that both have. It must run after
// check_counts, since the loop relies on npar being within the arrays.
template <class State>
void complete(Anneal_Conditions_Type& c, State& s) {
  lib::Clear_Error(Anneal_Error_State);
  c.num_temps = std::max(c.num_temps, 1);
  c.num_therm = std::max(c.num_therm, 0);
  c.initconfig = std::max(c.initconfig, 0);
  c.nalgor = std::max(c.nalgor, 0);
  // Unusable figures are replaced here, not refused. The temperature has to be above zero because
  // the Metropolis rule divides by it.
  if (c.anneal <= 0.001f) c.anneal = 0.9f;
  if (c.T_ini <= 0.0f) c.T_ini = 5.0f;
  if (c.accept <= 0.0f) c.accept = 0.01f;
  if (c.cost_function_name.is_blank()) c.cost_function_name = "Unnamed Cost_function";
  for (int i = 0; i < s.npar; ++i) {
    // Names made here count from 1, so a blank name at index 0 becomes Par_1.
    if (s.par_name[i].is_blank()) s.par_name[i] = "Par_" + std::to_string(i + 1);
    // Limits that coincide leave the parameter no interval to move in. The difference is taken by
    // size, so limits in reversed order do not count as equal.
    if (std::fabs(s.low[i] - s.high[i]) < 1e-12f) s.code[i] = 0;
  }
}

// Stored names are right-adjusted, and an A8 field prints the leftmost characters: without this a
// short name such as "Scale" would show as blanks.
std::string left_adjusted(const Par_Name& name) { return runtime::Adjust_Left(name.view()); }

void put(int unit, std::string_view text) { runtime::Write_Record(unit, text); }

// Each step can be undone, so different inputs give different results. The unsigned products wrap
// round by definition, which the mixing relies on.
std::uint64_t mix(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

void Set_Anneal_State(int n, std::span<const std::int32_t> bcond, lib::Matrix_View<const float> bounds,
                      std::span<const Vector_Name_Text> names, std::span<const float> values,
                      Anneal_State_Type& state, std::optional<std::span<const std::int32_t>> code_src) {
  if (n > Max_Anneal_Params) {
    lib::Set_Error(Anneal_Error_State, too_many_parameters());
    return;
  }
  // Both refusals come before the first change to `state`. An n of zero or less skips the array
  // test and is stored as it is; Check_Anneal_Input refuses it later.
  if (n > 0 && !arrays_hold(n, bcond, bounds, names, values, code_src)) {
    lib::Set_Error(Anneal_Error_State, short_arrays);
    return;
  }
  state = Anneal_State_Type{};
  // Every parameter has code 1 unless code_src gives another.
  state.code.fill(1);
  state.npar = n;
  for (int i = 0; i < n; ++i) {
    state.bcond[i] = bcond[i];
    // The starting values also serve as the first best configuration.
    state.state[i] = state.config[i] = values[i];
    // `bounds` counts from 1, so parameter i stands in column i + 1.
    state.low[i] = bounds(1, i + 1);
    state.high[i] = bounds(2, i + 1);
    state.step[i] = bounds(3, i + 1);
    state.par_name[i] = right_adjusted(names[i].view());
    if (code_src) state.code[i] = (*code_src)[i];
  }
}

void Set_Anneal_Multi_State(int n, int nconf, std::span<const std::int32_t> bcond,
                            lib::Matrix_View<const float> bounds, std::span<const Vector_Name_Text> names,
                            std::span<const float> values, Anneal_Multi_State_Type& state,
                            std::optional<std::span<const std::int32_t>> code_src) {
  if (n > Max_Anneal_Params) {
    lib::Set_Error(Anneal_Error_State, too_many_parameters());
    return;
  }
  if (nconf > Max_Anneal_Confs) {
    lib::Set_Error(Anneal_Error_State, too_many_configurations());
    return;
  }
  // At least one configuration is required here, whereas n may still be zero.
  if (nconf < 1) {
    lib::Set_Error(Anneal_Error_State, no_configuration);
    return;
  }
  if (n > 0 && !arrays_hold(n, bcond, bounds, names, values, code_src)) {
    lib::Set_Error(Anneal_Error_State, short_arrays);
    return;
  }
  state = Anneal_Multi_State_Type{};
  state.code.fill(1);
  state.npar = n;
  state.nconf = nconf;
  for (int i = 0; i < n; ++i) {
    state.bcond[i] = bcond[i];
    state.config[i] = values[i];
    state.low[i] = bounds(1, i + 1);
    state.high[i] = bounds(2, i + 1);
    state.par_name[i] = right_adjusted(names[i].view());
    if (code_src) state.code[i] = (*code_src)[i];
    // Every configuration starts from the same values but has its own copy of the steps. The
    // configuration is the first index, the parameter the second.
    for (int k = 0; k < nconf; ++k) {
      state.state[k][i] = values[i];
      state.step[k][i] = bounds(3, i + 1);
    }
  }
}

bool Check_Anneal_Input(Anneal_Conditions_Type& conditions, Anneal_State_Type& state) {
  if (!check_counts(conditions, state.npar)) return false;
  complete(conditions, state);
  return true;
}

bool Check_Anneal_Input(Anneal_Conditions_Type& conditions, Anneal_Multi_State_Type& state) {
  if (!check_counts(conditions, state.npar)) return false;
  // The count of configurations is tested before complete(), so this refusal too leaves both
  // records unchanged.
  if (state.nconf > Max_Anneal_Confs) return refuse(too_many_configurations());
  if (state.nconf < 1) return refuse(no_configuration);
  complete(conditions, state);
  return true;
}

void Apply_Anneal_Boundaries(int n, std::span<float> v, std::span<const float> low, std::span<const float> high,
                             std::span<const std::int32_t> bcond) {
  // The shortest span limits the loop, and a negative n does nothing.
  n = std::min({n, static_cast<int>(v.size()), static_cast<int>(low.size()), static_cast<int>(high.size()),
                static_cast<int>(bcond.size())});
  for (int i = 0; i < n; ++i) {
    if (bcond[i] == 0) {
      // Fixed limits clamp the value to the nearer limit, where trial_value would draw a fresh
      // one.
      v[i] = std::min(high[i], std::max(low[i], v[i]));
    } else {
      // Periodic limits shift by one period: with -180 and 180, 190 becomes -170. The value must
      // lie within one period of the limits to end up inside.
      if (v[i] < low[i]) v[i] += high[i] - low[i];
      if (v[i] > high[i]) v[i] -= high[i] - low[i];
    }
  }
}

void Seed_Anneal_Random(std::span<const std::int32_t> seed) {
  std::uint64_t h;
  // A leading 0 selects the clock, whatever follows it in the list.
  if (seed.empty() || seed[0] == 0) {
    // The time of day to the millisecond, the processor time to the
    // microsecond, and a count of the calls, so that two runs started in the
    // same millisecond still differ.
    static std::uint64_t calls = 0;
    const runtime::Date_Time t = runtime::Current_Date_Time();
    // 01:02:03.004 gives 3723004.
    const auto day_ms = static_cast<std::uint64_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond);
    // The factors 13 and 32 exceed the largest month and day, so no two dates share a number.
    const auto date = static_cast<std::uint64_t>((t.year * 13 + t.month) * 32 + t.day);
    const auto cpu_us = static_cast<std::uint64_t>(runtime::Cpu_Seconds() * 1e6);
    // Each quantity enters between two mixings, so small differences in one of them spread over
    // the whole word. The count is raised before use and starts at 1.
    h = mix(mix(mix(date) ^ day_ms) ^ cpu_us) ^ mix(++calls);
  } else {
    h = 0x243F6A8885A308D3ULL;
    // The same list always gives the same seed, and the chaining makes the order of its values
    // count. The cast to 32 unsigned bits keeps a negative value from filling the upper half with
    // ones.
    for (const std::int32_t s : seed) h = mix(h ^ static_cast<std::uint32_t>(s));
  }
  // The generator takes two 32-bit numbers: the upper half of h, then the lower half.
  runtime::Set_Random_Seed(static_cast<std::int32_t>(static_cast<std::uint32_t>(h >> 32)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(h & 0xFFFFFFFFu)));
}

void Write_Anneal_State(int unit, const Anneal_State_Type& s, std::string_view text) {
  put(unit, "");
  put(unit, "     =================================================");
  put(unit, "     => SIMULATED ANNEALING STATE VECTOR: " + std::string(runtime::Trim_Right(text)));
  put(unit, "     =================================================");
  put(unit, "");
  put(unit, "   Num    Name       Value     Low_lim    High_Lim    BCond      Step    Code   BestConf");
  runtime::Edit_Format fmt;
  // The last group runs twice, first for the boundary code and step, then for the code and best
  // value; the items below must keep this order to match their fields.
  runtime::Parse_Edit_Format("(I6,3X,A8,3F12.5,2(I7,F12.5))", fmt);
  // The clamp lets an unchecked state be listed without leaving the arrays; a negative count gives
  // the heading alone.
  const int n = std::clamp(s.npar, 0, Max_Anneal_Params);
  for (int i = 0; i < n; ++i) {
    const std::string name = left_adjusted(s.par_name[i]);
    const runtime::Out_Item items[] = {i + 1, name, s.state[i], s.low[i], s.high[i],
                                       s.bcond[i], s.step[i], s.code[i], s.config[i]};
    put(unit, runtime::Format_Text(fmt, items));
  }
}

void Write_Anneal_Multi_State(int unit, const Anneal_Multi_State_Type& s, std::string_view text,
                              std::optional<bool> show_costs) {
  const int n = std::clamp(s.npar, 0, Max_Anneal_Params);
  const int nconf = std::clamp(s.nconf, 0, Max_Anneal_Confs);
  put(unit, "");
  put(unit, "     =========================================================");
  put(unit, "     => SIMULATED ANNEALING MULTI-STATE VECTOR: " + std::string(runtime::Trim_Right(text)));
  put(unit, "     =========================================================");
  put(unit, "");
  std::string heading = "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf";
  for (int j = 1; j <= nconf; ++j) heading += runtime::Format_Text("(A,I2)", {"      Value&Step Conf#", j});
  put(unit, heading);
  runtime::Edit_Format fmt;
  // The repeat count covers the best value and a value and step for each configuration: three
  // configurations give 7F12.5.
  runtime::Parse_Edit_Format("(I6,3X,A12,2F12.5,2I6," + std::to_string(2 * nconf + 1) + "F12.5)", fmt);
  std::vector<runtime::Out_Item> items;
  for (int i = 0; i < n; ++i) {
    const std::string name = left_adjusted(s.par_name[i]);
    items.clear();
    items.insert(items.end(), {i + 1, name, s.low[i], s.high[i], s.bcond[i], s.code[i], s.config[i]});
    // Value and step alternate, as the heading has them.
    for (int k = 0; k < nconf; ++k) items.insert(items.end(), {s.state[k][i], s.step[k][i]});
    put(unit, runtime::Format_Text(fmt, items));
  }
  if (!show_costs) return;
  put(unit, "");
  put(unit, "  ==> Cost Function values of the different configurations");
  put(unit, "");
  std::string line;
  // All costs go into one record, numbered from 1 while the array counts from 0.
  for (int k = 0; k < nconf; ++k) line += runtime::Format_Text("(A,I2,A,F10.4)", {"      Cost#", k + 1, ":", s.cost[k]});
  put(unit, line);
}

}  // namespace qv::annealing
