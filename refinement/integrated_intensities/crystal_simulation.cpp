/*
 * Computes FF and CORR for the rows of each phase taking part in a pattern, without scale or
 * least-squares sums. Phases are taken in turn: the metric goes to a size check, the file-level
 * anchor is set, then Jbt selects the structure-factor sum for each row. The result is stored in
 * FF before the extinction step, which reads it back. Magnetic parts are kept separately, and an
 * extinction warning is reported once at the end.
 */
#include <algorithm>
#include <cstdlib>

#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::integrated_intensities {

namespace {

using magnetic_sf::Call_Options;

// Shared with the two wrappers below because the kernel signature has no place for it; it must be
// set for a phase before that phase's kernels run, so phases cannot be evaluated concurrently.
int anchor = 0;  // the highest row of the phase, the anchor of the table

void jbt1_cost(const magnetic_sf::Magnetic_Reflection& x, float& I, const Call_Options& o) {
  magnetic_sf::Calc_SF_Jbt1_Cost(x, anchor, I, o);
}
void jbt1_isy_cost(const magnetic_sf::Magnetic_Reflection& x, float& I, const Call_Options& o) {
  magnetic_sf::Calc_SF_Jbt1_Isy_Cost(x, anchor, I, o);
}

// The helical kernel takes precedence over Isy = -2, but only if the caller passes helix as true;
// the nuclear-plus-magnetic branch of Jbt 10 passes false.
Intensity_Kernels::Magnetic cost_kernel(int p, bool helix) {
  const auto& ph = tables::Phase_Tables(p);
  if (helix && ph.Hel == 2) return magnetic_sf::Calc_SF_Jbt1_Hel;
  if (ph.Isy == -2) return jbt1_isy_cost;
  return jbt1_cost;
}

}  // namespace

void Simulate_Crystal_Intensities(int n) {
  auto& R = dimensions::Refinement_Arrays;
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  for (int p = 1; p <= nph; ++p) {
    if (!Takes_Part(p, n)) continue;
    const auto rows = Rows_Of_Phase(p, n);
    const auto& ph = tables::Phase_Tables(p);
    const auto& sym = tables::Phase_Symmetry_Tables(p);
    const auto& pn = tables::Phase_Pattern_Tables(p, n);
    const auto& it = tables::Integrated_Intensity_Tables(p, n);
    auto& PP = tables::Phase_Parameters;
    float M[3][3] = {};
    // The six slots run 11, 22, 33, 23, 13, 12; only the upper triangle is filled and the lower
    // one stays zero.
    M[0][0] = PP.Value(p, Metric_Slot, n), M[1][1] = PP.Value(p, Metric_Slot + 1, n);
    M[2][2] = PP.Value(p, Metric_Slot + 2, n), M[1][2] = PP.Value(p, Metric_Slot + 3, n);
    M[0][2] = PP.Value(p, Metric_Slot + 4, n), M[0][1] = PP.Value(p, Metric_Slot + 5, n);
    Check_Atoms_Reflections_Size(n, p, rows.atom_offset, rows.first, rows.last, M);
    anchor = rows.first;
    magnetic_sf::Clear_Magnetic_Cost_Prepared(p);
    const int jbt = ph.Jbt, off = rows.atom_offset, nat = ph.Nat;
    const bool flipping10 = std::abs(jbt) == 10 && it.Itypdata == 2;
    Magnetic_Sum_Options full{true, false, true, true};
    // Rows are stored downwards, so first is the highest index and the loop descends to last.
    for (int r = rows.first; r >= rows.last; --r) {
      const auto x = Indices_Of_Row(r, n, p);
      float F2 = 0.0f, Mg = 0.0f;
      bool keep = false;
      switch (std::abs(jbt)) {
        case 0:
          if (jbt == 0) Sum_Atom_StrFactors(n, anchor, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2, F2);
          break;
        case 4:
          // With Jbt -4 no sum is made and FF receives 0.
          if (jbt == 4) structure_factors::Calc_SF_Jbt4_Cost({n, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2}, F2);
          break;
        case 5:
          magnetic_sf::Calc_SF_Jbt5({n, r, p, nat, off, x.hi, x.h, x.s2, -1}, F2);
          Mg = F2;
          keep = true;
          break;
        case 6:
          Sum_Mode_StrFactors(n, anchor, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2, F2);
          break;
        case 1:
          Mg = Magnetic_Domain_Sum(n, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2, cost_kernel(p, true), full);
          F2 = Mg;
          keep = true;
          break;
        case 10:
          if (flipping10) {
            Kernels().Orbital({n, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2}, F2);
          } else if (R.IHKL(r, n) != 0) {
            Mg = Magnetic_Domain_Sum(n, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2, cost_kernel(p, true), full);
            F2 = Mg;
            keep = true;
          } else {
            // A row with IHKL 0 starts from the atom sum, and the magnetic part is added only
            // without propagation vectors: 120 plus 30 stores 150 in FF and keeps 30 as magnetic.
            Sum_Atom_StrFactors(n, anchor, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2, F2);
            if (sym.MagMat >= 1 && ph.Nvk == 0) {
              Magnetic_Sum_Options no_partners{false, false, true, true};
              Mg = Magnetic_Domain_Sum(n, r, p, sym.Nsym, nat, off, sym.Cen, x.h, x.s2, cost_kernel(p, false),
                                       no_partners);
              F2 += Mg;
              keep = true;
            }
          }
          break;
        default:
          break;
      }
      R.FF(r, n) = F2;
      // Rows without a magnetic evaluation leave their stored magnetic intensity as it was.
      if (keep) cycle::Set_Magnetic_Intensity(r, n, Mg);
      if (flipping10) {
        R.CORR(r, n) = 1.0f;
      } else {
        // For Jtyp -1 each row carries its own wavelength; other patterns share one.
        const float lambda = pn.Jtyp == -1 ? R.REFS(r, 5, n) : it.Lambda;
        Calc_Extinction(n, r, p, {x.h[0], x.h[1], x.h[2]}, x.s2, lambda);
      }
      if (ph.Domain_Set_Index != 0 && tables::Pattern_Tables(n).Hkl == 10 &&
          tables::Job_Controls.Current_Cycle == 1)
        Write_Domain_List_Line(x.h, Mg);
    }
  }
  // Each warning overwrites the text, so the message names the last reflection concerned.
  const auto& w = tables::Extinction_Warning;
  if (w.flag) run_services::Write_Message(w.text.view());
}

}  // namespace qv::integrated_intensities
