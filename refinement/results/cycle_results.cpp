/*
 * Runs one cycle's update in a fixed order: labels, limit record and listing switches first, then
 * each phase that takes part, then the patterns, and last the restraints, limit warnings,
 * chi-square and R-factors. The phase steps receive the position of the phase's first atom in the
 * run-wide atom numbering, and the listing steps receive the two switches. Cycle_Results_State
 * carries the switches, labels, limit count and first-use flags from step to step, so it has to be
 * set up before the phase loop starts.
 */
#include "refinement/results/cycle_results.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/background_fourier.h"
#include "refinement/cycle/bragg_r_factors.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/anisotropic_results.h"
#include "refinement/results/atom_results.h"
#include "refinement/results/global_results.h"
#include "refinement/results/profile_results.h"
#include "refinement/results/restraint_listings.h"
#include "refinement/results/results_stages.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
bool in_use(int n) { return tables::Pattern_Tables(n).Pattern_Used; }
bool powder(int n) { return in_use(n) && !tables::Pattern_Tables(n).Int_Pattern; }

// One used pattern with a nonzero contribution is enough; a phase that has none is neither updated
// nor listed in this cycle.
bool takes_part(int p) {
  for (int n = 1; n <= npatt(); ++n) {
    if (in_use(n) && tables::Phase_Pattern_Tables(p, n).Contribution != 0) return true;
  }
  return false;
}

// Every label is reset on each call before the Iwg = 1 patterns are marked, so no label survives
// from an earlier cycle.
void fill_weighting_labels() {
  auto& labels = Cycle_Results_State.Weighting_Labels;
  // The constant "L.S.L.S.L.S.L.S.", four labels at a time.
  for (auto& l : labels) l = "L.S.";
  for (int n = 1; n <= npatt(); ++n) {
    if (in_use(n) && tables::Pattern_Tables(n).Iwg == 1) labels[static_cast<std::size_t>(n)] = "M.L.";
  }
}

}  // namespace

void Write_Cycle_Results(int cycle, int code) {
  auto& S = Cycle_Results_State;
  auto& J = tables::Job_Controls;
  auto& R = dimensions::Refinement_Arrays;

  // Labels, flags, the limit record.
  fill_weighting_labels();
  Start_Cycle_Results();
  // Marks left in IANA would otherwise carry over into this cycle's limit record; the extent
  // bounds the loop if the parameter count is larger than the array.
  if (J.Nre != 0 && R.IANA.allocated()) {
    const int last = std::min(J.Number_Of_Refined_Parameters, R.IANA.extent(1));
    for (int k = 1; k <= last; ++k) R.IANA(k) = 0;
  }
  // Listing switches.
  S.Summary_Switch = cycle == J.NCY || code == 123;
  // The summary switch implies the main one. With NCY = 10 and Sho = 1, cycles 1 to 9 list nothing
  // here and cycle 10 lists in both files; with Sho = 0 the main listing is written in every
  // cycle.
  S.Main_Switch = S.Summary_Switch || J.Sho == 0;
  const bool main = S.Main_Switch, sum = S.Summary_Switch;

  // Header, convergence, results title.
  if (main) runtime::Write_Formatted(Out, "(\" \",120(\"+\"),/,/,A,I4)", {" => CYCLE No.: ", cycle});
  if (code == 123) {
    run_services::Write_Message(" ");
    run_services::Write_Message_Int(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
    runtime::Write_Formatted(Out, "(A,/,A)",
                             {" =>  Convergence reached at this CYCLE !!!!", " =>  Parameter shifts set to zero"});
  }
  if (sum) {
    runtime::Write_Formatted(Sum, "(/,A,/)", {" ==> RESULTS OF REFINEMENT:"});
    runtime::Write_Formatted(Sum, "(/,A,I4,/)", {" => No. of fitted parameters: ", J.Number_Of_Refined_Parameters});
  }
  // Pattern statistics.
  if (J.Cry == 0) {
    for (int n = 1; n <= npatt(); ++n) {
      if (powder(n)) cycle::Calc_Pattern_Statistics(n);
    }
  }
  // Phases.
  int offset = 0;
  int last_phase = 0;
  const int nph = std::clamp(J.Nph, 0, tables::Max_Phases);
  for (int p = 1; p <= nph; ++p) {
    const auto& ph = tables::Phase_Tables(p);
    const int here = offset;
    // Advanced before the skip below, because a phase that takes no part still occupies its atoms:
    // with Nat of 4, 3 and 5 the third phase starts at offset 7 whether or not the second is
    // skipped.
    offset += ph.Nat;
    if (!takes_part(p)) continue;
    last_phase = p;
    const Phase_Kind kind = Classify_Phase(p);
    Update_Atom_Parameters(p, here);
    // Profile-matching phases get the atom step above but no anisotropic or form-factor step.
    if (!kind.profile_matching) {
      Update_Anisotropic_Parameters(p, here, main, sum);
      if (ph.Atom_Term_Level == 3 || ph.Atom_Term_Level == 4) Stages.Update_Form_Factor_Parameters(p, here, main, sum);
    }
    if (ph.Dis != 0 || tables::Phase_Tables.kept[static_cast<std::size_t>(p)].Ang != 0) {
      Write_Phase_Restraints(p, main, sum);
    }
    if (!kind.structure) {
      // The magnetic step and the profile step below are handed the same limit count and first-use
      // flags, which span all phases of the cycle.
      Stages.Update_Magnetic_Parameters(ph.Nat, p, here, S.Limit_Count, kind.spherical, main, sum,
                                        S.First_Use_Flags.data());
    }
    for (int n = 1; n <= npatt(); ++n) {
      if (!in_use(n) || tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
      Update_Profile_Parameters(n, p, S.Limit_Count, main, sum, S.First_Use_Flags.data());
    }
  }
  // Patterns.
  for (int n = 1; n <= npatt(); ++n) {
    // Uni = 10 admits a pattern that powder() refuses: its global parameters are updated, but the
    // conventional R is left out.
    const bool laue = tables::Pattern_Tables(n).Uni == 10;
    if (!powder(n) && !laue) continue;
    Update_Global_Parameters(n);
    if (!laue) cycle::Calc_Conventional_R(n, main ? 1 : 0, sum ? 1 : 0, cycle, S.Weighting_Labels);
  }
  // General linear restraints.
  if (J.NLI > 0) Write_Linear_Restraints(main, sum);
  // Limits and the global chi-square.
  static constexpr const char* chi2_text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  if (main) {
    // Comes after the phase and pattern loops, once the steps that are given the limit count have
    // run.
    if (J.Nre != 0 && S.Limit_Count > 0) structure_exports::Write_Limit_Warnings(sum, S.Limit_Count);
    runtime::Write_Formatted(Out, "(/,A,G10.3)", {chi2_text, J.Chi2_Current});
  }
  if (sum) runtime::Write_Formatted(Sum, "(/,A,G10.3)", {chi2_text, J.Chi2_Current});
  // Sent to the run messages in every cycle, whatever the listing switches say.
  run_services::Write_Message_Int(chi2_text, 0, J.Chi2_Current, 2);
  // Bragg R-factors.
  const bool profile_matching_last =
      last_phase != 0 && (std::abs(tables::Phase_Tables(last_phase).Jbt) == 2 ||
                          std::abs(tables::Phase_Tables(last_phase).Jbt) == 3);
  // Runs when Opt is 0, or when the last phase that takes part has Jbt of 2 or 3 in absolute
  // value. With Opt = 1, a last Jbt of -2 still gets its R-factors and a last Jbt of 0 does not;
  // with no phase taking part, a nonzero Opt skips the call.
  if (!(J.Opt != 0 && !profile_matching_last)) cycle::Calc_Bragg_R_Factors(main, cycle);
  // Fourier-filtered backgrounds.
  if (J.Cry == 0) {
    for (int n = 1; n <= npatt(); ++n) {
      const auto& P = tables::Pattern_Tables(n);
      // The product selects the filtered patterns, for example Nba = 2 with a sign of -1.
      if (!powder(n) || P.Nba * P.Background_Sign != -2) continue;
      const int window = static_cast<int>(std::lround(P.Fourier_Filtering_Window));
      // A window of 99.6 rounds to 100, so 1900 points give 4 * (100 + 1900) = 8000. The filter
      // comes last, after the agreement factors of the cycle have been computed.
      cycle::Filter_Background_Fourier(n, 4 * (window + P.Npts));
    }
  }
}

}  // namespace qv::results
