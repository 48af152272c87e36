// Calc_Strf_List and the one-atom Refresh_Strf_List (mode "CO") on the six
// benchmark structures (5, 50 and 200 atoms in P 1 21/c 1 and F m -3 m, 500
// reflections) and on the two 200-atom structures with 1250 reflections;
// the direct structure factor of one reflection, Calc_Strf_Hkl (mode "S",
// X-rays), one call per reflection of the six, without derivatives and with
// every coordinate, occupancy and Biso refined, and Calc_Strf_Reflection
// beside it.
// Each benchmark first checks |F| against the committed cctbx values (within
// 1e-5 relative for |F| >= 10 % of the largest, rms below 1e-5 over
// |F| >= 1 %) and fails when they disagree. Counters: reflections, the
// reduced atom x operator terms of a reflection, terms per second, and the
// heap allocations of one call, counted.

// This program replaces operator new and delete (malloc and free underneath)
// to count allocations; GCC takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <vector>
#include <cstdlib>
#include <new>
#include <string>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/strf_fixture.h"

using namespace qv;
using namespace qv::optimisation_sf;

static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* const Cases[] = {"bench_P21c_5",   "bench_P21c_50",   "bench_P21c_200",   "bench_Fm-3m_5",
                             "bench_Fm-3m_50", "bench_Fm-3m_200", "scale_P21c_200", "scale_Fm-3m_200"};

const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(QV_BENCH_DATA);
  return r;
}

std::string check_agreement(const strf_test::Fixture& f, const reflections::Hkl_Reflection_List_Type& got) {
  double max_f = 0;
  for (const auto& F : f.F) max_f = std::max(max_f, std::abs(F));
  double sum = 0, worst = 0;
  int n = 0;
  for (std::size_t i = 0; i < f.F.size(); ++i) {
    const double want = std::abs(f.F[i]);
    if (want < 0.01 * max_f) continue;
    const double rel = std::fabs(double(got.Ref[i].Fc) - want) / want;
    if (want >= 0.1 * max_f) worst = std::max(worst, rel);
    sum += rel * rel;
    ++n;
  }
  const double rms = std::sqrt(sum / std::max(n, 1));
  if (worst > 1e-5 || rms > 1e-5)
    return "|F| disagrees with cctbx: worst " + std::to_string(worst) + ", rms " + std::to_string(rms);
  return {};
}

// The fixture's tables, its structure factors checked; false after SkipWithError.
bool prepare(benchmark::State& state, const strf_test::Fixture& f, const symmetry::SpaceGroup_Type& g,
             reflections::Hkl_Reflection_List_Type& refl) {
  Alloc_Strf_Tables(refl, f.atoms, g, std::string_view(f.radiation), f.wavelength);
  Calc_Strf_List(f.atoms, g, refl, std::string_view(f.radiation), f.wavelength);
  if (Strf_Error_State.flag) {
    state.SkipWithError(std::string(Strf_Error_State.message.trimmed()).c_str());
    return false;
  }
  if (const auto e = check_agreement(f, refl); !e.empty()) {
    state.SkipWithError(e.c_str());
    return false;
  }
  return true;
}

void set_counters(benchmark::State& state, const strf_test::Fixture& f, const symmetry::SpaceGroup_Type& g,
                  double calls, long allocated) {
  const double n_refl = double(f.refl.NRef), terms = double(f.atoms.N_Atoms) * double(g.Num_Reduced_Ops);
  state.counters["reflections"] = n_refl;
  state.counters["atoms_x_ops"] = terms;
  state.counters["terms_per_s"] = benchmark::Counter(n_refl * terms, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["allocs_per_call"] = calls > 0 ? double(allocated) / calls : 0.0;
  state.SetLabel(f.name);
}

void BM_Calc_Strf_List(benchmark::State& state) {
  const strf_test::Fixture& f = reference().fixture(Cases[state.range(0)]);
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  if (!prepare(state, f, g, refl)) return;
  const std::string_view code(f.radiation);
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    Calc_Strf_List(f.atoms, g, refl, code, f.wavelength);
    benchmark::DoNotOptimize(refl.Ref.data());
  }
  counting = false;
  set_counters(state, f, g, double(state.iterations()), allocations.load());
}

// One annealing step: one atom moved (alternately there and back), its
// operator sums refreshed, the final sums of every reflection.
void BM_Refresh_One_Atom(benchmark::State& state) {
  const strf_test::Fixture& f = reference().fixture(Cases[state.range(0)]);
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  if (!prepare(state, f, g, refl)) return;
  const std::string_view code(f.radiation);
  auto moved = f.atoms;
  const int atom = (f.atoms.N_Atoms + 1) / 2;
  moved.Atoms[std::size_t(atom - 1)].X[0] += 0.01f;
  const int index[] = {atom};
  allocations = 0;
  counting = true;
  bool there = false;
  for (auto _ : state) {
    there = !there;
    Refresh_Strf_List(refl, there ? moved : f.atoms, g, index, 1, "CO", code);
    benchmark::DoNotOptimize(refl.Ref.data());
  }
  counting = false;
  set_counters(state, f, g, double(state.iterations()), allocations.load());
}

// The list's structure factors from one Calc_Strf_Hkl call per reflection
// (with `derivatives`: every x, occ and Biso of every atom refined, each its
// own code), or from Calc_Strf_Reflection on the list's tables.
enum class Direct { Plain, Derivatives, Tables };

void direct_calls(benchmark::State& state, Direct kind) {
  const strf_test::Fixture& f = reference().fixture(Cases[state.range(0)]);
  const auto g = strf_test::group_of(f.group);
  auto atoms = f.atoms;
  int code = 0;
  for (auto& a : atoms.Atoms) {
    a.X_Code = {code + 1, code + 2, code + 3};
    a.X_Mult = {1, 1, 1};
    a.Occ_Code = code + 4;
    a.Occ_Mult = 1;
    a.Biso_Code = code + 5;
    a.Biso_Mult = 1;
    code += 5;
  }
  auto refl = f.refl;
  if (!prepare(state, f, g, refl)) return;
  Set_Scattering_Tables(atoms, std::string_view(f.radiation), f.wavelength);
  const std::string rad = f.radiation.substr(0, 1);
  std::vector<float> deriv(static_cast<std::size_t>(code), 0.0f);
  const auto run = [&](std::size_t i) {
    const auto& r = refl.Ref[i];
    float sf2;
    std::complex<float> fc;
    switch (kind) {
      case Direct::Plain:
        Calc_Strf_Hkl("S", rad, r.H, r.S * r.S, atoms, g, sf2, std::nullopt, &fc);
        break;
      case Direct::Derivatives:
        Calc_Strf_Hkl("S", rad, r.H, r.S * r.S, atoms, g, sf2, lib::Vector_View<float>(deriv), &fc);
        break;
      case Direct::Tables:
        Calc_Strf_Reflection("S", rad, static_cast<int>(i) + 1, r.S * r.S, atoms, g, sf2, std::nullopt, &fc);
        break;
    }
    return fc;
  };
  // The moduli of the calls checked against cctbx first.
  auto direct = refl;
  for (std::size_t i = 0; i < direct.Ref.size(); ++i) direct.Ref[i].Fc = std::abs(run(i));
  if (const auto e = check_agreement(f, direct); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    for (std::size_t i = 0; i < refl.Ref.size(); ++i) benchmark::DoNotOptimize(run(i));
  }
  counting = false;
  set_counters(state, f, g, double(state.iterations()) * double(refl.Ref.size()), allocations.load());
}

void BM_Calc_Strf_Hkl(benchmark::State& state) { direct_calls(state, Direct::Plain); }
void BM_Calc_Strf_Hkl_Derivatives(benchmark::State& state) { direct_calls(state, Direct::Derivatives); }
void BM_Calc_Strf_Reflection(benchmark::State& state) { direct_calls(state, Direct::Tables); }

void direct_cases(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 6; ++i) b->Arg(i);
}

void cases(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < int(std::size(Cases)); ++i) b->Arg(i);
}

BENCHMARK(BM_Calc_Strf_List)->Apply(cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh_One_Atom)->Apply(cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Calc_Strf_Hkl)->Apply(direct_cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Calc_Strf_Hkl_Derivatives)->Apply(direct_cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Calc_Strf_Reflection)->Apply(direct_cases)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
