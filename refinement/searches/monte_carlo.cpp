// The Monte Carlo search (Cry 2) and the grid heading (Cry -2): random
// configurations of the limited parameters of every integrated-intensity
// phase, each rated by RF2 on the phase's last Num_Ref reflections, the
// best kept, the best one put into the model and rated on all reflections.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/searches/config_cost.h"
#include "refinement/searches/kept_solutions.h"
#include "refinement/searches/listing_io.h"
#include "refinement/searches/search_phases.h"
#include "refinement/searches/solution_files.h"
#include "refinement/searches/start_config.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::searches {

namespace {

namespace ii = integrated_intensities;
using magnetic_sf::Call_Options;

// Marks an empty place in the cost table. It is far above a usual RF2, so the first configurations
// fill the empty places, and a first cost still equal to it shows that nothing was kept.
constexpr float No_Solution = 9.9999E24f;

// The Monte Carlo kernels rate these types; the others are refused.
bool rated_type(int jbt) {
  // Has to agree with the cases of value_of, whose default returns 0: a type accepted here without
  // a case there would be rated on zero intensities.
  switch (jbt) {
    case 0: case 1: case -1: case 4: case 5: case -5: case 10: case -10: return true;
    default: return false;
  }
}

bool mc_searched(int n, int iph) { return detail::Searched_Phase(n, iph); }

// What the kernels need to know of one phase, gathered before the draws so that each reflection
// only adds its row, indices and s2.
struct Phase_Call {
  int p, i, nsym, nat, off, cen;
  std::array<float, 6> metric;  // A..F, taken once per phase
};

// Picks the magnetic kernel: Hel 2 comes before Isy -2, and both return without chiral mixing.
// Otherwise, with mix and the flag set, a second call with the chirality option is blended in by
// the fraction x: M = 100, M2 = 50 and x = 0.3 give 85.
float magnetic_m(const Phase_Call& c, int r, const float H[3], float s2, bool mix) {
  const auto& ph = tables::Phase_Tables(c.i);
  float M = 0.0f;
  if (ph.Hel == 2) {
    magnetic_sf::Calc_SF_Jbt1_Hel({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, M);
    return M;
  }
  if (ph.Isy == -2) {
    magnetic_sf::Calc_SF_Jbt1_Isy({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, M);
    return M;
  }
  magnetic_sf::Calc_SF_Jbt1({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, M);
  if (!mix || tables::Phase_Line_Tables(c.i).Chiral_Fraction_Flag == 0) return M;
  float M2 = 0.0f;
  Call_Options o;
  o.chirality = true;
  magnetic_sf::Calc_SF_Jbt1({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, M2, o);
  const float x = tables::Phase_Parameters.Value(c.i, tables::Chiral_Fraction_Slot, c.p);
  return (1.0f - x) * M + x * M2;
}

void store_bk(int r, int p, float v) {
  auto& R = dimensions::Refinement_Arrays;
  // Reflection values occupy the last MaxREFLX rows of BK's first MaxPOINT: with MaxPOINT 1000 and
  // MaxREFLX 200, reflection 1 goes to row 801. A row outside the array is dropped.
  const int row = tables::Run_Dimensions.MaxPOINT - tables::Run_Dimensions.MaxREFLX + r;
  if (R.BK.allocated() && row >= 1 && row <= R.BK.extent(1)) R.BK(row, p) = v;
}

// Gives the calculated value of one reflection before scale and extinction, choosing the kernel by
// Jbt. The magnetic contribution also goes to BK, except for flipping ratios.
float value_of(const Phase_Call& c, int r, const int hkl[3], const float H[3], float s2) {
  const auto& ph = tables::Phase_Tables(c.i);
  const auto& R = dimensions::Refinement_Arrays;
  float v = 0.0f;
  switch (ph.Jbt) {
    case 0:
      structure_factors::Calc_SF_Jbt0({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, v);
      return v;
    case 4:
      structure_factors::Calc_SF_Jbt4({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, v);
      return v;
    case 5: case -5:
      magnetic_sf::Calc_SF_Jbt5({c.p, r, c.i, c.nat, c.off, hkl, H, s2}, v);
      store_bk(r, c.p, v);
      return v;
    case 1: case -1:
      v = magnetic_m(c, r, H, s2, true);
      store_bk(r, c.p, v);
      return v;
    case 10: case -10: {
      if (Flipping_Ratio_Phase(c.p, c.i)) {
        ii::Kernels().Orbital({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, v);
        return v;
      }
      // Rows with a non-zero IHKL are rated on the magnetic value alone; the others start from the
      // Jbt 0 value and may gain a magnetic part below.
      if (R.IHKL(r, c.p) != 0) {
        v = magnetic_m(c, r, H, s2, true);
        store_bk(r, c.p, v);
        return v;
      }
      structure_factors::Calc_SF_Jbt0({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, v);
      if (tables::Phase_Symmetry_Tables(c.i).MagMat >= 1 && ph.Isy != 0 && ph.Nvk == 0) {
        float M = 0.0f;
        if (ph.Isy == -2)
          magnetic_sf::Calc_SF_Jbt1_Isy({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, M);
        else
          magnetic_sf::Calc_SF_Jbt1({c.p, r, c.i, c.nsym, c.nat, c.off, c.cen, H, s2}, M);
        // BK receives the magnetic part only, so it is stored before M is added to the total.
        store_bk(r, c.p, M);
        v += M;
      }
      return v;
    }
    default:
      return 0.0f;
  }
}

// RF2 of the configuration the model holds over rows last..first, against
// So; c the closed-form scale it used.
float rate(const Phase_Call& c, int last, int first, float So, float& scale) {
  // Works in two passes, because the closed-form scale needs the calculated sum of all rows first.
  // The first pass fills FF and CORR and adds up that sum; the second compares the scaled values
  // with FOBS. Both run from the highest row down and skip rows with code 0.
  auto& R = dimensions::Refinement_Arrays;
  auto& P = tables::Phase_Parameters;
  const auto& it = tables::Integrated_Intensity_Tables(c.i, c.p);
  const auto& pn = tables::Phase_Pattern_Tables(c.i, c.p);
  const bool flipping = Flipping_Ratio_Phase(c.p, c.i);
  double scalc = 0.0;
  for (int r = last; r >= first; --r) {
    const int code = R.ICOD(r, c.p);
    if (code == 0) continue;
    const auto x = ii::Indices_Of_Row(r, c.p, c.i);
    const auto& m = c.metric;
    const float* h = x.h;
    // A quarter of the quadratic form in h, k, l; the cross terms are kl, hl, hk in that order.
    // With A = B = C = 0.01 and D = E = F = 0, reflection 2 0 0 gives 0.25 * 0.04 = 0.01.
    const float s2 = 0.25f * (m[0] * h[0] * h[0] + m[1] * h[1] * h[1] + m[2] * h[2] * h[2] + m[3] * h[1] * h[2] +
                              m[4] * h[0] * h[2] + m[5] * h[0] * h[1]);
    R.FF(r, c.p) = value_of(c, r, x.hi, x.h, s2);
    if (flipping) continue;  // the ratio as it stands
    // With Jtyp -1 each reflection brings its own wavelength in REFS; otherwise the one of the
    // phase and pattern holds for all rows.
    const float lambda = pn.Jtyp == -1 ? R.REFS(r, 5, c.p) : it.Lambda;
    ii::Calc_Extinction(c.p, r, c.i, {h[0], h[1], h[2]}, s2, lambda);
    scalc += double(P.Value(c.i, Scale_Slot_Of_Code(code), c.p)) * R.FF(r, c.p) * R.CORR(r, c.p);
  }
  scale = 1.0f;
  // The sum already contains the present scale factors, so this is a multiplier on them and not a
  // replacement: So = 500 against a sum of 250 gives 2. A sum that is not positive leaves it at 1.
  if (tables::Job_Controls.Nscalef != 0 && scalc > 0.0 && !flipping) scale = static_cast<float>(So / scalc);
  double res = 0.0, t = 0.0;
  for (int r = last; r >= first; --r) {
    const int code = R.ICOD(r, c.p);
    if (code == 0) continue;
    t += flipping ? double(R.FF(r, c.p))
                  : double(scale) * P.Value(c.i, Scale_Slot_Of_Code(code), c.p) * R.CORR(r, c.p) * R.FF(r, c.p);
    // Calculated values pile up in t until a row whose FOBS reaches RMub times its SIGM closes the
    // group. Two rows of 30 and 20, the second closing with FOBS 60, add |60 - 50| = 10 to the
    // residual.
    if (R.FOBS(r, c.p) >= pn.RMub * R.SIGM(r, c.p)) {
      res += std::fabs(R.FOBS(r, c.p) - t);
      t = 0.0;
    }
  }
  return So > 0.0f ? static_cast<float>(100.0 * res / So) : 0.0f;
}

}  // namespace

// Runs the search phase by phase: draw a configuration, rate it on the window, insert it into the
// kept solutions if it ranks, then restore the best one and rate it on all rows. The model itself
// is the working copy, so each draw overwrites the one before.
void Search_Start_Config_MC(int p) {
  auto& J = tables::Job_Controls;
  auto& costs = dimensions::Solution_Costs;
  // Must come before the first draw; the phases then share one random sequence, so the draws of a
  // later phase depend on how many the earlier ones used.
  run_services::Set_Random_Seed(J.Seed_Table);
  detail::Check_Search_Job(p, mc_searched);
  const std::string heading = J.Cry == -2 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                          : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  const int nph = std::clamp(J.Nph, 0, tables::Max_Phases);
  for (int i = 1; i <= nph; ++i) {
    const auto rows = detail::Rows_Of_Search_Phase(p, i);
    if (J.Num_Ref == 0 || J.Num_Ref > rows.count) J.Num_Ref = rows.count;
    // The window is the last Num_Ref rows: top row 120 with Num_Ref 50 gives rows 71 to 120. The
    // max keeps first at 1 or above.
    const int last = rows.top, first = std::max(0, last - J.Num_Ref) + 1;
    if (!detail::Searched_Phase(p, i)) continue;
    const auto& ph = tables::Phase_Tables(i);
    if (!rated_type(ph.Jbt))
      run_services::Stop_Warning_Box(" => Phase " + std::to_string(i) + " (Jbt = " + std::to_string(ph.Jbt) +
                                         "): the Monte Carlo search has no rating for this phase type",
                                     1);
    const auto& sym = tables::Phase_Symmetry_Tables(i);
    Phase_Call c{p, i, sym.Nsym, std::max(ph.Nat, 0), rows.natoff, sym.Cen, {}};
    for (int q = 0; q < 6; ++q) c.metric[static_cast<std::size_t>(q)] = tables::Phase_Parameters.Value(i, 6 + q, p);
    const float So = detail::Window_Observed_Sum(p, i, last, first);
    // Without a positive sum rate returns 0 for every configuration, which would rank as a perfect
    // fit, so the phase is left out with a message.
    if (So <= 0.0f) {
      const std::string line = " => Phase " + std::to_string(i) +
                               " is not searched: no reflection of its window is observed (sum of observations 0)";
      run_services::Write_Message(line);
      detail::Put_Listings("(a)", {line});
      continue;
    }
    detail::Note_Codes_Without_Scale(p, i, rows.top, rows.bottom);
    const int ns = Kept_Solution_Count();
    // The cost table is shared by the phases, so costs of the previous phase must be cleared or
    // they would compete with this one's.
    for (int k = 1; k <= ns; ++k) costs[static_cast<std::size_t>(k)] = No_Solution;
    int improvements = 0;
    float scale = 1.0f;
    if (J.NCyclM >= 1) {
      J.Current_Cycle = 1;
      for (int cfg = 1; cfg <= J.NCyclM; ++cfg) {
        J.Current_Cycle = cfg;
        Set_Random_Config(p, i, c.off, c.nat);
        const float rf2 = rate(c, last, first, So, scale);
        // Finds the first place with a strictly larger cost, so an equal cost goes behind: 12
        // against 10, 12, 15 gives k = 3. A NaN rating fails every comparison, runs past ns and is
        // not kept.
        int k = 1;
        while (k <= ns && !(costs[static_cast<std::size_t>(k)] > rf2)) ++k;
        if (k > ns) continue;
        if (improvements % 4 == 0) {
          run_services::Write_Message("");
          run_services::Write_Message(heading);
          run_services::Write_Message("");
        }
        ++improvements;
        run_services::Write_Message("");
        run_services::Write_Message(detail::Line("(a,i2,a,f8.3)", {" => RF2-Factor for the best", k, "th solution: ", rf2}));
        // Has to run before the next draw, since it reads the parameters from the model; it also
        // enters rf2 into the cost table.
        Write_Config_Params(p, k, cfg, i, c.off, c.nat, rf2, true);
        // Each better configuration is on disk as soon as it is found.
        detail::Flush_Listings();
      }
    } else {
      // With no configurations to draw, the rating on all reflections below still runs, as cycle
      // 1; after a search it runs as cycle NCyclM + 1.
      J.Current_Cycle = 0;
    }
    // The model still holds the last draw, not the best one. The cost test prevents column 1 from
    // being applied when no configuration was kept.
    if (ns >= 1 && J.NCyclM >= 1 && costs[1] < No_Solution) Apply_Best_Solution(p, i, c.off, c.nat);
    // The kept solutions.
    run_services::Write_Message("");
    run_services::Write_Message_Int("=> BEST STARTING CONFIGURATIONS FOR PHASE:", i, 0.0f, 1);
    detail::Put_Listings("(/5x,a,i3/)", {"=> BEST STARTING CONFIGURATIONS FOR PHASE:", i});
    std::string cfgline = " -> Configuration parameters (       reflections):";
    // Position 30 is just behind the bracket; the six-character number overwrites six of the seven
    // blanks and leaves one before the word.
    cfgline.replace(30, 6, detail::Line("(i6)", {J.Num_Ref}));
    run_services::Write_Message(cfgline);
    detail::Put_Listings("(a/)", {cfgline});
    for (int k = 1; k <= ns; ++k) {
      const float cost = costs[static_cast<std::size_t>(k)];
      run_services::Write_Message("   ");
      run_services::Write_Message(detail::Line("(a,i2,a,f8.3,a)", {" Sol#:", k, " RF2=", cost, " :: "}));
      detail::Put_Listings("(/a,i2,a,f8.3,a)", {" Sol#:", k, " RF2=", cost, " :: "});
      const auto v = detail::Solution_Values(k);
      detail::List_Parameter_Groups(false, {&v}, true, true);
    }
    // The all-reflections rating.
    J.Current_Cycle += 1;
    const float So_all = detail::Phase_Observed_Sum(p, i);
    const float rf2 = rate(c, last, rows.bottom, So_all, scale);
    run_services::Write_Message("");
    run_services::Write_Message(detail::Line("(a,f8.3)", {" => RF2-Factor for the best solution (all reflections): ", rf2}));
    run_services::Write_Message("");
    if (J.Nscalef != 0 && So_all > 0.0f)
      for (int slot : {1, 2, 3, 4, 5, 12}) tables::Phase_Parameters.Value(i, slot, p) *= scale;
  }
  Write_Config_Phase_Pcr(p);
}

}  // namespace qv::searches
