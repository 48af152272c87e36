// The five-point filter and the Fourier window filter (window 10 points)
// on 10^4, 10^5 and 10^6 points, and the sum of 100 profiles of 10^4
// points. Each filter iteration starts again from the same intensities
// (their copy is timed too, as scipy and numpy return a new array); the sum
// makes its new profile each time (the copy of the first profile and the
// additions), without variances, in two cases: BM_Sum_Profiles repeats the
// sum of unchanged profiles, whose grids the first call found equal, so
// later calls only add; BM_Sum_Profiles_Grids_Compared writes to every
// profile before each call (a mutable access, which forgets what was known
// of its grid), so every call compares the 99 grids with the first one as
// the first call does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "plotter/pattern_operations/profile_arithmetic.h"
#include "plotter/pattern_operations/smoothing.h"
#include "plotter/plot_state/profile_list.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;

// The same intensities as compare_scipy.py: a background, a slow wave and
// a repeating ripple.
std::vector<float> intensities(int n, int shift = 0) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    y[static_cast<std::size_t>(i)] = 1000.0f + 300.0f * std::sin(0.001f * static_cast<float>(i)) +
                                     static_cast<float>((i * 37 + shift) % 101);
  return y;
}

void BM_Smooth_SG5(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> y0 = intensities(n);
  std::vector<float> y(y0.size());
  for (auto _ : state) {
    y = y0;
    po::Smooth_SG5(y);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Smooth_SG5)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Fourier_Smoothing_Filter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> y0 = intensities(n);
  std::vector<float> y(y0.size());
  for (auto _ : state) {
    y = y0;
    po::Fourier_Smoothing_Filter(y, n, 10.0f);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Fourier_Smoothing_Filter)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

enum class Grids { Known, Compared, Noted_On_Loading };

void sum_profiles(benchmark::State& state, Grids grids) {
  const int m = 100, n = static_cast<int>(state.range(0));
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = 5.0f + 0.01f * static_cast<float>(i);
  ps::nperfiles = 0;
  std::vector<int> selection;
  for (int k = 1; k <= m; ++k) {
    auto& p = ps::Profile_Pattern(k);
    p = ps::Diffraction_Pattern_Type{};
    p.npts = n;
    p.x = x;
    p.y = intensities(n, k);
    p.has_x = p.has_y = true;
    ps::Profile_Info(k).origin = "DATA";
    selection.push_back(k);
  }
  for (auto _ : state) {
    ps::nperfiles = m;
    // What the open commands do once the profiles are in is part of the
    // loading, and timed apart (BM_Note_Equal_Neighbour_Grids).
    if (grids == Grids::Noted_On_Loading) state.PauseTiming();
    if (grids != Grids::Known)
      for (int k = 1; k <= m; ++k) benchmark::DoNotOptimize(ps::Profile_Pattern(k).npts);
    if (grids == Grids::Noted_On_Loading) {
      ps::Profile_Pattern.note_equal_neighbour_grids(m);
      state.ResumeTiming();
    }
    bool error = true;
    std::string message;
    po::Sum_Average_Selected(0, selection, error, message);
    if (error) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(ps::Profile_Pattern.read(m + 1).y.data());
  }
  ps::nperfiles = 0;
}

void BM_Sum_Profiles(benchmark::State& state) { sum_profiles(state, Grids::Known); }
void BM_Sum_Profiles_Grids_Compared(benchmark::State& state) { sum_profiles(state, Grids::Compared); }
// The first sum after loading: the grids were compared by the open command.
void BM_Sum_Profiles_Noted_On_Loading(benchmark::State& state) { sum_profiles(state, Grids::Noted_On_Loading); }

// That comparison alone, on profiles just written (100 grids of n points).
void BM_Note_Equal_Neighbour_Grids(benchmark::State& state) {
  const int m = 100, n = static_cast<int>(state.range(0));
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = 5.0f + 0.01f * static_cast<float>(i);
  for (int k = 1; k <= m; ++k) ps::Profile_Pattern(k).x = x;
  for (auto _ : state) {
    for (int k = 1; k <= m; ++k) benchmark::DoNotOptimize(ps::Profile_Pattern(k).npts);
    ps::Profile_Pattern.note_equal_neighbour_grids(m);
    benchmark::DoNotOptimize(ps::Profile_Pattern.grids_known_equal(1, m));
  }
}
BENCHMARK(BM_Note_Equal_Neighbour_Grids)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sum_Profiles)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sum_Profiles_Grids_Compared)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sum_Profiles_Noted_On_Loading)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
