// Merge_Equivalent_Records on every reflection of the full sphere to d_min
// (each unique reflection with all its equivalents) for P 1 21/c 1 and
// F m -3 m, about 10^4 and 10^5 records each. compare_cctbx.py builds the
// same records for cctbx merge_equivalents and sets the times side by side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/integrated_intensities/merge_reflections.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

struct Case {
  const char* symbol;
  std::array<float, 3> abc, angles;
};
const Case Cases[] = {{"P 1 21/c 1", {9.0f, 10.0f, 11.5f}, {90, 100, 90}}, {"F m -3 m", {10.2f, 10.2f, 10.2f}, {90, 90, 90}}};
const float Dmin[] = {0.8f, 0.37f};

// Fobs = 100 + (7h + 13k + 17l) mod 50, sigma = 1 + (|h| + |k| + |l|) mod 5,
// as the script writes them.
std::vector<ii::Merge_Record> sphere(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& g, float dmin) {
  std::vector<ii::Merge_Record> v;
  const float smax = 0.5f / dmin;
  const int hm = static_cast<int>(cell.Lengths[0] / dmin) + 1, km = static_cast<int>(cell.Lengths[1] / dmin) + 1,
            lm = static_cast<int>(cell.Lengths[2] / dmin) + 1;
  for (int h = -hm; h <= hm; ++h)
    for (int k = -km; k <= km; ++k)
      for (int l = -lm; l <= lm; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const reflections::Hkl hkl{h, k, l};
        const float s = reflections::Calc_SinTh_Lda(hkl, cell);
        if (s > smax || reflections::Check_Hkl_Absent(hkl, g)) continue;
        ii::Merge_Record r;
        r.hkl = {h, k, l};
        r.s = std::round(s * 1.0e6f) / 1.0e6f;  // as written with F14.6
        r.Fobs = 100.0f + static_cast<float>(((7 * h + 13 * k + 17 * l) % 50 + 50) % 50);
        r.Sigma = 1.0f + static_cast<float>((std::abs(h) + std::abs(k) + std::abs(l)) % 5);
        v.push_back(r);
      }
  return v;
}

void BM_Merge(benchmark::State& state) {
  const Case& c = Cases[state.range(0)];
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(c.symbol, g);
  cell::Cell_Type cell;
  cell::Set_Cell_Params(c.abc, c.angles, cell);
  const auto records = sphere(cell, g, Dmin[state.range(1)]);
  const auto test = ii::Equivalence_Test(g, true);
  std::size_t groups = 0;
  for (auto _ : state) {
    auto m = ii::Merge_Equivalent_Records(records, test);
    groups = m.groups.size();
    benchmark::DoNotOptimize(m.R_Internal);
  }
  state.counters["records"] = static_cast<double>(records.size());
  state.counters["groups"] = static_cast<double>(groups);
  state.SetLabel(c.symbol);
}

}  // namespace

BENCHMARK(BM_Merge)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
