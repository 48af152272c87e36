/*
 * Anneals several chains of the same parameters under one temperature schedule, with a single best
 * point shared by them all. At each temperature the living chains run one after another, then
 * their statistics are formed, and then they are judged in index order. A chain that has
 * converged, stagnated, come to equal a lower-numbered one or been locally optimised is marked
 * dead and takes no further trials. The run ends when all chains are dead or the temperatures are
 * used up. The two public routines share this body and differ in whether local optimisation is
 * allowed.
 */
#include "optimiser/annealing/simanneal_multiconf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "optimiser/annealing/anneal_run.h"
#include "optimiser/annealing/anneal_state.h"
#include "optimiser/annealing/local_optimise.h"
#include "platform/runtime/uniform_random.h"

namespace qv::annealing {

namespace {

constexpr std::string_view banner =
    " ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----";
constexpr std::string_view best_heading =
    " => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):";

template <class T>
using Per_Conf = std::array<T, Max_Anneal_Confs>;
using Conf_Values = Per_Conf<Anneal_Values>;

// The work data of one run (about 60 kB, kept off the stack).
struct Multi_Work {
  Conf_Values current{};  // current[k][i]: the configuration chain k stands on
  Per_Conf<float> current_cost{};
  // Once set, the mark stays for the rest of the run.
  Per_Conf<bool> dead{};
  // Accepted moves per chain and parameter after thermalisation; they drive the step adaptation
  // and are cleared after each temperature that the run continues from.
  Per_Conf<std::array<std::int32_t, Max_Anneal_Params>> accepted_count{};
  Per_Conf<std::int32_t> accepted_moves{};
  // recent_cost_sum gathers the mean costs of three successive temperatures for the stagnation
  // test at the fourth.
  Per_Conf<float> cost_sum{}, recent_cost_sum{};
  // param_mean has a second use: a local optimisation starts from it and leaves its result there,
  // as it does with mean_cost.
  Conf_Values param_sum{}, param_sum_sq{}, param_mean{}, param_sigma{};
  Per_Conf<float> mean_cost{}, acceptance{}, mean_step{};
};

// `local` switches on the optimisation of stagnant chains and of chains below the threshold, and
// the upkeep of s.sigma. Without it c.threshold plays no part in the loop.
void anneal_configurations(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                           Anneal_Multi_State_Type& s, int listing, std::optional<std::string_view> log_name,
                           const std::optional<Anneal_Scene>& scene, bool local) {
  const Run_Output out(listing);
  if (!Check_Anneal_Input(conditions, s)) {
    out.to_console(Anneal_Error_State.message.view());
    return;
  }
  const Anneal_Conditions_Type& c = conditions;
  const std::int32_t seed[] = {c.seed};
  Seed_Anneal_Random(seed);
  const int npar = s.npar;
  const int nconf = s.nconf;
  const std::string name(c.cost_function_name.trimmed());
  Anneal_Log log(log_name, name, s.par_name, npar);
  // The whole record is kept, steps included, because they may be overwritten before the initial
  // costs are known.
  const auto entry = std::make_unique<Anneal_Multi_State_Type>(s);
  const auto w = std::make_unique<Multi_Work>();

  float mean_range = 0;
  for (int i = 0; i < npar; ++i) mean_range += s.high[i] - s.low[i];
  mean_range /= static_cast<float>(npar);
  // Ranges of 4 and 2 have the mean 3, so a chain can count as stagnant below a mean step of 1.5
  // for nalgor 0 and of 6 otherwise.
  const float stagnation_step = (c.nalgor == 0 ? 0.5f : 2.0f) * mean_range;
  if (c.nalgor == 0)
    for (int k = 0; k < nconf; ++k)
      for (int i = 0; i < npar; ++i) s.step[k][i] = s.high[i] - s.low[i];
  Anneal_Values step_factor;
  step_factor.fill(2.0f);

  // The initial configurations and their costs.
  for (int k = 0; k < nconf; ++k) {
    for (int i = 0; i < npar; ++i) {
      // Each chain draws its own start. With initconfig 1 all chains begin at the same s.config,
      // and only their random trials set them apart.
      if (c.initconfig != 1 && s.code[i] == 1)
        s.state[k][i] = s.low[i] + runtime::Random_Uniform() * (s.high[i] - s.low[i]);
      else
        s.state[k][i] = s.config[i];
      w->current[k][i] = s.state[k][i];
    }
  }
  for (int k = 0; k < nconf; ++k) {
    cost_function(std::span<const float>(w->current[k]), w->current_cost[k]);
    // One chain without a finite starting cost refuses the whole run.
    if (!std::isfinite(w->current_cost[k])) {
      s = *entry;
      lib::Set_Error(Anneal_Error_State, no_finite_initial_cost);
      out.to_console(no_finite_initial_cost);
      return;
    }
  }
  int best_conf = 0;
  // The strict comparison gives a tie to the lowest index.
  for (int k = 1; k < nconf; ++k)
    if (w->current_cost[k] < w->current_cost[best_conf]) best_conf = k;
  s.config = w->current[best_conf];
  float best_cost = w->current_cost[best_conf];

  out.to_listing("");
  out.to_listing(banner);
  out.to_listing("     Cost-function name:  " + name);
  out.to_listing("");
  out.to_console("");
  out.to_console(banner);
  out.to_console("");
  for (int k = 0; k < nconf; ++k)
    out.both(format_line("(A,I2,A,G12.5)", {" => Initial configuration cost(", k + 1, "): ", w->current_cost[k]}));
  out.both(" => Initial Best configuration state vector: ");
  for (int i = 0; i < npar; ++i) out.both(format_line("(I6,A,F16.5)", {i + 1, s.par_name[i], s.config[i]}));

  auto write_scene = [&] {
    if (scene && scene->write) scene->write(scene->text, s.config, best_cost);
  };
  // The best configuration taken from a local optimisation of configuration k.
  auto take_optimised = [&](int k) {
    out.both(" => It becomes the best configuration for the moment!");
    best_cost = w->mean_cost[k];
    // By now param_mean[k] holds the optimised point and no longer an average, so this must follow
    // optimise(k).
    s.config = w->param_mean[k];
    s.sigma = w->param_sigma[k];
    best_conf = k;
    if (scene && scene->write) {
      // The optimisation may have evaluated a rejected trial last: the cost
      // routine sees the configuration again before its scene is written.
      float again = 0;
      cost_function(std::span<const float>(s.config), again);
      write_scene();
    }
  };
  // Local optimisation of configuration k from param_mean[k] with mean_cost[k].
  auto optimise = [&](int k) {
    Local_Optimise_Config(cost_function, npar, w->param_mean[k], w->mean_cost[k], s.low, s.high, s.bcond);
    // The result goes to the caller's record; w->current[k] keeps the old point, which is no
    // longer read once the chain is dead.
    std::copy_n(w->param_mean[k].begin(), npar, s.state[k].begin());
    s.cost[k] = w->current_cost[k] = w->mean_cost[k];
    w->dead[k] = true;
  };

  const int ncyc = c.nm_cycl - c.num_therm;  // at least 1: the check refuses the rest
  const std::string cost_tag = "  <" + name + ">:";
  std::int32_t cost_evaluations = 0;
  float t = c.T_ini;
  std::vector<float> log_values;

  for (int nt = 1; nt <= c.num_temps; ++nt) {
    if (nt > 1) t *= c.anneal;
    const bool fourth = nt % 4 == 0;
    for (int k = 0; k < nconf; ++k) {
      w->accepted_moves[k] = 0;
      w->cost_sum[k] = 0;
      w->param_sum[k].fill(0);
      w->param_sum_sq[k].fill(0);
    }
    out.to_listing("");
    out.both(format_line("(A,F9.5,A,I5,A,I8)", {"  => New Temp:", t, "  NT: ", nt,
                                                "       Number of function evaluations:", cost_evaluations}));

    const Per_Conf<bool> dead_before = w->dead;
    for (int k = 0; k < nconf; ++k) {
      // Dead chains use no random numbers and no cost evaluations in this loop.
      if (w->dead[k]) continue;
      Anneal_Values& cur = w->current[k];
      Anneal_Values& st = s.state[k];
      for (int m = 1; m <= c.nm_cycl; ++m) {
        for (int i = 0; i < npar; ++i) {
          if (s.code[i] == 0) continue;
          st[i] = trial_value(cur[i], s.step[k][i], s.low[i], s.high[i], s.bcond[i]);
          float cost = 0;
          cost_function(std::span<const float>(st), cost);
          ++cost_evaluations;
          // A cost that is not finite is turned down before the Metropolis rule is asked.
          if (!std::isfinite(cost) || !metropolis_accepts(cost - w->current_cost[k], t)) {
            st[i] = cur[i];
            continue;
          }
          cur[i] = st[i];
          w->current_cost[k] = cost;
          // Compared with the best of all chains, not with this chain's own; thermalisation cycles
          // count here too.
          if (cost < best_cost) {
            best_cost = cost;
            s.config = cur;
            best_conf = k;
            write_scene();
          }
          if (m > c.num_therm) {
            ++w->accepted_moves[k];
            ++w->accepted_count[k][i];
            w->cost_sum[k] += cost;
          }
        }
        if (m > c.num_therm) {
          for (int i = 0; i < npar; ++i) {
            w->param_sum[k][i] += cur[i];
            w->param_sum_sq[k][i] += cur[i] * cur[i];
          }
        }
      }
    }
    for (int k = 0; k < nconf; ++k) s.cost[k] = w->current_cost[k];
    // At temperature 4 the sum holds the means of 1 to 3, at 8 those of 5 to 7. Means of 2.1, 2.0
    // and 1.9 give 2.0 to compare with.
    if (fourth)
      for (int k = 0; k < nconf; ++k) w->recent_cost_sum[k] /= 3.0f;

    // Statistics; a configuration not annealed at this temperature has none.
    for (int k = 0; k < nconf; ++k) {
      if (dead_before[k]) {
        w->mean_cost[k] = w->acceptance[k] = w->mean_step[k] = 0;
        w->param_mean[k].fill(0);
        w->param_sigma[k].fill(0);
        continue;
      }
      // Without an accepted move the chain's standing cost serves as the mean, and the count of
      // one avoids a zero acceptance.
      if (w->accepted_moves[k] == 0) {
        w->accepted_moves[k] = 1;
        w->mean_cost[k] = w->current_cost[k];
      } else {
        w->mean_cost[k] = w->cost_sum[k] / static_cast<float>(w->accepted_moves[k]);
      }
      // The denominator counts every parameter, held ones included, so with 4 parameters and 1
      // held the ratio cannot pass 75 percent.
      w->acceptance[k] = 100.0f * static_cast<float>(w->accepted_moves[k]) / static_cast<float>(npar * ncyc);
      float step_sum = 0;
      for (int i = 0; i < npar; ++i) {
        const float mean = w->param_sum[k][i] / static_cast<float>(ncyc);
        w->param_mean[k][i] = mean;
        w->param_sigma[k][i] = std::sqrt(std::fabs(w->param_sum_sq[k][i] / static_cast<float>(ncyc) - mean * mean));
        step_sum += s.step[k][i];
      }
      w->mean_step[k] = step_sum / static_cast<float>(npar);
      // Kept in the record because the work copy is zeroed at the temperatures after the chain's
      // death.
      if (local && k == best_conf) s.sigma = w->param_sigma[k];
    }

    // Judgement, in order of k: converged, stagnant, equal, and (with local
    // optimisation) good.
    for (int k = 0; k < nconf; ++k) {
      // This also passes over a chain that a lower-numbered one has just marked as equal in the
      // same pass.
      if (w->dead[k]) continue;
      out.both(format_line("(A,I4,A,F8.3,A,I2,A,F8.3,2(A,G14.7))",
                           {"     Conf:", k + 1, "  (%Acc):", w->acceptance[k], "  <Step(", k + 1, ")>:",
                            w->mean_step[k], cost_tag, w->mean_cost[k], "  -> Current Cost:", w->current_cost[k]}));
      out.to_listing(format_line("(A,I10)", {"     Num-Cost-Evaluations: ", cost_evaluations}));
      // Marking the chain does not end its turn: the stagnation and equality tests below still run
      // for it, and only the threshold test looks at the mark again.
      if (w->acceptance[k] <= c.accept) {
        w->dead[k] = true;
        out.both(format_line("(A,I3,A)", {" => Configuration #", k + 1, " converged => dead in the algorithm!"}));
      }
      // With an earlier average of 2.0, a mean of 1.9 differs by 0.1 and passes the cost test; the
      // mean step must be below its limit as well.
      if (fourth && std::fabs(w->recent_cost_sum[k] - w->mean_cost[k]) < 0.2f && w->mean_step[k] < stagnation_step) {
        if (local) {
          optimise(k);
          out.both(format_line("(A,I3,A,F8.2)",
                               {" => Configuration #", k + 1,
                                " do not change anymore => dead in the algorithm after local optimization! Final cost: ",
                                w->mean_cost[k]}));
          if (w->mean_cost[k] < best_cost) take_optimised(k);
        } else {
          w->dead[k] = true;
          out.both(format_line("(A,I3,A)", {" => Configuration #", k + 1, " do not change anymore => dead in the algorithm!"}));
        }
      }
      // Only higher indices are compared, so the lower-numbered chain of an equal pair survives
      // this test.
      for (int j = k + 1; j < nconf; ++j) {
        if (w->dead[j]) continue;
        float d = 0, spread = 0;
        for (int i = 0; i < npar; ++i) {
          d += std::fabs(w->param_mean[j][i] - w->param_mean[k][i]);
          spread += w->param_sigma[j][i] + w->param_sigma[k][i];
        }
        spread *= 0.5f;
        // Two parameters whose means differ by 0.03 and 0.05 give d = 0.08. With all four sigmas
        // at 0.05 the spread is 0.1, so chain j dies. The cap of 0.2 stops widely scattered chains
        // from passing as equal, and two chains with zero spread never do.
        if (std::min(0.2f, spread) > d) {
          w->dead[j] = true;
          out.both(format_line("(2(A,I3))", {" => Configuration #", j + 1,
                                             " dead, because it is equal to Configuration #", k + 1}));
        }
      }
      if (local && c.threshold > w->mean_cost[k] && !w->dead[k]) {
        out.both(format_line("(A,I3,A,F8.2)",
                             {" => Local Optimization of Configuration #", k + 1, "   Average Cost: ", w->mean_cost[k]}));
        // mean_cost is an average of costs, not the cost of the mean point. If the chain stands on
        // something cheaper than that average, the optimisation starts there instead.
        if (w->mean_cost[k] > w->current_cost[k]) {
          w->param_mean[k] = w->current[k];
          w->mean_cost[k] = w->current_cost[k];
        }
        optimise(k);
        out.both(format_line("(A,I3,A,F8.2)",
                             {" => Configuration #", k + 1,
                              " dead, because it has been locally optimized (cost < Threshold). Final cost: ",
                              w->mean_cost[k]}));
        if (w->mean_cost[k] < best_cost) take_optimised(k);
      }
    }

    log_values.assign({t, best_cost});
    // Temperature, best cost and at most 29 parameters make up to 31 values per record, the same
    // ceiling as in the single-chain run.
    log_values.insert(log_values.end(), s.config.begin(), s.config.begin() + std::min(npar, 29));
    log.append(nt, log_values);

    // Limited to the first nconf marks: the unused slots stay false and would keep the run from
    // ever converging.
    if (std::all_of(w->dead.begin(), w->dead.begin() + nconf, [](bool d) { return d; })) {
      out.both(" => Convergence reached, look the list of configurations");
      break;
    }
    if (c.nalgor == 0 || c.nalgor == 1) {
      // Corana's rule, configuration after configuration: the visit stops at
      // the first one whose steps are all small against its mean values.
      for (int k = 0; k < nconf; ++k) {
        if (w->dead[k]) continue;
        bool small = true;
        for (int i = 0; i < npar; ++i)
          small = small && s.step[k][i] <= std::fabs(w->param_mean[k][i] * c.accept * 0.01f);
        if (small) break;
        for (int i = 0; i < npar; ++i) {
          float& step = s.step[k][i];
          // Each chain adapts its own steps: a ratio of 0.8 doubles a step, 0.2 halves it, and 0.4
          // to 0.6 leaves it alone.
          const float a = static_cast<float>(w->accepted_count[k][i]) / static_cast<float>(ncyc);
          if (a > 0.6f)
            step = step * (1.0f + step_factor[i] * (a - 0.6f) / 0.4f);
          else if (a < 0.4f)
            step = step / (1.0f + step_factor[i] * (0.4f - a) / 0.4f);
          step = std::min(step, s.high[i] - s.low[i]);
        }
      }
    }
    // Done for each nalgor, since moves are counted with constant steps too.
    for (auto& counts : w->accepted_count) counts.fill(0);
    // Must follow the judgement, which needs the average of the earlier temperatures without the
    // present mean.
    for (int k = 0; k < nconf; ++k) w->recent_cost_sum[k] = fourth ? 0.0f : w->recent_cost_sum[k] + w->mean_cost[k];
  }

  // Leaves the cost routine on the best point. The value is reported only; the record has costs
  // per chain but no field for the best one.
  cost_function(std::span<const float>(s.config), best_cost);
  out.to_console("");
  out.to_console(best_heading);
  out.to_listing("");
  out.to_listing("     " + std::string(best_heading));
  out.to_listing("");
  out.to_listing("");
  if (local)
    out.both(format_line("(A,F16.4,A,I2)", {" -> Best Solution Cost (before eventual local optimization) = ", best_cost,
                                            " :: from configuration: ", best_conf + 1}));
  else
    out.both(format_line("(A,F16.4,A)",
                         {" -> Best Solution Cost (before eventual local optimization)= ", best_cost, " :: "}));
  out.both(" -> Configuration parameters :");
  out.to_listing("");
  // With local optimisation the sigmas are those saved with the best chain; otherwise they are
  // that chain's figures from the last temperature.
  write_best_configuration(out, npar, s.par_name, s.config, local ? s.sigma : w->param_sigma[best_conf]);
}

}  // namespace

// Stagnant chains are dropped where they stand, without local optimisation.
void SimAnneal_MultiConf(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                         Anneal_Multi_State_Type& state, int listing, std::optional<std::string_view> log_name,
                         const std::optional<Anneal_Scene>& scene) {
  anneal_configurations(cost_function, conditions, state, listing, log_name, scene, false);
}

// Chains that stagnate or fall below the threshold are optimised before they are dropped, and the
// result replaces the best point if it is cheaper.
void SimAnneal_MultiConf_LocOpt(const Cost_Function_Callback& cost_function, Anneal_Conditions_Type& conditions,
                                Anneal_Multi_State_Type& state, int listing, std::optional<std::string_view> log_name,
                                const std::optional<Anneal_Scene>& scene) {
  anneal_configurations(cost_function, conditions, state, listing, log_name, scene, true);
}

}  // namespace qv::annealing
