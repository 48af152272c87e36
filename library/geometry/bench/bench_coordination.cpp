// The neighbour search of the coordination tables on random structures
// (bench_structures.txt, made by gen_bench_structures.py): a full
// Set_Coordination_Table at 3.2 angstrom, and Set_Partial_Coordination_Table
// after one atom moves. Items are atom pairs times operators, the measure of
// the brute-force cost.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/geometry/coordination.h"
#include "library/spacegroups/set_spacegroup.h"

using namespace qv;

namespace {

// One record of the data file in the form the table calls take.
struct Bench_Structure {
  symmetry::SpaceGroup_Type sg;
  cell::Cell_Type cell;
  atoms::Atom_Site_List_Type atoms;
};

// Scans the file record by record until the name matches. When none does, s comes back as it was
// constructed.
Bench_Structure load(const std::string& want) {
  Bench_Structure s;
  std::ifstream in(QV_BENCH_DATA);
  std::string name, hall;
  int n = 0;
  cell::Vector3 l, a;
  while (in >> name >> hall >> n >> l[0] >> l[1] >> l[2] >> a[0] >> a[1] >> a[2]) {
    std::vector<atoms::Vector3> xs(static_cast<std::size_t>(n));
    // The positions are read before the name is compared, so that a skipped record leaves the
    // stream at the next name.
    for (auto& x : xs) in >> x[0] >> x[1] >> x[2];
    if (name != want) continue;
    // Extraction splits on white space, so the file holds the blanks of a Hall symbol as
    // underscores.
    for (char& c : hall)
      if (c == '_') c = ' ';
    symmetry::Set_SpaceGroup(hall, s.sg, std::nullopt, std::nullopt, "HAL");
    cell::Set_Cell_Params(l, a, s.cell);
    atoms::Allocate_Atom_List(n, s.atoms);
    for (int i = 0; i < n; ++i) s.atoms.Atoms[i].X = xs[i];
    break;
  }
  return s;
}

constexpr float dmax = 3.2f;

void full(benchmark::State& state, const char* name) {
  const Bench_Structure s = load(name);
  int max_c = 0;
  // Done once outside the timed loop, which then measures the search alone. The search refuses a
  // max_c larger than the one returned here.
  geometry::Allocate_Coordination_Tables(s.atoms, s.sg.Multiplicity, dmax, max_c);
  for (auto _ : state) {
    geometry::Set_Coordination_Table(max_c, dmax, s.cell, s.sg, s.atoms);
    benchmark::DoNotOptimize(geometry::Coordination_Tables.Coordination_Number.data());
  }
  const long n = s.atoms.N_Atoms;
  // 25 atoms under multiplicity 4 count as 25 x 25 x 4 = 2500 items per iteration.
  state.SetItemsProcessed(state.iterations() * n * n * s.sg.Multiplicity);
}

void partial(benchmark::State& state, const char* name) {
  Bench_Structure s = load(name);
  int max_c = 0;
  geometry::Allocate_Coordination_Tables(s.atoms, s.sg.Multiplicity, dmax, max_c);
  // The partial update reads the moved atom's old neighbours from its row, so a full search has to
  // come first.
  geometry::Set_Coordination_Table(max_c, dmax, s.cell, s.sg, s.atoms);
  float step = 0.01f;
  for (auto _ : state) {
    s.atoms.Atoms[0].X[0] += step;
    // The sign flips each time, so the atom swings between two places 0.01 apart in x instead of
    // drifting through the cell.
    step = -step;
    geometry::Set_Partial_Coordination_Table(1, max_c, dmax, s.cell, s.sg, s.atoms);
    benchmark::DoNotOptimize(geometry::Coordination_Tables.Coordination_Number.data());
  }
  const long n = s.atoms.N_Atoms;
  // The same count as in full, although fewer rows may be searched, so the two rates compare per
  // update of the tables.
  state.SetItemsProcessed(state.iterations() * n * n * s.sg.Multiplicity);
}

}  // namespace

// The second argument only names the case; the string is the key that load looks up.
BENCHMARK_CAPTURE(full, P1_25, "P1_25")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(full, P1_100, "P1_100")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(full, P1_400, "P1_400")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(full, P21c_25, "P21c_25")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(full, P21c_100, "P21c_100")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(full, P21c_400, "P21c_400")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(partial, P1_100, "P1_100")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(partial, P21c_100, "P21c_100")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(partial, P21c_400, "P21c_400")->Unit(benchmark::kMicrosecond);
