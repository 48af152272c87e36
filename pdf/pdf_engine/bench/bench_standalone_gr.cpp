// Google Benchmark of the stand-alone operations: the sine transform of
// reciprocal-space data (nq x N from 1e4 to 1e6 elements) and the Gaussian
// sum of a distance histogram. compare_standalone_numpy.py times the numpy
// forms beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_engine/standalone_gr.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace {

// Sends unit 6 to memory, so that what the measured operations write there does not mix with the
// benchmark's own report.
void quiet() { runtime::Connect_Unit_To_Memory(6); }

// nq = N = the argument: Q in steps of 40 / nq, r in steps of 10 / N.
void BM_Fourier_Transform(benchmark::State& state) {
  quiet();
  const int n = static_cast<int>(state.range(0));
  // Two columns of n values stored one after the other, Q first and then the data, which is the
  // layout the n x 2 view below is given.
  std::vector<float> d(static_cast<std::size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    // Counting from i + 1 keeps Q off zero, which the division by q two lines on needs. For n =
    // 100, Q runs from 0.4 to 40.
    const double q = (i + 1) * 40.0 / n;
    d[static_cast<std::size_t>(i)] = static_cast<float>(q);
    // A sine of period 2 pi / 2.5, about 2.51 in Q, under a damping that falls to exp(-8) at Q =
    // 40. Even the coarsest case, with steps of 0.4, samples the period about six times.
    d[static_cast<std::size_t>(n + i)] = static_cast<float>(std::exp(-q * q * 0.005) * std::sin(q * 2.5) / q);
  }
  // The work pattern is shared by the benchmarks of this program, so it is replaced whole before
  // its r grid is set; otherwise values from an earlier benchmark would remain in it.
  Work_Pattern = {};
  Work_Pattern.r.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) Work_Pattern.r[static_cast<std::size_t>(k)] = static_cast<float>((k + 1) * 10.0 / n);
  for (auto _ : state) {
    Fourier_Transform_Data(lib::Matrix_View<const float>(d, n, 2));
    benchmark::DoNotOptimize(Work_Pattern.gobs.data());
  }
  // One factor is made double before the product, so that it is not formed in int. n = 1000 gives
  // 1e6.
  state.counters["elements"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_Fourier_Transform)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 3 kinds of 2000 peaks (distances 1 .. 19, FWHM 0.05 .. 0.25) on 2000
// points of 0.01 .. 20.
void BM_Add_All_Gaussians(benchmark::State& state) {
  quiet();
  const int rows = 2000, kinds = 3;
  std::vector<float> dist(rows * kinds), fw(rows * kinds), amp{1.0f, 0.5f, 0.25f};
  // n holds the number of filled rows of each kind; here the three columns are full, with 2000
  // each.
  std::vector<int> mult(rows * kinds), n(kinds, rows);
  for (int q = 0; q < rows * kinds; ++q) {
    // 7919 shares no factor with 6000, so the remainders run through 0 .. 5999 once each in
    // scattered order. The distances are then all different, unsorted, and reach just under 19.
    // The largest product, 5999 * 7919, is about 4.8e7 and fits an int.
    dist[static_cast<std::size_t>(q)] = 1.0f + 18.0f * static_cast<float>((q * 7919) % (rows * kinds)) / (rows * kinds);
    // The same scattering for the widths, with 1000 steps between 0.05 and just under 0.25. The
    // largest product here is about 6.3e8, still within a 32-bit int; many more rows would need a
    // wider type.
    fw[static_cast<std::size_t>(q)] = 0.05f + 0.2f * static_cast<float>((q * 104729) % 1000) / 1000.0f;
    mult[static_cast<std::size_t>(q)] = 1 + q % 12;
  }
  Work_Pattern = {};
  Work_Phase = {};
  Work_Pattern.r.resize(2000);
  for (int k = 0; k < 2000; ++k) Work_Pattern.r[static_cast<std::size_t>(k)] = 0.01f * static_cast<float>(k + 1);
  for (auto _ : state) {
    // Cleared in each pass so that the sum starts from zeros and does not pile up over the passes.
    // The clearing is inside the timed loop and counts in the result.
    Work_Pattern.gcalc.assign(2000, 0.0f);
    Add_All_Gaussians(lib::Matrix_View<const float>(dist, rows, kinds), lib::Matrix_View<const float>(fw, rows, kinds),
                      amp, lib::Matrix_View<const int>(mult, rows, kinds), n);
    benchmark::DoNotOptimize(Work_Pattern.gcalc.data());
  }
}
BENCHMARK(BM_Add_All_Gaussians)->Unit(benchmark::kMillisecond);

// fcc nickel (a = 3.524 A, U = 0.00507 A^2 on the diagonal, the Biso 0.4
// A^2 of the same width) in an n x n x n super-cell, r 0.01 .. 20 A, its
// histogram from the main calculation and the work records from the job.
void setup_nickel(int n) {
  namespace prd = pdf_run_data;
  auto& run = prd::Pdf_Run_Data;
  prd::Reset_Pdf_Run_Data();
  run.npatt = 1;
  run.nphase = 1;
  run.patterns.assign(1, {});
  run.pattern_active.assign(1, true);
  // A reference into the run record, not a copy: the calculation at the end of this setup fills
  // this same pattern, which is then copied to the work pattern.
  prd::PDF_Pattern_Type& p = run.patterns[0];
  const int npts = 2000;
  prd::Allocate_PDF_Pattern(p, npts);
  for (int k = 0; k < npts; ++k) p.r[static_cast<std::size_t>(k)] = 0.01f + 0.01f * static_cast<float>(k);
  p.rmin = p.r.front();
  p.rmax = p.r.back();
  p.step = 0.01f;
  run.phases.assign(1, {});
  run.cells.assign(1, {});
  run.groups.assign(1, {});
  run.asym_atoms.assign(1, {});
  run.cell_atoms.assign(1, {});
  run.model_sharpf.assign(1, "Factor");
  run.dist_kind.assign(1, 4);
  run.sharpf_given.assign(1, false);
  symmetry::Set_SpaceGroup("F m -3 m", run.groups[0]);
  atoms::Allocate_Atom_List(1, run.asym_atoms[0]);
  atoms::Atom_Site_Type& a = run.asym_atoms[0].Atoms[0];
  a.Label = "Ni1";
  a.Chem_Symbol = "Ni";
  a.X = {0, 0, 0};
  a.Mult = symmetry::Count_Position_Multiplicity(a.X, run.groups[0]);
  a.Occ = static_cast<float>(a.Mult) / static_cast<float>(run.groups[0].Multiplicity);
  a.Biso = 0.4f;
  a.U = {0.4f / 78.956835f, 0.4f / 78.956835f, 0.4f / 78.956835f, 0, 0, 0};
  prd::PDF_Phase_Type& ph = run.phases[0];
  ph.npair_kinds = 1;
  ph.b_mean = {28.0f};
  ph.supcel = {n, n, n};
  // Has to be set before Compute_Pdf_Phases runs below, because the histogram that
  // Update_Pdf_From_Pairs works from comes from that calculation.
  ph.write_pairs = true;
  const float len = 3.524f * static_cast<float>(n);
  cell::Set_Cell_Params({len, len, len}, {90, 90, 90}, run.cells[0]);
  ph.number_density = 4.0f / (3.524f * 3.524f * 3.524f);
  prd::Generate_Supercell_Atoms(1, run.asym_atoms[0], run.groups[0], ph, run.cell_atoms[0]);
  Set_Pdf_Scattering();
  // One full calculation before the work records are filled, so that they start from a computed
  // pattern and the histogram exists.
  Compute_Pdf_Phases(1, 1, p);
  Work_Pattern = p;
  Work_Phase = ph;
  // The table must be in place before the next call, which takes it as an argument.
  Work_Pair_Scattering = Pair_Scattering_Table(1, 1);
  Set_Pair_Displacement_Tensors(run.asym_atoms[0], run.cells[0], 0, Work_Pair_Scattering);
  Work_Cell_Atoms = run.cell_atoms[0];
  Work_Asym_Atoms = run.asym_atoms[0];
  // The work cell is n times as long as the unit cell, so a fraction x of the unit cell becomes x
  // / n: 0.5 would be 0.125 for n = 4. The nickel atom at 0 stays where it is; the step matters
  // once an atom off the origin is used. Just the work copy is changed, not the run's own list.
  for (auto& at : Work_Asym_Atoms.Atoms)
    for (int c = 0; c < 3; ++c) at.X[static_cast<std::size_t>(c)] /= static_cast<float>(n);
  Work_Cell = run.cells[0];
}

void BM_Nickel_Main_Calculation(benchmark::State& state) {
  quiet();
  setup_nickel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Recalculates the pattern that the setup has already computed once. write_pairs is still on,
    // so the time includes what that option adds.
    Compute_Pdf_Phases(1, 1, pdf_run_data::Pdf_Run_Data.patterns[0]);
    benchmark::DoNotOptimize(pdf_run_data::Pdf_Run_Data.patterns[0].gcalc.data());
    runtime::Connect_Unit_To_Memory(6);
  }
}
BENCHMARK(BM_Nickel_Main_Calculation)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Nickel_Update_From_Pairs(benchmark::State& state) {
  quiet();
  setup_nickel(static_cast<int>(state.range(0)));
  int groups = 0;
  // Summed once ahead of the loop from the histogram the setup left behind; it shows how much the
  // update has to go through, to set against the pairs of the full calculation.
  for (const auto& k : Pairs_PDF.kinds) groups += k.ngroups;
  for (auto _ : state) {
    // Takes no arguments: its input is the work records and the histogram prepared by
    // setup_nickel, so it cannot run without that setup. With the same n = 4 model, its time can
    // be compared directly with BM_Nickel_Main_Calculation.
    Update_Pdf_From_Pairs();
    benchmark::DoNotOptimize(Work_Pattern.gcalc.data());
  }
  state.counters["groups"] = groups;
}
BENCHMARK(BM_Nickel_Update_From_Pairs)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::pdf_engine
