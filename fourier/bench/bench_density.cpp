// The density reader and the displayed grid on maps of 32^3, 64^3 and
// 128^3 written by compare_numpy.py into the folder named by
// FOURIER_BENCH_DIR (map_<n>.bin): the read of blocks 1 to 10 (header,
// arrays, densities checked) and the displayed grid of the box from -0.5
// to 0.5 with steps 1/n.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "fourier/density_file.h"
#include "fourier/program_state.h"
#include "platform/runtime/units.h"

namespace {

using namespace qv;

// Without FOURIER_BENCH_DIR the maps are looked for in the current folder, so n = 32 gives
// ./map_32.bin.
std::string map_path(int n) {
  const char* dir = std::getenv("FOURIER_BENCH_DIR");
  return std::string(dir ? dir : ".") + "/map_" + std::to_string(n) + ".bin";
}

// Follows the call order of the program's own reader, without the view reset, the display grid and
// the peaks. The unit is closed whether or not the reading succeeded, so the next iteration can
// open it again.
bool read_map(int n) {
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  o.form = runtime::File_Form::Unformatted;
  o.access = runtime::File_Access::Stream;
  if (runtime::Open_Unit(fourier::Binary_Unit, map_path(n), o) != runtime::Io_Ok) return false;
  // The readers only ever raise this flag; left over from an earlier failure it would make a good
  // map count as unreadable.
  fourier::Input_Error = false;
  fourier::Read_Density_Header();
  // Arrays of unchanged size are kept, so after the first iteration the loop times the reading and
  // not the allocation.
  if (!fourier::Input_Error) fourier::Allocate_Density_Arrays();
  if (!fourier::Input_Error) fourier::Read_Density_Block();
  runtime::Close_Unit(fourier::Binary_Unit);
  return !fourier::Input_Error;
}

void BM_Read_Density_File(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!read_map(n)) {
      state.SkipWithError("the map file could not be read: run compare_numpy.py");
      return;
    }
    benchmark::DoNotOptimize(fourier::Density.Rho.data());
  }
  // Counts the densities alone, 4 bytes each: 131072 bytes per iteration for n = 32. The header is
  // timed but not counted.
  state.SetBytesProcessed(state.iterations() * 4 * static_cast<std::int64_t>(n) * n * n);
}

void BM_Display_Grid_Shifted_Box(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!read_map(n)) {
    state.SkipWithError("the map file could not be read: run compare_numpy.py");
    return;
  }
  const float h = 1.0f / static_cast<float>(n);
  // Set after read_map, because the header overwrites limits and steps. A box starting at -0.5 is
  // not the whole cell, so the interpolating branch is timed instead of the row copy.
  fourier::Density.Map_Limits = {{{-0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, 0.5f}}};
  fourier::Density.Grid_Step = {h, h, h};
  for (auto _ : state) {
    fourier::Prepare_Display_Grid();
    benchmark::DoNotOptimize(fourier::Density.Rho_Ext.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n + 1) * (n + 1) * (n + 1));
}

}  // namespace

BENCHMARK(BM_Read_Density_File)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Display_Grid_Shifted_Box)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
