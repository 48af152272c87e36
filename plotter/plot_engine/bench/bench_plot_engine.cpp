// The drawing of 1, 10 and 100 profiles of 10^4 points and of one profile
// of 10^6 points (markers and lines) into the 1200 x 800 main window, and
// the sort of 2000 profiles of 10^4 points, with the allocations it makes.
// The profiles are those of compare_matplotlib.py: profile k has the points
// x_j = 10 + 110 j / (n - 1) and
//   y_j = 100 + 20 k + 5000 exp(-((x_j - 30 - 0.3 k) / 0.4)^2) + 3000 exp(-((x_j - 75) / 0.8)^2) + 50 sin(3 x_j).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/guikit_session/harness.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_state/plot_state.h"

// Every allocation of the program, counted. g++ sees free() beside
// operator new and warns; both sides are ours.
static std::atomic<long> allocations{0};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace ps = qv::plot_state;

void fill_profile(int k, int n) {
  auto& p = ps::Profile_Pattern(k);
  p = ps::Diffraction_Pattern_Type{};
  p.scat_var = "2theta";
  p.npts = n;
  p.x.resize(static_cast<std::size_t>(n));
  p.y.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double x = 10.0 + 110.0 * j / (n - 1);
    const double a = (x - 30.0 - 0.3 * k) / 0.4, b = (x - 75.0) / 0.8;
    p.x[static_cast<std::size_t>(j)] = static_cast<float>(x);
    p.y[static_cast<std::size_t>(j)] =
        static_cast<float>(100.0 + 20.0 * k + 5000.0 * std::exp(-a * a) + 3000.0 * std::exp(-b * b) + 50.0 * std::sin(3.0 * x));
  }
  p.has_x = p.has_y = true;
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  p.ymin = p.ymax = p.y.front();
  for (const float v : p.y) p.ymin = std::min(p.ymin, v), p.ymax = std::max(p.ymax, v);
  ps::Profile_Info(k) = ps::Profile_Info_Type{};
  ps::Profile_Info(k).profile_file = "profile.dat";
}

void BM_Draw(benchmark::State& state) {
  const int profiles = static_cast<int>(state.range(0)), points = static_cast<int>(state.range(1));
  ps::Reset_Plot_State();
  qv::guikit_session::test::Harness h(plot_engine_resources());
  qv::guikit::Main_Window_Options o;
  o.title = "Serapont-2006";
  o.width = 1200;
  o.height = 800;
  qv::guikit::open_main_window(o);
  for (int k = 1; k <= profiles; ++k) fill_profile(k, points);
  ps::nperfiles = profiles;
  qv::plot_engine::Plot_ReMake();  // the limits, and the mode
  const auto& L = ps::Plot_Limits;
  for (auto _ : state) qv::plot_engine::plot_graph2d(profiles, L.x_min, L.x_max, L.y_min, L.y_max);
  const double total = static_cast<double>(profiles) * points;
  state.counters["points"] = total;
  state.counters["ns_per_point"] =
      benchmark::Counter(total * static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ps::Reset_Plot_State();
}
BENCHMARK(BM_Draw)->Args({1, 10000})->Args({10, 10000})->Args({100, 10000})->Args({1, 1000000})->Unit(benchmark::kMillisecond)->UseRealTime();

// Ascending, then descending keys, each sort reversing the list: every
// slot moves in each sort.
void BM_Sort_2000(benchmark::State& state) {
  ps::Reset_Plot_State();
  constexpr int n = 2000;
  for (int k = 1; k <= n; ++k) fill_profile(k, 10000);
  ps::nperfiles = n;
  std::vector<float> key(n);
  long allocated = 0, comparisons = 0;
  int order = 1;
  for (auto _ : state) {
    for (int j = 0; j < n; ++j) key[static_cast<std::size_t>(j)] = static_cast<float>(order == 1 ? n - j : j);
    const long before = allocations.load();
    ps::Sort_Profile_List(order, key);
    allocated += allocations.load() - before;
    comparisons += static_cast<long>(n) * (n - 1);
    order = 3 - order;
  }
  state.counters["allocations"] = static_cast<double>(allocated);
  state.counters["ns_per_comparison"] =
      benchmark::Counter(static_cast<double>(comparisons) * 1e-9, benchmark::Counter::kAvgThreads | benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ps::Reset_Plot_State();
}
BENCHMARK(BM_Sort_2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
