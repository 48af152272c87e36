// The conversions of one profile of 10^4 to 10^6 points, with the positions
// of 100 reflections and 10 excluded regions: 2theta -> d, d -> Q and
// TOF -> d. Each iteration starts again from the same points (their copy is
// timed too, as numpy's formulas make a new array).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "plotter/scattering_variables/conversions.h"

namespace {

namespace sv = qv::scattering_variables;
using qv::plot_state::Diffraction_Pattern_Type;
using qv::plot_state::Profile_Info_Type;

// The same arrays as compare_numpy.py: x evenly from lo to hi.
Diffraction_Pattern_Type profile(int n, float lo, float hi, float c1, float c2) {
  Diffraction_Pattern_Type p;
  p.npts = n;
  p.x.resize(static_cast<std::size_t>(n));
  p.y.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    p.x[static_cast<std::size_t>(i)] = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n - 1);
    p.y[static_cast<std::size_t>(i)] = 100.0f + static_cast<float>(i % 97);
  }
  p.has_x = p.has_y = true;
  p.wave[0] = c1;
  p.wave[1] = c2;
  return p;
}

Profile_Info_Type info(float lo, float hi) {
  Profile_Info_Type f;
  for (int r = 0; r < 100; ++r) f.refl_pos.push_back(lo + (hi - lo) * (static_cast<float>(r) + 0.5f) / 100.0f);
  f.n_excl = 10;
  for (int k = 0; k < 10; ++k) {
    f.excl_low[static_cast<std::size_t>(k)] = lo + (hi - lo) * static_cast<float>(k) / 10.0f;
    f.excl_high[static_cast<std::size_t>(k)] = f.excl_low[static_cast<std::size_t>(k)] + (hi - lo) / 40.0f;
  }
  return f;
}

template <class F>
void run(benchmark::State& state, float lo, float hi, float c1, float c2, F convert) {
  const int n = static_cast<int>(state.range(0));
  const Diffraction_Pattern_Type start = profile(n, lo, hi, c1, c2);
  const Profile_Info_Type start_info = info(lo, hi);
  Diffraction_Pattern_Type p = start;
  Profile_Info_Type f = start_info;
  for (auto _ : state) {
    p.x = start.x;
    p.y = start.y;
    f.refl_pos = start_info.refl_pos;
    f.n_excl = start_info.n_excl;
    f.excl_low = start_info.excl_low;
    f.excl_high = start_info.excl_high;
    convert(p, f);
    benchmark::DoNotOptimize(p.x.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_TwoTheta_To_D(benchmark::State& s) { run(s, 5.0f, 160.0f, 1.5406f, 0.0f, sv::TwoTheta_To_D); }
void BM_D_To_Q(benchmark::State& s) { run(s, 0.5f, 20.0f, 0.0f, 0.0f, sv::D_To_Q); }
void BM_TOF_To_D(benchmark::State& s) { run(s, 1000.0f, 200000.0f, 5000.0f, 10.0f, sv::TOF_To_D); }

BENCHMARK(BM_TwoTheta_To_D)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_D_To_Q)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TOF_To_D)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
