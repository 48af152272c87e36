// Cost per call of the peak-shape kernels: the constant-wavelength peak at
// the four typical orders with its set-up reused (cache hit, the profile
// loop's case) and remade on every call (cache miss), the time-of-flight
// shapes with the Lorentzian part off and on, and e^z·E1(z) per branch.
#include <benchmark/benchmark.h>

#include <complex>

#include "library/peaks/cw_peak_shapes.h"
#include "library/peaks/erfc_e1.h"
#include "library/peaks/peak_shapes_state.h"
#include "library/peaks/tof_peak_shapes.h"

using namespace qv;

namespace {

struct Cw_Case {
  float tth0, s, d;
};
// Whole-range orders 6, 40, 150 and 1000 (nodes used: 12, 46, 140, 1150).
constexpr Cw_Case cw_cases[] = {{70, 0.005f, 0.01f}, {45, 0.01f, 0.02f}, {20, 0.01f, 0.03f}, {5, 0.02f, 0.04f}};

void report_nodes(benchmark::State& state) {
  state.counters["order"] = peaks::Peak_Shapes.Asym_Setup_Cache.n;
  state.counters["nodes"] = peaks::Peak_Shapes.Asym_Setup_Cache.n_nodes;
}

void BM_AsymPVPeak_CacheHit(benchmark::State& state) {
  const Cw_Case c = cw_cases[state.range(0)];
  float d0, dh, de, ds, dd, p;
  int i = 0;
  for (auto _ : state) {
    const float tth = c.tth0 - 0.3f + 0.001f * (i++ % 400);
    peaks::Asym_PV_Peak(0.4f, 0.08f, c.s, c.d, tth, c.tth0, d0, dh, de, ds, dd, p, true, false);
    benchmark::DoNotOptimize(p);
  }
  report_nodes(state);
}
BENCHMARK(BM_AsymPVPeak_CacheHit)->DenseRange(0, 3);

void BM_AsymPVPeak_CacheMiss(benchmark::State& state) {
  const Cw_Case c = cw_cases[state.range(0)];
  float d0, dh, de, ds, dd, p;
  int i = 0;
  for (auto _ : state) {
    // Two peaks 1e-4° apart in turn: every call remakes the set-up.
    const float tth0 = c.tth0 + ((i++ & 1) ? 1e-4f : 0.0f);
    peaks::Asym_PV_Peak(0.4f, 0.08f, c.s, c.d, c.tth0 - 0.01f, tth0, d0, dh, de, ds, dd, p, true, false);
    benchmark::DoNotOptimize(p);
  }
  report_nodes(state);
}
BENCHMARK(BM_AsymPVPeak_CacheMiss)->DenseRange(0, 3);

void BM_AsymPVPeak_Plain(benchmark::State& state) {
  float d0, dh, de, ds, dd, p;
  int i = 0;
  for (auto _ : state) {
    const float tth = 19.7f + 0.001f * (i++ % 600);
    peaks::Asym_PV_Peak(0.4f, 0.08f, 0.01f, 0.03f, tth, 20, d0, dh, de, ds, dd, p, false, false);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_AsymPVPeak_Plain);

void BM_TofExpPvPeak(benchmark::State& state) {
  peaks::Peak_Shapes.Tof_Lorentz_Active = state.range(0) != 0;
  float v, rec[6];
  int i = 0;
  for (auto _ : state) {
    const float dt = -20.0f + 0.1f * (i++ % 600);
    peaks::Tof_Exp_Pv_Peak(dt, 0.5f, 0.05f, 6.0f, 0.3f, v, rec);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(rec);
  }
}
BENCHMARK(BM_TofExpPvPeak)->Arg(0)->Arg(1)->ArgNames({"lorentz"});

void BM_TofModeratorPeak(benchmark::State& state) {
  peaks::Peak_Shapes.Tof_Lorentz_Active = state.range(0) != 0;
  float v, rec[7];
  int i = 0;
  for (auto _ : state) {
    const float dt = -20.0f + 0.1f * (i++ % 600);
    peaks::Tof_Moderator_Peak(dt, 2.0f, 0.5f, 0.05f, 6.0f, 0.3f, 30.0f, 1.0f, v, rec);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(rec);
  }
}
BENCHMARK(BM_TofModeratorPeak)->Arg(0)->Arg(1)->ArgNames({"lorentz"});

void BM_TofExpGaussPeak(benchmark::State& state) {
  float v, rec[5];
  int i = 0;
  for (auto _ : state) {
    const float dt = -20.0f + 0.1f * (i++ % 600);
    peaks::Tof_Exp_Gauss_Peak(dt, 0.5f, 0.05f, 6.5f, v, rec);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(rec);
  }
}
BENCHMARK(BM_TofExpGaussPeak);

void BM_ComplexExpIntegral(benchmark::State& state) {
  // 0: series (|z| < 2); 1 and 2: Taylor lattice, next to the negative
  // real axis and to the right of 0; 3: continued fraction (Re z >= 8);
  // 4: continued fraction left of -40.
  const std::complex<double> zs[] = {{1.0, 0.8}, {-12.3, 0.2}, {3.1, 1.0}, {15.0, 3.0}, {-45.0, 1.0}};
  const std::complex<double> z = zs[state.range(0)];
  std::complex<double> f;
  for (auto _ : state) {
    peaks::Complex_Exp_Integral(f, z);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_ComplexExpIntegral)->DenseRange(0, 4);

}  // namespace
