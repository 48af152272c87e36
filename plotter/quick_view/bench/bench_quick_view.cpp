// The drawing of the quick view (observed markers and line, calculated and
// difference lines, 10^3 reflection ticks, frame, title and scales) into
// its 400 x 300 window for profiles of 10^4, 10^5 and 10^6 points. The
// profiles are those of compare_matplotlib.py: the points
//   x_j = 10 + 110 j / (n - 1),
//   y_j = 100 + 5000 exp(-((x_j - 30) / 0.4)^2) + 3000 exp(-((x_j - 75) / 0.8)^2) + 50 sin(3 x_j),
//   c_j = y_j - 20 sin(7 x_j),
// and 10^3 reflections at 10.05 + 0.1099 r over two phases.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/quick_view/quick_view.h"
#include "plotter/quick_view/resources.h"

namespace {

namespace ps = qv::plot_state;
namespace qvw = qv::quick_view;

void make_profile(int n) {
  auto& p = qvw::Quick_View.pattern;
  auto& info = qvw::Quick_View.info;
  p = {};
  info = {};
  p.npts = n;
  p.x.resize(static_cast<std::size_t>(n));
  p.y.resize(static_cast<std::size_t>(n));
  p.y_calc.resize(static_cast<std::size_t>(n));
  p.ymin = 1e30f;
  p.ymax = -1e30f;
  for (int j = 0; j < n; ++j) {
    const double x = 10.0 + 110.0 * j / (n - 1), a = (x - 30.0) / 0.4, b = (x - 75.0) / 0.8;
    const double y = 100.0 + 5000.0 * std::exp(-a * a) + 3000.0 * std::exp(-b * b) + 50.0 * std::sin(3.0 * x);
    p.x[static_cast<std::size_t>(j)] = static_cast<float>(x);
    p.y[static_cast<std::size_t>(j)] = static_cast<float>(y);
    p.y_calc[static_cast<std::size_t>(j)] = static_cast<float>(y - 20.0 * std::sin(7.0 * x));
    p.ymin = std::min(p.ymin, static_cast<float>(y));
    p.ymax = std::max(p.ymax, static_cast<float>(y));
  }
  p.has_x = p.has_y = p.has_y_calc = true;
  p.xmin = 10;
  p.xmax = 120;
  p.scat_var = "2theta";
  p.title = "benchmark profile";
  info.origin = "PRF";
  info.n_refl = 1000;
  for (int r = 0; r < 1000; ++r) {
    info.refl_pos.push_back(static_cast<float>(10.05 + 0.1099 * r));
    info.refl_phase.push_back(1 + r % 2);
  }
}

void BM_Draw_Quick_View(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qv::guikit_session::test::Harness h(quick_view_resources());
  qv::guikit::open_main_window("Serapont-2006", 800, 500);
  qvw::Open_Quick_View_Window();
  make_profile(n);
  const auto& p = qvw::Quick_View.pattern;
  const float lo = p.ymin - 0.2f * (p.ymax - p.ymin);
  for (auto _ : state) qvw::Draw_Quick_View(p.xmin, p.xmax, lo, p.ymax);
  ps::QuickView_Window = -1;
  ps::QuickView_Bitmap = 0;
}

}  // namespace

BENCHMARK(BM_Draw_Quick_View)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
