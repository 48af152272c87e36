// The two jobs of the golden cycle blocks, set up identically by
// data/gen_cycle_blocks.f90, which writes the expected listings:
//   cw:  constant wavelength, pseudo-Voigt, Nba 0, Ba1 and O1 with a shared
//        coordinate, a limited B that hits its upper limit, an occupancy
//        sigma of 2.5, zero point, one background coefficient and the scale;
//   tof: time of flight, Npr 10, Chebyshev background (Nba -5) with
//        microabsorption (a negative Cp restored), a profile-matching
//        phase numbered 12.
// Each runs a middle cycle (3 of 5, Sho 0) and the convergence call, on a
// pattern of eight points and the phase's reflections (golden_pattern).
#pragma once
#include "job_fixture.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::test {

inline void set_slot(float& value, float& code, int& number, float v, float m, int k) {
  value = v;
  code = m;
  number = k;
}

inline void golden_common(int nph) {
  auto& J = tables::Job_Controls;
  J.NCY = 5;
  J.Sho = 0;
  J.Rpa = 1;
  J.Nph = nph;
  J.Chi2_Current = 2.345f;
  auto& P = tables::Pattern_Tables(1);
  P.Pattern_Used = true;
  tables::Run_Dimensions.NPATT = 1;
}

inline void golden_cubic_cell(int p, float a) {
  auto& PP = tables::Phase_Parameters;
  for (int j = 6; j <= 11; ++j) set_slot(PP.Value(p, j, 1), PP.Code(p, j, 1), PP.Number(p, j, 1), 0.0f, 0.0f, 0);
  for (int j = 6; j <= 8; ++j) PP.Value(p, j, 1) = 1.0f / (a * a);
  tables::Cycle_Cell_Tables.Stored_Cell(p, 1) = {a, a, a, 90.0f, 90.0f, 90.0f};
}

// The pattern the cycle leaves for the cycle results: eight points (the
// values of gen_cycle_blocks.f90), every one with Bragg contribution, their
// statistics summed as the cycle sums them, and the nref reflections of phase
// p beyond the last point, so that each takes no point and R_B and R_F are 0.
inline void golden_pattern(int p, int nref) {
  constexpr int npts = 8;
  const float y[npts] = {150, 220, 180, 160, 140, 135, 130, 128};
  const float bk[npts] = {100, 102, 104, 106, 108, 110, 112, 114};
  const float yc[npts] = {45, 125, 75, 62, 30, 22, 15, 12};
  auto& R = dimensions::Refinement_Arrays;
  for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) a->allocate({npts, 1});
  for (auto* a : {&R.FF, &R.CORR, &R.GAM, &R.HALFL, &R.SL_I, &R.DL_I}) a->allocate({nref, 1});
  R.IREFS.allocate({nref, 1});
  R.IHKL.allocate({nref, 1});
  R.REFS.allocate({nref, 6, 1});
  auto& ranges = cycle::Point_Ranges[1];
  ranges.first.assign(npts, 1);
  ranges.last.assign(npts, 1);
  ranges.excluded.assign(npts, 0);
  for (int i = 1; i <= npts; ++i) {
    R.TXV(i, 1) = 5.0f + 5.0f * static_cast<float>(i);
    R.Y(i, 1) = y[i - 1];
    R.BK(i, 1) = bk[i - 1];
    R.YC(i, 1) = yc[i - 1];
    R.VAR(i, 1) = y[i - 1];
  }
  for (int r = 1; r <= nref; ++r) {
    R.IREFS(r, 1) = reflections::Encode_Reflection_Code(p, 1, 1, 0, 0);
    R.REFS(r, 1, 1) = 0.1f;
    R.REFS(r, 2, 1) = 150.0f + static_cast<float>(r);
  }
  auto& P = tables::Pattern_Tables(1);
  P.Npts = npts;
  P.Thmin = 10.0f;
  P.Thmax = 45.0f;
  P.Step = 5.0f;
  P.Points_Visited = P.Points_Contributing = npts;
  cycle::Calc_Scor(1, 0, 0);
}

// cw: 6 refined parameters.
inline void golden_cw() {
  golden_common(1);
  auto& J = tables::Job_Controls;
  J.Nre = 1;
  J.R_at = 0.5f;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 0;
  P.Nba = 0;
  P.Lambda1 = 1.5406f;
  P.Lambda2 = 1.5444f;
  auto& ph = tables::Phase_Tables(1);
  ph.Name = "BaO test";
  ph.Spg_Symbol = "P m -3 m";
  ph.Jbt = 0;
  ph.Nat = 2;
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  tables::Phase_Pattern_Tables(1, 1).Npr = 7;
  tables::Phase_Pattern_Tables(1, 1).Nref = 57;
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 14;
  auto& ba = tables::Atom_Tables(1);
  ba.Label = "Ba1";
  ba.Spc = 1;
  ba.Value = {};
  ba.Value[4] = 0.5f;
  ba.Value[5] = 1.0f;
  ba.Code[4] = 1.0f;
  ba.Number[4] = 2;
  auto& o = tables::Atom_Tables(2);
  o.Label = "O1";
  o.Spc = 2;
  o.Value = {};
  o.Value[1] = 0.25f;
  o.Value[2] = -0.25f;
  o.Value[4] = 0.8f;
  o.Value[5] = 3.0f;
  o.Code[1] = 1.0f;
  o.Number[1] = 1;
  o.Code[2] = -1.0f;
  o.Number[2] = 1;
  o.Code[5] = 1.0f;
  o.Number[5] = 6;
  tables::Atom_Multiplicity[1] = 1;
  tables::Atom_Multiplicity[2] = 3;
  auto& G = tables::Global_Parameters;
  set_slot(G.Value(1, 1), G.Code(1, 1), G.Number(1, 1), 0.015f, 1.0f, 3);
  const float back[6] = {120.5f, -3.25f, 0.5f, 0.0f, 0.0f, 0.0f};
  for (int j = 0; j < 6; ++j) G.Value(14 + j, 1) = back[j];
  G.Code(14, 1) = 1.0f;
  G.Number(14, 1) = 4;
  auto& PP = tables::Phase_Parameters;
  set_slot(PP.Value(1, 1, 1), PP.Code(1, 1, 1), PP.Number(1, 1, 1), 0.00125f, 1.0f, 5);
  golden_cubic_cell(1, 4.0f);
  limits(2, 0.0f, 0.6f);
  golden_pattern(1, 57);
}

inline void golden_cw_solution(bool converged) {
  const bool z = !converged;
  solution(1, z ? 0.0012f : 0.0f, 4.0e-8f, "X_O1");
  solution(2, z ? 0.25f : 0.0f, 9.0e-4f, "Biso_Ba1");
  solution(3, z ? -0.0125f : 0.0f, 1.0e-6f, "Zero");
  solution(4, z ? 3.5f : 0.0f, 2.25f, "Bck_0");
  solution(5, z ? 0.0001f : 0.0f, 1.0e-10f, "Scale_ph1");
  solution(6, 0.0f, 6.25f, "Occ_O1");
}

// tof: 5 refined parameters; phases 1 to 11 take part in no pattern.
inline void golden_tof() {
  golden_common(12);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 1;
  P.Npr = 10;
  P.Nba = 5;
  P.Background_Sign = -1;
  P.MORE = 1;
  P.Lambda1 = P.Lambda2 = 1.0f;
  auto& ph = tables::Phase_Tables(12);
  ph.Name = "Profile matching phase";
  ph.Spg_Symbol = "F m -3 m";
  ph.Jbt = 2;
  ph.Nat = 0;
  tables::Phase_Pattern_Tables(12, 1).Contribution = 1;
  tables::Phase_Pattern_Tables(12, 1).Npr = 10;
  tables::Phase_Pattern_Tables(12, 1).Nref = 211;
  tables::Phase_Symmetry_Tables(12).Laue_Class_Number = 14;
  auto& G = tables::Global_Parameters;
  set_slot(G.Value(1, 1), G.Code(1, 1), G.Number(1, 1), -5.5f, 0.0f, 0);
  set_slot(G.Value(2, 1), G.Code(2, 1), G.Number(2, 1), 7012.25f, 1.0f, 1);
  G.Value(3, 1) = -1.75f;
  const float thermal[5] = {3.5f, 6990.0f, 1.25f, 2.5f, 0.125f};
  for (int j = 0; j < 5; ++j) G.Value(4 + j, 1) = thermal[j];
  G.Code(5, 1) = 1.0f;
  G.Number(5, 1) = 2;
  set_slot(G.Value(10, 1), G.Code(10, 1), G.Number(10, 1), 0.6f, 1.0f, 3);
  set_slot(G.Value(11, 1), G.Code(11, 1), G.Number(11, 1), 0.05f, 1.0f, 4);
  G.Value(12, 1) = 0.2f;
  for (int j = 14; j <= 37; ++j) G.Value(j, 1) = 0.0f;
  G.Value(14, 1) = 250.0f;
  G.Value(15, 1) = -12.5f;
  G.Value(37, 1) = 0.75f;
  G.Code(14, 1) = 1.0f;
  G.Number(14, 1) = 5;
  auto& PP = tables::Phase_Parameters;
  set_slot(PP.Value(12, 1, 1), PP.Code(12, 1, 1), PP.Number(12, 1, 1), 1.0f, 0.0f, 0);
  golden_cubic_cell(12, 5.25f);
  golden_pattern(12, 211);
}

inline void golden_tof_solution(bool converged) {
  const bool z = !converged;
  solution(1, z ? 1.5f : 0.0f, 0.04f, "Dtt1");
  solution(2, z ? -2.0f : 0.0f, 0.25f, "Dtt1t");
  solution(3, z ? 0.05f : 0.0f, 1.0e-4f, "P0");
  solution(4, z ? -0.1f : 0.0f, 4.0e-4f, "Cp");
  solution(5, z ? 10.0f : 0.0f, 4.0f, "Bck_0");
}

}  // namespace qv::test
