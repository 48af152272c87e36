// Cost of Pixel_To_Z1 per pixel over a stack of Y74 frames (640 x 256
// pixels, detector type 3, an omega scan of 50 frames), looping as the
// detector mode and the reciprocal-space grid do: frames, then p2, then p1.
// BM_Pixel_To_Z1/N converts the first N pixels of the stack; the counter
// ns_per_pixel is what compare_numpy.py reads.
#include <benchmark/benchmark.h>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"

using namespace qv::instruments;

namespace {

constexpr int N1 = 256, N2 = 640, Frames = 50;

Numor_SXTAL_Type omega_scan() {
  Numor_SXTAL_Type r;
  r.scan_type = "omega";
  r.angles = {35.5f, 0.0f, -40.5f, 123.75f};
  r.n_frames = Frames;
  r.n_values = 5;
  r.frames.assign(static_cast<std::size_t>(5 * Frames), 0.0f);
  for (int f = 1; f <= Frames; ++f) r.frames[static_cast<std::size_t>(5 * (f - 1) + 4)] = 10.0f + 0.1f * f;
  return r;
}

void BM_Pixel_To_Z1(benchmark::State& state) {
  const long n = state.range(0);
  Update_Current_UB(1.18f, qv::math3d::Matrix3<float>::identity());
  SXTAL_Geometry_Data = PSD_Geometry_Type{};  // the Y74 detector
  const Numor_SXTAL_Type r = omega_scan();
  qv::math3d::Vector3<float> z{};
  double sum = 0;
  for (auto _ : state) {
    long k = 0;
    for (int f = 1; f <= Frames && k < n; ++f)
      for (int p2 = 1; p2 <= N2 && k < n; ++p2)
        for (int p1 = 1; p1 <= N1 && k < n; ++p1, ++k) {
          Pixel_To_Z1(p1, p2, f, r, z);
          sum += z[0];
        }
    benchmark::DoNotOptimize(sum);
  }
  if (Numor_Error_State.flag) state.SkipWithError("Pixel_To_Z1 failed");
  state.counters["pixels"] = static_cast<double>(n);
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Pixel_To_Z1)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(N1 * N2 * Frames)->Unit(benchmark::kMillisecond);

}  // namespace
