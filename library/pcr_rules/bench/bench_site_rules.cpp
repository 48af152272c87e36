// The site-constraint routines over every Wyckoff position of the 230
// standard settings (the site reference of the library's refinement codes,
// each position with generic values in its free coordinates), and the cell
// rule over 10^4 cells. Positions, stabilizers and codewords are prepared
// before the timed loops, as the phase set-up hands them over; each
// iteration constrains every site once (time per site = time / sites).
// Atoms/N constrains the positions and betas of N atoms of one phase in one
// run: its time per atom shows whether anything grows with the count.
//   pcr_rules_bench --sites    lists the sites (Hall symbol | x y z), one a line,
//                        for the comparison script, and stops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/site_constraints.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"

using namespace qv;

namespace {

struct Site {
  std::string hall;
  const symmetry::SpaceGroup_Type* group = nullptr;
  std::array<float, 3> x{};
  pcr_rules::Site_Stabilizer stabilizer;
};

struct Site_Set {
  std::map<std::string, std::unique_ptr<symmetry::SpaceGroup_Type>> groups;
  std::vector<Site> sites;
  int settings = 0;
};

// The operators of a group with its centrings, as rotations and
// translations in 24ths brought into the cell, sorted: equal for two Hall
// symbols of one setting however they are spelt.
std::vector<std::array<int, 12>> operator_set(const symmetry::SpaceGroup_Type& g) {
  std::vector<std::array<int, 12>> ops;
  for (const auto& op : g.Ops)
    for (const auto& c : g.Centring_Vectors) {
      std::array<int, 12> k{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(3 * i + j)] = op.Rotation(i + 1, j + 1);
        const long t = std::lround(24.0f * (op.Translation[static_cast<std::size_t>(i)] + c[static_cast<std::size_t>(i)]));
        k[static_cast<std::size_t>(9 + i)] = static_cast<int>(((t % 24) + 24) % 24);
      }
      ops.push_back(k);
    }
  std::sort(ops.begin(), ops.end());
  ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
  return ops;
}

// The sites of the reference whose setting is the standard one of its
// number (the operators of the group Set_SpaceGroup builds from the
// number), in file order.
const Site_Set& site_set() {
  static const Site_Set set = [] {
    Site_Set s;
    std::map<std::vector<std::array<int, 12>>, int> standard;  // operators -> number
    for (int n = 1; n <= 230; ++n) {
      symmetry::SpaceGroup_Type g;
      symmetry::Set_SpaceGroup(std::to_string(n), g);
      standard[operator_set(g)] = n;
    }
    std::map<std::string, bool> is_standard;
    std::ifstream in(QV_SITE_TABLE);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string item;
      while (std::getline(ss, item, '|')) f.push_back(item);
      if (f.size() < 3) continue;
      if (!is_standard.count(f[0])) {
        auto g = std::make_unique<symmetry::SpaceGroup_Type>();
        symmetry::Set_SpaceGroup(f[0], *g, std::nullopt, std::nullopt, "HAL");
        const auto it = standard.find(operator_set(*g));
        is_standard[f[0]] = it != standard.end();
        // One setting per number, the first met.
        if (it != standard.end()) {
          standard.erase(it);
          s.groups[f[0]] = std::move(g);
        }
      }
      if (!is_standard[f[0]]) continue;
      const auto& g = s.groups[f[0]];
      Site site;
      site.hall = f[0];
      site.group = g.get();
      std::istringstream xs(f[2]);
      xs >> site.x[0] >> site.x[1] >> site.x[2];
      symmetry::Find_Site_Stabilizer({site.x[0], site.x[1], site.x[2]}, *g, site.stabilizer.order,
                                     site.stabilizer.ops, site.stabilizer.translations);
      s.sites.push_back(std::move(site));
    }
    s.settings = static_cast<int>(s.groups.size());
    return s;
  }();
  return set;
}

constexpr std::array<float, 3> Position_Codes{1, 1, 1};
constexpr std::array<float, 6> Beta_Codes{1, 1, 1, 1, 1, 1};
constexpr std::array<float, 6> Betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};

void per_site(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.counters["sites"] = static_cast<double>(n);
}

void BM_Positions(benchmark::State& state) {
  const auto& sites = site_set().sites;
  for (auto _ : state)
    for (const auto& s : sites) {
      auto codes = Position_Codes;
      int lcode = 0;
      pcr_rules::Get_atompos_ctr(s.x, *s.group, lcode, codes, &s.stabilizer);
      benchmark::DoNotOptimize(codes);
    }
  per_site(state, sites.size());
}
BENCHMARK(BM_Positions)->Unit(benchmark::kMicrosecond);

void BM_Betas(benchmark::State& state) {
  const auto& sites = site_set().sites;
  for (auto _ : state)
    for (const auto& s : sites) {
      auto codes = Beta_Codes;
      auto betas = Betas;
      int lcode = 0;
      pcr_rules::get_atombet_ctr(s.x, betas, *s.group, lcode, codes, &s.stabilizer);
      benchmark::DoNotOptimize(codes);
      benchmark::DoNotOptimize(betas);
    }
  per_site(state, sites.size());
}
BENCHMARK(BM_Betas)->Unit(benchmark::kMicrosecond);

// Both routines, each finding the stabilizer itself (the work cctbx's
// site_symmetry does as well).
void BM_BothWithSearch(benchmark::State& state) {
  const auto& sites = site_set().sites;
  for (auto _ : state)
    for (const auto& s : sites) {
      auto codes = Position_Codes;
      auto bcodes = Beta_Codes;
      auto betas = Betas;
      int lcode = 0;
      pcr_rules::Get_atompos_ctr(s.x, *s.group, lcode, codes);
      pcr_rules::get_atombet_ctr(s.x, betas, *s.group, lcode, bcodes);
      benchmark::DoNotOptimize(codes);
      benchmark::DoNotOptimize(bcodes);
    }
  per_site(state, sites.size());
}
BENCHMARK(BM_BothWithSearch)->Unit(benchmark::kMicrosecond);

// N atoms of one phase (P m -3 m, its ten positions a..j in turn), both
// routines per atom with the stabilizer handed over.
void BM_Atoms(benchmark::State& state) {
  std::vector<const Site*> phase;
  for (const auto& s : site_set().sites)
    if (s.hall == "-P 4 2 3" && phase.size() < 10) phase.push_back(&s);
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<const Site*> atoms;
  for (std::size_t k = 0; k < n; ++k) atoms.push_back(phase[k % phase.size()]);
  for (auto _ : state) {
    int lcode = 0;
    for (const Site* s : atoms) {
      auto codes = Position_Codes;
      auto bcodes = Beta_Codes;
      auto betas = Betas;
      pcr_rules::Get_atompos_ctr(s->x, *s->group, lcode, codes, &s->stabilizer);
      pcr_rules::get_atombet_ctr(s->x, betas, *s->group, lcode, bcodes, &s->stabilizer);
      benchmark::DoNotOptimize(codes);
      benchmark::DoNotOptimize(bcodes);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.counters["atoms"] = static_cast<double>(n);
}
BENCHMARK(BM_Atoms)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Cell_Input {
  int code = 0;
  const char* setting = "";
  std::array<float, 6> cell{};
};

// 10^4 cells of the codes 1..14 in turn, of the right shape for each, with
// random lengths and angles.
std::vector<Cell_Input> cells() {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> len(3.0f, 20.0f), ang(70.0f, 115.0f);
  const char* axes[] = {"b", "c", "a", "-c"};
  std::vector<Cell_Input> out;
  for (int k = 0; k < 10000; ++k) {
    Cell_Input c;
    c.code = k % 14 + 1;
    c.setting = axes[(k / 14) % 4];
    c.cell = {len(rng), len(rng), len(rng), ang(rng), ang(rng), ang(rng)};
    if (c.code == 6 || c.code == 7) c.cell[4] = c.cell[5] = c.cell[3];  // rhombohedral axes
    out.push_back(c);
  }
  return out;
}

void BM_CellRule(benchmark::State& state) {
  const auto input = cells();
  cell::Cell_Type record;
  for (auto _ : state)
    for (const auto& c : input) {
      auto w = c.cell;
      std::array<float, 6> codes{11, 21, 31, 41, 51, 61}, metric{};
      benchmark::DoNotOptimize(pcr_rules::Apply_Cell_Rule(c.code, c.setting, w, codes, record, metric));
      benchmark::DoNotOptimize(metric);
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["cells"] = static_cast<double>(input.size());
}
BENCHMARK(BM_CellRule)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--sites") == 0) {
    const auto& set = site_set();
    for (const auto& s : set.sites) std::printf("%s|%.6f %.6f %.6f\n", s.hall.c_str(), s.x[0], s.x[1], s.x[2]);
    std::fprintf(stderr, "%zu sites of %d settings\n", set.sites.size(), set.settings);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  site_set();  // outside every timed loop
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
