/*
 * Runs one Metropolis chain through falling temperatures and reports the best point it met.
 * `current` is the point the chain stands on, s.state the trial built from it one parameter at a
 * time, and s.config the best point so far. Sums gathered after the thermalisation cycles decide,
 * at the end of each temperature, whether the run goes to local optimisation, stops, or goes on
 * with adapted steps. The check and the seeding must come before the first random draw, because
 * the order of the draws is part of what makes a seeded run repeatable.
 */
#include "optimiser/annealing/simanneal_gen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "optimiser/annealing/anneal_run.h"
#include "optimiser/annealing/anneal_state.h"
#include "optimiser/annealing/local_optimise.h"
#include "platform/runtime/uniform_random.h"

namespace qv::annealing {

namespace {
constexpr std::string_view banner = " ---- Simulated Annealing to minimize General Cost Functions ----";
constexpr std::string_view best_heading =
    " => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):";
}  // namespace

void Simanneal_Gen(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                   Anneal_State_Type& s, int listing, std::optional<std::string_view> log_name,
                   const std::optional<Anneal_Scene>& scene) {
  const Run_Output out(listing);
  if (!Check_Anneal_Input(conditions, s)) {
    out.to_console(Anneal_Error_State.message.view());
    return;
  }
  const Anneal_Conditions_Type& c = conditions;
  const std::int32_t seed[] = {c.seed};
  Seed_Anneal_Random(seed);
  const int npar = s.npar;
  const std::string name(c.cost_function_name.trimmed());
  Anneal_Log log(log_name, name, s.par_name, npar);
  // Copied before the steps and the state are overwritten, so that a start without a finite cost
  // can hand the record back. The defaults put in place by the check are already in this copy.
  const Anneal_State_Type entry = s;

  // nalgor 0 begins with steps as wide as the range, while nalgor 1 keeps the steps it was given;
  // both then follow the same adaptation below.
  if (c.nalgor == 0)
    for (int i = 0; i < npar; ++i) s.step[i] = s.high[i] - s.low[i];
  Anneal_Values step_factor;
  step_factor.fill(2.0f);

  // The initial configuration and its cost.
  for (int i = 0; i < npar; ++i) {
    // Held parameters, and all of them when initconfig is 1, start from s.config and not from
    // s.state, so config must hold the starting values on entry.
    if (c.initconfig != 1 && s.code[i] == 1)
      s.state[i] = s.low[i] + runtime::Random_Uniform() * (s.high[i] - s.low[i]);
    else
      s.state[i] = s.config[i];
  }
  Anneal_Values current = s.state;
  float current_cost = 0;
  cost_function(std::span<const float>(current), current_cost);
  if (!std::isfinite(current_cost)) {
    s = entry;
    lib::Set_Error(Anneal_Error_State, no_finite_initial_cost);
    out.to_console(no_finite_initial_cost);
    return;
  }
  s.config = current;
  float best_cost = current_cost;
  s.cost = best_cost;

  out.to_listing("");
  out.to_listing(banner);
  out.to_listing("     Cost-function name:  " + name);
  out.to_listing("");
  out.to_console("");
  out.to_console(banner);
  out.to_console("");
  out.both(format_line("(A,G16.6)", {" => Initial configuration cost: ", current_cost}));
  out.both(" => Initial configuration state vector: ");
  for (int i = 0; i < npar; ++i) out.both(format_line("(I6,A,F16.5)", {i + 1, s.par_name[i], s.state[i]}));

  // The lambda reads s.config and best_cost by reference, so both must be up to date before it is
  // called.
  auto write_scene = [&] {
    if (scene && scene->write) scene->write(scene->text, s.config, best_cost);
  };

  const int ncyc = c.nm_cycl - c.num_therm;  // at least 1: the check refuses the rest
  const std::string cost_tag = "  <" + name + ">:";
  std::array<std::int32_t, Max_Anneal_Params> accepted_count{};
  Anneal_Values param_sum{}, param_sum_sq{}, param_mean{}, param_sigma{};
  // Change of the latest trial with a finite cost, accepted or not; it stands in for the sums when
  // a temperature accepts nothing.
  float last_change = 0;
  std::int32_t cost_evaluations = 0;
  float t = c.T_ini;
  bool optimise = false;
  float last_mean_cost = 0;
  std::vector<float> log_values;

  for (int nt = 1; nt <= c.num_temps; ++nt) {
    // The first temperature runs at T_ini itself: with 5 and 0.9 the sequence is 5, 4.5, 4.05.
    if (nt > 1) t *= c.anneal;
    param_sum.fill(0);
    param_sum_sq.fill(0);
    float cost_sum = 0, change_sum = 0, abs_change_sum = 0, change_sq_sum = 0;
    std::int32_t accepted_moves = 0;

    for (int m = 1; m <= c.nm_cycl; ++m) {
      for (int i = 0; i < npar; ++i) {
        if (s.code[i] == 0) continue;
        // Between trials s.state equals `current` in the first npar slots, so a trial differs in
        // slot i alone and a rejection has one value to put back.
        s.state[i] = trial_value(current[i], s.step[i], s.low[i], s.high[i], s.bcond[i]);
        float cost = 0;
        cost_function(std::span<const float>(s.state), cost);
        ++cost_evaluations;
        const bool finite = std::isfinite(cost);
        const float delta = cost - current_cost;
        if (finite) last_change = delta;
        // The finite test comes first, so the Metropolis rule is not asked about a NaN or infinite
        // change.
        if (!finite || !metropolis_accepts(delta, t)) {
          s.state[i] = current[i];
          continue;
        }
        current[i] = s.state[i];
        current_cost = cost;
        // The best point is also tracked during thermalisation; those cycles are left out of the
        // statistics only.
        if (cost < best_cost) {
          best_cost = cost;
          s.config = current;
          s.cost = cost;
          write_scene();
        }
        // Cost sums grow once per accepted move and parameter sums once per cycle, which is why
        // the former are divided by `moves` and the latter by ncyc.
        if (m > c.num_therm) {
          ++accepted_moves;
          ++accepted_count[i];
          cost_sum += cost;
          change_sum += delta;
          abs_change_sum += std::fabs(delta);
          change_sq_sum += delta * delta;
        }
      }
      if (m > c.num_therm) {
        for (int i = 0; i < npar; ++i) {
          param_sum[i] += current[i];
          param_sum_sq[i] += current[i] * current[i];
        }
      }
    }

    // Counting one move avoids a division by zero. The acceptance is then not 0 but one move's
    // share: with 2 parameters and 25 counted cycles, 100 * 1 / 50 = 2 percent.
    if (accepted_moves == 0) {
      accepted_moves = 1;
      change_sum = last_change;
      abs_change_sum = std::fabs(last_change);
      change_sq_sum = last_change * last_change;
      cost_sum = current_cost;
    }
    const auto moves = static_cast<float>(accepted_moves);
    const float mean_cost = cost_sum / moves;
    last_mean_cost = mean_cost;
    const float acceptance = 100.0f * moves / static_cast<float>(npar * ncyc);
    float mean_step = 0;
    for (int i = 0; i < npar; ++i) mean_step += s.step[i];
    mean_step /= static_cast<float>(npar);
    const float mean_abs_change = abs_change_sum / moves;
    const float mean_change = change_sum / moves;
    // Variance of the accepted cost changes (mean square minus squared mean) divided by the
    // squared temperature.
    const float specific_heat = (change_sq_sum / moves - mean_change * mean_change) / (t * t);
    for (int i = 0; i < npar; ++i) {
      param_mean[i] = param_sum[i] / static_cast<float>(ncyc);
      // Rounding can make the difference slightly negative when a parameter hardly moves; fabs
      // keeps the root from becoming NaN.
      param_sigma[i] = std::sqrt(std::fabs(param_sum_sq[i] / static_cast<float>(ncyc) - param_mean[i] * param_mean[i]));
    }

    out.to_listing("");
    out.both(format_line("(A,I4,2(A,F8.3),A,F10.5,A,G14.7)", {" => NT:", nt, " Temp:", t, " (%Acc):", acceptance,
                                                               "  <Step>:", mean_step, cost_tag, mean_cost}));
    out.to_listing(format_line("(A,G14.7,A,G14.7,A,I10)", {"    Cost-val:", mean_abs_change, "     Cp:", specific_heat,
                                                            "     Num-Cost-Evaluations: ", cost_evaluations}));
    out.to_listing(" => Average value of parameters, sigmas and steps:");
    for (int i = 0; i < npar; ++i)
      out.to_listing(format_line("(I6,A,3F16.5)", {i + 1, s.par_name[i], param_mean[i], param_sigma[i], s.step[i]}));

    log_values.assign({t, mean_cost, acceptance, mean_step, specific_heat});
    log_values.insert(log_values.end(), param_mean.begin(), param_mean.begin() + std::min(npar, 26));
    log.append(nt, log_values);

    // Tested before the acceptance floor, so a temperature that meets both conditions still leads
    // to the local optimisation.
    if (c.threshold > mean_cost) {
      optimise = true;
      break;
    }
    if (acceptance <= c.accept) break;
    if (c.nalgor != 0 && c.nalgor != 1) {
      accepted_count.fill(0);
      continue;
    }
    // Corana's rule: the end once every step is small against its mean value,
    // otherwise each step follows its acceptance ratio, capped at the range.
    bool small = true;
    // `accept` is a percentage here: at 0.01 a parameter with mean 10 needs a step of at most
    // 0.001. One larger step is enough to keep the run going.
    for (int i = 0; i < npar; ++i) small = small && s.step[i] <= std::fabs(param_mean[i] * c.accept * 0.01f);
    if (small) break;
    for (int i = 0; i < npar; ++i) {
      // Between 0.4 and 0.6 the step stays as it is. With the factor 2, a ratio of 1 triples the
      // step and a ratio of 0 divides it by 3.
      const float a = static_cast<float>(accepted_count[i]) / static_cast<float>(ncyc);
      if (a > 0.6f)
        s.step[i] = s.step[i] * (1.0f + step_factor[i] * (a - 0.6f) / 0.4f);
      else if (a < 0.4f)
        s.step[i] = s.step[i] / (1.0f + step_factor[i] * (0.4f - a) / 0.4f);
      s.step[i] = std::min(s.step[i], s.high[i] - s.low[i]);
    }
    accepted_count.fill(0);
  }

  if (optimise) {
    out.both(format_line("(A,F8.2,A,F8.2)", {" => Local Optimization of the best configuration because <Cost> = ",
                                             last_mean_cost, " is less than threshold ", c.threshold}));
    // Starts from the best point, not from the chain's last one, and updates s.config and
    // best_cost in place.
    Local_Optimise_Config(cost_function, npar, s.config, best_cost, s.low, s.high, s.bcond);
    out.both(format_line("(A,F8.2)", {" => Final configuration locally optimized. Final cost: ", best_cost}));
    s.state = s.config;
    current_cost = best_cost;
    s.cost = best_cost;
    if (scene && scene->write) {
      // The optimisation may have evaluated a rejected trial last: the cost
      // routine sees the best configuration again before its scene is written.
      float again = 0;
      cost_function(std::span<const float>(s.config), again);
      write_scene();
    }
  }

  float final_cost = 0;
  // Makes the best point the last one the cost routine sees. The value goes to the report, while
  // s.cost keeps best_cost.
  cost_function(std::span<const float>(s.config), final_cost);
  s.cost = best_cost;
  out.to_console("");
  out.to_console(best_heading);
  out.to_listing("");
  out.to_listing("     " + std::string(best_heading));
  out.to_listing("");
  out.to_listing("");
  out.both(format_line("(A,F16.4,A)", {" -> Best Solution Cost (before eventual local optimization)=", final_cost, " :: "}));
  out.both(" -> Configuration parameters :");
  out.to_listing("");
  write_best_configuration(out, npar, s.par_name, s.config, param_sigma);
}

}  // namespace qv::annealing
