// Benchmarks: Compute_Pdf_Phases on fcc nickel (a = 3.524 A, B = 0.4 A^2,
// X-rays, grid 0.01 A from 0.01 A), for rmax 10, 20 and 40 A in the unit
// cell, then in 1x1x1 to 4x4x4 super-cells at 20 A. The counter "pairs" is
// Gaussian_Count (the pairs accepted, one peak each); items per second
// count them.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/units.h"

namespace {

using namespace qv;
namespace prd = pdf_run_data;

// Rebuilds the shared run record from nothing, so a benchmark does not depend on which one ran
// before it. run_case calls it ahead of the timed loop, so none of this work is measured.
void setup_nickel(float rmax, int n) {
  auto& run = prd::Pdf_Run_Data;
  prd::Reset_Pdf_Run_Data();
  run.npatt = 1;
  run.nphase = 1;
  run.patterns.assign(1, {});
  run.pattern_active.assign(1, true);
  prd::PDF_Pattern_Type& p = run.patterns[0];
  // The added 1.5 is one for the first point and a half that absorbs float rounding before the cut
  // to int: rmax 10 gives 999 + 1.5 = 1000.5, so 1000 points and a last r of 10.
  const int npts = static_cast<int>((rmax - 0.01f) / 0.01f + 1.5f);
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
  // Occupancy is the site's share of the general position: the origin of F m -3 m has 4 of 192
  // equivalent points, so a full site is 4/192, about 0.0208, not 1.
  a.Occ = static_cast<float>(a.Mult) / static_cast<float>(run.groups[0].Multiplicity);
  a.Biso = 0.4f;
  prd::PDF_Phase_Type& ph = run.phases[0];
  ph.npair_kinds = 1;
  ph.b_mean = {28.0f};
  ph.supcel = {n, n, n};
  // The cell stored for the phase is the whole super-cell, 14.096 A on a side for n = 4.
  const float len = 3.524f * static_cast<float>(n);
  cell::Set_Cell_Params({len, len, len}, {90, 90, 90}, run.cells[0]);
  // Four atoms per unit cell of 43.76 A^3 give about 0.0914 atoms per A^3. The value does not
  // change with n, since atoms and volume both grow by n^3.
  ph.number_density = 4.0f / (3.524f * 3.524f * 3.524f);
  prd::Generate_Supercell_Atoms(1, run.asym_atoms[0], run.groups[0], ph, run.cell_atoms[0]);
  pdf_engine::Set_Pdf_Scattering();
}

void run_case(benchmark::State& state, float rmax, int n) {
  setup_nickel(rmax, n);
  runtime::Connect_Unit_To_Memory(6);  // the processor-time lines
  long long pairs = 0;
  for (auto _ : state) {
    pdf_engine::Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]);
    pairs = pdf_engine::Gaussian_Count;
    benchmark::DoNotOptimize(prd::Pdf_Run_Data.patterns[0].gcalc.data());
    // Reconnected in each pass inside the timed loop, so its small cost is part of the reported
    // time.
    runtime::Connect_Unit_To_Memory(6);
  }
  runtime::Close_Unit(6);
  // pairs holds the count of the last pass; the product is the total because each pass repeats the
  // same calculation on the same model.
  state.SetItemsProcessed(state.iterations() * pairs);
  state.counters["pairs"] = static_cast<double>(pairs);
}

void BM_Pdf_Nickel_Rmax(benchmark::State& state) { run_case(state, static_cast<float>(state.range(0)), 1); }
BENCHMARK(BM_Pdf_Nickel_Rmax)->Arg(10)->Arg(20)->Arg(40)->ArgName("rmax")->Unit(benchmark::kMillisecond);

// The range is held at 20 A while n^3 unit cells are filled, from 4 atoms at n = 1 to 256 at n =
// 4, so the timings show the effect of the cell's size alone.
void BM_Pdf_Nickel_Supercell(benchmark::State& state) { run_case(state, 20.0f, static_cast<int>(state.range(0))); }
BENCHMARK(BM_Pdf_Nickel_Supercell)->DenseRange(1, 4)->ArgName("n")->Unit(benchmark::kMillisecond);

}  // namespace
