// The fast structure-factor sums and one cycle of integrated intensities.
//   BM_Sum_Atom_StrFactors/<group>/<atoms>: Sum_Atom_StrFactors over the
//     reflection list of the group (P 1 21/c 1: 2000 reflections, F m -3 m:
//     1000) for 5, 50 and 200 atoms; the counter ns_per_term is the time per
//     reflection x atom x operator.
//   BM_Calc_Integrated_Intensities: one call for 50 atoms in P 1 21/c 1, 5000
//     reflections, x, y, z and B of every atom refined (200 parameters);
//   BM_Normal_Equations: its normal-equation part alone (5000 observations
//     of 200 derivatives), with ns per observation x parameter^2.
// compare_numpy.py builds the same structures and lists and times numpy on
// them beside this program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_cycle.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

// Cell edges, the angle beta in degrees with the other two angles taken as 90, and the number of
// reflections for the sums benchmark.
struct Group {
  const char* symbol;
  double a, b, c, beta;
  int count;
};
const Group Groups[] = {{"P 1 21/c 1", 9.0, 10.0, 11.5, 100.0, 2000}, {"F m -3 m", 10.2, 10.2, 10.2, 90.0, 1000}};

// Uses floor, so the result lies from 0 up to 1 for negative numbers too.
double frac(double x) { return x - std::floor(x); }

// The job: phase 1 of `g` with `nat` atoms (positions, B and species by the
// rule the script repeats), `count` reflections of the half sphere in loop
// order from MaxREFLX down.
void job(const Group& g, int nat, int count, int maxpar) {
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  // The reflection dimension has ten rows to spare: 2000 reflections occupy rows 2010 down to 11.
  // The point dimension grows with atoms times reflections, 250000 for 50 atoms and 5000
  // reflections.
  tables::Run_Dimensions = {std::max(nat * count, 1000), count + 10, maxpar, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  auto& J = tables::Job_Controls;
  J.Nph = 1;
  auto& ph = tables::Phase_Tables(1);
  symmetry::Set_SpaceGroup(g.symbol, ph.Space_Group);
  ph.Nat = nat;
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  const int L = ph.Space_Group.Num_Lattice_Points;
  // The square of centre factor times lattice points: Cen = 2 with L = 4 gives 64.
  sym.Multiplicity_Int = sym.Cen * L * sym.Cen * L;
  auto& P = tables::Pattern_Tables(1);
  P.Pattern_Used = true;
  P.Int_Pattern = true;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Irf = 4, pn.Contribution = 1, pn.RMua = 1.0f;
  const double be = g.beta * M_PI / 180.0;
  const double as = 1 / (g.a * std::sin(be)), bs = 1 / g.b, cs = 1 / (g.c * std::sin(be));
  // Coefficients of 1/d^2 for h^2, k^2, l^2, hk, hl and kl. The hl term is negative because the
  // cosine of the reciprocal angle is minus that of beta.
  const double m[6] = {as * as, bs * bs, cs * cs, 0, -2 * as * cs * std::cos(be), 0};
  auto& PP = tables::Phase_Parameters;
  for (int i = 0; i < 6; ++i) PP.Value(1, 6 + i, 1) = static_cast<float>(m[i]);
  PP.Value(1, 1, 1) = 1.0f;
  auto& st = tables::Scattering_Tables;
  const float coeff[3][9] = {{6.0f, 10.0f, 3.0f, 2.0f, 2.0f, 30.0f, 1.0f, 0.5f, 1.2f},
                             {3.0f, 12.0f, 2.5f, 4.0f, 1.5f, 0.8f, 0.8f, 40.0f, 0.2f},
                             {1.5f, 20.0f, 1.0f, 5.0f, 0.4f, 1.0f, 0.1f, 60.0f, 0.05f}};
  for (int j = 1; j <= 3; ++j) {
    auto& e = st(j, 1);
    e = tables::Scattering_Entry{};
    for (int q = 0; q < 9; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = coeff[j - 1][q];
  }
  st.Species_Count[1] = 3;
  for (int a = 1; a <= nat; ++a) {
    auto& at = tables::Atom_Tables(a);
    at = tables::Atom_Entry{};
    // Fractional parts of multiples of fixed constants spread the atoms over the cell and give the
    // same structure in each run, without a random generator.
    at.Value[1] = static_cast<float>(frac(0.1234 + 0.6180339887 * a));
    at.Value[2] = static_cast<float>(frac(0.3141 + 0.7548776662 * a));
    at.Value[3] = static_cast<float>(frac(0.2718 + 0.5698402910 * a));
    at.Value[4] = static_cast<float>(0.5 + 0.01 * (a % 50));
    at.Value[5] = 1.0f;
    // Species go round in turn: atoms 1, 2, 3 get species 2, 3, 1.
    st.Atom_Species(a, 1) = 1 + a % 3;
  }
  // The half sphere in loop order, h from 0.
  auto& R = dimensions::Refinement_Arrays;
  int n = 0;
  for (int h = 0; h <= 40 && n < count; ++h)
    for (int k = -40; k <= 40 && n < count; ++k)
      for (int l = -40; l <= 40 && n < count; ++l) {
        // Keeps one of each pair hkl and -h-k-l and leaves out 000. In the plane h = 0 that means
        // k > 0, or k = 0 with l > 0.
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        // A quarter of 1/d^2 is (sin theta / lambda)^2, so the limit 0.49 below stands for sin
        // theta / lambda = 0.7.
        const double s2 = (m[0] * h * h + m[1] * k * k + m[2] * l * l + m[4] * h * l) / 4;
        if (s2 > 0.49) continue;
        const int r = count + 10 - n;
        R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, 1, h, k, l);
        R.FOBS(r, 1) = 100.0f;
        R.SIGM(r, 1) = 5.0f;
        R.ICOD(r, 1) = 1;
        ++n;
      }
  // Stores the number found and not the number asked for, since the index ranges may run out
  // first; the benchmarks take their loop length from here.
  tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count = n;
  tables::Integrated_Intensity_Tables(1, 1).Lambda = 0.71f;
}

void BM_Sum_Atom_StrFactors(benchmark::State& state) {
  const Group& g = Groups[state.range(0)];
  const int nat = static_cast<int>(state.range(1));
  job(g, nat, g.count, 4);
  const int top = g.count + 10, n = tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count;
  float M[3][3] = {};
  auto& PP = tables::Phase_Parameters;
  M[0][0] = PP.Value(1, 6, 1), M[1][1] = PP.Value(1, 7, 1), M[2][2] = PP.Value(1, 8, 1), M[0][2] = PP.Value(1, 10, 1);
  ii::Check_Atoms_Reflections_Size(1, 1, 0, top, top - n + 1, M);
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  // Indices and (sin theta / lambda)^2 are worked out beforehand, so the decoding of the
  // reflection codes is not timed.
  std::vector<std::array<float, 4>> hs;
  const auto& R = dimensions::Refinement_Arrays;
  for (int r = top; r > top - n; --r) {
    const auto c = reflections::Decode_Reflection_Code(R.IREFS(r, 1));
    const float h = c.h, k = c.k, l = c.l;
    hs.push_back({h, k, l, (M[0][0] * h * h + M[1][1] * k * k + M[2][2] * l * l + M[0][2] * h * l) / 4});
  }
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      float F2 = 0;
      const auto& x = hs[static_cast<std::size_t>(i)];
      ii::Sum_Atom_StrFactors(1, top, top - i, 1, sym.Nsym, nat, 0, sym.Cen, x.data(), x[3], F2);
      sum += F2;
    }
  }
  // Uses the accumulated result, so that the compiler cannot drop the sums as dead code.
  benchmark::DoNotOptimize(sum);
  const double terms = static_cast<double>(n) * nat * sym.Nsym;
  state.counters["reflections"] = n;
  state.counters["operators"] = sym.Nsym;
  // The rate is taken per iteration and then inverted. Scaling the terms by 1e-9 turns the seconds
  // per term into nanoseconds.
  state.counters["ns_per_term"] = benchmark::Counter(terms * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sum_Atom_StrFactors)
    ->ArgsProduct({{0, 1}, {5, 50, 200}})
    ->Unit(benchmark::kMillisecond);

void cycle_job() {
  job(Groups[0], 50, 5000, 200);
  for (int a = 1; a <= 50; ++a) {
    auto& at = tables::Atom_Tables(a);
    for (int s = 1; s <= 4; ++s) {
      // Numbers the parameters without gaps: atom 1 has 1 to 4 and atom 50 has 197 to 200, which
      // matches the 200 passed to job and set below.
      at.Number[static_cast<std::size_t>(s)] = 4 * (a - 1) + s;
      at.Code[static_cast<std::size_t>(s)] = 1.0f;
    }
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = 200;
}

void BM_Calc_Integrated_Intensities(benchmark::State& state) {
  cycle_job();
  for (auto _ : state) ii::Calc_Integrated_Intensities(1, 200);
  state.counters["reflections"] = tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count;
}
BENCHMARK(BM_Calc_Integrated_Intensities)->Unit(benchmark::kMillisecond);

void BM_Normal_Equations(benchmark::State& state) {
  cycle_job();
  auto& R = dimensions::Refinement_Arrays;
  std::vector<float> d(200), g(200);
  for (int i = 0; i < 200; ++i) d[static_cast<std::size_t>(i)] = std::sin(0.37f * static_cast<float>(i));
  // The column stride comes from the allocated array and not from the number of parameters, so the
  // two may differ.
  const std::size_t lda = static_cast<std::size_t>(R.RJAC.extent(1));
  // The normal equations are not cleared between passes; their values go on growing and are not
  // looked at, as the time alone counts here.
  for (auto _ : state)
    for (int o = 0; o < 5000; ++o) cycle::Accumulate_Normal_Equations(d.data(), 200, 0.5f, 0.01f, R.VX.data(), R.RJAC.data(), lda, g.data());
  // One pass counts as 5000 * 200 * 200 = 2e8 units, so a pass of 0.1 s is reported as 0.5 ns.
  state.counters["ns_per_obs_par2"] = benchmark::Counter(5000.0 * 200 * 200 * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_Normal_Equations)->Unit(benchmark::kMillisecond);

}  // namespace
