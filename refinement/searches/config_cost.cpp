/*
 * Reduces a trial configuration of one phase to a single number for the searches. Calc_Config_Cost
 * drops the kernels' prepared data, fills FF for the rows ilast down to ifirst through
 * reflection_value, which picks a kernel by phase type, and then compares the scaled sums with the
 * observations as a percentage or a chi-square. The comparison runs over profile points or over
 * groups of reflections. The call is not free of side effects: it can rescale the phase's scale
 * factors, writes magnetic parts to BK and, for a plot, fills TXV, Y and YC. The refined-parameter
 * counts outlive a call until Clear_Config_Cost_Cache.
 */
#include "refinement/searches/config_cost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "refinement/control_file/closing_blocks.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/searches/model_walk.h"
#include "refinement/searches/packed_sums.h"
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::searches {

namespace ii = integrated_intensities;
using magnetic_sf::Call_Options;

namespace {

// The refined-parameter count of each phase, counted at its first
// chi-square (-1: not yet).
std::array<int, tables::Max_Phases + 1> refined_count = [] {
  std::array<int, tables::Max_Phases + 1> a{};
  // Zero is a valid count, so the zeros of the initialisation could not mark a phase as not yet
  // counted.
  a.fill(-1);
  return a;
}();

// Counts on the first request and then answers from the cache. A change in what is refined goes
// unnoticed until Clear_Config_Cost_Cache is called.
int phase_refined(int iph) {
  auto& c = refined_count[static_cast<std::size_t>(iph)];
  if (c < 0) c = ii::Phase_Refined_Count(iph);
  return c;
}

// One reflection's call of the kernels.
struct Call {
  int n, ilast, i, iph, nsym, nat, off, cen;
  // hkl and H point into the index record of the current row in Calc_Config_Cost's loop, so a Call
  // must not be kept beyond that row.
  const int* hkl;
  const float* H;
  float s2;
  bool packed;  // the nuclear sums of the atoms packed for this call
};

// The domain matrix of domain d in the kernels' column order.
std::array<int, 9> domain_matrix(const tables::Magnetic_Domain_Set_Type& set, int d) {
  std::array<int, 9> m{};
  const auto& r = set.Rotation[static_cast<std::size_t>(d)];
  // Row i, column j goes to m[3j + i], so the element r[0][1] lands in m[3].
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m[static_cast<std::size_t>(j * 3 + i)] = r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return m;
}

enum class Kernel { Hel, Isy, Plain };

// Gives the three kernels one signature, so that magnetic_value can mix hands and domains without
// knowing which one runs. Hel is the one that takes no ilast.
float kernel(Kernel K, const Call& c, const Call_Options& o) {
  float v = 0.0f;
  switch (K) {
    case Kernel::Hel:
      magnetic_sf::Calc_SF_Jbt1_Hel({c.n, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2}, v, o);
      break;
    case Kernel::Isy:
      magnetic_sf::Calc_SF_Jbt1_Isy_Cost({c.n, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2}, c.ilast, v, o);
      break;
    case Kernel::Plain:
      magnetic_sf::Calc_SF_Jbt1_Cost({c.n, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2}, c.ilast, v, o);
      break;
  }
  return v;
}

// The magnetic value M of a reflection: with a domain set the populations
// weigh the domains (the partners with chirality, unless `first_only`);
// without one the chiral fraction mixes the two hands (unless
// `first_only`). `mode` becomes 'T' for good at a set with the twin switch.
float magnetic_value(Kernel K, const Call& c, bool first_only, char& mode) {
  const auto* set = detail::Domain_Set_Of(c.iph);
  if (!set) {
    const float A = kernel(K, c, Call_Options{});
    // Leaves before the second kernel call, which would double the work for a phase without a
    // chiral fraction.
    if (first_only || tables::Phase_Line_Tables(c.iph).Chiral_Fraction_Flag == 0) return A;
    Call_Options o;
    o.chirality = true;
    const float B = kernel(K, c, o);
    const float chi = tables::Phase_Parameters.Value(c.iph, tables::Chiral_Fraction_Slot, c.n);
    // With chi = 0.25, A = 8 and B = 4 the result is 0.75 x 8 + 0.25 x 4 = 7.
    return (1.0f - chi) * A + chi * B;
  }
  if (set->Twin) mode = 'T';
  float M = 0.0f;
  for (int d = 1; d <= detail::Domain_Count(*set); ++d) {
    const auto D = static_cast<std::size_t>(d);
    const auto m = domain_matrix(*set, d);
    Call_Options o;
    // The options hold the address of m, which lives for this pass of the loop; both kernel calls
    // below fall within it.
    o.domain = &m;
    if (set->Translation) o.translation = &set->Translation_Vector[D];
    o.mode = mode;
    // The weighted values are added without dividing by the sum of the populations: 0.6 and 0.4
    // with values 10 and 5 give 8, and populations that do not add up to 1 scale M.
    M += set->Population[D][0] * kernel(K, c, o);
    if (set->Chirality && !first_only) {
      // The same options are used again, so the partner keeps the domain's matrix, translation and
      // mode and differs in the hand alone.
      o.chirality = true;
      M += set->Population[D][1] * kernel(K, c, o);
    }
  }
  return M;
}

// Hel = 2 takes precedence over Isy = -2, but counts only if the caller allows it with `helix`.
// The magnetic part added to a nuclear sum in type 10 does not.
Kernel moment_kernel(int iph, bool helix) {
  const auto& ph = tables::Phase_Tables(iph);
  if (helix && ph.Hel == 2) return Kernel::Hel;
  return ph.Isy == -2 ? Kernel::Isy : Kernel::Plain;
}

// The reflections occupy the last MaxREFLX rows of BK: with MaxPOINT 5000 and MaxREFLX 1000,
// reflection 1000 is row 5000 and reflection 1 is row 4001. If BK is not allocated or the row
// falls outside it, the reference goes to a shared dummy, so callers may assign without a test but
// must not read a result from it.
float& bk_slot(int i, int n) {
  static float none = 0.0f;
  auto& R = dimensions::Refinement_Arrays;
  const int row = tables::Run_Dimensions.MaxPOINT - tables::Run_Dimensions.MaxREFLX + i;
  if (!R.BK.allocated() || row < 1 || row > R.BK.extent(1)) return none;
  return R.BK(row, n);
}

// The value of reflection i by the phase's type.
float reflection_value(const Call& c, char& mode) {
  const auto& ph = tables::Phase_Tables(c.iph);
  const auto& R = dimensions::Refinement_Arrays;
  float v = 0.0f;
  switch (ph.Jbt) {
    case 0:
      // False also when the packing declined these atoms; the general sum then does the work from
      // the atom tables.
      if (c.packed)
        Packed_Atom_StrFactors(c.n, c.ilast, c.i, c.H, c.s2, v);
      else
        ii::Sum_Atom_StrFactors(c.n, c.ilast, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2, v);
      return v;
    case 1:
    case -1:
      v = magnetic_value(moment_kernel(c.iph, true), c, false, mode);
      bk_slot(c.i, c.n) = v;
      return v;
    case 4:
      structure_factors::Calc_SF_Jbt4_Cost({c.n, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2}, v);
      return v;
    case 5:
    case -5:
      magnetic_sf::Calc_SF_Jbt5({c.n, c.i, c.iph, c.nat, c.off, c.hkl, c.H, c.s2}, v);
      bk_slot(c.i, c.n) = v;
      return v;
    case 6:
      ii::Sum_Mode_StrFactors(c.n, c.ilast, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2, v);
      return v;
    case -6: {
      float nuc = 0.0f, mag = 0.0f;
      const auto* set = detail::Domain_Set_Of(c.iph);
      if (!set) {
        modes::Calc_SF_Jbt6_Magnetic_Cost({c.n, c.i, c.iph, c.nat, c.off, c.cen, c.H, c.s2}, nuc, mag);
        return nuc + mag;
      }
      if (set->Twin) mode = 'T';
      float M = 0.0f;
      for (int d = 1; d <= detail::Domain_Count(*set); ++d) {
        const auto D = static_cast<std::size_t>(d);
        const auto m = domain_matrix(*set, d);
        modes::Mode_Domain dom;
        dom.P = &m;
        if (set->Translation) dom.t = &set->Translation_Vector[D];
        dom.mode = mode;
        modes::Calc_SF_Jbt6_Magnetic_Cost({c.n, c.i, c.iph, c.nat, c.off, c.cen, c.H, c.s2}, nuc, mag, dom);
        // Only the magnetic part is weighed. Each call overwrites nuc, and the last one is added
        // once after the loop, so the nuclear part does not grow with the number of domains.
        M += set->Population[D][0] * mag;
      }
      // Without domains the nuclear part is that of any call.
      if (detail::Domain_Count(*set) < 1)
        modes::Calc_SF_Jbt6_Magnetic_Cost({c.n, c.i, c.iph, c.nat, c.off, c.cen, c.H, c.s2}, nuc, mag);
      return nuc + M;
    }
    case 10:
    case -10: {
      // The order of the tests matters: flipping-ratio data go first, whatever Isy says, then Isy
      // = 2 with its joint kernel, then rows with a nonzero IHKL, and last the nuclear sum with an
      // optional magnetic part.
      if (tables::Integrated_Intensity_Tables(c.iph, c.n).Itypdata == 2) {
        ii::Kernels().Orbital({c.n, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2}, v);
        return v;
      }
      if (ph.Isy == 2) {
        float FN = 0.0f, FM = 0.0f, m1 = 0.0f;
        const auto* set = detail::Domain_Set_Of(c.iph);
        if (!set) {
          magnetic_sf::Calc_SF_Jbt10_Cost({c.n, c.i, c.iph, c.nat, c.off, c.cen, c.H, c.s2}, FN, FM);
        } else {
          if (set->Twin) mode = 'T';
          for (int d = 1; d <= detail::Domain_Count(*set); ++d) {
            const auto D = static_cast<std::size_t>(d);
            const auto m = domain_matrix(*set, d);
            Call_Options o;
            o.domain = &m;
            if (set->Translation) o.translation = &set->Translation_Vector[D];
            o.mode = mode;
            magnetic_sf::Calc_SF_Jbt10_Cost({c.n, c.i, c.iph, c.nat, c.off, c.cen, c.H, c.s2}, FN, m1, o);
            FM += set->Population[D][0] * m1;
          }
        }
        bk_slot(c.i, c.n) = FM;
        return FN + FM;
      }
      // Such a row gets the magnetic value alone; no nuclear sum is formed for it.
      if (R.IHKL(c.i, c.n) != 0) {
        v = magnetic_value(moment_kernel(c.iph, true), c, false, mode);
        bk_slot(c.i, c.n) = v;
        return v;
      }
      ii::Sum_Atom_StrFactors(c.n, c.ilast, c.i, c.iph, c.nsym, c.nat, c.off, c.cen, c.H, c.s2, v);
      const int magmat = tables::Phase_Symmetry_Tables(c.iph).MagMat;
      // The magnetic part joins the nuclear one when there are magnetic matrices but no
      // propagation vector, or when Mag_Symmetry_Below is set. It is taken with first_only, so
      // neither the chiral fraction nor the chirality partners enter.
      if ((magmat > 0 && ph.Nvk == 0) || ph.Mag_Symmetry_Below != 0) {
        const float FM = magnetic_value(moment_kernel(c.iph, false), c, true, mode);
        bk_slot(c.i, c.n) = FM;
        v += FM;
      }
      return v;
    }
    default:
      return 0.0f;
  }
}

bool profile_cost(int n) {
  const int ipr = tables::Pattern_Tables(n).Ipr;
  return ipr == -1 || ipr == -2;
}

}  // namespace

// The sign of the code is ignored, so 3 and -3 share a slot; a code beyond 25, such as 40, falls
// back to slot 1. The cost loops skip code 0 before asking.
int Scale_Slot_Of_Code(int code) {
  const int c = std::abs(code);
  return c <= 25 ? Scale_Code_Table[static_cast<std::size_t>(c)] : 1;
}

// The accepted types mirror the cases of reflection_value and have to be extended together with
// them, since a type missing there yields 0 for each reflection. `why` is written on refusal only.
bool Config_Cost_Supported(int n, int iph, std::string& why) {
  const auto& ph = tables::Phase_Tables(iph);
  switch (ph.Jbt) {
    case 0: case 1: case -1: case 4: case 5: case -5: case 6: case -6:
      return true;
    case 10: case -10:
      return true;
    default:
      why = " => Phase " + std::to_string(iph) + " (Jbt = " + std::to_string(ph.Jbt) +
            "): no configuration cost for this phase type";
      return false;
  }
}

// Has to agree with the first test of type 10 in reflection_value: for these phases FF is compared
// as it stands, without scale or CORR, and the scale step is skipped.
bool Flipping_Ratio_Phase(int n, int iph) {
  return std::abs(tables::Phase_Tables(iph).Jbt) == 10 && tables::Integrated_Intensity_Tables(iph, n).Itypdata == 2;
}

void Clear_Config_Cost_Cache() { refined_count.fill(-1); }

// Rows run downwards from ilast to ifirst, both included. `sobs` is the caller's sum of the
// observed values; the profile branch uses its own total instead.
void Calc_Config_Cost(int n, int iph, int natoff, int ilast, int ifirst, float sobs, float& cost, bool plot) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& ph = tables::Phase_Tables(iph);
  const auto& sym = tables::Phase_Symmetry_Tables(iph);
  const auto& it = tables::Integrated_Intensity_Tables(iph, n);
  const auto& J = tables::Job_Controls;
  const int nat = std::max(ph.Nat, 0), nsym = sym.Nsym, cen = sym.Cen;
  // Every kernel builds its per-phase data once in this call.
  char mode = 'N';
  // The atoms may have moved since the last call, so data prepared from the previous configuration
  // must not be used again.
  magnetic_sf::Clear_Magnetic_Cost_Prepared(iph);
  modes::Clear_Mode_Moments_Prepared(iph);
  modes::Clear_Phase_Modes_Ready(iph);
  const bool extinction = it.Itypdata != 2 && it.iPow == 0;
  // The atoms of a nuclear phase packed once for all its reflections.
  const bool packed = ph.Jbt == 0 && Pack_Nuclear_Atoms(n, iph, nsym, nat, natoff, cen);
  // The values of the reflections.
  for (int i = ilast; i >= ifirst; --i) {
    const auto x = ii::Indices_Of_Row(i, n, iph);
    const float s = R.REFS(i, 4, n);
    const float s2 = s * s;
    if (extinction) ii::Calc_Extinction(n, i, iph, {x.h[0], x.h[1], x.h[2]}, s2, it.Lambda);
    const Call c{n, ilast, i, iph, nsym, nat, natoff, cen, x.hi, x.h, s2, packed};
    // The whole range is filled before anything is compared, because the scale needs the sum over
    // all rows.
    R.FF(i, n) = reflection_value(c, mode);
  }
  auto& P = tables::Phase_Parameters;
  const bool chi2 = J.Accept_Was_Negative;
  const int iwg = tables::Pattern_Tables(n).Iwg;
  if (profile_cost(n)) {
    auto& pts = control_file::Profile_Intensity_Entries;
    const int npoi = std::clamp(control_file::Profile_Intensity_Count, 0, static_cast<int>(pts.size()));
    const int maxr = tables::Run_Dimensions.MaxREFLX;
    // The sum of point p over its reflections: FF(first + j) is reflection
    // NRef2 - j of the file, and so is its weight jLPC(N - j).
    auto point_sum = [&](const control_file::Profile_Intensity_Entry& e) {
      double t = 0.0;
      const int N = std::min(e.Count, static_cast<int>(e.Weights.size()));
      for (int j = 0; j < N; ++j) {
        const int r = e.Last_From_Top + j;
        if (r < 1 || r > maxr) continue;
        // Weights and rows run in opposite directions: with three weights and first row L the sum
        // is w[2] FF(L) + w[1] FF(L+1) + w[0] FF(L+2).
        t += double(e.Weights[static_cast<std::size_t>(N - 1 - j)]) * R.FF(r, n);
      }
      return static_cast<float>(t);
    };
    if (J.Nscalef != 0) {
      double sc = 0.0;
      for (int p = 0; p < npoi; ++p) sc += double(P.Value(iph, 1, n)) * point_sum(pts[static_cast<std::size_t>(p)]);
      // Makes the calculated sum equal the observed total: total 500 against sc = 250 turns a
      // scale of 2 into 4. A sum that is zero or negative leaves the scale alone. The new value
      // stays in the table, so sc1 must be read after this step.
      if (sc > 0.0) P.Value(iph, 1, n) *= static_cast<float>(control_file::Profile_Intensity_Total / sc);
    }
    const float sc1 = P.Value(iph, 1, n);
    double sum = 0.0;
    for (int p = 0; p < npoi; ++p) {
      auto& e = pts[static_cast<std::size_t>(p)];
      e.V3 = e.Count < 1 ? 0.0f : sc1 * point_sum(e);
      const float yo = e.V1, yc = e.V3;
      if (!chi2) {
        sum += std::fabs(yo - yc);
        continue;
      }
      float v2 = e.V2;
      const auto& w = R.WGHT(n).field;
      if (iwg == 1) {
        v2 = control_file::Profile_Intensity_Mean;
      } else if (iwg == 2) {
        // With yo = 90 and yc = 105, u is 100 and the variance grows by 400; V2 = 25 then gives
        // 425, and the point adds 225/425, about 0.53.
        const float u = (yo + 2.0f * yc) / 3.0f;
        v2 = e.V2 + 0.04f * u * u;
      } else if (iwg == 3) {
        const float Pq = w[6] * yo + (1.0f - w[6]) * yc;
        v2 = e.V2 + w[4] + (w[1] * Pq) * (w[1] * Pq) + w[2] * Pq;
      }
      // A point without a positive variance adds nothing, yet still counts in the number of points
      // below.
      if (v2 > 0.0f) sum += double(yo - yc) * (yo - yc) / v2;
    }
    const float total = control_file::Profile_Intensity_Total;
    // The divisor is held at 1 or more, so 5 points with 8 refined parameters do not give a zero
    // or negative chi-square.
    if (chi2)
      cost = static_cast<float>(sum / std::max(1, npoi - J.Nre));
    else
      cost = total > 0.0f ? static_cast<float>(100.0 * sum / total) : 0.0f;
    if (plot) {
      const int top = std::min(npoi, R.TXV.allocated() ? R.TXV.extent(1) : 0);
      for (int p = 1; p <= top; ++p) {
        const auto& e = pts[static_cast<std::size_t>(p - 1)];
        R.TXV(p, n) = e.V5, R.Y(p, n) = e.V1, R.YC(p, n) = e.V3;
      }
      tables::Pattern_Tables(n).Npts = top;
    }
    return;
  }
  // The closed-form scale: every one of the 24 factors by sobs / Σc.
  const bool flipping = Flipping_Ratio_Phase(n, iph);
  if (J.Nscalef != 0 && !flipping) {
    double sc = 0.0;
    for (int i = ilast; i >= ifirst; --i)
      if (const int code = R.ICOD(i, n); code != 0)
        sc += double(P.Value(iph, Scale_Slot_Of_Code(code), n)) * R.CORR(i, n) * R.FF(i, n);
    if (sc > 0.0) {
      const auto f = static_cast<float>(sobs / sc);
      // All slots get the same factor, which keeps their ratios: sobs = 1000 against sc = 800
      // multiplies each by 1.25.
      for (int slot : ii::Scale_Slots) P.Value(iph, slot, n) *= f;
    }
  }
  // Groups close at a reflection with FOBS >= 0.
  double sum = 0.0;
  // Collects the members of the open group. Observed values -1, -1, 30 with contributions 8, 10,
  // 11 compare 29 with 30, so the closing row is the lowest of its group. Members after the last
  // closing row never reach the sum.
  float Fc = 0.0f;
  int groups = 0;
  const int plot_top = plot && R.TXV.allocated() ? R.TXV.extent(1) : 0;
  for (int i = ilast; i >= ifirst; --i) {
    const int code = R.ICOD(i, n);
    // Tested before FOBS, so a row with code 0 neither adds to a group nor closes one.
    if (code == 0) continue;
    Fc += flipping ? R.FF(i, n) : P.Value(iph, Scale_Slot_Of_Code(code), n) * R.CORR(i, n) * R.FF(i, n);
    const float Fo = R.FOBS(i, n);
    if (Fo < 0.0f) continue;
    if (!chi2) {
      sum += std::fabs(Fo - Fc);
    } else {
      float q = 1.0f;
      const float s = R.REFS(i, 4, n);
      const float v2 = ii::Observation_Variance(n, iph, Fo, Fc, R.SIGM(i, n), s, 0.04f, q);
      if (v2 > 0.0f) sum += double(q) * (Fo - Fc) * (Fo - Fc) / v2;
    }
    // Groups are counted only for a plot. Those beyond the room in TXV are counted but not stored,
    // hence the smaller of the two numbers in Npts at the end.
    if (plot && ++groups <= plot_top) {
      R.TXV(groups, n) = R.REFS(i, 4, n), R.Y(groups, n) = Fo, R.YC(groups, n) = Fc;
    }
    Fc = 0.0f;
  }
  if (chi2)
    cost = static_cast<float>(sum / std::max(1, it.Nobserv - phase_refined(iph)));
  else
    cost = sobs > 0.0f ? static_cast<float>(100.0 * sum / sobs) : 0.0f;
  if (plot) tables::Pattern_Tables(n).Npts = std::min(groups, plot_top);
}

}  // namespace qv::searches
