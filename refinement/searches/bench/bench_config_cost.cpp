// The configuration cost of a nuclear phase, evaluated again and again as
// the searches do: nat atoms at positions set by a fixed rule in a cubic
// cell of 10 A, the first nref reflections of a fixed enumeration, the
// scattering table filled once. Arguments: atoms, reflections, group (0
// P 21 21 21 with 4 operators, 1 P 41 21 2 with 8). Counters: evaluations
// per second and ns per reflection x atom x operator.
// The same for a magnetic phase (Jbt 1) in P 21 21 21 with k = (0.3, 0, 0):
// each atom a moment with real and imaginary parts and a magnetic phase,
// the magnetic matrices the operators' rotations, the reflections h + k.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/searches/config_cost.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// The reflections h, k, l = 0..15 in that nesting order, 000 left out; the
// numpy script enumerates them the same way.
std::vector<std::array<int, 3>> reflections(int n) {
  // l runs fastest, so the list starts (0,0,1), (0,0,2), and for n = 100 it ends at (0,6,4). The
  // 16 x 16 x 16 block without 000 holds 4095 entries, and a larger n gives a shorter list. Both
  // set-up functions index the list up to nref - 1, so nref must not exceed 4095; the largest case
  // registered below uses 4000.
  std::vector<std::array<int, 3>> v;
  for (int h = 0; h < 16 && static_cast<int>(v.size()) < n; ++h)
    for (int k = 0; k < 16 && static_cast<int>(v.size()) < n; ++k)
      for (int l = 0; l < 16 && static_cast<int>(v.size()) < n; ++l)
        if (h || k || l) v.push_back({h, k, l});
  return v;
}

// Builds a complete one-phase job in the global tables, so a benchmark does not depend on what ran
// before it. The old arrays are released and Run_Dimensions written before the allocation, which
// has no other source for its sizes.
void set_up(int nat, int nref, int group) {
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {nat * nref + 10, nref + 10, 20, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 0;
  ph.Nat = nat;
  symmetry::Set_SpaceGroup(group == 0 ? "P 21 21 21" : "P 41 21 2", ph.Space_Group);
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = 1;
  sym.Multiplicity_Int = 1;
  tables::Pattern_Tables(1).Pattern_Used = true;
  tables::Phase_Pattern_Tables(1, 1).Irf = 4;
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  it.Lambda = 0.71f;
  it.Int_Refl_Count = nref;
  // 0.01 is 1/a² for a = 10 A. The diagonal of M below repeats it and the factor 0.05 = 1/(2a) in
  // REFS follows from it, so a change of cell has to touch all three.
  for (int i = 0; i < 3; ++i) tables::Phase_Parameters.Value(1, 6 + i, 1) = 0.01f;
  tables::Phase_Parameters.Value(1, 1, 1) = 1.0f;
  auto& e = tables::Scattering_Tables(1, 1);
  const float c[9] = {6.0f, 10.0f, 3.0f, 2.0f, 2.0f, 30.0f, 1.0f, 0.5f, 1.2f};
  for (int q = 0; q < 9; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = c[q];
  for (int a = 1; a <= nat; ++a) {
    auto& at = tables::Atom_Tables(a);
    at = tables::Atom_Entry{};
    // fmod folds the coordinates into 0..1: atom 1 lies at (0.187, 0.401, 0.613), and atom 7 gets
    // x = 1.009 folded to 0.009. The rule has no random part, so every run times the same
    // structure.
    at.Value[1] = std::fmod(0.137f * a + 0.05f, 1.0f);
    at.Value[2] = std::fmod(0.291f * a + 0.11f, 1.0f);
    at.Value[3] = std::fmod(0.443f * a + 0.17f, 1.0f);
    at.Value[4] = 0.5f, at.Value[5] = 1.0f;
    tables::Scattering_Tables.Atom_Species(a, 1) = 1;
  }
  auto& R = dimensions::Refinement_Arrays;
  const int top = tables::Run_Dimensions.MaxREFLX;
  const auto hkl = reflections(nref);
  for (int i = 0; i < nref; ++i) {
    // Rows are filled downwards: reflection 0 goes to row top, the last one to top - nref + 1.
    // These two ends are the ilast and ifirst that the benchmarks hand to the cost.
    const int r = top - i;
    const auto& x = hkl[static_cast<std::size_t>(i)];
    R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, 1, x[0], x[1], x[2]);
    // A value that is not negative closes a group, so each reflection is compared on its own. The
    // benchmarks' sobs of 100 x nref is the sum of these values and must change with them.
    R.FOBS(r, 1) = 100.0f;
    R.SIGM(r, 1) = 1.0f;
    R.ICOD(r, 1) = 1;
    // Half the length of the reciprocal vector: (0,3,4) gives 0.05 x 5 = 0.25, which the cost
    // squares to s2 = 0.0625.
    R.REFS(r, 4, 1) = 0.05f * std::sqrt(float(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]));
  }
  const float M[3][3] = {{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}};
  integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, top, top - nref + 1, M);
}

void BM_Config_Cost(benchmark::State& state) {
  const int nat = static_cast<int>(state.range(0)), nref = static_cast<int>(state.range(1));
  set_up(nat, nref, static_cast<int>(state.range(2)));
  const int top = tables::Run_Dimensions.MaxREFLX;
  const float sobs = 100.0f * static_cast<float>(nref);
  float cost = 0.0f;
  for (auto _ : state) {
    searches::Calc_Config_Cost(1, 1, 0, top, top - nref + 1, sobs, cost);
    benchmark::DoNotOptimize(cost);
  }
  // The innermost work of one evaluation: 1000 reflections, 20 atoms and 4 operators make 80000
  // terms.
  const double terms = double(nref) * nat * tables::Phase_Symmetry_Tables(1).Nsym;
  state.counters["evals_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The rate flag divides by the elapsed seconds and the invert flag turns the quotient over,
  // leaving seconds x 1e9 / (iterations x terms). An evaluation of 80000 terms that takes 400 µs
  // shows as 5 ns.
  state.counters["ns_per_term"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * terms * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cost"] = cost;
}

// The magnetic phase: the nuclear set-up's cell, atoms and rows, then the
// magnetic type, its vector, matrices, moments and form factor.
void set_up_magnetic(int nat, int nref) {
  // Runs first because it resets every table; anything magnetic written before it would be lost.
  // Group 0 fixes the four operators.
  set_up(nat, nref, 0);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.3f, 0.0f, 0.0f};
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.MagMat = 1;
  // Operators are numbered from 1 here but stored from 0 in Ops. Each one is given the table index
  // of its own rotation as its magnetic matrix.
  for (int j = 1; j <= sym.Nsym; ++j) {
    int index = 0;
    symmetry::Find_Rotation_Index(ph.Space_Group.Ops[static_cast<std::size_t>(j - 1)].Rotation, 1,
                                  symmetry::Num_Rotation_Entries, index);
    sym.Mag_Index[static_cast<std::size_t>(j)][1] = index;
  }
  cell::Cell_Type c;
  cell::Set_Cell_Params({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, c);
  tables::Phase_Cell[1] = c;
  for (int i = 0; i < 3; ++i) {
    // The same cell is held in three places, Phase_Cell, Stored_Cell (lengths in 0..2, angles in
    // 3..5) and Orth_Cr_Copy, which must agree. Orth_Cr_cel counts from 1, the copy from 0.
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i)] = 10.0f;
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i + 3)] = 90.0f;
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  }
  tables::Vector_Equivalence[1].fill(0);
  tables::Phase_Parameters.Value(1, 1, 1) = 10.0f;  // Sc1: calculated values near the observed 100
  auto& e = tables::Scattering_Tables(2, 1);
  e = tables::Scattering_Entry{};
  const float g[7] = {0.4f, 12.0f, 0.5f, 4.0f, 0.1f, 1.5f, 0.02f};
  for (int q = 0; q < 7; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = g[q];
  for (int a = 1; a <= nat; ++a) {
    auto& at = tables::Atom_Tables(a);
    at.N_t = 1, at.Mag = 1, at.Vek = 1;
    // The remainders make the moments differ between neighbouring atoms: atom 20 gets Value[6] =
    // 1.0, Value[10] = -0.8 and Value[12] = 0.3.
    at.Value[6] = 1.0f + 0.1f * static_cast<float>(a % 5), at.Value[7] = 0.5f, at.Value[8] = -0.3f;
    at.Value[9] = 0.2f, at.Value[10] = -0.4f * static_cast<float>(a % 3), at.Value[11] = 0.6f;
    at.Value[12] = 0.05f * static_cast<float>(a % 7);
    tables::Scattering_Tables.Atom_Mag_Species(a, 1) = 2;
  }
  auto& R = dimensions::Refinement_Arrays;
  const int top = tables::Run_Dimensions.MaxREFLX;
  const auto hkl = reflections(nref);
  for (int i = 0; i < nref; ++i) {
    const int r = top - i;
    const auto& x = hkl[static_cast<std::size_t>(i)];
    R.IHKL(r, 1) = 1;
    const float H[3] = {static_cast<float>(x[0]) + 0.3f, static_cast<float>(x[1]), static_cast<float>(x[2])};
    // Replaces the length that set_up stored for h alone. With k added, (0,0,1) becomes (0.3,0,1)
    // and its value rises from 0.05 to about 0.0522.
    R.REFS(r, 4, 1) = 0.05f * std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
  }
  const float M[3][3] = {{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}};
  // Repeated although set_up has already made this call, because species 2 and the shifted lengths
  // were written after it.
  integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, top, top - nref + 1, M);
}

void BM_Config_Cost_Magnetic(benchmark::State& state) {
  const int nat = static_cast<int>(state.range(0)), nref = static_cast<int>(state.range(1));
  set_up_magnetic(nat, nref);
  const int top = tables::Run_Dimensions.MaxREFLX;
  const float sobs = 100.0f * static_cast<float>(nref);
  float cost = 0.0f;
  for (auto _ : state) {
    searches::Calc_Config_Cost(1, 1, 0, top, top - nref + 1, sobs, cost);
    benchmark::DoNotOptimize(cost);
  }
  const double terms = double(nref) * nat * tables::Phase_Symmetry_Tables(1).Nsym;
  state.counters["evals_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ns_per_term"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * terms * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cost"] = cost;
}

}  // namespace

// The arguments are atoms and reflections; the nuclear cases below add the group. The two nuclear
// cases of 20 atoms and 1000 reflections differ in the operators alone, 4 against 8.
BENCHMARK(BM_Config_Cost_Magnetic)->Args({20, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Config_Cost)->Args({5, 100, 0})->Args({20, 1000, 0})->Args({20, 1000, 1})->Args({50, 4000, 1})
    ->Unit(benchmark::kMicrosecond);
