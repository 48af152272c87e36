// Time per trial of Simanneal_Gen and of Local_Optimise_Config on the sum of
// squares over [-1, 1]^n, n = 2, 10 and 40, with 10^3, 10^4 and 10^5 trials
// per run. The conditions never end a run early (threshold below every cost,
// an acceptance floor no temperature reaches), so the trials are exactly
// n * 25 * num_temps; the temperature falls from 5 to 0.05 in each run. The console and the listing go to memory units that
// are emptied between runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "optimiser/annealing/annealing.h"
#include "platform/runtime/units.h"

namespace {

using namespace qv;
using namespace qv::annealing;

constexpr int listing_unit = 41;
constexpr int cycles = 25;

void sum_of_squares(std::span<const float> v, float& cost, int n) {
  float s = 0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  cost = s;
}

Anneal_State_Type bench_state(int n) {
  std::vector<int> bcond(n, 0);
  std::vector<float> bounds, values(n, 0.5f);
  std::vector<Vector_Name_Text> names(n, Vector_Name_Text("x"));
  for (int i = 0; i < n; ++i) bounds.insert(bounds.end(), {-1.0f, 1.0f, 0.5f});
  Anneal_State_Type s;
  Set_Anneal_State(n, bcond, lib::Matrix_View<const float>(bounds.data(), 3, n), names, values, s);
  return s;
}

void fresh_outputs() {
  runtime::Close_Unit(6);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Close_Unit(listing_unit);
  runtime::Connect_Unit_To_Memory(listing_unit);
}

void BM_Simanneal_Gen(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  const int wanted = static_cast<int>(st.range(1));
  const int temps = std::max(1, wanted / (n * cycles));
  // From 5 down to 0.05 in every run, whatever its length, so that the mix of
  // accepted and rejected trials is the same (and T never reaches the
  // subnormal range, where every division would slow down).
  const float anneal = temps > 1 ? static_cast<float>(std::pow(0.01, 1.0 / (temps - 1))) : 0.9f;
  std::int64_t trials = 0;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) {
    ++trials;
    sum_of_squares(v, c, n);
  };
  std::int64_t runs = 0;
  for (auto _ : st) {
    st.PauseTiming();
    fresh_outputs();
    Anneal_State_Type s = bench_state(n);
    Anneal_Conditions_Type c;
    c.T_ini = 5;
    c.anneal = anneal;
    c.num_temps = temps;
    c.nm_cycl = cycles;
    c.accept = 1e-6f;
    c.threshold = -1;
    c.seed = 7;
    st.ResumeTiming();
    Simanneal_Gen(f, c, s, listing_unit);
    benchmark::DoNotOptimize(s.cost);
    ++runs;
  }
  trials -= 2 * runs;  // the first and the last evaluation of each run are no trials
  st.counters["trials"] = static_cast<double>(trials) / static_cast<double>(runs);
  st.counters["npar"] = n;
}

void BM_Local_Optimise_Config(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  std::int64_t trials = 0;
  const Cost_Function_Callback f = [&](std::span<const float> v, float& c) {
    ++trials;
    sum_of_squares(v, c, n);
  };
  const Anneal_State_Type s = bench_state(n);
  const int seed[] = {7};
  Seed_Anneal_Random(seed);
  std::int64_t runs = 0;
  for (auto _ : st) {
    Anneal_Values x = s.state;
    float cost = 0;
    Local_Optimise_Config(f, n, x, cost, s.low, s.high, s.bcond);
    benchmark::DoNotOptimize(cost);
    ++runs;
  }
  trials -= runs;  // the first evaluation of each call
  st.counters["trials"] = static_cast<double>(trials) / static_cast<double>(runs);
  st.counters["npar"] = n;
}

BENCHMARK(BM_Simanneal_Gen)
    ->ArgsProduct({{2, 10, 40}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Local_Optimise_Config)->Arg(2)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
