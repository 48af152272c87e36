// The bond search on cells of 10, 100 and 1000 atoms (per distance
// evaluation: the search is quadratic in the atoms by design, so the time
// per distance must stay within 1.5 times) and the convex hull of 6 to 1000
// points on a shell (per point; each insertion scans every face and edge,
// O(n^2) for the whole hull). compare_bonds_hulls.py times cctbx's
// pair_asu_table and scipy's ConvexHull on the same inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit_session/harness.h"
#include "viewer3d/bonds.h"
#include "viewer3d/hull.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

// The generator of compare_bonds_hulls.py.
struct Lcg {
  std::uint64_t s;
  long next() {
    s = (1103515245ULL * s + 12345ULL) % (1ULL << 31);
    return static_cast<long>(s % 600001) - 300000;
  }
};

// n atoms (half C, half O) at density 0.05 per cubic angstrom in a P 1 cell.
std::string cell_of(int n) {
  Lcg g{static_cast<std::uint64_t>(n)};
  const double a = std::cbrt(n / 0.05);
  std::ostringstream s;
  s << "CELL " << a << " " << a << " " << a << " 90 90 90\nSPACEG P 1\n";
  for (int i = 0; i < n; ++i) {
    s << "ATOM " << (i % 2 ? "O" : "C") << i << " " << (i % 2 ? "O" : "C");
    for (int c = 0; c < 3; ++c) s << " " << (static_cast<double>(g.next()) + 300000) / 600001;
    s << "\n";
  }
  return s.str();
}

std::vector<Vec3> shell(int n) {
  Lcg g{static_cast<std::uint64_t>(7 + n)};
  std::vector<Vec3> pts;
  while (static_cast<int>(pts.size()) < n) {
    const long x = g.next(), y = g.next(), z = g.next();
    const double r2 = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    if (2.5e5 * 2.5e5 <= r2 && r2 <= 3e5 * 3e5)
      pts.push_back({static_cast<float>(x) / 1e5f, static_cast<float>(y) / 1e5f, static_cast<float>(z) / 1e5f});
  }
  return pts;
}

void BM_FindSceneBonds(benchmark::State& state) {
  guikit_session::test::Harness h;
  const int n = static_cast<int>(state.range(0));
  Read_Scene_Text(cell_of(n), "bench.kvs");
  std::vector<Scene_Atom> c, o;
  Find_Atoms_By_Species("C", c);
  Find_Atoms_By_Species("O", o);
  std::vector<Bond_Pair_Type> r;
  for (auto _ : state) {
    Find_Scene_Bonds(c, o, 1.0f, 2.0f, r, true);
    benchmark::DoNotOptimize(r.data());
  }
  const double distances = 27.0 * static_cast<double>(c.size()) * static_cast<double>(o.size());
  state.counters["per_distance"] =
      benchmark::Counter(distances, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["atoms"] = n;
}
BENCHMARK(BM_FindSceneBonds)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Hull(benchmark::State& state) {
  const std::vector<Vec3> pts = shell(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Hull_Drawing d = Compute_Hull(pts);
    benchmark::DoNotOptimize(d.triangles.data());
  }
  state.counters["points"] = static_cast<double>(pts.size());
}
BENCHMARK(BM_Hull)->Arg(6)->Arg(12)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
