// The .gdf reader on files of 1, 10 and 40 plots of 10^4 and 10^5 points,
// and the XY chart of the largest into a bitmap of the window's size.
//   generic_graphics_bench [benchmark options] <folder of the files>
// The files are gdf_<plots>_<points>.gdf, as compare_numpy.py writes them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/guikit/graphics.h"
#include "platform/guikit_session/session.h"
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/generic_graphics/generic_drawing.h"
#include "plotter/generic_graphics/resources.h"

namespace {

using namespace qv::generic_graphics;

// Filled by main before the benchmarks run, since file_of builds each path from it.
std::string folder;

std::string file_of(long plots, long points) {
  return folder + "/gdf_" + std::to_string(plots) + "_" + std::to_string(points) + ".gdf";
}

// The two arguments are the plots and the points per plot; they select the file and also scale the
// counter.
void BM_Read(benchmark::State& state) {
  const std::string path = file_of(state.range(0), state.range(1));
  for (auto _ : state) {
    int error = 0;
    Read_Generic_Data_File(path, error);
    if (error != 0) state.SkipWithError("the file was refused");
    benchmark::DoNotOptimize(Generic_Graph_Data.y.data());
  }
  const double points = static_cast<double>(state.range(0) * state.range(1));
  // The inverted rate is time per point: 10 plots of 10000 points read in 1 ms give 10 ns.
  state.counters["ns_per_point"] =
      benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Read)
    ->Args({1, 10000})->Args({10, 10000})->Args({40, 10000})
    ->Args({1, 100000})->Args({10, 100000})->Args({40, 100000})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The file is read once, before the timed loop, so that the figure covers drawing alone.
void BM_Draw_XY(benchmark::State& state) {
  int error = 0;
  Read_Generic_Data_File(file_of(40, 100000), error);
  if (error != 0) {
    state.SkipWithError("the file was refused");
    return;
  }
  const int b = qv::guikit::create_bitmap(1000, 600);
  for (auto _ : state) {
    qv::guikit::select_bitmap(b);
    Draw_Generic_XY();
  }
  state.counters["ns_per_point"] =
      benchmark::Counter(4.0e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Draw_XY)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken its own options out of argv, so what remains is the program name and the
  // folder.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [benchmark options] <folder of the .gdf files>\n", argv[0]);
    return 2;
  }
  folder = argv[1];
  // The kit session has to exist before the benchmarks, which create and select a bitmap.
  qv::guikit_session::initialise(generic_graphics_resources());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
