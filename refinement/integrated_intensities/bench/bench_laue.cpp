// The Laue intensities of one cycle and the assignment of Laue observations.
//   BM_Calc_Laue_Intensities/<rows>/<generated>: one call for 8 atoms in
//     P 1 21/c 1, x, y, z of every atom, the scale, the extinction and three
//     spectrum coefficients refined (29 parameters), each generated
//     reflection observed rows/generated times at wavelengths and angles by
//     a fixed rule, with the spectrum (Inc_Spect 1), the efficiency (Det_Eff
//     1) and isotropic extinction; the counter ns_per_row is the time per
//     observed row.
//   BM_Write_Wavelength_Histogram/<generated>: the assignment of 10^5
//     observations (equivalents and Friedel mates of the generated list by a
//     fixed rule, sin θ/λ below that of the 1000th reflection) to a list of
//     1000 or 10^4 generated reflections, with the histogram and its file;
//     ns_per_reflection per observation.
// compare_laue.py builds the same inputs and times numpy (the cycle) and
// cctbx's map_to_asu and match_indices (the assignment) beside this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/laue_cycle.h"
#include "refinement/integrated_intensities/laue_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

constexpr int Nat = 8;
constexpr double A_ = 9.0, B_ = 10.0, C_ = 11.5, Beta = 100.0;

double frac(double x) { return x - std::floor(x); }

// The generated list: the sorted list of the group to `count` reflections.
std::vector<reflections::Hkl_Entry_Type> generated(int count) {
  const auto& cell = tables::Phase_Cell[1];
  const auto& sg = tables::Phase_Tables(1).Space_Group;
  std::vector<reflections::Hkl_Entry_Type> list(200000);
  int n = 0;
  reflections::Gen_Reflection_List(cell, sg, true, 0.01f, 1.2f, "S", n,
                                   lib::Vector_View<reflections::Hkl_Entry_Type>(list.data(), static_cast<int>(list.size())));
  list.resize(static_cast<std::size_t>(std::min(n, count)));
  return list;
}

// Phase 1 with its atoms, pattern 1 a Laue pattern with room for `rows`.
void job(int rows, int maxpar) {
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {std::max(rows + 10, 1000), rows + 10, maxpar, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  auto& J = tables::Job_Controls;
  J.Nph = 1;
  auto& ph = tables::Phase_Tables(1);
  symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
  cell::Set_Cell_Params({float(A_), float(B_), float(C_)}, {90.0f, float(Beta), 90.0f}, tables::Phase_Cell[1]);
  ph.Nat = Nat;
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = 2;
  sym.Multiplicity_Real = 2.0f;
  sym.Multiplicity_Int = 4;
  auto& P = tables::Pattern_Tables(1);
  P.Pattern_Used = true;
  P.Int_Pattern = true;
  P.Uni = 10;
  P.Inc_Spect = 1;
  P.Det_Eff = 1;
  P.Lambda_min = 0.8f, P.Lambda_max = 3.2f, P.Lambda_norm = 1.6f;
  P.Step = 0.001f;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Irf = 4, pn.Contribution = 1, pn.RMua = 1.0f;
  auto& G = tables::Global_Parameters;
  const float spectrum[3] = {0.35f, -0.25f, 0.1f}, efficiency[3] = {0.12f, -0.04f, 0.02f};
  for (int k = 0; k < 3; ++k) G.Value(41 + k, 1) = spectrum[k], G.Value(1 + k, 1) = efficiency[k];
  tables::Phase_Line_Tables(1).Ext_Model = 1;
  auto& PP = tables::Phase_Parameters;
  PP.Value(1, 1, 1) = 40.0f;
  PP.Value(1, 13, 1) = 0.3f;
  // The species of the intensity benchmark (form factors of 4 Gaussians and a constant).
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
  for (int a = 1; a <= Nat; ++a) {
    auto& at = tables::Atom_Tables(a);
    at = tables::Atom_Entry{};
    at.Value[1] = static_cast<float>(frac(0.1234 + 0.6180339887 * a));
    at.Value[2] = static_cast<float>(frac(0.3141 + 0.7548776662 * a));
    at.Value[3] = static_cast<float>(frac(0.2718 + 0.5698402910 * a));
    at.Value[4] = static_cast<float>(0.5 + 0.01 * (a % 50));
    at.Value[5] = 1.0f;
    st.Atom_Species(a, 1) = 1 + a % 3;
  }
}

// Observed row i (0-based) of generated reflection g (0-based, its s): the
// wavelength and angle by the fixed rule.
float lambda_of(int i, float s) {
  const float top = std::min(3.2f, 0.95f / s);
  return 0.8f + (top - 0.8f) * static_cast<float>(frac(0.6180339887 * (i + 1)));
}
float nu_of(int i) { return 40.0f * std::sin(0.37f * static_cast<float>(i)); }

void laue_cycle_job(int rows, int ngen) {
  job(rows, 40);
  const auto list = generated(ngen);
  const int n = static_cast<int>(list.size());
  auto& L = tables::Laue_Tables;
  L = {};
  L.Laue_Phase_Flag[1] = L.Laue_Rank[1] = L.N_Laue_Phases = 1;
  L.Laue_Nref[1] = L.Nmax = n;
  const std::size_t sz = static_cast<std::size_t>(n);
  L.Laue_Hkl.resize(sz), L.Laue_Stl.resize(sz);
  L.Laue_Measured.assign(sz, 1), L.Laue_Gen_Work.assign(sz, 0), L.Laue_Row.assign(sz, 0);
  L.Laue_Ref_Work.assign(sz, 0), L.Laue_Mag_Work.assign(sz, 0), L.Laue_A_Work.assign(sz, 0);
  L.Laue_B_Work.assign(sz, 0), L.Laue_Phase_Work.assign(sz, 0);
  for (int r = 0; r < n; ++r) {
    L.Laue_Hkl[static_cast<std::size_t>(r)] = {list[static_cast<std::size_t>(r)].H[0], list[static_cast<std::size_t>(r)].H[1],
                                               list[static_cast<std::size_t>(r)].H[2]};
    L.Laue_Stl[static_cast<std::size_t>(r)] = list[static_cast<std::size_t>(r)].S;
  }
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  L.Assigned[1].assign(static_cast<std::size_t>(maxr) + 1, 0);
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 0; i < rows; ++i) {
    const int j = maxr - i, g = i % n;
    const auto& e = list[static_cast<std::size_t>(g)];
    const float lam = lambda_of(i, e.S);
    R.IREFS(j, 1) = reflections::Encode_Reflection_Code(1, 1, e.H[0], e.H[1], e.H[2]);
    R.FOBS(j, 1) = 100.0f;
    R.SIGM(j, 1) = 5.0f;
    R.ICOD(j, 1) = 1;
    R.REFS(j, 4, 1) = e.S;
    R.REFS(j, 5, 1) = lam;
    R.REFS(j, 3, 1) = 1.0f / ((e.S * lam) * (e.S * lam));
    R.BETI(j, 1) = nu_of(i);
    L.Assigned[1][static_cast<std::size_t>(j)] = g + 1;
  }
  tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count = rows;
  // x, y, z of every atom; the scale, Ext1, c1 .. c3.
  int k = 0;
  for (int a = 1; a <= Nat; ++a)
    for (int s = 1; s <= 3; ++s) {
      tables::Atom_Tables(a).Number[static_cast<std::size_t>(s)] = ++k;
      tables::Atom_Tables(a).Code[static_cast<std::size_t>(s)] = 1.0f;
    }
  auto& PP = tables::Phase_Parameters;
  PP.Number(1, 1, 1) = ++k, PP.Code(1, 1, 1) = 1.0f;
  PP.Number(1, 13, 1) = ++k, PP.Code(1, 13, 1) = 1.0f;
  for (int c = 0; c < 3; ++c) tables::Global_Parameters.Number(41 + c, 1) = ++k, tables::Global_Parameters.Code(41 + c, 1) = 1.0f;
  tables::Job_Controls.Number_Of_Refined_Parameters = k;
}

void BM_Calc_Laue_Intensities(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)), ngen = static_cast<int>(state.range(1));
  laue_cycle_job(rows, ngen);
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  auto& R = dimensions::Refinement_Arrays;
  for (auto _ : state) {
    std::fill(R.VX.data(), R.VX.data() + npar, 0.0f);
    ii::Calc_Laue_Intensities(1, npar);
  }
  benchmark::DoNotOptimize(R.VX(1));
  state.counters["generated"] = tables::Laue_Tables.Laue_Nref[1];
  state.counters["parameters"] = npar;
  state.counters["ns_per_row"] =
      benchmark::Counter(rows * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Calc_Laue_Intensities)->Args({10000, 1000})->Args({100000, 10000})->Unit(benchmark::kMillisecond);

constexpr int Observed = 100000;

// 10^5 observations: equivalents and Friedel mates of the first 1000
// generated reflections, at wavelengths by the fixed rule.
void assignment_job(int ngen) {
  job(Observed, 4);
  const auto list = generated(ngen);
  const auto first = generated(1000);
  auto& L = tables::Laue_Tables;
  L = {};
  const int n = static_cast<int>(list.size());
  L.Laue_Phase_Flag[1] = L.Laue_Rank[1] = L.N_Laue_Phases = 1;
  L.Laue_Nref[1] = L.Nmax = n;
  const std::size_t sz = static_cast<std::size_t>(n);
  L.Laue_Hkl.resize(sz), L.Laue_Stl.resize(sz), L.Laue_Measured.assign(sz, 0);
  for (int r = 0; r < n; ++r) {
    L.Laue_Hkl[static_cast<std::size_t>(r)] = {list[static_cast<std::size_t>(r)].H[0], list[static_cast<std::size_t>(r)].H[1],
                                               list[static_cast<std::size_t>(r)].H[2]};
    L.Laue_Stl[static_cast<std::size_t>(r)] = list[static_cast<std::size_t>(r)].S;
  }
  auto& R = dimensions::Refinement_Arrays;
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  const auto& sg = tables::Phase_Tables(1).Space_Group;
  for (int i = 0; i < Observed; ++i) {
    const auto& e = first[static_cast<std::size_t>(i % 1000)];
    // Operator i/1000 mod 4 of the group and the Friedel mate every other block.
    const auto& op = sg.Ops[static_cast<std::size_t>((i / 1000) % sg.Num_Reduced_Ops)];
    int h[3];
    for (int c = 0; c < 3; ++c)
      h[c] = e.H[0] * op.Rotation(1, c + 1) + e.H[1] * op.Rotation(2, c + 1) + e.H[2] * op.Rotation(3, c + 1);
    const int sign = (i / 4000) % 2 == 0 ? 1 : -1;
    const int j = maxr - i;
    R.IREFS(j, 1) = reflections::Encode_Reflection_Code(1, 1, sign * h[0], sign * h[1], sign * h[2]);
    R.REFS(j, 4, 1) = e.S;
    R.REFS(j, 5, 1) = lambda_of(i, e.S);
    R.Code_ph(j, 1) = 1;
  }
  tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count = Observed;
}

void BM_Write_Wavelength_Histogram(benchmark::State& state) {
  assignment_job(static_cast<int>(state.range(0)));
  for (auto _ : state) ii::Write_Wavelength_Histogram(1);
  int assigned = 0;
  for (int v : tables::Laue_Tables.Assigned[1]) assigned += v != 0;
  state.counters["generated"] = tables::Laue_Tables.Laue_Nref[1];
  state.counters["assigned"] = assigned;
  state.counters["ns_per_reflection"] =
      benchmark::Counter(Observed * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Write_Wavelength_Histogram)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
