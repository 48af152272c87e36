// Building space groups: all 612 settings rows by their Hall symbols and by
// their Hermann-Mauguin symbols, the 230 types by number, and one group
// rebuilt from generators (the subgroup enumeration's call).
#include <benchmark/benchmark.h>

#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "platform/runtime/fixed_text.h"

using namespace qv;

namespace {

void BM_AllRowsByHallSymbol(benchmark::State& state) {
  sg_tables::Fill_Setting_Table();
  symmetry::SpaceGroup_Type g;
  for (auto _ : state) {
    for (int n = 1; n <= sg_tables::Num_Settings; ++n) {
      symmetry::Set_SpaceGroup(sg_tables::setting_row(n)->Hall_Symbol.view(), g, std::nullopt, std::nullopt, "HAL");
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * sg_tables::Num_Settings);
}
BENCHMARK(BM_AllRowsByHallSymbol)->Unit(benchmark::kMillisecond);

void BM_AllRowsBySymbol(benchmark::State& state) {
  sg_tables::Fill_Setting_Table();
  symmetry::SpaceGroup_Type g;
  for (auto _ : state) {
    for (int n = 1; n <= sg_tables::Num_Settings; ++n) {
      symmetry::Set_SpaceGroup(sg_tables::setting_row(n)->Spg_Symbol.view(), g);
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * sg_tables::Num_Settings);
}
BENCHMARK(BM_AllRowsBySymbol)->Unit(benchmark::kMillisecond);

void BM_TypesByNumber(benchmark::State& state) {
  symmetry::SpaceGroup_Type g;
  for (auto _ : state) {
    for (int n = 1; n <= 230; ++n) {
      symmetry::Set_SpaceGroup(std::to_string(n), g);
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * 230);
}
BENCHMARK(BM_TypesByNumber)->Unit(benchmark::kMillisecond);

// One group from generators, identified and given its special positions:
// the largest case, F m -3 m.
void BM_GeneratorsOfFm3m(benchmark::State& state) {
  const std::vector<runtime::Fixed_Text<20>> gens = {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "-x,-y,z", "-x,y,-z",
                                                     "z,x,y",         "y,x,-z",        "-x,-y,-z"};
  symmetry::SpaceGroup_Type g;
  for (auto _ : state) {
    symmetry::Set_SpaceGroup("", g, text::Const_Text_Array(gens), static_cast<int>(gens.size()), "GEN");
    benchmark::DoNotOptimize(g.Multiplicity);
  }
}
BENCHMARK(BM_GeneratorsOfFm3m)->Unit(benchmark::kMicrosecond);

}  // namespace
