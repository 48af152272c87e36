// The grid of 50, 200 and 1000 profiles of 5000 points built and drawn as
// the contour map of types 1 (lines) and 4 (smooth fill) into the 1200 x 800
// main window, and the surface of 200 profiles. The profiles are those of
// compare_series_matplotlib.py: profile k has x_j = 10 + 110 j / 4999 and
//   y_j = 100 + 5000 exp(-((x_j - 30 - 20 t) / 0.5)^2) + 3000 exp(-((x_j - 75) / (0.8 + t))^2),
// t = (k - 1) / (N - 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/guikit/main_window.h"
#include "platform/guikit_session/harness.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/plot_state.h"

namespace {

namespace ps = qv::plot_state;
namespace pe = qv::plot_engine;
constexpr int Points = 5000;

// Slots 1 to n are filled in place and nperfiles is set last. n must be at least 2, because t
// divides by n - 1.
void series(int n) {
  for (int k = 1; k <= n; ++k) {
    auto& p = ps::Profile_Pattern(k);
    // Replacing the whole slot first leaves nothing of an earlier run in the fields that are not
    // set below.
    p = ps::Diffraction_Pattern_Type{};
    p.scat_var = "2theta";
    p.npts = Points;
    p.x.resize(Points);
    p.y.resize(Points);
    const double t = (k - 1.0) / (n - 1.0);
    for (int j = 0; j < Points; ++j) {
      // 110.0 comes first, so the product and the quotient are doubles: j = 0 gives 10 and j =
      // 4999 gives 120.
      const double x = 10.0 + 110.0 * j / (Points - 1);
      // As t goes from 0 to 1, the first peak moves from 30 to 50, while the second stays at 75
      // and widens from 0.8 to 1.8.
      const double a = (x - 30.0 - 20.0 * t) / 0.5, b = (x - 75.0) / (0.8 + t);
      p.x[static_cast<std::size_t>(j)] = static_cast<float>(x);
      p.y[static_cast<std::size_t>(j)] = static_cast<float>(100.0 + 5000.0 * std::exp(-a * a) + 3000.0 * std::exp(-b * b));
    }
  }
  ps::nperfiles = n;
  ps::Present_XSpace = "2theta";
}

struct Window {
  // As a member, the harness is built before the constructor's body opens the main window.
  qv::guikit_session::test::Harness h{plot_engine_resources()};
  Window() {
    qv::guikit::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 1200;
    o.height = 800;
    qv::guikit::open_main_window(o);
  }
};

void BM_Grid_Contour(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  ps::Reset_Plot_State();
  Window w;
  series(n);
  ps::Plot_Preferences.contour2d.graph_type = type;
  ps::Plot_Preferences.contour2d.min_z_colour = ps::Rgb(0, 0, 255);
  ps::Plot_Preferences.contour2d.max_z_colour = ps::Rgb(255, 0, 0);
  ps::Plot_Mode = "graph2dcontour";
  for (auto _ : state) {
    bool failed = true;
    std::string message;
    // Building the grid and drawing it are both timed. The limits 9 and 121 leave one unit free on
    // either side of the data.
    pe::Build_Pattern_Grid(9.0f, 121.0f, 1, n, failed, message);
    if (failed) state.SkipWithError(message.c_str());
    pe::Plot_Graph2DContour(9.0f, 121.0f, 1, n);
  }
  const double cells = static_cast<double>(n) * Points;
  state.counters["cells"] = cells;
  // The rate divides by the elapsed seconds and the inversion turns it over, giving nanoseconds
  // per cell. For 50 profiles (250000 cells) at 1 ms an iteration: 2.5e-4 / 1e-3 = 0.25, inverted
  // 4 ns.
  state.counters["ns_per_cell"] = benchmark::Counter(cells * static_cast<double>(state.iterations()) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ps::Reset_Plot_State();
}
BENCHMARK(BM_Grid_Contour)
    ->Args({1, 50})->Args({1, 200})->Args({1, 1000})
    ->Args({4, 50})->Args({4, 200})->Args({4, 1000})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Surface(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ps::Reset_Plot_State();
  Window w;
  series(n);
  bool failed = true;
  std::string message;
  pe::Build_Pattern_Grid(9.0f, 121.0f, 1, n, failed, message);
  if (failed) state.SkipWithError(message.c_str());
  // The grid is built once before the loop, so only the drawing is timed.
  for (auto _ : state) pe::Plot_Graph3DSurf(30.0f, 22.0f);
  ps::Reset_Plot_State();
}
BENCHMARK(BM_Surface)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
