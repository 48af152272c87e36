// Reading and writing XYDATA and free-format files of 10^4, 10^5 and 10^6
// points. The files are written once by our writers into the folder named by
// QV_BENCH_DIR (default /tmp/qv_bench_patterns), where compare_xylib.py
// times xyconv on the very same files:
//   xydata_<n>.xy   a constant-step 2theta pattern, x, y and sigma columns
//   free_<n>.dat    the same pattern as a free-format file
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

namespace {

constexpr int Unit = 41;

// A QV_BENCH_DIR that is set but empty counts as unset.
std::string folder() {
  const char* d = std::getenv("QV_BENCH_DIR");
  return d && *d ? d : "/tmp/qv_bench_patterns";
}

// Counts of a few broad peaks over a background, sigma their variance.
Diffraction_Pattern_Type pattern(int n) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, n);
  p.title = "Benchmark pattern";
  p.kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.wave[0] = 1.594f;
  // The span is 150 whatever n is, so larger patterns have finer steps, not more peaks: n = 10000
  // gives a step of 0.015.
  p.step = 150.0f / static_cast<float>(n);
  p.constant_step = true;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.x[k] = 5.0f + p.step * static_cast<float>(i);
    // t is zero at x = 7.3 m + 3.65, which puts peaks at 10.95, 18.25 and so on up to 149.65,
    // twenty in all.
    const double t = std::fmod(p.x[k], 7.3) - 3.65;
    p.y[k] = static_cast<float>(std::round(300.0 + 8000.0 * std::exp(-t * t / 0.02) + (i * 7919) % 37));
    p.sigma[k] = p.y[k];
  }
  // x must be filled by now and n at least 1, since front and back of an empty vector are
  // undefined.
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  p.ymax = 8337.0f;
  return p;
}

std::string file_of(const char* kind, int n) {
  return folder() + "/" + kind + "_" + std::to_string(n) + (std::string(kind) == "xydata" ? ".xy" : ".dat");
}

void prepare(int n) {
  std::filesystem::create_directories(folder());
  Diffraction_Pattern_Type p = pattern(n);
  // An existing file is kept whatever it holds. After a change to pattern or to a writer, delete
  // the old files, or the read benchmarks go on measuring the previous data.
  if (!std::filesystem::exists(file_of("xydata", n))) Write_Pattern_XYSigma(file_of("xydata", n), p);
  if (!std::filesystem::exists(file_of("free", n))) Write_Pattern_FreeFormat(file_of("free", n), p);
}

// Each timed iteration covers opening the unit, parsing into a new pattern, so that its
// allocations count too, and closing. prepare runs before the loop and stays out of the time.
template <void (*Reader)(int, Diffraction_Pattern_Type&)>
void read(benchmark::State& state, const char* kind) {
  const int n = static_cast<int>(state.range(0));
  prepare(n);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  for (auto _ : state) {
    if (runtime::Open_Unit(Unit, file_of(kind, n), opt) != runtime::Io_Ok) state.SkipWithError("open");
    Diffraction_Pattern_Type p;
    Reader(Unit, p);
    runtime::Close_Unit(Unit);
    // A reader that stopped early would look fast, so the number of points is checked as well as
    // the error flag.
    if (Pattern_Error_State.flag || p.npts != n) state.SkipWithError("read");
    benchmark::DoNotOptimize(p.y.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Has exactly the function type that the Reader parameter of read demands.
void read_xydata(int unit, Diffraction_Pattern_Type& p) { Read_Pattern_XYSigma(unit, p); }

void BM_Read_XYDATA(benchmark::State& state) { read<read_xydata>(state, "xydata"); }
void BM_Read_FreeFormat(benchmark::State& state) { read<Read_Pattern_FreeFormat>(state, "free"); }

void BM_Write_XYDATA(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Diffraction_Pattern_Type p = pattern(n);
  // This name differs from those of file_of, so writing cannot replace an input of the read
  // benchmarks. The folder is created by prepare, which the read benchmarks call.
  const std::string out = folder() + "/written.xy";
  for (auto _ : state) Write_Pattern_XYSigma(out, p);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Write_FreeFormat(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Diffraction_Pattern_Type p = pattern(n);
  const std::string out = folder() + "/written.dat";
  for (auto _ : state) Write_Pattern_FreeFormat(out, p);
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// RangeMultiplier must come before Range, which builds the list of sizes at once; with the
// library's default multiplier of 8 the sizes between the two ends would be 32768 and 262144.
BENCHMARK(BM_Read_XYDATA)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_FreeFormat)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_XYDATA)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_FreeFormat)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
