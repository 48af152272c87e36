// Calc_SF_Jbt15 on 20 atoms in P 1 21 1 with supercells of N = 2, 8 and 22
// and 1 or 3 waves per atom, and Calc_SF_Jbt6 on 20 atoms with 100
// amplitudes, 200 reflections each, derivatives off. The structures and
// reflections are those compare_supercell.py builds (the same generator).
// Counters: reflections per second, and atom x operator x cell x wave terms
// per second for the modulated kernel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/set_spacegroup.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/modes/modulated_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// The generator both sides use: x_{n+1} = (a x_n + c) mod 2^32, scaled to [0, 1).
struct Lcg {
  // The seed is fixed and load() and BM_Jbt6 each start their own generator, so a given benchmark
  // draws the same numbers on each run. The order of the draws is part of the structure: an added
  // or moved next() changes the values drawn after it.
  std::uint32_t x = 20261219u;
  double next() {
    // The unsigned 32-bit product wraps by itself, which is the mod 2^32.
    x = 1664525u * x + 1013904223u;
    return x / 4294967296.0;
  }
};

constexpr int N_Atoms = 20;
constexpr int N_Refl = 200;

float vector_for(int N) { return N == 2 ? 0.5f : N == 8 ? 0.25f : 7.0f / 22.0f; }

// Fills phase 1 and pattern 1 of the shared tables. The phase, symmetry, scattering and atom
// entries are replaced by fresh ones before their fields are set, so a run with 3 waves leaves
// none of them behind for a later run with 1.
void load(int N, int waves, int jbt) {
  auto& ra = dimensions::Refinement_Arrays;
  ra.ASFA.allocate({N_Refl, 1});
  ra.BSFA.allocate({N_Refl, 1});
  ra.FHASEN.allocate({N_Refl, 1});
  ra.DERIV.allocate({10});
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Jbt = jbt;
  ph.Nat = N_Atoms;
  ph.Nvk = 1;
  symmetry::Set_SpaceGroup("P 1 21 1", ph.Space_Group);
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = 1;
  sym.DepMat = 1;
  // Ops counts from 0 while Dep_Index is filled by operator number from 1.
  for (int o = 1; o <= sym.Nsym; ++o) {
    int idx = 0;
    symmetry::Find_Rotation_Index(ph.Space_Group.Ops[std::size_t(o - 1)].Rotation, 1, symmetry::Num_Rotation_Entries, idx);
    sym.Dep_Index[std::size_t(o)][1] = idx;
  }
  auto& pl = tables::Phase_Line_Tables(1);
  pl.Vectors_Doubled = false;
  // N = 2: (1/2, 0, 0); N = 8: (1/2, 0, 1/4); N = 22: (0, 0, 7/22).
  pl.Vk[1] = N == 2 ? std::array<float, 3>{0.5f, 0, 0} : N == 8 ? std::array<float, 3>{0.5f, 0, 0.25f}
                                                                : std::array<float, 3>{0, 0, vector_for(22)};
  const float cell[3] = {5.1f, 6.2f, 7.3f};
  tables::Cycle_Cell_Tables.Stored_Cell(1, 1) = {cell[0], cell[1], cell[2], 90.0f, 90.0f, 90.0f};
  tables::Phase_Pattern_Tables(1, 1) = tables::Phase_Pattern_Entry{};
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  tables::Pattern_Tables(1).Fou = 0;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  auto& st = tables::Scattering_Tables;
  st.Species_Count[1] = 1;
  st(1, 1) = tables::Scattering_Entry{};
  // Only the constant term of the form factor, item 9 of the sum in nuclear_f, is given a value.
  st(1, 1).Coeff[9] = 26.0f;
  Lcg g;
  for (int k = 1; k <= N_Atoms; ++k) {
    auto& at = tables::Atom_Tables(k);
    at = tables::Atom_Entry{};
    st.Atom_Species(k, 1) = 1;
    // The labels A1 to A20 are the names by which the polarisation vectors of BM_Jbt6 refer to
    // these atoms.
    at.Label = "A" + std::to_string(k);
    for (int c = 1; c <= 3; ++c) at.Value[std::size_t(c)] = float(g.next());
    at.Value[4] = 0.5f;
    at.Value[5] = 1.0f;
    at.Nki = waves;
    // A wave takes seven items from 19 on: six draws scaled to below 0.05, then one in [0, 1). The
    // third wave (w = 2) fills items 33 to 38 and 39.
    for (int w = 0; w < waves; ++w) {
      for (int q = 0; q < 6; ++q) at.Value[19 + 7 * std::size_t(w) + std::size_t(q)] = float(0.05 * g.next());
      at.Value[25 + 7 * std::size_t(w)] = float(g.next());
      at.Dep[std::size_t(w) + 1] = 1;
      at.Dvek[std::size_t(w) + 1] = 1;
    }
  }
  modes::Clear_Modulated_Prepared(1);
}

// Reads the vector that load() stored, so load() must run first. One value of h yields 4 x 5 x 3 =
// 60 entries: h = -3, -2 and -1 give 180 and h = 0 the last 20, so positive h is not reached. Only
// the origin with m = 0 is left out; its satellites stay.
std::vector<std::array<float, 3>> reflections(int N) {
  std::vector<std::array<float, 3>> out;
  const auto& k = tables::Phase_Line_Tables(1).Vk[1];
  for (int h = -3; h <= 3 && int(out.size()) < N_Refl; ++h)
    for (int kk = 0; kk <= 3 && int(out.size()) < N_Refl; ++kk)
      for (int l = 0; l <= 4 && int(out.size()) < N_Refl; ++l)
        for (int m = -1; m <= 1 && int(out.size()) < N_Refl; ++m)
          if (h != 0 || kk != 0 || l != 0 || m != 0) out.push_back({h + m * k[0], kk + m * k[1], l + m * k[2]});
  (void)N;
  return out;
}

// Gives |h*|^2 / 4, so (1, 0, 0) yields 1 / (4 x 26.01) = 0.0096. The edges must stay equal to
// those load() writes to the cell table.
float s2_of(const std::array<float, 3>& h) {
  // Monoclinic cell with beta 90: an orthogonal metric is enough for timing.
  const float a = 5.1f, b = 6.2f, c = 7.3f;
  return (h[0] * h[0] / (a * a) + h[1] * h[1] / (b * b) + h[2] * h[2] / (c * c)) / 4.0f;
}

void BM_Jbt15(benchmark::State& state) {
  const int N = int(state.range(0)), waves = int(state.range(1));
  load(N, waves, 15);
  const auto refl = reflections(N);
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < refl.size(); ++i) {
      float F2 = 0;
      modes::Calc_SF_Jbt15({1, int(i) + 1, 1, sym.Nsym, N_Atoms, 0, 1, refl[i].data(), s2_of(refl[i])}, F2);
      benchmark::DoNotOptimize(F2);
    }
  }
  const double per = double(refl.size());
  state.counters["refl/s"] = benchmark::Counter(per, benchmark::Counter::kIsIterationInvariantRate);
  // The counter takes the work of one pass and the library scales it by the iterations and the
  // time. For N = 22, 3 waves and 2 operators that is 200 x 20 x 2 x 22 x 3 = 528000 terms.
  state.counters["terms/s"] =
      benchmark::Counter(per * N_Atoms * sym.Nsym * N * waves, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Jbt15)->Args({2, 1})->Args({2, 3})->Args({8, 1})->Args({8, 3})->Args({22, 1})->Args({22, 3})
    ->Unit(benchmark::kMillisecond);

void BM_Jbt6(benchmark::State& state) {
  load(2, 0, 6);
  tables::Reset_Mode_Tables();
  const int n_amp = 100;
  tables::Mode_Tables.Allocate_Vectors(2 * n_amp, 1);
  auto& m = tables::Mode_Tables(1);
  m.N_vector_modes = 2 * n_amp;
  m.Mode_Count = n_amp;
  tables::Phase_Tables(1).Furth = n_amp;
  Lcg g;
  for (int i = 1; i <= 2 * n_amp; ++i) {
    // Vectors i and i + 100 share an amplitude, and since 100 is a multiple of 20 they also name
    // the same atom: 21 and 121 both belong to amplitude 21 and atom A1. Each atom so gets 10
    // vectors.
    auto& v = tables::Mode_Tables.Polarisation_Vectors(i, 1);
    v.Nm = (i - 1) % n_amp + 1;
    v.Atm = "A" + std::to_string((i - 1) % N_Atoms + 1);
    v.Coeff = 1.0f;
    v.V = {float(0.01 * g.next()), float(0.01 * g.next()), float(0.01 * g.next())};
  }
  for (int j = 1; j <= n_amp; ++j) tables::Phase_Parameters.Value(1, 97 + j, 1) = float(g.next());
  const auto refl = reflections(1);
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  for (auto _ : state) {
    modes::Clear_Phase_Modes_Ready(1);  // the positions rebuilt once per pass, as once per cycle
    for (std::size_t i = 0; i < refl.size(); ++i) {
      // The stored vector is (1/2, 0, 0), so the satellites have half-integer h, and round() goes
      // away from zero: h = -3 with m = -1, 0, 1 becomes -4, -3, -3. Some indices therefore
      // repeat, but none becomes (0, 0, 0).
      const float h[3] = {std::round(refl[i][0]), std::round(refl[i][1]), std::round(refl[i][2])};
      float F2 = 0;
      modes::Calc_SF_Jbt6({1, int(i) + 1, 1, sym.Nsym, N_Atoms, 0, 1, h, s2_of(refl[i])}, F2);
      benchmark::DoNotOptimize(F2);
    }
  }
  state.counters["refl/s"] = benchmark::Counter(double(refl.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Jbt6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
