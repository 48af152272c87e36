// The lattice nodes of a 10 angstrom cubic cell for about 1e3, 1e4 and 1e5
// nodes; the scattering vectors of 1e3, 1e4 and 1e5 four-circle area-
// detector records; the cell search over the 20, 50, 100 and 200 shortest
// lattice points of an oblique cell. The same inputs as compare_numpy.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/structure/cell.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_geometry/cell_search.h"
#include "visualiser/reciprocal_geometry/lattice_nodes.h"
#include "visualiser/reciprocal_geometry/observed_points.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

using namespace qv;
using namespace qv::reciprocal_input;

namespace {

// The cell search writes its listing to unit 6; with the unit connected to memory that text does
// not mix with the benchmark report.
void quiet() { runtime::Connect_Unit_To_Memory(6); }

void BM_Lattice_Nodes(benchmark::State& state) {
  quiet();
  cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, Cells[0]);
  // A reciprocal sphere of radius 1/d holds about 4/3 pi V / d^3 nodes, which is 4188.79 / d^3 for
  // V = 1000. Solving for d gives 1.61 for 1000 nodes.
  D_Min = std::cbrt(4188.79f / static_cast<float>(state.range(0)));
  Reflection_List = {};
  for (auto _ : state) {
    reciprocal_geometry::Generate_Lattice_Nodes();
    benchmark::DoNotOptimize(Node_Coordinates.data());
  }
  // The argument is only a target, so the count really generated is reported and used for the
  // throughput.
  state.counters["nodes"] = Node_List.NRef;
  state.SetItemsProcessed(state.iterations() * Node_List.NRef);
}
BENCHMARK(BM_Lattice_Nodes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Observed_Points(benchmark::State& state) {
  quiet();
  const int n = static_cast<int>(state.range(0));
  Geometry_Code = 2;
  Wavelength = 0.8f;
  Detector_Distance = 400;
  Observed_Angles.assign(static_cast<std::size_t>(n), {});
  // The periods 97, 331, 89, 511, 41 and 23 share no factor, so no record repeats within 1e5. X
  // runs from -20 to 20 and Y from -11 to 11.
  for (int i = 0; i < n; ++i) {
    auto& r = Observed_Angles[static_cast<std::size_t>(i)];
    r.Gamma = 0.37f * static_cast<float>(i % 97), r.Omega = 0.11f * static_cast<float>(i % 331);
    r.Chi = 0.05f * static_cast<float>(i % 89), r.Phi = 0.7f * static_cast<float>(i % 511);
    r.X = static_cast<float>(i % 41) - 20.0f, r.Y = static_cast<float>(i % 23) - 11.0f;
  }
  Observation_Count = n;
  for (auto _ : state) {
    reciprocal_geometry::Set_Observed_Points();
    benchmark::DoNotOptimize(Shown_Points.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Observed_Points)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Cell_Search(benchmark::State& state) {
  quiet();
  const int n = static_cast<int>(state.range(0));
  // The shortest reciprocal-lattice points of a 5.3 x 6.7 x 7.9 cell (angles 88, 97, 103).
  cell::Cell_Type c;
  cell::Set_Cell_Params({5.3f, 6.7f, 7.9f}, {88, 97, 103}, c);
  std::vector<std::pair<float, Shown_Row>> pts;
  // Indices from -8 to 8 give 17^3 - 1 = 4912 points, far more than the 200 used at most.
  for (int h = -8; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -8; l <= 8; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        Shown_Row r{};
        for (int i = 1; i <= 3; ++i) r[static_cast<std::size_t>(i - 1)] = c.BL_M(i, 1) * h + c.BL_M(i, 2) * k + c.BL_M(i, 3) * l;
        pts.push_back({std::hypot(r[0], r[1], r[2]), r});
      }
  // A point and its opposite have the same length; the stable sort leaves such ties in loop order,
  // so the chosen subset does not vary between runs.
  std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto _ : state) {
    // The inputs of the search are set again with the clock stopped, so only the search itself is
    // timed.
    state.PauseTiming();
    Resize_Shown_Tables(n);
    for (int i = 0; i < n; ++i) Shown_Points[static_cast<std::size_t>(i)] = pts[static_cast<std::size_t>(i)].second;
    std::fill(Shown_Flags.begin(), Shown_Flags.end(), true);
    Shown_Count = n;
    D_Min = 1.0f;
    Electron_Mode = false;
    runtime::Connect_Unit_To_Memory(6);
    state.ResumeTiming();
    bool found = false;
    reciprocal_geometry::Find_Cells_From_Spots(found);
    benchmark::DoNotOptimize(found);
  }
  // n points and their n(n - 1)/2 differences make n(n + 1)/2 vectors, 210 for n = 20, counted
  // before the search drops any by length.
  const long long vectors = static_cast<long long>(n) * (n + 1) / 2;
  state.SetItemsProcessed(state.iterations() * vectors);
}
// An argument above Max_Search_Points would time only the early return of the search.
BENCHMARK(BM_Cell_Search)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
