// A single-crystal job in the run tables for the intensity tests: phase 1
// of pattern 1 in P 1 21/c 1 (a = 6, b = 7, c = 8, beta = 100), three atoms
// with made-up X-ray species, its reflections stored as the intensity
// reader stores them (from MaxREFLX down), nothing refined until a test
// numbers a slot.
#pragma once
#include <array>
#include <cmath>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"
#include "refinement/run_services/tests/scratch_dir.h"

namespace ii_test {

using namespace qv;

struct Row {
  int h, k, l;
  float fobs, sigma;
  int cod = 1, iww = 0, ihkl = 0;
};

inline void Fresh(int maxr = 60, int maxpar = 16) {
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {4000, maxr, maxpar, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  tables::Extinction_Warning = {};
  tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
  for (auto& set : tables::Magnetic_Domain_Sets) set = {};
  tables::Phase_Domains_Present = false;
}

inline void Release() {
  tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
}

// Phase p (1 or 2) of pattern 1 with `nat` atoms after `off`.
inline void Phase(int p = 1, int off = 0) {
  auto& J = tables::Job_Controls;
  J.Nph = std::max(J.Nph, p);
  auto& ph = tables::Phase_Tables(p);
  ph.Jbt = 0;
  ph.Nat = 3;
  symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
  auto& sym = tables::Phase_Symmetry_Tables(p);
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  const int L = ph.Space_Group.Num_Lattice_Points;
  sym.Multiplicity_Real = static_cast<float>(sym.Cen * L);
  sym.Multiplicity_Int = sym.Cen * L * sym.Cen * L;
  auto& P = tables::Pattern_Tables(1);
  P.Pattern_Used = true;
  P.Int_Pattern = true;
  P.Uni = 0;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  auto& pn = tables::Phase_Pattern_Tables(p, 1);
  pn.Irf = 4;
  pn.Contribution = 1;
  pn.RMua = 1.0f;
  pn.RMub = 0.0f;
  pn.Jtyp = 0;
  auto& it = tables::Integrated_Intensity_Tables(p, 1);
  it.Lambda = 0.71f;
  // Reciprocal metric of a = 6, b = 7, c = 8, beta = 100 degrees.
  const double a = 6, b = 7, c = 8, be = 100.0 * M_PI / 180.0;
  const double as = 1 / (a * std::sin(be)), bs = 1 / b, cs = 1 / (c * std::sin(be));
  const double cbs = -std::cos(be);
  auto& PP = tables::Phase_Parameters;
  const double m[6] = {as * as, bs * bs, cs * cs, 0, 2 * as * cs * cbs, 0};
  for (int i = 0; i < 6; ++i) PP.Value(p, 6 + i, 1) = static_cast<float>(m[i]);
  PP.Value(p, 1, 1) = 0.8f;  // the scale
  auto& st = tables::Scattering_Tables;
  const float coeff[3][9] = {{6.0f, 10.0f, 3.0f, 2.0f, 2.0f, 30.0f, 1.0f, 0.5f, 1.2f},
                             {3.0f, 12.0f, 2.5f, 4.0f, 1.5f, 0.8f, 0.8f, 40.0f, 0.2f},
                             {1.5f, 20.0f, 1.0f, 5.0f, 0.4f, 1.0f, 0.1f, 60.0f, 0.05f}};
  for (int j = 1; j <= 3; ++j) {
    auto& e = st(j, 1);
    e = tables::Scattering_Entry{};
    for (int q = 0; q < 9; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = coeff[j - 1][q];
    e.Real1 = 0.1f * static_cast<float>(j);
    e.Real2 = 0.05f * static_cast<float>(j);
  }
  st.Species_Count[1] = 3;
  const float xyz[3][5] = {{0.12f, 0.23f, 0.31f, 0.8f, 0.5f},
                           {0.41f, 0.07f, 0.66f, 1.1f, 0.5f},
                           {0.77f, 0.58f, 0.14f, 1.6f, 0.25f}};
  for (int i = 0; i < 3; ++i) {
    auto& at = tables::Atom_Tables(off + i + 1);
    at = tables::Atom_Entry{};
    for (int q = 0; q < 5; ++q) at.Value[static_cast<std::size_t>(q + 1)] = xyz[i][q];
    st.Atom_Species(off + i + 1, 1) = i + 1;
  }
  // The second atom anisotropic.
  auto& a2 = tables::Atom_Tables(off + 2);
  a2.N_t = 2;
  const float beta[6] = {0.008f, 0.006f, 0.004f, 0.001f, -0.0005f, 0.0008f};
  for (int q = 0; q < 6; ++q) a2.Value[static_cast<std::size_t>(13 + q)] = beta[q];
}

// The rows of phase p stored from row `first` down.
inline void Rows(int p, const std::vector<Row>& rows, int first) {
  auto& R = dimensions::Refinement_Arrays;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = first - static_cast<int>(i);
    const auto& x = rows[i];
    R.IREFS(r, 1) = reflections::Encode_Reflection_Code(p, 1, x.h, x.k, x.l);
    R.FOBS(r, 1) = x.fobs;
    R.SIGM(r, 1) = x.sigma;
    R.ICOD(r, 1) = x.cod;
    R.IWW(r, 1) = x.iww;
    R.IHKL(r, 1) = x.ihkl;
    R.REFS(r, 4, 1) = 0.2f + 0.01f * static_cast<float>(i);
  }
  tables::Integrated_Intensity_Tables(p, 1).Int_Refl_Count = static_cast<int>(rows.size());
}

// Refines atom slot s of atom a (or phase slot s when a is 0) as parameter k
// with multiplier m.
inline void Refine_Atom(int a, int s, int k, float m = 1.0f) {
  auto& at = tables::Atom_Tables(a);
  at.Number[static_cast<std::size_t>(s)] = k;
  at.Code[static_cast<std::size_t>(s)] = m;
  auto& J = tables::Job_Controls;
  J.Number_Of_Refined_Parameters = std::max(J.Number_Of_Refined_Parameters, k);
}
inline void Refine_Phase(int p, int s, int k, float m = 1.0f) {
  tables::Phase_Parameters.Number(p, s, 1) = k;
  tables::Phase_Parameters.Code(p, s, 1) = m;
  auto& J = tables::Job_Controls;
  J.Number_Of_Refined_Parameters = std::max(J.Number_Of_Refined_Parameters, k);
}

// A fresh working directory for the test, left and removed at its end: the
// tests of one program run side by side and write files of fixed names.
struct Scratch_Work {
  run_services_test::Scratch_Dir dir;
  Scratch_Work() { dir.enter("scratch_laue_"); }
  ~Scratch_Work() { dir.leave(); }
};

}  // namespace ii_test
