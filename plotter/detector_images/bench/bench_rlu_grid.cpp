// Google Benchmark of the reciprocal-space grid (Setup_Rlu_Grid) on omega
// scans of 32 x 32 x 100, 128 x 128 x 100 and 640 x 256 x 50 pixel samples,
// the numors made in memory as compare_numpy.py makes them:
//   count(p1, p2, f) = (7 p1 + 13 p2 + 3 f) mod 50, omega = 30 + 0.1 (f - 1),
//   gamma 20, the UB matrix diag(0.2, 1/6, 1/7), wavelength 1.5.
#include <benchmark/benchmark.h>

#include <string>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/rlu_grid.h"

namespace {

namespace di = qv::detector_images;
namespace in = qv::instruments;

struct Detector {
  int n1, n2, nf, type;
  float distance, s2, s1;
};

// Fills the shared state with one numor, then sets the current UB matrix and the detector
// geometry. Setup_Rlu_Grid is handed none of these as arguments, so they have to be in place
// before it runs.
void make_numor(const Detector& d) {
  auto& s = di::Detector2D_State;
  s.SXTAL_Numors.assign(1, {});
  auto& n = s.SXTAL_Numors[0];
  n.numor = 1;
  n.scan_type = "omega";
  n.n_frames = d.nf;
  n.n_values = 5;
  n.n_counts = d.n1 * d.n2;
  n.angles = {20.0f, 30.0f, 0.0f, 0.0f};
  n.wave = 1.5f;
  n.hkl_min = n.hkl_max = {1, 1, 0};
  n.frames.assign(static_cast<std::size_t>(5 * d.nf), 0.0f);
  n.counts.resize(static_cast<std::size_t>(n.n_counts) * d.nf);
  for (int f = 1; f <= d.nf; ++f) {
    // Each frame has five values and omega is the fifth, at offset 4: 30.0 for frame 1, 30.1 for
    // frame 2. The other four stay 0.
    n.frames[static_cast<std::size_t>(5 * (f - 1) + 4)] = 30.0f + 0.1f * (f - 1);
    // p1 runs fastest, then p2, then the frame. Pixel (1, 1) of frame 1 gets (7 + 13 + 3) mod 50 =
    // 23.
    for (int p2 = 1; p2 <= d.n2; ++p2)
      for (int p1 = 1; p1 <= d.n1; ++p1)
        n.counts[static_cast<std::size_t>(f - 1) * n.n_counts + static_cast<std::size_t>(p2 - 1) * d.n1 + (p1 - 1)] =
            static_cast<float>((7 * p1 + 13 * p2 + 3 * f) % 50);
  }
  qv::math3d::Matrix3<float> ub{};
  ub(1, 1) = 0.2f, ub(2, 2) = 1.0f / 6, ub(3, 3) = 1.0f / 7;
  n.ub = ub;
  in::Update_Current_UB(n.wave, ub);
  // The geometry takes n2 before n1, the reverse of their order in Detector.
  in::Set_SXTAL_Geometry(d.distance, d.s2, d.s1, d.n2, d.n1, d.type);
  s.N_Numors = 1;
  s.Numor_Index = 1;
}

void Setup_Rlu_Grid(benchmark::State& state, Detector d) {
  make_numor(d);
  std::string why;
  // The numor is made before this loop, so its cost is not in the measured time.
  for (auto _ : state) {
    const bool ok = di::Setup_Rlu_Grid(why);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError(why.c_str());
  }
  state.counters["samples"] = static_cast<double>(d.n1) * d.n2 * d.nf;
  state.counters["cells"] = static_cast<double>(di::Detector2D_State.Rlu_Grid.size());
}

BENCHMARK_CAPTURE(Setup_Rlu_Grid, y3k_32x32x100, Detector{32, 32, 100, 2, 488.0f, 2.0f, 2.0f})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Setup_Rlu_Grid, y3knew_128x128x100, Detector{128, 128, 100, 2, 488.0f, 1.0f, 1.0f})->Unit(benchmark::kMillisecond);
// Here n1 = 256 and n2 = 640, the other way round from the name; 256 x 640 x 50 makes 8,192,000
// samples.
BENCHMARK_CAPTURE(Setup_Rlu_Grid, y74_640x256x50, Detector{256, 640, 50, 3, 760.0f, 2.5f, 1.56f})->Unit(benchmark::kMillisecond);

}  // namespace
