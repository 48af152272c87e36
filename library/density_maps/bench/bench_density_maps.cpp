// Timings of the statistics, the peak search, the isosurface mesh and the
// resampling on the inputs that compare_peers.py and compare_isosurface.py
// write into the folder named by QV_BENCH_DIR (little-endian float32 maps,
// first index fastest; bench_maps.txt lists the structures).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/density_maps/density_maps.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"

namespace {

using namespace qv;
using namespace qv::density_maps;

// An unset variable gives an empty name, so files are then sought at the root and the size checks
// report the inputs as missing.
std::string folder() {
  const char* d = std::getenv("QV_BENCH_DIR");
  return d ? d : "";
}

// The map of a file, or empty when it cannot be read.
const std::vector<float>& load(const std::string& name) {
  // The library may call a benchmark function several times, so each file is read once. The
  // returned reference stays valid because map elements do not move; a failed read is kept too, as
  // an empty map.
  static std::map<std::string, std::vector<float>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::ifstream f(folder() + "/" + name, std::ios::binary);
  std::vector<unsigned char> b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  std::vector<float> v(b.size() / 4);
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Assembled by shifts, so the value does not depend on the host's byte order. Each byte is
    // widened first, as shifting a promoted signed int by 24 could overflow.
    const std::uint32_t u = std::uint32_t{b[4 * i]} | std::uint32_t{b[4 * i + 1]} << 8 |
                            std::uint32_t{b[4 * i + 2]} << 16 | std::uint32_t{b[4 * i + 3]} << 24;
    std::memcpy(&v[i], &u, 4);
  }
  return cache.emplace(name, std::move(v)).first->second;
}

// Marks the run as skipped when the map has the wrong length, which covers a missing file with its
// 0 values. The caller must return on false, before its timed loop.
bool ready(benchmark::State& state, const std::vector<float>& map, std::size_t size) {
  if (map.size() == size) return true;
  state.SkipWithError("inputs missing: run compare_peers.py or compare_isosurface.py, which set QV_BENCH_DIR");
  return false;
}

void BM_Statistics(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto& map = load("stats_" + std::to_string(n) + ".f32");
  // The cast comes first so that the whole product is formed in std::size_t; n = 64 asks for
  // 262144 values.
  if (!ready(state, map, static_cast<std::size_t>(n) * n * n)) return;
  float hi, lo, mean, rms;
  for (auto _ : state) {
    Calc_Rho_Statistics(Map_View<const float>(map, n, n, n), hi, lo, mean, rms);
    benchmark::DoNotOptimize(rms);
  }
  state.counters["points"] = static_cast<double>(n) * n * n;
}
BENCHMARK(BM_Statistics)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

struct Structure {
  std::string name, symbol;
  int nx = 0, ny = 0, nz = 0;
  float cell[6] = {};
};

// A line holds the name, three grid sizes, six cell numbers, one separator word and the space
// group symbol. The symbol may contain blanks, so it is taken as the rest of the line.
std::vector<Structure> structures() {
  std::vector<Structure> out;
  std::ifstream f(folder() + "/bench_maps.txt");
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    Structure s;
    std::string bar;
    in >> s.name >> s.nx >> s.ny >> s.nz;
    for (float& c : s.cell) in >> c;
    in >> bar;
    std::getline(in, s.symbol);
    // Drops the blanks after the separator. If nothing else is left, find_first_not_of gives npos
    // and the symbol becomes empty.
    s.symbol.erase(0, s.symbol.find_first_not_of(' '));
    if (!s.name.empty()) out.push_back(s);
  }
  return out;
}

void BM_PeakSearch(benchmark::State& state) {
  const auto list = structures();
  const auto k = static_cast<std::size_t>(state.range(0));
  // Six indices are registered whatever the list holds, so a shorter list, or none, skips the
  // surplus runs.
  if (k >= list.size()) {
    state.SkipWithError("inputs missing: run compare_peers.py, which sets QV_BENCH_DIR");
    return;
  }
  const Structure& s = list[k];
  const auto& map = load(s.name + ".f32");
  if (!ready(state, map, static_cast<std::size_t>(s.nx) * s.ny * s.nz)) return;
  // The space group and cell are set up before the loop, which keeps them out of the measured
  // time.
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(s.symbol, g);
  cell::Cell_Type cell;
  cell::Set_Cell_Params({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]}, cell);
  std::vector<float> peaks(4 * 30);
  for (auto _ : state) {
    // Set anew in each pass, so that every search starts from the same 30, the number of columns
    // in peaks.
    int np = 30;
    Search_Rho_Peaks(Map_View<const float>(map, s.nx, s.ny, s.nz), g, cell, np, lib::Matrix_View<float>(peaks, 4, 30));
    benchmark::DoNotOptimize(peaks.data());
  }
  state.SetLabel(s.name);
  state.counters["points"] = static_cast<double>(s.nx) * s.ny * s.nz;
}
BENCHMARK(BM_PeakSearch)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_Isosurface(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto& map = load("sphere_" + std::to_string(n) + ".f32");
  if (!ready(state, map, static_cast<std::size_t>(n) * n * n)) return;
  // Static, so the large buffer is allocated once and shared by both grid sizes.
  static std::vector<float> points(4 * static_cast<std::size_t>(Max_Points));
  // The address of this single value is passed as a list of one level, and count likewise as a
  // list of one vertex count.
  const float level = std::exp(-2.0f);
  int count = 0;
  for (auto _ : state) {
    Calc_Isosurface_Mesh(Map_View<const float>(map, n, n, n), {n, n, n}, 1, lib::Vector_View<const float>(&level, 1), "TR",
                         lib::Vector_View<int>(&count, 1), lib::Matrix_View<float>(points.data(), 4, Max_Points));
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["points"] = static_cast<double>(n) * n * n;
  state.counters["vertices"] = count;
}
BENCHMARK(BM_Isosurface)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_Resample(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto& map = load("stats_" + std::to_string(n) + ".f32");
  if (!ready(state, map, static_cast<std::size_t>(n) * n * n)) return;
  // One point more than the map along each axis, so n steps span the box from end to end.
  std::vector<float> out(static_cast<std::size_t>(n + 1) * (n + 1) * (n + 1));
  for (auto _ : state) {
    Resample_Rho_Box(Map_View<const float>(map, n, n, n), {n, n, n}, {-0.25f, 0.75f, 0.1f, 0.6f, 0.3f, 1.1f},
                     Map_View<float>(out, n + 1, n + 1, n + 1));
    benchmark::DoNotOptimize(out.data());
  }
  // The rate refers to the points written, not to those of the source map: n = 64 gives 65 cubed.
  state.counters["points"] = static_cast<double>(n + 1) * (n + 1) * (n + 1);
}
BENCHMARK(BM_Resample)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
