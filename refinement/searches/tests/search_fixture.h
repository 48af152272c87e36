// A search job in the run tables for the tests: phase 1 of pattern 1 in
// P 1 with a cubic cell of 5 A, `nat` atoms of one species whose form
// factor is the constant f (B and Δf' 0 unless a test sets them), its
// reflections stored from MaxREFLX down as the intensity reader stores
// them, nothing refined or limited until a test says so.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"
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

namespace search_test {

using namespace qv;

struct Row {
  int h, k, l;
  float fobs, sigma;
  int cod = 1;
  float s = 0.2f;
};

inline void Fresh(int maxr = 200, int maxpar = 40, int maxpoint = 4000) {
  runtime::Reset_All_Units();
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {maxpoint, maxr, maxpar, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
  for (auto& set : tables::Magnetic_Domain_Sets) set = {};
  dimensions::Solution_Costs.fill(0.0f);
}

inline void Release() {
  runtime::Reset_All_Units();
  tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
}

// Phase p of pattern 1 in `group` with `nat` atoms after `off`, every one
// of species 1 (constant form factor f).
inline void Phase(int p, int nat, float f, int off = 0, const char* group = "P 1") {
  auto& J = tables::Job_Controls;
  J.Nph = std::max(J.Nph, p);
  auto& ph = tables::Phase_Tables(p);
  ph.Jbt = 0;
  ph.Nat = nat;
  symmetry::Set_SpaceGroup(group, ph.Space_Group);
  auto& sym = tables::Phase_Symmetry_Tables(p);
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  const int L = ph.Space_Group.Num_Lattice_Points;
  sym.Multiplicity_Real = static_cast<float>(sym.Cen * L);
  sym.Multiplicity_Int = sym.Cen * L * sym.Cen * L;
  tables::Pattern_Tables(1).Pattern_Used = true;
  tables::Pattern_Tables(1).Int_Pattern = true;
  auto& pn = tables::Phase_Pattern_Tables(p, 1);
  pn.Irf = 4;
  pn.Contribution = 1;
  pn.RMub = 0.0f;
  tables::Integrated_Intensity_Tables(p, 1).Lambda = 0.71f;
  auto& PP = tables::Phase_Parameters;
  for (int i = 0; i < 3; ++i) PP.Value(p, 6 + i, 1) = 0.04f;  // a = 5
  PP.Value(p, 1, 1) = 1.0f;
  auto& e = tables::Scattering_Tables(1, 1);
  e = tables::Scattering_Entry{};
  e.Coeff[9] = f;
  tables::Scattering_Tables.Species_Count[1] = 1;
  for (int a = off + 1; a <= off + nat; ++a) {
    auto& at = tables::Atom_Tables(a);
    at = tables::Atom_Entry{};
    at.Label = ("A" + std::to_string(a)).c_str();
    at.Typ = "X";
    at.Value[1] = 0.1f * static_cast<float>(a), at.Value[2] = 0.2f, at.Value[3] = 0.3f;
    at.Value[5] = 1.0f;
    tables::Scattering_Tables.Atom_Species(a, 1) = 1;
  }
}

// The rows of phase p from row `first` down; its reflection count.
inline void Rows(int p, const std::vector<Row>& rows, int first) {
  auto& R = dimensions::Refinement_Arrays;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = first - static_cast<int>(i);
    const auto& x = rows[i];
    R.IREFS(r, 1) = reflections::Encode_Reflection_Code(p, 1, x.h, x.k, x.l);
    R.FOBS(r, 1) = x.fobs;
    R.SIGM(r, 1) = x.sigma;
    R.ICOD(r, 1) = x.cod;
    R.IHKL(r, 1) = 0;
    R.REFS(r, 4, 1) = x.s;
    R.CORR(r, 1) = 1.0f;
  }
  tables::Integrated_Intensity_Tables(p, 1).Int_Refl_Count = static_cast<int>(rows.size());
}

// Slot s of atom a (phase slot s when a is 0) as refined parameter k with
// multiplier m.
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

// Line k of the limits block: parameter p between lo and hi.
inline void Limit(int k, int p, float lo, float hi, float step = 0.1f, int bc = 0) {
  auto& R = dimensions::Refinement_Arrays;
  R.ILI(k) = p;
  R.VLIM1(p) = lo, R.VLIM2(p) = hi;
  R.DVX(k) = step;
  R.JPOUT(k) = bc;
  R.NUMPAR(p) = 1;
  R.NAMPAR(p) = ("P" + std::to_string(p)).c_str();
  auto& J = tables::Job_Controls;
  J.Nre = std::max(J.Nre, k);
  J.Number_Of_Refined_Parameters = std::max(J.Number_Of_Refined_Parameters, p);
}

}  // namespace search_test
