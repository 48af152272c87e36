// Calc_SF_Jbt4 on the three rigid-body phases of rigid_bench.txt (1, 10 and
// 40 groups of 10 atoms in P 1 21/c 1, 500 reflections), as standard groups
// and as TLS groups, with derivatives off and on (every group's origin and
// angles, every atom's B and Occ, and for TLS groups their 20 free values);
// Calc_SF_Jbt0 on the same expanded atoms entered as free atoms; and the
// expansion of a phase alone (once per cycle in a refinement). Before
// timing, the rigid-body kernel's |F| is checked against the committed
// cctbx values of the expanded atoms (1e-5 relative for |F| >= 10 % of the
// largest) and the benchmark fails when they disagree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/structure_factors/tests/sf_fixture.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_tables.h"

using namespace qv;
using namespace sf_test;

namespace {

struct Group_Def {
  double centre[3], theta, phi, chi;
  std::vector<std::array<double, 4>> internal;  // r, ta, pa, Biso
};
// Both matrices are stored flat, row by row: entry (i, j) is at 3 * i + j.
struct Rigid_Case {
  Ref_Structure s;
  double crorth[9], orthcr[9];
  std::vector<Group_Def> groups;
};

const std::vector<Rigid_Case>& cases() {
  // The data file is read twice: load_structures takes the structures, then this pass adds the
  // rigid-body lines to them. Each crorth line moves on to the next case, so it must come before
  // the other rigid-body lines of its case, and there must be one per structure in the same order.
  // Other keys are passed over.
  static const auto c = [] {
    std::vector<Rigid_Case> out;
    for (auto& s : load_structures(QV_RIGID_BENCH_DATA)) out.push_back({std::move(s), {}, {}, {}});
    std::ifstream in(QV_RIGID_BENCH_DATA);
    std::string line;
    int k = -1;
    while (std::getline(in, line)) {
      std::istringstream is(line);
      std::string key;
      is >> key;
      if (key == "crorth") {
        ++k;
        for (double& v : out[std::size_t(k)].crorth) is >> v;
      } else if (key == "orthcr") {
        for (double& v : out[std::size_t(k)].orthcr) is >> v;
      } else if (key == "rigid_group") {
        Group_Def g;
        is >> g.centre[0] >> g.centre[1] >> g.centre[2] >> g.theta >> g.phi >> g.chi;
        out[std::size_t(k)].groups.push_back(g);
      } else if (key == "internal") {
        std::array<double, 4> a{};
        is >> a[0] >> a[1] >> a[2] >> a[3];
        // An internal line belongs to the latest rigid_group line, which must therefore come
        // first.
        out[std::size_t(k)].groups.back().internal.push_back(a);
      }
    }
    return out;
  }();
  return c;
}

// Phase 1 as a rigid-body phase of the case's groups (TLS groups when asked),
// or its expanded atoms as free atoms of an atomic phase.
void load(const Rigid_Case& c, bool tls, bool free_atoms) {
  // load_phase must run first, since the code below overwrites parts of what it puts in the
  // tables.
  load_phase(c.s);
  auto& ph = tables::Phase_Tables(1);
  auto& pm = tables::Phase_Matrix_Tables[1];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      pm.Cr_Orth[std::size_t(i)][std::size_t(j)] = float(c.crorth[3 * i + j]);
      pm.Orth_Cr[std::size_t(i)][std::size_t(j)] = float(c.orthcr[3 * i + j]);
    }
  structure_factors::Reset_Rigid_Body_Tables();
  structure_factors::Rigid_Body_Tables.Orientation_Written = true;
  structure_factors::Rigid_Body_Tables.Banner_Written = true;
  tables::Job_Controls.Current_Cycle = 1;
  // The free-atom variant keeps the atoms as load_phase entered them and changes only the phase
  // type.
  if (free_atoms) {
    ph.Jbt = 0;
    return;
  }
  ph.Jbt = 4;
  // J numbers the atoms through all groups, while block is the offset of the current TLS block:
  // the first group's 21 values go to 98 to 118, the second's to 119 to 139. set_refined relies on
  // the same layout.
  int J = 0, block = 97;
  for (const auto& g : c.groups) {
    for (std::size_t k = 0; k < g.internal.size(); ++k) {
      auto& a = tables::Atom_Tables(++J);
      a.Label = "G" + std::to_string(k + 1);
      a.Mag = 0;
      a.Value[4] = float(g.internal[k][3]);
      for (int q = 0; q < 3; ++q) a.Value[std::size_t(9 + q)] = float(g.internal[k][std::size_t(q)]);
      // The group's type, angles and origin are stored only with its first atom; the other atoms
      // carry just their B and internal coordinates.
      if (k == 0) {
        a.Value[6] = tls ? 5 : 1;
        a.Value[7] = float(g.theta);
        a.Value[8] = float(g.phi);
        a.Value[15] = float(g.chi);
        for (int q = 0; q < 3; ++q) a.Value[std::size_t(12 + q)] = float(g.centre[q]);
      }
    }
    if (tls) {
      const float T[21] = {0.010f, 0.012f, 0.009f, 0.001f, -0.0005f, 0.0002f, 0.002f, 0.0015f, 0.0025f, 0.0002f, -0.0001f,
                           0.0003f, 0.001f,  0.0f,   -0.002f, 0.0005f, 0.0002f, -0.0004f, 0.0003f, 0.0001f, -0.0002f};
      for (int t = 0; t < 21; ++t) tables::Phase_Parameters.Value(1, block + 1 + t, 1) = T[t];
      block += 21;
    }
  }
}

// Numbers the refined parameters consecutively from 1, or sets the numbers to 0 when off. A
// standard group of 10 atoms has 10 * 2 + 6 = 26 parameters, a TLS group 20 more, and 10 free
// atoms have 50. The atom loop must visit the atoms in the order load filled them, since J is
// counted anew here.
void set_refined(const Rigid_Case& c, bool on, bool tls, bool rigid) {
  int L = 0;
  int J = 0;
  for (const auto& g : c.groups)
    for (std::size_t k = 0; k < g.internal.size(); ++k) {
      auto& a = tables::Atom_Tables(++J);
      std::vector<int> slots = {4, 5};
      if (!rigid) slots = {1, 2, 3, 4, 5};
      if (rigid && k == 0) slots.insert(slots.end(), {7, 8, 12, 13, 14, 15});
      for (int s : slots) {
        a.Number[std::size_t(s)] = on ? ++L : 0;
        a.Code[std::size_t(s)] = 1.0f;
      }
    }
  if (tls && rigid)
    for (int t = 0; t < int(c.groups.size()) * 21; ++t) {
      // One of the 21 values in each block is left out, which leaves the 20 free ones. It is the
      // entry that load sets to 0.
      if (t % 21 == 13) continue;
      tables::Phase_Parameters.Number(1, 98 + t, 1) = on ? ++L : 0;
      tables::Phase_Parameters.Code(1, 98 + t, 1) = 1.0f;
    }
  tables::Job_Controls.Number_Of_Refined_Parameters = L;
  // Sized from the final L, so the array follows the parameter count each time the refined set
  // changes. With everything off it still has 10 elements.
  dimensions::Refinement_Arrays.DERIV.allocate({L + 10});
}

// Returns an empty string on agreement, otherwise the message for SkipWithError. It calls the same
// kernel as the timed loop, so the phase and its arrays must be set up first.
std::string check_agreement(const Rigid_Case& c) {
  double max_f = 0;
  for (const auto& r : c.s.refl) max_f = std::max(max_f, std::abs(r.Fp));
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  double worst = 0;
  for (std::size_t i = 0; i < c.s.refl.size(); ++i) {
    const auto& r = c.s.refl[i];
    const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
    float F2 = 0;
    structure_factors::Calc_SF_Jbt4({1, int(i) + 1, 1, sy.Nsym, tables::Phase_Tables(1).Nat, 0, sy.Cen, h,
                                     float(r.s2)}, F2);
    const double want = std::abs(r.Fp);
    // The kernel returns the squared modulus, hence the root. Reflections below a tenth of the
    // largest |F| are left out, since a small absolute error there is a large relative one. For a
    // reference of 100, a result of 100.002 is off by 2e-5 and fails.
    if (want >= 0.1 * max_f) worst = std::max(worst, std::fabs(std::sqrt(double(F2)) - want) / want);
  }
  if (worst > 1e-5) return "|F| disagrees with cctbx: worst " + std::to_string(worst);
  return {};
}

void counters(benchmark::State& state, const Rigid_Case& c, std::size_t n_refl) {
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const int nat = tables::Phase_Tables(1).Nat;
  // The value is the work of one iteration; the library multiplies it by the iterations and
  // divides by the time. With 500 reflections, 10 atoms and Nsym = 2 it is 10000 terms.
  state.counters["terms_per_s"] =
      benchmark::Counter(double(n_refl) * nat * sy.Nsym, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["atoms_x_ops"] = double(nat * sy.Nsym);
  state.counters["reflections"] = double(n_refl);
  state.SetLabel(std::to_string(nat) + " atoms, " + std::to_string(c.groups.size()) + " groups");
}

// Args: case, TLS (0/1), derivatives (0/1).
void BM_Calc_SF_Jbt4(benchmark::State& state) {
  const auto& c = cases()[std::size_t(state.range(0))];
  const bool tls = state.range(1) != 0, deriv = state.range(2) != 0;
  load(c, tls, false);
  allocate_arrays(int(c.s.refl.size()));
  // The check runs with no parameter refined; the derivatives asked for are switched on only after
  // it.
  set_refined(c, false, tls, true);
  // TLS groups are not checked, because load gives them displacement values that the reference |F|
  // of the expanded atoms does not contain.
  if (!tls)
    if (const auto e = check_agreement(c); !e.empty()) {
      state.SkipWithError(e.c_str());
      return;
    }
  set_refined(c, deriv, tls, true);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const int nat = tables::Phase_Tables(1).Nat;
  std::vector<std::array<float, 4>> refl;
  // Indices and s2 are converted to float beforehand, so the timed loop holds only kernel calls.
  // The first three entries are passed as h and the fourth as s2.
  for (const auto& r : c.s.refl) refl.push_back({float(r.h[0]), float(r.h[1]), float(r.h[2]), float(r.s2)});
  for (auto _ : state) {
    for (std::size_t i = 0; i < refl.size(); ++i) {
      float F2 = 0;
      structure_factors::Calc_SF_Jbt4({1, int(i) + 1, 1, sy.Nsym, nat, 0, sy.Cen, refl[i].data(), refl[i][3]}, F2);
      benchmark::DoNotOptimize(F2);
    }
  }
  counters(state, c, refl.size());
}

// Args: case, derivatives (0/1): the expanded atoms as free atoms.
void BM_Calc_SF_Jbt0_Free(benchmark::State& state) {
  const auto& c = cases()[std::size_t(state.range(0))];
  load(c, false, true);
  allocate_arrays(int(c.s.refl.size()));
  // With rigid off, every atom gets x, y, z, B and Occ as parameters. Case 0 has 50 of them
  // against 26 for its standard group, so the derivative timings of the two kernels cover
  // different parameter counts.
  set_refined(c, state.range(1) != 0, false, false);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const int nat = tables::Phase_Tables(1).Nat;
  std::vector<std::array<float, 4>> refl;
  for (const auto& r : c.s.refl) refl.push_back({float(r.h[0]), float(r.h[1]), float(r.h[2]), float(r.s2)});
  for (auto _ : state) {
    for (std::size_t i = 0; i < refl.size(); ++i) {
      float F2 = 0;
      structure_factors::Calc_SF_Jbt0({1, int(i) + 1, 1, sy.Nsym, nat, 0, sy.Cen, refl[i].data(), refl[i][3]}, F2);
      benchmark::DoNotOptimize(F2);
    }
  }
  counters(state, c, refl.size());
}

// Args: case, TLS (0/1): one expansion of the phase.
void BM_Expand_Rigid_Body_Groups(benchmark::State& state) {
  const auto& c = cases()[std::size_t(state.range(0))];
  // Only the tables that load fills are prepared: no reflection arrays are allocated and no
  // parameters are numbered.
  load(c, state.range(1) != 0, false);
  const int nat = tables::Phase_Tables(1).Nat;
  for (auto _ : state) {
    structure_factors::Expand_Rigid_Body_Groups(1, 1, nat, 0);
    // Reads a value of the last atom so that the expansion counts as used.
    benchmark::DoNotOptimize(tables::Atom_Tables(nat).Value[1]);
  }
  state.counters["reflections"] = 1;
  state.counters["atoms_x_ops"] = 0;
  state.SetLabel(std::to_string(nat) + " atoms");
}

// The product gives 3 * 2 * 2 = 12 runs, with the arguments in the order in which the function
// reads them through state.range.
BENCHMARK(BM_Calc_SF_Jbt4)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Calc_SF_Jbt0_Free)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Expand_Rigid_Body_Groups)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
