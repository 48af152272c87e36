// Google Benchmark of the unique-reflection list of the reflections menu
// (generation, ordering and the file) for intervals of about 1e2, 1e3 and
// 1e4 reflections in P 1 21/c 1 and F m -3 m. Run by compare_cctbx.py
// beside cctbx's miller.build_set with a numpy sort and write of the same
// lists.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/reflections_menu.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"

namespace {

using namespace qv;

struct Case {
  const char* symbol;
  cell::Vector3 lengths, angles;
  float s_max[3];  // about 1e2, 1e3 and 1e4 reflections
};

const Case cases[] = {
    {"P 1 21/c 1", {5.1f, 6.2f, 7.3f}, {90.0f, 103.5f, 90.0f}, {0.35f, 0.76f, 1.63f}},
    {"F m -3 m", {8.4f, 8.4f, 8.4f}, {90.0f, 90.0f, 90.0f}, {0.87f, 1.9f, 4.1f}},
};

void BM_Unique_List(benchmark::State& state) {
  const Case& c = cases[state.range(0)];
  const float s_max = c.s_max[state.range(1)];
  symmetry::SpaceGroup_Type group;
  symmetry::Set_SpaceGroup(c.symbol, group);
  cell::Cell_Type uc;
  cell::Set_Cell_Params(c.lengths, c.angles, uc);
  std::vector<reflections::Hkl_Entry_Type> list;
  const std::string name = "bench_unique.hkl";
  int n = 0;
  for (auto _ : state) {
    std::string cut, why;
    n = crystal_calculator::Generate_Unique_List(uc, group, 0.0f, s_max, list, cut);
    crystal_calculator::Write_Unique_Reflection_File(name, group, uc, 0.0f, s_max, list, n, cut, why);
  }
  std::remove(name.c_str());
  state.counters["reflections"] = n;
  state.SetLabel(c.symbol);
}
BENCHMARK(BM_Unique_List)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace
