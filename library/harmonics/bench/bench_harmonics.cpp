// The per-reflection evaluations of the form-factor models: real, density
// and cubic harmonics, spherical Bessel functions and the Slater-Bessel
// integral, over a fixed set of directions and arguments.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "library/harmonics/harmonics.h"

using namespace qv;
using namespace qv::harmonics;

namespace {

// The vectors have length 2, not 1, so the harmonics are timed on unnormalised input. The fixed
// angle steps give the same 256 directions in each run, which keeps timings comparable.
std::vector<Vector3> directions() {
  std::vector<Vector3> v;
  for (int i = 0; i < 256; ++i) {
    const float t = 0.37f * i, p = 1.13f * i;
    v.push_back({std::sin(t) * std::cos(p) * 2.0f, std::sin(t) * std::sin(p) * 2.0f, std::cos(t) * 2.0f});
  }
  return v;
}

void BM_Real_Harmonics_L10(benchmark::State& state) {
  // Built before the timed loop, so that the trigonometry does not count.
  const auto dirs = directions();
  for (auto _ : state) {
    float s = 0;
    for (const auto& d : dirs)
      for (int m = 0; m <= 10; ++m) s += Calc_Real_Harmonic(10, m, 1, d);
    // Without a use of the sum the compiler could drop the evaluations.
    benchmark::DoNotOptimize(s);
  }
  // One item is one harmonic: 256 directions times the 11 values of m from 0 to 10. The factor
  // must follow the loop bounds if they change.
  state.SetItemsProcessed(state.iterations() * 256 * 11);
}
BENCHMARK(BM_Real_Harmonics_L10);

void BM_Density_Harmonics_L4(benchmark::State& state) {
  const auto dirs = directions();
  for (auto _ : state) {
    float s = 0;
    for (const auto& d : dirs)
      for (int m = 0; m <= 4; ++m) s += Calc_Density_Harmonic(4, m, -1, d);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 256 * 5);
}
BENCHMARK(BM_Density_Harmonics_L4);

void BM_Cubic_Harmonic(benchmark::State& state) {
  // The order comes from the Arg values at registration: 4, 10 and 20.
  const int l = static_cast<int>(state.range(0));
  const auto dirs = directions();
  for (auto _ : state) {
    float s = 0;
    for (const auto& d : dirs) s += Calc_Cubic_Harmonic(l, 1, d);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_Cubic_Harmonic)->Arg(4)->Arg(10)->Arg(20);

void BM_Spherical_Bessel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Orders 0 to n need n + 1 entries. The buffers are reused, so allocation stays out of the
  // timing.
  std::vector<double> sj(static_cast<std::size_t>(n) + 1), dj(static_cast<std::size_t>(n) + 1);
  for (auto _ : state) {
    double s = 0;
    for (int i = 1; i <= 64; ++i) {
      int nm = 0;
      Calc_Spherical_Bessel(n, 0.4 * i, nm, sj, dj);
      // The index comes back from the call in nm and must stay within the n + 1 entries.
      s += sj[static_cast<std::size_t>(nm)];
    }
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_Spherical_Bessel)->Arg(6)->Arg(20);

void BM_Slater_Bessel(benchmark::State& state) {
  for (auto _ : state) {
    float s = 0;
    // Arguments run from 0.2 to 12.8, with six values of l at each, giving 384 integrals per
    // iteration.
    for (int i = 1; i <= 64; ++i)
      for (int l = 0; l <= 5; ++l) s += Calc_Slater_Bessel_Integral(4, l, 3.0f, 0.2f * i);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 64 * 6);
}
BENCHMARK(BM_Slater_Bessel);

}  // namespace
