/*
 * Computes F² of one reflection by sending it to the kernel of its phase type and, for magnetic
 * phases, summing over domains and chirality partners. Both public forms set F² to 0 and go
 * through dispatch, which calls the kernels through a replaceable table. The domain loops keep
 * their matrix, translation and per-domain values in one shared work record; the kernels get
 * pointers into it, and the list line is written from it before the next reflection overwrites it.
 * The magnetic part is also passed on for the summaries in the branches that mark it.
 */
#include "refinement/integrated_intensities/intensity_strfactor.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/modes/modulated_kernel.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"

namespace qv::integrated_intensities {

namespace {

using magnetic_sf::Call_Options;

// The default kernel for each phase type. Reset_Intensity_Kernels builds the table again from
// here, which undoes any replacement made through Kernels().
Intensity_Kernels landed() {
  Intensity_Kernels k;
  k.Jbt0 = structure_factors::Calc_SF_Jbt0;
  k.Jbt4 = structure_factors::Calc_SF_Jbt4;
  k.Jbt6 = modes::Calc_SF_Jbt6;
  k.Jbt15 = modes::Calc_SF_Jbt15;
  k.Jbt1 = magnetic_sf::Calc_SF_Jbt1;
  k.Jbt1_Isy = magnetic_sf::Calc_SF_Jbt1_Isy;
  k.Jbt1_Hel = magnetic_sf::Calc_SF_Jbt1_Hel;
  k.Jbt5 = magnetic_sf::Calc_SF_Jbt5;
  k.Jbt10 = magnetic_sf::Calc_SF_Jbt10;
  k.Jbt6_Magnetic = modes::Calc_SF_Jbt6_Magnetic;
  k.Orbital = magnetic_factors::Calc_Orbital_Magnetic_SF;
  return k;
}

// One table for the whole program: a change made through Kernels() holds for all later reflections
// until the reset.
Intensity_Kernels kernels = landed();

// The work record of the domain loops: the current matrix (column order),
// translation and mode, and the per-domain intensities (1,d) and (2,d).
struct Domain_Work {
  std::array<int, 9> matrix{};
  std::array<float, 3> translation{};
  char mode = 'N';
  // Indexed from 1 like the domains, entry 0 being unused; this is why the loops cut nd at
  // Max_Domains.
  std::array<std::array<float, 2>, tables::Max_Domains + 1> F2{};
  bool loop_ran = false;
  bool partners = false;
  int nd = 0;
};
Domain_Work work;

// A null result stands for both an index outside the table and a set with no domains, so callers
// that get a pointer can rely on nd being at least 1.
const tables::Magnetic_Domain_Set_Type* domain_set(int p) {
  const int s = tables::Phase_Tables(p).Domain_Set_Index;
  if (s < 1 || s > tables::N_Domain_Sets) return nullptr;
  const auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(s)];
  return set.nd >= 1 ? &set : nullptr;
}

// Element (i,j) goes to position 3j + i, so row 0, column 2 lands at index 6. The record is
// overwritten for each domain, and the options passed to a kernel point at it, so it must be
// loaded before the call.
void load_domain(const tables::Magnetic_Domain_Set_Type& set, int d) {
  const auto& m = set.Rotation[static_cast<std::size_t>(d)];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      work.matrix[static_cast<std::size_t>(j * 3 + i)] = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  work.translation = set.Translation_Vector[static_cast<std::size_t>(d)];
}

// Column c is 0 for the domain itself and 1 for its chirality partner.
void add_population(const tables::Magnetic_Domain_Set_Type& set, int d, int c, float v) {
  const auto i = static_cast<std::size_t>(d), j = static_cast<std::size_t>(c);
  dimensions::add_slot_derivative(set.Population_Number[i][j], set.Population_Code[i][j], v);
}

// Holds the arguments shared by the repeated kernel calls. `h` is only borrowed and must outlive
// the call.
struct Call {
  int n, r, p, nsym, nat, off, cen;
  const float* h;
  float s2;
  int k_index = 0;  // the propagation vector the kernels take (0: the row's IHKL)
};

// The magnetic part of kernel K with the domains of the phase. `mix`: the
// chirality mixing of a phase without domain set and the partners of a
// set with chirality; `derivs`: the population and chiral-fraction
// derivatives.
float magnetic_part(const Call& c, Intensity_Kernels::Magnetic K, bool mix, bool derivs, bool domains = true,
                    bool translations_to_all = false) {
  const auto* set = domains ? domain_set(c.p) : nullptr;
  // Cleared first, so that a phase without a domain loop does not list the domain values of an
  // earlier reflection.
  work.loop_ran = false;
  // The comparison is with the current table entry, so a kernel put in place of Jbt1 gets the
  // translations as well.
  const bool translations_taken = translations_to_all || K == kernels.Jbt1;
  if (set == nullptr) {
    float fp = 0.0f;
    Call_Options plain;
    plain.k_index = c.k_index;
    K({c.n, c.r, c.p, c.nsym, c.nat, c.off, c.cen, c.h, c.s2}, fp, plain);
    if (!mix || tables::Phase_Line_Tables(c.p).Chiral_Fraction_Flag == 0) return fp;
    float fm = 0.0f;
    Call_Options o;
    o.k_index = c.k_index;
    o.chirality = true;
    K({c.n, c.r, c.p, c.nsym, c.nat, c.off, c.cen, c.h, c.s2}, fm, o);
    auto& P = tables::Phase_Parameters;
    const int slot = tables::Chiral_Fraction_Slot;
    const float f = P.Value(c.p, slot, c.n);
    // The result is (1 - f) fp + f fm, whose derivative by f is fm - fp. With fp = 100, fm = 60
    // and f = 0.25 the sum is 90 and the derivative -40.
    if (derivs) dimensions::add_slot_derivative(P.Number(c.p, slot, c.n), P.Code(c.p, slot, c.n), fm - fp);
    return (1.0f - f) * fp + f * fm;
  }
  work.mode = set->Twin ? 'T' : 'N';
  work.loop_ran = true;
  work.partners = mix && set->Chirality;
  const int nd = std::min(set->nd, tables::Max_Domains);
  work.nd = nd;
  float M = 0.0f;
  for (int d = 1; d <= nd; ++d) {
    load_domain(*set, d);
    Call_Options o;
    o.k_index = c.k_index;
    o.domain = &work.matrix;
    if (translations_taken && set->Translation) o.translation = &work.translation;
    o.mode = work.mode;
    auto& F = work.F2[static_cast<std::size_t>(d)];
    // A kernel that returns without writing its result then counts as 0 and not as the value of
    // the previous reflection.
    F = {0.0f, 0.0f};
    K({c.n, c.r, c.p, c.nsym, c.nat, c.off, c.cen, c.h, c.s2}, F[0], o);
    M += set->Population[static_cast<std::size_t>(d)][0] * F[0];
    if (work.partners) {
      o.chirality = true;
      K({c.n, c.r, c.p, c.nsym, c.nat, c.off, c.cen, c.h, c.s2}, F[1], o);
      M += set->Population[static_cast<std::size_t>(d)][1] * F[1];
    }
  }
  // The derivatives take the last population as 1 - the others, so each free one gets its own
  // intensity minus the last. With two domains of 80 and 50 and populations 0.6 and 0.4, M is 68
  // and the derivative by the first population is 30.
  if (derivs) {
    const auto last = work.F2[static_cast<std::size_t>(nd)];
    if (!work.partners) {
      for (int d = 1; d < nd; ++d) add_population(*set, d, 0, work.F2[static_cast<std::size_t>(d)][0] - last[0]);
    } else {
      // With partners the last population is the partner of domain nd, so all differences are
      // taken against last[1]. For that partner itself the difference is 0.
      for (int d = 1; d <= nd; ++d) {
        add_population(*set, d, 0, work.F2[static_cast<std::size_t>(d)][0] - last[1]);
        add_population(*set, d, 1, work.F2[static_cast<std::size_t>(d)][1] - last[1]);
      }
    }
  }
  return M;
}

// The helix test comes first, so Hel = 2 wins over Isy = -2 when `helix` is set.
Intensity_Kernels::Magnetic moment_kernel(int p, bool helix) {
  const auto& ph = tables::Phase_Tables(p);
  if (helix && ph.Hel == 2) return kernels.Jbt1_Hel;
  if (ph.Isy == -2) return kernels.Jbt1_Isy;
  return kernels.Jbt1;
}

// The line of the magnetic-domain list: h, the magnetic sum, the domain
// values of the loop when one ran.
}  // namespace

// Does nothing when the list unit is not open. The domain values come from the latest domain loop,
// first those of all domains and then those of their partners, so the call must follow the sum it
// reports.
void Write_Domain_List_Line(const float h[3], float sum) {
  if (!runtime::Unit_Is_Open(Domain_List_Unit)) return;
  std::vector<runtime::Out_Item> items{h[0], h[1], h[2], sum};
  if (work.loop_ran) {
    for (int d = 1; d <= work.nd; ++d) items.emplace_back(work.F2[static_cast<std::size_t>(d)][0]);
    if (work.partners)
      for (int d = 1; d <= work.nd; ++d) items.emplace_back(work.F2[static_cast<std::size_t>(d)][1]);
  }
  static const runtime::Edit_Format f = runtime::Parsed_Format("(3f7.2,48f10.4)");
  runtime::Write_Formatted(Domain_List_Unit, f, std::span<const runtime::Out_Item>(items));
}

// Gives other callers the same domain sum as the dispatch, with the propagation vector taken from
// the row. It does not store the magnetic part or write the list line, but it does overwrite the
// work record.
float Magnetic_Domain_Sum(int n, int r, int p, int nsym, int nat, int off, int cen, const float h[3], float s2,
                          Intensity_Kernels::Magnetic K, const Magnetic_Sum_Options& o) {
  return magnetic_part(Call{n, r, p, nsym, nat, off, cen, h, s2}, K, o.mix, o.derivatives, o.domains,
                       o.translations_to_all);
}

Intensity_Kernels& Kernels() { return kernels; }
void Reset_Intensity_Kernels() { kernels = landed(); }

namespace {

// The dispatch of both forms. `laue`: the Laue form, with the reflection's
// propagation vector `kvec` instead of the row's IHKL, Jbt -6 as 6, no
// flipping-ratio and no combined (Isy 2) branch for Jbt +-10, the nuclear
// part of a Jbt +-10 reflection without conditions, nothing for Jbt +-15.
void dispatch(int n, int r, int p, int nsym, int nat, int off, int cen, const int hi[3], const float h[3], float s2,
              float& F2, bool laue, int kvec) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& R = dimensions::Refinement_Arrays;
  const Call c{n, r, p, nsym, nat, off, cen, h, s2, laue ? kvec : 0};
  const int jbt = ph.Jbt;
  // The Laue form must not look at IHKL; the vector handed in decides between fundamental and
  // satellite below.
  const int ivk = laue ? kvec : R.IHKL(r, n);
  work.loop_ran = false;
  float list_sum = 0.0f;
  bool keep = false;  // the magnetic part is kept for the summaries
  float M = 0.0f;
  switch (jbt) {
    case 0:
      kernels.Jbt0({n, r, p, nsym, nat, off, cen, h, s2}, F2);
      break;
    case 4:
      kernels.Jbt4({n, r, p, nsym, nat, off, cen, h, s2}, F2);
      break;
    case 6:
      kernels.Jbt6({n, r, p, nsym, nat, off, cen, h, s2}, F2);
      break;
    case -6: {
      if (laue) {
        kernels.Jbt6({n, r, p, nsym, nat, off, cen, h, s2}, F2);
        break;
      }
      // Nuclear part of the last call plus the population-weighted magnetic
      // part of the domains.
      const auto* set = domain_set(p);
      float N = 0.0f;
      if (set == nullptr) {
        kernels.Jbt6_Magnetic({n, r, p, nat, off, cen, h, s2}, N, M, modes::Mode_Domain{});
      } else {
        work.mode = set->Twin ? 'T' : 'N';
        work.loop_ran = true;
        work.partners = false;
        const int nd = std::min(set->nd, tables::Max_Domains);
        work.nd = nd;
        // The kernel returns the nuclear part with each domain, and N is overwritten each time, so
        // it is counted once. Only the magnetic part is weighted by the populations.
        for (int d = 1; d <= nd; ++d) {
          load_domain(*set, d);
          modes::Mode_Domain md{&work.matrix, set->Translation ? &work.translation : nullptr, work.mode};
          auto& F = work.F2[static_cast<std::size_t>(d)];
          F = {0.0f, 0.0f};
          kernels.Jbt6_Magnetic({n, r, p, nat, off, cen, h, s2}, N, F[0], md);
          M += set->Population[static_cast<std::size_t>(d)][0] * F[0];
        }
        const float last = work.F2[static_cast<std::size_t>(nd)][0];
        for (int d = 1; d < nd; ++d) add_population(*set, d, 0, work.F2[static_cast<std::size_t>(d)][0] - last);
      }
      F2 = N + M;
      keep = true;
      list_sum = work.loop_ran ? M : 0.0f;
      break;
    }
    case 1:
    case -1:
      M = magnetic_part(c, moment_kernel(p, true), true, true);
      F2 = M;
      keep = true;
      list_sum = M;
      break;
    case 5:
    case -5:
      // The kernel's single result serves as both the total and the magnetic part.
      kernels.Jbt5({n, r, p, nat, off, hi, h, s2, -1}, F2);
      M = F2;
      keep = true;
      break;
    case 10:
    case -10: {
      // Flipping-ratio data leave here with F² alone: no magnetic part is kept, and the cycle
      // applies neither scale nor extinction to them.
      if (!laue && tables::Integrated_Intensity_Tables(p, n).Itypdata == 2) {
        kernels.Orbital({n, r, p, nsym, nat, off, cen, h, s2}, F2);
        break;
      }
      if (!laue && ph.Isy == 2) {
        const auto* set = domain_set(p);
        float N = 0.0f;
        if (set == nullptr) {
          kernels.Jbt10({n, r, p, nat, off, cen, h, s2}, N, M, Call_Options{});
        } else {
          work.mode = set->Twin ? 'T' : 'N';
          work.loop_ran = true;
          work.partners = false;
          const int nd = std::min(set->nd, tables::Max_Domains);
          work.nd = nd;
          for (int d = 1; d <= nd; ++d) {
            load_domain(*set, d);
            Call_Options o;
            o.domain = &work.matrix;
            if (set->Translation) o.translation = &work.translation;
            o.mode = work.mode;
            auto& F = work.F2[static_cast<std::size_t>(d)];
            F = {0.0f, 0.0f};
            kernels.Jbt10({n, r, p, nat, off, cen, h, s2}, N, F[0], o);
            M += set->Population[static_cast<std::size_t>(d)][0] * F[0];
          }
        }
        F2 = N + M;
        keep = true;
        list_sum = M;
        break;
      }
      // A reflection with a propagation vector is a satellite and purely magnetic here. Those
      // without one fall through to the nuclear part below.
      if (ivk != 0) {
        M = magnetic_part(c, moment_kernel(p, true), true, true);
        F2 = M;
        keep = true;
        list_sum = M;
        break;
      }
      float N = 0.0f;
      // Outside the Laue form, a row with negative ICOD and IWW below 1 gets no nuclear part. A
      // row with ICOD 0 and IWW of 1 or more still gets it, which its λ/2 companion needs.
      if (laue || R.ICOD(r, n) >= 1 || R.IWW(r, n) >= 1) kernels.Jbt0({n, r, p, nsym, nat, off, cen, h, s2}, N);
      const auto& sym = tables::Phase_Symmetry_Tables(p);
      // Magnetic intensity on a fundamental reflection needs either magnetic matrices with no
      // propagation vector in the phase, or the Mag_Symmetry_Below switch. No chirality mixing and
      // no population derivatives are requested.
      if ((sym.MagMat >= 1 && ph.Nvk == 0) || ph.Mag_Symmetry_Below == 1) {
        M = magnetic_part(c, moment_kernel(p, false), false, false);
        keep = true;
        list_sum = M;
      }
      F2 = N + M;
      break;
    }
    case 15:
    case -15: {
      if (laue) break;
      const int m = std::clamp(ivk, 0, tables::Max_Propagation_Vectors);
      float N = 0.0f;
      // The two tests are independent: a vector can be in use for the nuclear modulation, for the
      // moments or for both, and the two parts then add up. Without a vector only the nuclear part
      // is computed.
      if (m == 0 || ph.Fourier_Vector_In_Use[static_cast<std::size_t>(m)] == 1)
        kernels.Jbt15({n, r, p, nsym, nat, off, cen, h, s2}, N);
      const auto& sym = tables::Phase_Symmetry_Tables(p);
      if (m != 0 && ph.Vector_In_Use[static_cast<std::size_t>(m)] == 1 && sym.MagMat >= 1) {
        // No domain set for this phase type: the chirality mixing only.
        M = magnetic_part(c, kernels.Jbt1, true, true, false);
        keep = true;
        list_sum = M;
      }
      F2 = N + M;
      break;
    }
    default:
      break;
  }
  // Branches without a separate magnetic part skip this, so M = 0 is not stored for them.
  if (keep) cycle::Set_Magnetic_Intensity(r, n, M);
  // The list is written in the first cycle only, which avoids repeating each reflection in every
  // cycle.
  if (domain_set(p) != nullptr && tables::Pattern_Tables(n).Hkl == 10 && tables::Job_Controls.Current_Cycle == 1)
    Write_Domain_List_Line(h, list_sum);
}

}  // namespace

// F2 starts at 0, so a phase type without a branch gives 0 and not the caller's old value. The
// caller must clear DERIV first, as the cycle does before each row and each companion.
void Calc_Intensity_StrFactor(int n, int r, int p, int nsym, int nat, int off, int cen, const int hi[3],
                              const float h[3], float s2, float& F2) {
  F2 = 0.0f;
  dispatch(n, r, p, nsym, nat, off, cen, hi, h, s2, F2, false, 0);
}

void Calc_Laue_StrFactor(int n, int r, int p, int nsym, int nat, int off, int cen, const int hi[3],
                         const float h[3], float s2, float& F2, int kvec) {
  dispatch(n, r, p, nsym, nat, off, cen, hi, h, s2, F2, true, kvec);
}

}  // namespace qv::integrated_intensities
