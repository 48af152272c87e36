// Markers drawn into a 1200 x 800 window pane, 10^4 a run at scattered
// sub-pixel positions: stamped from the cache of pre-drawn pictures (what
// raster targets get) against drawn in place with cairo (what vector hard
// copies get), for a one-colour outline, a filled and a two-colour symbol.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/paint.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"

namespace {

void BM_Markers(benchmark::State& state) {
  const int symbol = static_cast<int>(state.range(0));
  const bool stamped = state.range(1) != 0;
  constexpr int n = 10000;
  qv::guikit_session::test::Harness h;
  qv::guikit::open_main_window("markers", 1200, 800, 0);
  qv::guikit::select_window(qv::guikit::Main_Window);
  qv::guikit::set_graphics_units(0, 0, 1, 1);
  qv::guikit::set_colour(0x2080E0);
  std::vector<double> x(n), y(n);
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int i = 0; i < n; ++i) x[i] = next(), y[i] = next();
  qv::guikit::detail::set_marker_stamps(stamped);
  for (auto _ : state) {
    state.PauseTiming();
    qv::guikit::clear_target();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) qv::guikit::draw_marker(x[i], y[i], symbol);
  }
  qv::guikit::detail::set_marker_stamps(true);
  state.counters["us_per_marker"] =
      benchmark::Counter(static_cast<double>(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

}  // namespace

// Arguments: the symbol (2 plus, 9 filled circle, 221 two-colour circle)
// and 1 stamped, 0 drawn in place.
BENCHMARK(BM_Markers)
    ->ArgsProduct({{2, 9, 221}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
