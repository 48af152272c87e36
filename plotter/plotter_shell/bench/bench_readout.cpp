// The reflection read-out of a cursor move: the PRF search (within 2 % of a
// 40-degree window, in the tick band) and the generator search (within 1 %,
// below the stick) over 10^3 to 10^5 reflections spread over 10..150
// degrees, the cursor stepping over 64 places of the window.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plotter_shell/mouse.h"

namespace ps = qv::plot_state;
namespace sh = qv::plotter_shell;

namespace {

// The same positions as compare_numpy.py: a linear congruential sequence.
std::vector<float> positions(int n) {
  std::vector<float> p(static_cast<std::size_t>(n));
  std::uint32_t s = 12345;
  for (auto& v : p) {
    s = s * 1103515245u + 12345u;
    v = 10.0f + 140.0f * static_cast<float>((s >> 8) & 0xFFFFFF) / 16777216.0f;
  }
  return p;
}

float cursor(int k) { return 20.0f + 40.0f * static_cast<float>(k % 64) / 64.0f; }

void setup(int n) {
  auto& L = ps::Plot_Limits;
  L.x_min = 20;
  L.x_max = 60;
  L.y_min = 0;
  L.y_max = 1000;
  L.nphases_prf = 1;
  L.tick_band_bottom = -100;
  L.tick_top[0] = 20;
  L.tick_bottom[0] = 0;
  ps::nperfiles = 1;
  ps::ProfilePRFactive = 1;
  auto& info = ps::Profile_Info(1);
  info.refl_pos = positions(n);
  info.n_refl = n;
  auto& gen = ps::HKLGen_Reflection_List;
  gen.hklgen_refl.assign(static_cast<std::size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    gen.hklgen_refl[static_cast<std::size_t>(i)].position = info.refl_pos[static_cast<std::size_t>(i)];
    gen.hklgen_refl[static_cast<std::size_t>(i)].height = 500;
  }
  gen.hklgen_count = n;
}

void BM_Search_PRF_Refl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  setup(n);
  sh::Readout_List found;
  bool show = false, refresh = false;
  int k = 0;
  for (auto _ : state) {
    sh::Search_PRF_Refl(cursor(k++), -90.0f, found, show, refresh);
    benchmark::DoNotOptimize(found.count);
  }
  state.counters["reflections"] = n;
}

void BM_Search_HKLGen_Refl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  setup(n);
  sh::Readout_List found;
  bool show = false, refresh = false;
  int k = 0;
  for (auto _ : state) {
    sh::Search_HKLGen_Refl(cursor(k++), 300.0f, found, show, refresh);
    benchmark::DoNotOptimize(found.count);
  }
  state.counters["reflections"] = n;
}

}  // namespace

BENCHMARK(BM_Search_PRF_Refl)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Search_HKLGen_Refl)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
