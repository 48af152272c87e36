// The profile sum for 1e3 to 1e5 reflections over 2781 and 27810 points, and
// the supercell expansion for 1e4 to 1e6 atoms. compare_numpy.py builds the
// same inputs (the rules are stated beside each) and times numpy on them.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <memory>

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

// From the first call on, every block of more than 128 KiB is mapped from the
// system when it is asked for and returned when it is freed, and the heap
// keeps no more than 128 KiB free at its top, as in a program that has not
// yet freed a large block. (glibc otherwise raises both bounds after a
// large block is freed, up to 32 and 64 MiB, and then serves blocks of
// that size again from memory it keeps: a 6 MB list freed and asked for
// again each round costs no page faults, a 60 or 600 MB one costs them in
// full, and a fresh-list cost per atom would compare the two.)
void map_large_blocks_afresh() {
  static const bool done = [] {
    const bool ok = mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0 && mallopt(M_TRIM_THRESHOLD, 128 * 1024) != 0;
    malloc_trim(0);
    return ok;
  }();
  benchmark::DoNotOptimize(done);
}

// Ten full-cell atoms at ((l + 0.5)/10, 0.3, 0.7) expanded into N1 x N2 x N3
// cells, box 0.2 angstrom in a 4 x 5 x 6 cell. The last argument says how
// the list is had:
//   0 made once before the timing (a repeated calculation, which keeps its
//     list of the right size);
//   1 a fresh list each round, its storage as the allocator gives it back
//     (from memory it keeps at 10^4 atoms, new pages above);
//   2 a fresh list each round on pages new from the system at every size,
//     as a program's first calculation has it (this row and those after it
//     run with map_large_blocks_afresh).
void BM_Build_Random_Supercell(benchmark::State& state) {
  const std::array<int, 3> size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<int>(state.range(2))};
  const auto how = state.range(3);
  if (how == 2) map_large_blocks_afresh();
  pc::Full_Cell_Atoms cell;
  for (int l = 0; l < 10; ++l) {
    cell.position.push_back({(l + 0.5f) / 10.0f, 0.3f, 0.7f});
    cell.species.emplace_back(l % 2 ? "O" : "Ti");
    cell.occupancy.push_back(1.0f);
    cell.biso.push_back(0.5f);
  }
  const std::array<float, 3> hw{0.1f / 4, 0.1f / 5, 0.1f / 6};
  qv::atoms::Atom_Site_List_Type out;
  // Made once before the timing, the list's page faults do not count: made
  // in the first timed round, they counted in full at 10^6 atoms, over the
  // two rounds that size runs, and hardly at all at 10^4, over a thousand.
  if (how == 0) pc::Build_Random_Supercell(cell, 10, size, hw, out, false);
  for (auto _ : state) {
    qv::runtime::Set_Random_Seed(1, 2);
    if (how != 0) {
      // The release of the last round's list is not timed.
      state.PauseTiming();
      out = {};
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(pc::Build_Random_Supercell(cell, 10, size, hw, out, false));
  }
  state.counters["atoms"] = out.N_Atoms;
}
BENCHMARK(BM_Build_Random_Supercell)->Args({10, 10, 10, 0})->Args({10, 10, 100, 0})->Args({100, 100, 10, 0})
    ->Args({10, 10, 10, 1})->Args({10, 10, 100, 1})->Args({100, 100, 10, 1})
    ->Args({10, 10, 10, 2})->Args({10, 10, 100, 2})->Args({100, 100, 10, 2})->Unit(benchmark::kMillisecond);

// What the memory of a fresh list of n atoms costs alone: as many bytes as
// n records, new from the system, each written once. The fresh-list rows
// cannot be cheaper than this.
void BM_Fresh_List_Pages(benchmark::State& state) {
  map_large_blocks_afresh();
  const auto bytes = static_cast<std::size_t>(state.range(0)) * sizeof(qv::atoms::Atom_Site_Type);
  std::unique_ptr<unsigned char[]> block;
  for (auto _ : state) {
    state.PauseTiming();
    block.reset();
    state.ResumeTiming();
    block.reset(new unsigned char[bytes]);
    std::memset(block.get(), ' ', bytes);
    benchmark::DoNotOptimize(block.get());
    benchmark::ClobberMemory();
  }
  state.counters["atoms"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Fresh_List_Pages)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
