/*
 * Turns the generated-reflection tables into calculated intensities, derivatives and
 * normal-equation terms for one Laue pattern. For each phase a first pass evaluates every measured
 * generated reflection once and keeps its F², derivatives and kernel results under Gen(r, rank); a
 * second pass walks the observed rows, copies those values back and applies corrections and scale.
 * The generated lists and the row assignment must therefore be filled beforehand. DERIV is the
 * scratch array through which kernels, corrections and scale hand over their derivatives, so the
 * cycle clears it before each reflection and each row. The scale estimate works row by row and
 * needs no generated list.
 */
#include "refinement/integrated_intensities/laue_cycle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/integrated_intensities/laue_corrections.h"
#include "refinement/integrated_intensities/laue_reflections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

int phases() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }

// Every failing reflection overwrites the same text, so the one message sent after the rows names
// the last of them.
void pending_warning() {
  const auto& w = tables::Extinction_Warning;
  if (w.flag) run_services::Write_Message(w.text.view());
}

// The scattering vector of generated reflection r of rank L: its indices
// plus its propagation vector (none in the generated lists).
void generated_vector(int p, int r, int L, int hi[3], float h[3]) {
  const auto& T = tables::Laue_Tables;
  const auto& g = T.Laue_Hkl[T.Gen(r, L)];
  for (int q = 0; q < 3; ++q) hi[q] = g[static_cast<std::size_t>(q)], h[q] = static_cast<float>(g[static_cast<std::size_t>(q)]);
  // A vector number outside 1..Max_Vectors_Per_Phase leaves h equal to the indices. With indices 1
  // 0 2 and a vector (0.5, 0, 0), hi stays 1 0 2 while h becomes 1.5 0 2.
  const int kv = T.Laue_Gen_Work[T.Gen(r, L)];
  if (kv >= 1 && kv <= tables::Max_Vectors_Per_Phase) {
    const auto& k = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(kv)];
    for (int q = 0; q < 3; ++q) h[q] += k[static_cast<std::size_t>(q)];
  }
}

}  // namespace

// With npar = 0 the intensities, FF, CORR and the Laue lists are still produced, but VX and RJAC
// are left alone.
void Calc_Laue_Intensities(int n, int npar) {
  auto& R = dimensions::Refinement_Arrays;
  auto& L = tables::Laue_Tables;
  const int maxr = std::max(tables::Run_Dimensions.MaxREFLX, 0);
  // DERIV is used below through a plain pointer without bounds checks, so npar may not exceed its
  // length.
  npar = std::clamp(npar, 0, R.DERIV.allocated() ? R.DERIV.extent(1) : 0);
  // Rows passed over later, and rows of phases that are skipped, keep this 0.
  for (int i = 1; i <= maxr; ++i) R.FF(i, n) = 0.0f;
  Reset_Spectrum_Misses();

  // The correction lists of this pattern, one entry per row at most.
  const int rows_total = Laue_Pattern_Rows(n);
  const auto nr = static_cast<std::size_t>(rows_total);
  // The full length stands here during the loop because Apply_Laue_Corrections keeps values only
  // at positions up to N_Laue_Refl; the count really used replaces it at the end.
  L.N_Laue_Refl = rows_total;
  L.Laue_Lambda.assign(nr, 1.0f);
  L.Laue_Flux.assign(nr, 1.0f);
  L.Laue_Absorption.assign(nr, 1.0f);
  L.Laue_Efficiency.assign(nr, 1.0f);
  L.Laue_Extinction.assign(nr, 1.0f);
  L.Laue_Refl_Hkl.assign(nr, {0, 0, 0});

  const auto& KR = L.Assigned[static_cast<std::size_t>(n)];
  // A row beyond the assignment list counts as unassigned.
  auto kr = [&](int i) { return static_cast<std::size_t>(i) < KR.size() ? KR[static_cast<std::size_t>(i)] : 0; };
  const bool normal = npar >= 1;
  // A is indexed by parameter number from 1, hence the extra entry; A[0] stays unused.
  std::vector<float> A(static_cast<std::size_t>(npar) + 1, 0.0f), g(static_cast<std::size_t>(npar) + 1, 0.0f);
  float* vx = normal ? R.VX.data() : nullptr;
  float* rjac = normal ? R.RJAC.data() : nullptr;
  const std::size_t lda = normal ? static_cast<std::size_t>(R.RJAC.extent(1)) : 0;
  const float wpat = tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)];
  float* deriv = npar >= 1 ? &R.DERIV(1) : nullptr;
  auto clear_deriv = [&] { std::fill(deriv, deriv + npar, 0.0f); };

  int m = 0;  // the Laue counter, over the whole pattern
  for (int k = 1; k <= phases(); ++k) {
    const int nref = L.Laue_Nref[static_cast<std::size_t>(k)];
    const int rank = L.Laue_Rank[static_cast<std::size_t>(k)];
    if (tables::Phase_Pattern_Tables(k, n).Contribution == 0 || nref == 0 || rank == 0) continue;
    const auto rows = Rows_Of_Phase(k, n);
    const auto& ph = tables::Phase_Tables(k);
    const auto& sym = tables::Phase_Symmetry_Tables(k);
    const auto& pn = tables::Phase_Pattern_Tables(k, n);
    const auto& it = tables::Integrated_Intensity_Tables(k, n);

    // The first row of the pattern assigned to each generated reflection:
    // the row whose arrays the kernels read and fill.
    for (int r = 1; r <= nref; ++r) L.Laue_Row[L.Gen(r, rank)] = 0;
    // Rows run downward from rows.first to rows.last, so the representative is the
    // highest-numbered row assigned to the reflection.
    for (int i = rows.first; i >= rows.last; --i) {
      const int r = kr(i);
      if (r >= 1 && r <= nref && L.Laue_Row[L.Gen(r, rank)] == 0) L.Laue_Row[L.Gen(r, rank)] = i;
    }

    // 2.2 The generated reflections, once each.
    L.Deriv_Columns = npar;
    // Each reflection owns npar consecutive places: with npar = 20, reflection 3 starts at offset
    // 40.
    L.Laue_Derivatives.assign(static_cast<std::size_t>(nref) * static_cast<std::size_t>(npar), 0.0f);
    for (int r = 1; r <= nref; ++r) {
      const auto at = L.Gen(r, rank);
      const int row = L.Laue_Row[at];
      // Laue_Measured is shared by all patterns, so a reflection observed only in another pattern
      // is flagged here and yet has no row.
      if (!L.Laue_Measured[at] || row == 0) continue;
      int hi[3];
      float h[3];
      generated_vector(k, r, rank, hi, h);
      const float s = L.Laue_Stl[at];
      if (npar >= 1) clear_deriv();
      float F2 = 0.0f;
      Calc_Laue_StrFactor(n, row, k, sym.Nsym, ph.Nat, rows.atom_offset, sym.Cen, hi, h, s * s, F2,
                          L.Laue_Gen_Work[at]);
      if (npar >= 1)
        std::copy(deriv, deriv + npar, L.Laue_Derivatives.begin() + static_cast<std::ptrdiff_t>(r - 1) * npar);
      // The kernel results sit at the representative row; they are saved per reflection so that
      // the second pass can give them to the other rows.
      L.Laue_Ref_Work[at] = F2;
      L.Laue_Mag_Work[at] = cycle::Magnetic_Intensity(row, n);
      L.Laue_A_Work[at] = R.ASFA(row, n);
      L.Laue_B_Work[at] = R.BSFA(row, n);
      L.Laue_Phase_Work[at] = R.FHASEN(row, n);
    }

    // 2.3 The observed rows.
    std::fill(A.begin(), A.end(), 0.0f);
    // T and A start anew for each phase, so a group of summed rows cannot run across two phases.
    float T = 0.0f;
    for (int i = rows.first; i >= rows.last; --i) {
      const int r = kr(i);
      if (r < 1 || r > nref) continue;
      if (npar >= 1) clear_deriv();
      const auto at = L.Gen(r, rank);
      float Ic = 0.0f, F2 = 0.0f;
      if (R.ICOD(i, n) == 0) {
        R.CORR(i, n) = 1.0f;
      } else {
        // Only rows with a nonzero ICOD advance m, which keeps the entries of the Laue lists
        // contiguous.
        ++m;
        const auto sc = Scale_Factor(k, n, std::abs(R.ICOD(i, n)));
        const float E = sc.value;
        const float lambda = R.REFS(i, 5, n);
        if (m <= rows_total) L.Laue_Lambda[static_cast<std::size_t>(m - 1)] = lambda;
        int hi[3];
        float h[3];
        generated_vector(k, r, rank, hi, h);
        F2 = L.Laue_Ref_Work[at];
        // DERIV changes here from dF²/dp to d ln F²/dp, the form the corrections use too. For a
        // smaller F² the entries stay 0, which avoids dividing by a vanishing value.
        if (F2 >= 1.0e-10f) {
          const float* d = L.Laue_Derivatives.data() + static_cast<std::ptrdiff_t>(r - 1) * npar;
          for (int j = 0; j < npar; ++j) deriv[j] = d[j] / F2;
        }
        // What the kernels left for the generated reflection belongs to
        // every row assigned to it.
        cycle::Set_Magnetic_Intensity(i, n, L.Laue_Mag_Work[at]);
        R.ASFA(i, n) = L.Laue_A_Work[at];
        R.BSFA(i, n) = L.Laue_B_Work[at];
        R.FHASEN(i, n) = L.Laue_Phase_Work[at];
        // The correction derivatives are assigned into DERIV, so this call has to come after the
        // copy above, which would otherwise overwrite them.
        Apply_Laue_Corrections(n, i, k, h, L.Laue_Stl[at], lambda, F2, m);
        Ic = R.CORR(i, n) * E * F2;
        if (sc.number >= 1 && sc.number <= npar) R.DERIV(sc.number) = E >= 1.0e-15f ? sc.m / E : 0.0f;
        // Multiplying the logarithmic derivatives by Ic gives dIc/dp. With Ic = 200, F² = 50 and
        // dF²/dp = 5, the entry is 0.1 and A gains 20; a scale E = 4 with m = 1 gives 0.25 and A
        // gains 50, which is Ic/E.
        for (int j = 1; j <= npar; ++j) A[static_cast<std::size_t>(j)] += deriv[j - 1] * Ic;
      }
      T += Ic;
      R.FF(i, n) = F2;
      const float Fo = R.FOBS(i, n), sigma = R.SIGM(i, n);
      // A used observation closes the group. With FOBS of -1, -1 and 300 and a threshold of 10, T
      // and A gather all three rows and are compared with 300 at the third. An FOBS of 5 would
      // drop the sum without using it, and a negative one lets it grow.
      if (Fo >= pn.RMub * sigma) {
        if (normal) {
          float G = 1.0f;
          float V = Observation_Variance(n, k, Fo, T, sigma, R.REFS(i, 4, n), 0.01f, G);
          const float chi = it.Variance_Factor;
          // The variance factor is applied only when finite and positive, so an unset or failed
          // value cannot spoil the weight.
          if (pn.RMuc > 0.9f && std::isfinite(chi) && chi > 0.0f) V *= chi;
          // The floor on V keeps the weight finite when the variance is zero or negative.
          const float w = G * pn.RMua * wpat / std::max(1.0e-10f, V);
          cycle::Accumulate_Normal_Equations(A.data() + 1, npar, Fo - T, w, vx, rjac, lda, g.data());
        }
        std::fill(A.begin(), A.end(), 0.0f);
        T = 0.0f;
      } else if (Fo >= 0.0f) {
        std::fill(A.begin(), A.end(), 0.0f);
        T = 0.0f;
      }
    }
  }
  // From here on the lists are read only up to the rows that took part.
  L.N_Laue_Refl = m;
  pending_warning();
  if (const int out = Spectrum_Misses(); out > 0)
    run_services::Write_Message(runtime::Format_Text(
        "(a,i0,a,i3,a)", {"  Error in Incident_Spectrum_Interpolate: ", out, " reflections of pattern ", n,
                          " lie outside the tabulated spectrum (the flux of its nearer end taken)"}));
}

// Entries of phases that do not take part keep whatever the caller put there.
void Estimate_Laue_Scale_Factors(int n, std::array<float, 16>& ratios) {
  auto& R = dimensions::Refinement_Arrays;
  for (int p = 1; p <= phases(); ++p) {
    if (!Takes_Part(p, n)) continue;
    const auto rows = Rows_Of_Phase(p, n);
    const auto& ph = tables::Phase_Tables(p);
    const auto& sym = tables::Phase_Symmetry_Tables(p);
    const auto& pn = tables::Phase_Pattern_Tables(p, n);
    double sum_i = 0.0, sum_o = 0.0;
    float T = 0.0f;
    for (int i = rows.first; i >= rows.last; --i) {
      if (R.ICOD(i, n) == 0) {
        R.FF(i, n) = 0.0f;
        R.CORR(i, n) = 1.0f;
      } else {
        // The row's own indices are used here, so a row without an assigned generated reflection
        // counts as well.
        const auto x = Indices_Of_Row(i, n, p);
        float F2 = 0.0f;
        Calc_Laue_StrFactor(n, i, p, sym.Nsym, ph.Nat, rows.atom_offset, sym.Cen, x.hi, x.h, x.s2, F2, R.IHKL(i, n));
        R.FF(i, n) = F2;
        const float E = Scale_Factor(p, n, std::abs(R.ICOD(i, n))).value;
        // This must precede the sum, which reads CORR of the row. Spectrum, efficiency and
        // geometric factor are not applied in this estimate.
        Calc_Extinction(n, i, p, {x.h[0], x.h[1], x.h[2]}, x.s2, R.REFS(i, 5, n));
        T += E * F2 * R.CORR(i, n);
      }
      const float Fo = R.FOBS(i, n);
      // Groups are summed as in the cycle: a used observation adds T and Fo to the sums, a weak
      // one discards T, a negative one carries it on.
      if (Fo >= pn.RMub * R.SIGM(i, n)) {
        sum_i += T;
        sum_o += Fo;
        T = 0.0f;
      } else if (Fo >= 0.0f) {
        T = 0.0f;
      }
    }
    // Observed sums of 500 against calculated sums of 250 give a ratio of 2.
    ratios[static_cast<std::size_t>(p - 1)] = sum_i > 0.0 ? static_cast<float>(sum_o / sum_i) : 0.0f;
  }
  pending_warning();
}

bool Check_Laue_Phases(int n, std::string& why) {
  for (int p = 1; p <= phases(); ++p) {
    if (!Takes_Part(p, n)) continue;
    const int jbt = tables::Phase_Tables(p).Jbt;
    const int a = std::abs(jbt);
    // The sign matters only for 4: Jbt = -5 passes through its absolute value, while -4 is
    // refused. The text in why is written only on refusal.
    const bool known = a == 0 || a == 1 || a == 5 || a == 6 || a == 10 || jbt == 4;
    if (!known) {
      why = runtime::Format_Text("(a,i3,a,i3,a,i0,a)", {" => Pattern ", n, ", phase ", p, ": Jbt = ", jbt,
                                                        " has no Laue-intensity kernel in this program"});
      return false;
    }
  }
  return true;
}

}  // namespace qv::integrated_intensities
