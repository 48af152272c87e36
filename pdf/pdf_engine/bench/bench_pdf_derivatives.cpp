// Benchmarks: Compute_Pdf_Derivatives on rutile (X-rays, 0.5 - 20 A, step
// 0.01 A) in 1x1x1 to 3x3x3 super-cells: the curves alone, the Jacobian of
// the eight parameters of the fit (scale, Qdamp, delta2, a, c, x(O),
// Biso(Ti), Biso(O)), and the Jacobian with every atom parameter refined
// (anisotropic atoms: x, y, z, occupancy and the six U of both). The
// counter "pairs" is Gaussian_Count; items per second count the pairs.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/atoms/atom_records.h"
#include "library/refinement_codes/refinement_codes.h"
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
namespace rc = refinement_codes;

enum Job { Curves, Eight, All_Atoms };

// Fills the run data directly, without an input file. The order matters: the group precedes the
// multiplicities, the phase and asymmetric atoms precede the super-cell atoms, and the parameter
// codes come last.
void setup_rutile(int n, Job job) {
  auto& run = prd::Pdf_Run_Data;
  prd::Reset_Pdf_Run_Data();
  run.npatt = 1;
  run.nphase = 1;
  run.patterns.assign(1, {});
  run.pattern_active.assign(1, true);
  prd::PDF_Pattern_Type& p = run.patterns[0];
  // Both ends are included: 0.5 + 0.01 * 1950 = 20.
  const int npts = 1951;
  prd::Allocate_PDF_Pattern(p, npts);
  for (int k = 0; k < npts; ++k) p.r[static_cast<std::size_t>(k)] = 0.5f + 0.01f * static_cast<float>(k);
  p.rmin = p.r.front();
  p.rmax = p.r.back();
  p.step = 0.01f;
  p.qdamp = 0.04f;
  run.phases.assign(1, {});
  run.cells.assign(1, {});
  run.groups.assign(1, {});
  run.asym_atoms.assign(1, {});
  run.cell_atoms.assign(1, {});
  run.model_sharpf.assign(1, "Factor");
  run.dist_kind.assign(1, 4);
  run.sharpf_given.assign(1, false);
  symmetry::Set_SpaceGroup("P 42/m n m", run.groups[0]);
  atoms::Allocate_Atom_List(2, run.asym_atoms[0]);
  const char* labels[2] = {"Ti1", "O1"};
  const char* elements[2] = {"Ti", "O"};
  const atoms::Vector3 x[2] = {{0, 0, 0}, {0.3048f, 0.3048f, 0}};
  for (int i = 0; i < 2; ++i) {
    atoms::Atom_Site_Type& a = run.asym_atoms[0].Atoms[static_cast<std::size_t>(i)];
    a.Label = labels[i];
    a.Chem_Symbol = elements[i];
    a.X = x[i];
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, run.groups[0]);
    // The site's share of the general position: with 16 operators, Ti on a twofold site gets 2/16
    // and O on a fourfold site 4/16.
    a.Occ = static_cast<float>(a.Mult) / static_cast<float>(run.groups[0].Multiplicity);
    a.Biso = 0.5f;
    if (job == All_Atoms) {
      a.Thermal_Type = "aniso";
      a.U = {0.006f, 0.006f, 0.004f, 0.0003f, 0, 0};
    }
  }
  prd::PDF_Phase_Type& ph = run.phases[0];
  // Two elements form three kinds of pair: Ti-Ti, Ti-O and O-O.
  ph.npair_kinds = 3;
  // The mean atomic number over the two Ti and four O of the cell, 76 / 6.
  ph.b_mean = {(2 * 22.0f + 4 * 8.0f) / 6};
  ph.supcel = {n, n, n};
  ph.delta2 = 1.2f;
  cell::Set_Cell_Params({4.594f * static_cast<float>(n), 4.594f * static_cast<float>(n), 2.959f * static_cast<float>(n)},
                        {90, 90, 90}, run.cells[0]);
  // Taken from a single cell, about 0.096 atoms per cubic angstrom. It does not depend on n,
  // because atoms and volume grow together.
  ph.number_density = 6.0f / (4.594f * 4.594f * 2.959f);
  prd::Generate_Supercell_Atoms(1, run.asym_atoms[0], run.groups[0], ph, run.cell_atoms[0]);
  pdf_engine::Set_Pdf_Scattering();
  // The codes.
  pdf_engine::Set_Pdf_Global_Params(3 + 11);
  // Room for more codes than either job hands out; the largest, All_Atoms, uses 20.
  rc::Alloc_Refinable_Vector(3 + 11 + 22);
  rc::Refinable_Vector.Vector_Count = 0;
  // Codes start at 1, and the counter ends as the number of refined parameters, which run_case
  // reads as its column count.
  auto code = [] { return ++rc::Refinable_Vector.Vector_Count; };
  auto global = [&](int i) {
    rc::Global_Param_Type& g = pdf_engine::Pdf_Global_Params.Params[static_cast<std::size_t>(i - 1)];
    g.Code = code();
    g.Multiplier = 1;
  };
  auto field = [&](int& c, float& m) {
    c = code();
    m = 1;
  };
  using pdf_engine::Phase_Param_Index;
  if (job == Eight) {
    global(pdf_engine::Pattern_Param_Index(1, pdf_engine::Pt_Scale));
    global(pdf_engine::Pattern_Param_Index(1, pdf_engine::Pt_Qdamp));
    global(Phase_Param_Index(1, pdf_engine::Ph_Delta2));
    global(Phase_Param_Index(1, pdf_engine::Ph_A));
    global(Phase_Param_Index(1, pdf_engine::Ph_C));
    atoms::Atom_Site_Type& o = run.asym_atoms[0].Atoms[1];
    field(o.X_Code[0], o.X_Mult[0]);
    // Oxygen sits at x, x, 0, so y takes the code of x instead of a new one. That keeps the total
    // at eight: five global parameters, one coordinate and two Biso.
    o.X_Code[1] = o.X_Code[0];
    o.X_Mult[1] = 1;
    for (auto& a : run.asym_atoms[0].Atoms) field(a.Biso_Code, a.Biso_Mult);
  } else if (job == All_Atoms) {
    // Ten codes an atom, three coordinates, the occupancy and six U, so 20 for the two atoms. No
    // code is shared here, not even between x and y of oxygen.
    for (auto& a : run.asym_atoms[0].Atoms) {
      for (int c = 0; c < 3; ++c) field(a.X_Code[static_cast<std::size_t>(c)], a.X_Mult[static_cast<std::size_t>(c)]);
      field(a.Occ_Code, a.Occ_Mult);
      for (int c = 0; c < 6; ++c) field(a.U_Code[static_cast<std::size_t>(c)], a.U_Mult[static_cast<std::size_t>(c)]);
    }
  }
  pdf_engine::Set_Param_Free_Status();
}

// The setup stays outside the timed loop, so only the derivative calls are measured. The benchmark
// argument is the super-cell edge n.
void run_case(benchmark::State& state, Job job) {
  const int n = static_cast<int>(state.range(0));
  setup_rutile(n, job);
  const int np = rc::Refinable_Vector.Vector_Count;
  const int m = prd::Pdf_Run_Data.patterns[0].npts;
  // One value per point and parameter. Curves has no parameters, and the 1 keeps the buffer from
  // being empty.
  std::vector<float> d(static_cast<std::size_t>(m) * static_cast<std::size_t>(std::max(np, 1)));
  long long pairs = 0;
  for (auto _ : state) {
    if (job == Curves) pdf_engine::Compute_Pdf_Derivatives();
    else pdf_engine::Compute_Pdf_Derivatives(lib::Matrix_View<float>(d.data(), m, np));
    // Read after each call; the value of the last pass stands for all of them in the totals, as
    // the model does not change between passes.
    pairs = pdf_engine::Gaussian_Count;
    benchmark::DoNotOptimize(d.data());
  }
  state.SetItemsProcessed(state.iterations() * pairs);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["params"] = np;
}

void BM_Curves(benchmark::State& s) { run_case(s, Curves); }
void BM_Jacobian_Eight(benchmark::State& s) { run_case(s, Eight); }
void BM_Jacobian_All_Atoms(benchmark::State& s) { run_case(s, All_Atoms); }

// n runs through 1, 2 and 3, which means 6, 48 and 162 atoms in the super-cell. The three jobs
// share these sizes, so their times can be compared row by row.
BENCHMARK(BM_Curves)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jacobian_Eight)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jacobian_All_Atoms)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace
