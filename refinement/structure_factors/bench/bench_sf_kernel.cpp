// Calc_SF_Jbt0 on the six structures of bench_structures.txt (5, 50 and 200
// atoms in P 1 21/c 1 and F m -3 m, 500 reflections each), with derivatives
// off and on (x, y, z, B and Occ of every atom refined). Each benchmark
// first checks |F| against the committed cctbx values (within 1e-5 relative
// for |F| >= 10 % of the largest, rms below 1e-5 over |F| >= 1 %) and fails
// when they disagree. Counters: reflections per second and reduced
// reflection x atom x operator terms per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/structure_factors/tests/sf_fixture.h"

using namespace qv;
using namespace sf_test;

namespace {

const std::vector<Ref_Structure>& structures() {
  static const auto s = load_structures(QV_BENCH_DATA);
  return s;
}

void set_refined(bool on) {
  const auto& ph = tables::Phase_Tables(1);
  int L = 0;
  for (int k = 1; k <= ph.Nat; ++k)
    for (int slot = 1; slot <= 5; ++slot) {
      tables::Atom_Tables(k).Number[std::size_t(slot)] = on ? ++L : 0;
      tables::Atom_Tables(k).Code[std::size_t(slot)] = 1.0f;
    }
  tables::Job_Controls.Number_Of_Refined_Parameters = L;
}

std::string check_agreement(const Ref_Structure& s) {
  double max_f = 0;
  for (const auto& r : s.refl) max_f = std::max(max_f, std::abs(r.Fp));
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  double sum = 0, worst = 0;
  int n = 0;
  for (std::size_t i = 0; i < s.refl.size(); ++i) {
    const auto& r = s.refl[i];
    const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
    float F2 = 0;
    structure_factors::Calc_SF_Jbt0({1, int(i) + 1, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, float(r.s2)}, F2);
    const double want = std::abs(r.Fp);
    if (want < 0.01 * max_f) continue;
    const double rel = std::fabs(std::sqrt(double(F2)) - want) / want;
    if (want >= 0.1 * max_f) worst = std::max(worst, rel);
    sum += rel * rel;
    ++n;
  }
  const double rms = std::sqrt(sum / std::max(n, 1));
  if (worst > 1e-5 || rms > 1e-5)
    return "|F| disagrees with cctbx: worst " + std::to_string(worst) + ", rms " + std::to_string(rms);
  return {};
}

void BM_Calc_SF_Jbt0(benchmark::State& state) {
  const auto& s = structures()[std::size_t(state.range(0))];
  const bool deriv = state.range(1) != 0;
  load_phase(s);
  allocate_arrays(int(s.refl.size()));
  dimensions::Refinement_Arrays.DERIV.allocate({1100});
  set_refined(false);
  if (const auto e = check_agreement(s); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  set_refined(deriv);
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  std::vector<std::array<float, 4>> refl;
  for (const auto& r : s.refl) refl.push_back({float(r.h[0]), float(r.h[1]), float(r.h[2]), float(r.s2)});
  // As in a least-squares cycle: the atoms stay as they are meanwhile.
  structure_factors::Keep_Nuclear_Atoms(true);
  for (auto _ : state) {
    for (std::size_t i = 0; i < refl.size(); ++i) {
      float F2 = 0;
      structure_factors::Calc_SF_Jbt0({1, int(i) + 1, 1, sy.Nsym, ph.Nat, 0, sy.Cen, refl[i].data(), refl[i][3]}, F2);
      benchmark::DoNotOptimize(F2);
    }
  }
  structure_factors::Keep_Nuclear_Atoms(false);
  const double n_refl = double(refl.size());
  state.counters["refl_per_s"] = benchmark::Counter(n_refl, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["terms_per_s"] =
      benchmark::Counter(n_refl * ph.Nat * sy.Nsym, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["atoms_x_ops"] = double(ph.Nat * sy.Nsym);
  state.counters["reflections"] = n_refl;
  state.SetLabel(s.name + " " + std::to_string(ph.Nat) + " atoms");
}

void cases(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 6; ++i)
    for (int d = 0; d < 2; ++d) b->Args({i, d});
}

BENCHMARK(BM_Calc_SF_Jbt0)->Apply(cases)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
