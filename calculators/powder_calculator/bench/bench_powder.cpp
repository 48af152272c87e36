// The profile sum for 1e3 to 1e5 reflections over 2781 and 27810 points, and
// the supercell expansion for 1e4 to 1e6 atoms. compare_numpy.py builds the
// same inputs (the rules are stated beside each) and times numpy on them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "calculators/powder_calculator/powder_calculation.h"
#include "calculators/powder_calculator/profile_sum.h"
#include "platform/runtime/uniform_random.h"

namespace pc = qv::powder_calculator;

namespace {

// n reflections evenly spread in 2theta from 2 to 139 degrees at lambda
// 1.56, multiplicity 6, |F| = 10 + (j mod 7); the default conditions from
// 1 degree, with 2781 points of 0.05 or 27810 of 0.005 degrees.
void BM_Sum_Powder_Profile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int npts = static_cast<int>(state.range(1));
  pc::Powder_Conditions_Type c;
  c.Step = npts == 2781 ? 0.05f : 0.005f;
  c.Thmax = npts == 2781 ? 140.0f : 140.045f;
  c.Scale = 0.01f;
  qv::reflections::Hkl_Reflection_List_Type list;
  list.NRef = n;
  list.Ref.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double tth = 2.0 + 137.0 * j / (n - 1);
    auto& r = list.Ref[static_cast<std::size_t>(j)];
    r.S = static_cast<float>(std::sin(tth * M_PI / 360.0) / 1.56);
    r.Mult = 6;
    r.Fc = static_cast<float>(10 + j % 7);
  }
  qv::diffraction_patterns::Diffraction_Pattern_Type p;
  for (auto _ : state) {
    pc::Sum_Powder_Profile(c, list, p);
    benchmark::DoNotOptimize(p.y_calc.data());
  }
  state.counters["points"] = p.npts;
}
BENCHMARK(BM_Sum_Powder_Profile)
    ->Args({1000, 2781})->Args({10000, 2781})->Args({100000, 2781})
    ->Args({1000, 27810})->Args({10000, 27810})->Args({100000, 27810})
    ->Unit(benchmark::kMillisecond);

// Ten full-cell atoms at ((l + 0.5)/10, 0.3, 0.7) expanded into N1 x N2 x N3
// cells, box 0.2 angstrom in a 4 x 5 x 6 cell.
void BM_Build_Random_Supercell(benchmark::State& state) {
  const std::array<int, 3> size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<int>(state.range(2))};
  pc::Full_Cell_Atoms cell;
  for (int l = 0; l < 10; ++l) {
    cell.position.push_back({(l + 0.5f) / 10.0f, 0.3f, 0.7f});
    cell.species.emplace_back(l % 2 ? "O" : "Ti");
    cell.occupancy.push_back(1.0f);
    cell.biso.push_back(0.5f);
  }
  const std::array<float, 3> hw{0.1f / 4, 0.1f / 5, 0.1f / 6};
  qv::atoms::Atom_Site_List_Type out;
  // The list is made once before the timing: every size then times the
  // same work, a repeated calculation into a list of the right size. (Made
  // in the first timed round instead, its page faults counted in full at
  // 10^6 atoms, over the two rounds that size runs, and hardly at all at
  // 10^4, over a thousand rounds.)
  if (state.range(3) == 0) pc::Build_Random_Supercell(cell, 10, size, hw, out, false);
  for (auto _ : state) {
    qv::runtime::Set_Random_Seed(1, 2);
    if (state.range(3) == 1) {
      // A fresh list each round, as a first calculation makes it (its
      // release is not timed).
      state.PauseTiming();
      out = {};
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(pc::Build_Random_Supercell(cell, 10, size, hw, out, false));
  }
  state.counters["atoms"] = out.N_Atoms;
}
BENCHMARK(BM_Build_Random_Supercell)->Args({10, 10, 10, 0})->Args({10, 10, 100, 0})->Args({100, 100, 10, 0})
    ->Args({10, 10, 10, 1})->Args({10, 10, 100, 1})->Args({100, 100, 10, 1})->Unit(benchmark::kMillisecond);

}  // namespace
