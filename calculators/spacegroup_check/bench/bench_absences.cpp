// The absence test over the 247 orthorhombic settings (each group built
// from its Hall symbol, then every reflection tested) for 10^2, 10^3 and
// 10^4 reflections. The reflections are those of compare_cctbx.py: indices
// from a fixed linear congruential sequence in -12..12, all good and weak,
// so that no setting stops early.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "library/spacegroups/settings_table.h"

namespace {

namespace sc = qv::spacegroup_check;

// The same sequence as compare_cctbx.py.
void fill(int n) {
  auto& t = sc::Check_Reflection_Table;
  t.allocate(n + 1);
  std::uint32_t x = 12345;
  const auto next = [&] {
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 16) % 25u) - 12;
  };
  for (int i = 1; i <= n; ++i) {
    const auto r = static_cast<std::size_t>(i);
    t.h[r] = next();
    t.k[r] = next();
    t.l[r] = next();
    t.intensity[r] = 1.0f;
    t.sigma[r] = 0.1f;
    t.good[r] = 1;
  }
  t.n = n;
  t.max_intensity = 100.0f;
}

void BM_OrthorhombicAbsences(benchmark::State& state) {
  qv::sg_tables::Fill_Setting_Table();
  const int n = static_cast<int>(state.range(0));
  fill(n);
  auto& s = sc::Check_Settings;
  s = {};
  s.threshold = 3.0f;  // above every intensity: nothing rejects
  for (auto _ : state) {
    sc::Test_Group_Absences(163, 409);
    benchmark::DoNotOptimize(sc::Accepted_Group_List.data());
  }
  state.counters["per_setting_reflection_ns"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 247.0 * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OrthorhombicAbsences)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
