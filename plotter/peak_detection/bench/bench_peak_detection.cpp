// The detection in peak mode on synthetic patterns of 10^3, 10^4 and 10^5
// points: a peak every 50 points on a sloping background with a fixed
// ripple, the same data that compare_scipy.py builds. Writes "peak.aps" into
// the working directory.
#include <benchmark/benchmark.h>

#include <cmath>

#include "plotter/peak_detection/peak_detection.h"

namespace {

using namespace qv;

diffraction_patterns::Diffraction_Pattern_Type pattern(int n) {
  diffraction_patterns::Diffraction_Pattern_Type p;
  p.x.resize(n);
  p.y.resize(n);
  for (int i = 0; i < n; ++i) {
    const float x = 5.0f + 0.01f * static_cast<float>(i);
    const float d = static_cast<float>(i % 50 - 25) * 0.01f;
    p.x[i] = x;
    p.y[i] = 200.0f + 0.5f * x + 2000.0f * std::exp(-(d / 0.04f) * (d / 0.04f)) +
             static_cast<float>((i * 37) % 11);
  }
  p.npts = n;
  p.has_x = p.has_y = true;
  return p;
}

void BM_Detect_Peaks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto p = pattern(n);
  peak_detection::Detection_Result r;
  for (auto _ : state) {
    peak_detection::Detect_Background_Peaks(p, p.x.front(), p.x.back(), "", r);
    benchmark::DoNotOptimize(r.count);
  }
  state.counters["peaks"] = r.count;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Detect_Peaks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
