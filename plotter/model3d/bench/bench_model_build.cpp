// The build of the 3-D model of a pattern grid, NX x NP values: the
// vertices, the (NX - 1)(NP - 1) facets, the rods, the texts. The counter
// ns_per_vertex is the time of one build over NX NP.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/guikit_session/harness.h"
#include "plotter/model3d/model_build.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/profile_list.h"

namespace {

namespace ps = qv::plot_state;

// Two Gaussian peaks drifting along the series.
void fill_grid(int nx, int np) {
  auto& g = ps::Pattern_Grid;
  g.nx = nx;
  g.ny = np;
  g.grid_x.resize(nx);
  g.grid_y.resize(np);
  g.grid_z.resize(static_cast<std::size_t>(nx) * np);
  for (int i = 0; i < nx; ++i) g.grid_x[i] = 10.0f + 0.02f * i;
  for (int j = 0; j < np; ++j) g.grid_y[j] = static_cast<float>(j + 1);
  for (int j = 0; j < np; ++j)
    for (int i = 0; i < nx; ++i) {
      const double t = static_cast<double>(i) / (nx - 1), s = static_cast<double>(j) / (np - 1);
      g.grid_z[static_cast<std::size_t>(j) * nx + i] = static_cast<float>(
          100 * std::exp(-std::pow((t - 0.3 - 0.1 * s) / 0.03, 2)) + 60 * std::exp(-std::pow((t - 0.7) / 0.05, 2)));
    }
  g.grid_x_legend = "2Theta";
  g.grid_y_legend = "Patterns";
  ps::nperfiles = np;
}

void BM_Build_Model3D(benchmark::State& state) {
  qv::guikit_session::test::Harness h;
  const int nx = static_cast<int>(state.range(0)), np = static_cast<int>(state.range(1));
  fill_grid(nx, np);
  for (auto _ : state) benchmark::DoNotOptimize(qv::model3d::Build_Model3D());
  const double n = static_cast<double>(nx) * np;
  state.counters["ns_per_vertex"] = benchmark::Counter(n * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Build_Model3D)->Args({10, 4})->Args({100, 40})->Args({1000, 400})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
