#include "optimiser/annealing/local_optimise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "optimiser/annealing/anneal_state.h"
#include "platform/runtime/uniform_random.h"

namespace qv::annealing {

namespace {
constexpr int pool_columns = 100;
constexpr int max_trials = 10000;
// A cost that improves at every trial (one that is not a function of the
// values alone) would never meet the test above, which follows a failed
// trial only: the improvement run also ends past this many trials.
constexpr int runaway_trials = 100 * max_trials;
constexpr float small = 1e-5f;

// c improves on `best`: a finite cost below it (any finite cost improves on a
// best that is not finite).
bool improves(float c, float best) { return std::isfinite(c) && (c < best || !std::isfinite(best)); }
}  // namespace

void Local_Optimise_Config(const Cost_Function_Callback& cost_function, int npar, Anneal_Values& values,
                           float& cost, const Anneal_Values& low, const Anneal_Values& high,
                           const Anneal_Codes& bcond) {
  cost_function(std::span<const float>(values), cost);
  npar = std::min(npar, Max_Anneal_Params);
  if (npar < 1) return;
  const auto n = static_cast<std::size_t>(npar);
  float step_length = 0.001f;
  float last_gain = 1.0f;
  int trial_count = 0;
  int fail_count = 0;
  // pool[i * 100 + m]: deviate m of parameter i, drawn with m running fastest.
  std::vector<float> pool(n * pool_columns);
  std::vector<float> direction(n), trial(n);

  auto evaluate = [&](float length) {
    for (std::size_t i = 0; i < n; ++i) trial[i] = values[i] + length * direction[i];
    Apply_Anneal_Boundaries(npar, trial, low, high, bcond);
    float c = 0;
    cost_function(std::span<const float>(trial), c);
    ++trial_count;
    return c;
  };

  for (;;) {
    for (float& r : pool) r = runtime::Random_Uniform();
    for (int m = 0; m < pool_columns; ++m) {
      float q = 0;
      for (std::size_t i = 0; i < n; ++i) {
        direction[i] = pool[i * pool_columns + m] - 0.5f;
        q += direction[i] * direction[i];
      }
      if (q <= 0) continue;
      const float norm = std::sqrt(q);
      for (float& d : direction) d /= norm;

      // Forward, then backward (the sign of the step stays turned).
      float c = evaluate(step_length);
      bool improved = improves(c, cost);
      if (!improved) {
        if (trial_count > max_trials) return;
        step_length = -step_length;
        c = evaluate(step_length);
        improved = improves(c, cost);
        if (!improved && trial_count > max_trials) return;
      }
      if (!improved) {
        if (++fail_count >= 2) {
          step_length *= 0.5f;
          if (last_gain < small || std::fabs(step_length) < small) return;
          fail_count = 0;
        }
        continue;
      }
      // The improvement run along this direction.
      do {
        std::copy(trial.begin(), trial.end(), values.begin());
        last_gain = std::isfinite(cost) ? (cost - c) / std::fabs(c) : 1.0f;
        cost = c;
        step_length *= 2.0f;
        c = evaluate(step_length);
      } while (improves(c, cost) && trial_count <= runaway_trials);
      if (improves(c, cost)) {  // a runaway: keep the last improvement and stop
        std::copy(trial.begin(), trial.end(), values.begin());
        cost = c;
        return;
      }
      if (trial_count > max_trials) return;
      step_length = std::fabs(0.5f * step_length);
    }
  }
}

}  // namespace qv::annealing
