// Google Benchmark of the stand-alone operations: the sine transform of
// reciprocal-space data (nq x N from 1e4 to 1e6 elements) and the Gaussian
// sum of a distance histogram. compare_standalone_numpy.py times the numpy
// forms beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "pdf/pdf_engine/standalone_gr.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace {

void quiet() { runtime::Connect_Unit_To_Memory(6); }

// nq = N = the argument: Q in steps of 40 / nq, r in steps of 10 / N.
void BM_Fourier_Transform(benchmark::State& state) {
  quiet();
  const int n = static_cast<int>(state.range(0));
  std::vector<float> d(static_cast<std::size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    const double q = (i + 1) * 40.0 / n;
    d[static_cast<std::size_t>(i)] = static_cast<float>(q);
    d[static_cast<std::size_t>(n + i)] = static_cast<float>(std::exp(-q * q * 0.005) * std::sin(q * 2.5) / q);
  }
  Work_Pattern = {};
  Work_Pattern.r.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) Work_Pattern.r[static_cast<std::size_t>(k)] = static_cast<float>((k + 1) * 10.0 / n);
  for (auto _ : state) {
    Fourier_Transform_Data(lib::Matrix_View<const float>(d, n, 2));
    benchmark::DoNotOptimize(Work_Pattern.gobs.data());
  }
  state.counters["elements"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_Fourier_Transform)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 3 kinds of 2000 peaks (distances 1 .. 19, FWHM 0.05 .. 0.25) on 2000
// points of 0.01 .. 20.
void BM_Add_All_Gaussians(benchmark::State& state) {
  quiet();
  const int rows = 2000, kinds = 3;
  std::vector<float> dist(rows * kinds), fw(rows * kinds), amp{1.0f, 0.5f, 0.25f};
  std::vector<int> mult(rows * kinds), n(kinds, rows);
  for (int q = 0; q < rows * kinds; ++q) {
    dist[static_cast<std::size_t>(q)] = 1.0f + 18.0f * static_cast<float>((q * 7919) % (rows * kinds)) / (rows * kinds);
    fw[static_cast<std::size_t>(q)] = 0.05f + 0.2f * static_cast<float>((q * 104729) % 1000) / 1000.0f;
    mult[static_cast<std::size_t>(q)] = 1 + q % 12;
  }
  Work_Pattern = {};
  Work_Phase = {};
  Work_Pattern.r.resize(2000);
  for (int k = 0; k < 2000; ++k) Work_Pattern.r[static_cast<std::size_t>(k)] = 0.01f * static_cast<float>(k + 1);
  for (auto _ : state) {
    Work_Pattern.gcalc.assign(2000, 0.0f);
    Add_All_Gaussians(lib::Matrix_View<const float>(dist, rows, kinds), lib::Matrix_View<const float>(fw, rows, kinds),
                      amp, lib::Matrix_View<const int>(mult, rows, kinds), n);
    benchmark::DoNotOptimize(Work_Pattern.gcalc.data());
  }
}
BENCHMARK(BM_Add_All_Gaussians)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::pdf_engine
