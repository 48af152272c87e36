/*
 * Runs the least-squares cycles of a job, after refusing patterns, phases or refined parameters
 * that the program cannot handle. Each cycle clears the normal matrix RJAC and the vector VX, lets
 * the pattern calculations add to them, forms chi-square, applies the restraints and inverts the
 * matrix, after which VX holds the shifts for the cycle results. A used pattern goes either
 * through the routine table kept here, as powder data, or through Stages, as integrated
 * intensities. Job_Controls carries the cycle number, chi-square and final-pass code between these
 * steps.
 */
#include "refinement/cycle/cycle_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/ed_profile.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/cycle/normal_equations.h"
#include "refinement/cycle/opt_profile.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/cycle/pv_profile.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/cycle/restraints.h"
#include "refinement/cycle/tof_profile.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
// Far above an ordinary chi-square, so the first cycle counts as an improvement in the comparisons
// with the previous one.
constexpr float Chi2_Start = 1.0e38f;

// The routine pairs by kind, in the order of Pattern_Kind.
const std::array<Pattern_Routines, 5> built_in = {Pattern_Routines{Calc_Reflections_General, Calc_Profile_Sum_General},
                                             Pattern_Routines{Calc_Reflections_Opt, Calc_Profile_Sum_Opt,
                                                              End_Fast_Mode_Pass},
                                             Pattern_Routines{Calc_Reflections_PV, Calc_Profile_Sum_PV,
                                                              End_Fast_Mode_Pass},
                                             Pattern_Routines{Calc_Reflections_Tof, Calc_Profile_Sum_Tof},
                                             Pattern_Routines{Calc_Reflections_ED, Calc_Profile_Sum_ED}};
// The table in force. It starts as a copy of built_in, which stays constant so that
// Reset_Pattern_Routines can restore it.
std::array<Pattern_Routines, 5> installed = built_in;

void msg(std::string_view text) { run_services::Write_Message(text); }
void msg_int(std::string_view text, int v) { run_services::Write_Message_Int(text, v, 0.0f, 1); }

// Loops run from 1 to this count; the clamp keeps them inside the pattern tables, and 0 makes them
// do nothing.
int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
bool used(int n) { return tables::Pattern_Tables(n).Pattern_Used; }
// A pattern of integrated intensities: its Int flag, or under Cry not 0 any
// pattern of a control file in the single-pattern layout.
bool integrated(int n) {
  return used(n) && (tables::Pattern_Tables(n).Int_Pattern ||
                     (tables::Job_Controls.Cry != 0 && tables::Control_File_Head.Single_Pattern_Form));
}
// A used pattern is either powder or integrated and an unused one is neither, so the two halves of
// a cycle do not handle the same pattern twice.
bool powder(int n) { return used(n) && !integrated(n); }

// A job this build cannot compute: one line on the listing and the window.
bool refuse(std::string_view text) {
  // The result is true in every case, so that a check can report and refuse in one return
  // statement.
  runtime::Write_Formatted(Listing, "(a)", {text});
  msg(text);
  return true;
}

// Whether the cycle results move atom slot s (9 to 64) of atom `atom` of
// phase p after each cycle, as their anisotropic step does: the betas 13 to
// 18 (a rigid-body phase: the group coordinates 9 to 15, and 16 to 18 where
// refined) when the phase lists betas, and the displacement waves 19 to
// 18 + 7 Nki of a modulated phase with a Laue class. The moments and the
// form-factor slots are the caller's.
bool moved_by_anisotropic_step(int p, int first, int atom, int s) {
  const auto& ph = tables::Phase_Tables(p);
  const int jbt = std::abs(ph.Jbt);
  if (jbt == 2 || jbt == 3) return false;
  const auto& a = tables::Atom_Tables(atom);
  // The cap of 6 bounds the slot range: Nki = 2 covers slots 19 to 32, and an Nki of 6 or more
  // ends at slot 60.
  if (jbt == 15 && tables::Phase_Symmetry_Tables(p).Laue_Class_Number != 0 && s >= 19 &&
      s <= 18 + 7 * std::min(a.Nki, 6))
    return true;
  // One atom with N_t = 3 opens the slots for every atom of the phase, so the whole phase is
  // searched and not just the atom asked about. Its atoms are first + 1 to first + Nat in the
  // common atom table.
  bool nt3 = false;
  if (!ph.Fixed_Structure)
    for (int b = first + 1; b <= std::min(first + ph.Nat, tables::Max_Atoms); ++b)
      nt3 = nt3 || tables::Atom_Tables(b).N_t == 3;
  const int level = ph.Atom_Term_Level;
  if (!(level == 1 || level == 3 || level == 4 || nt3)) return false;
  return jbt == 4 ? s >= 9 && s <= 18 : s >= 13 && s <= 18;
}

// A refined parameter that no stage of this program moves (atom slots 9 to
// 64 outside the betas, rigid-group coordinates, displacement waves and form
// factors that the results move; moments and their phases in slots 6 to 12
// of a magnetic phase outside the magnetic results), or more propagation
// vectors or preferred-orientation axes than the results hold.
bool refused_parameter() {
  const auto& J = tables::Job_Controls;
  const auto& R = dimensions::Refinement_Arrays;
  // The atoms of all phases lie one after another in a single table. With 5 atoms in phase 1,
  // phase 2 starts at atom 6, so offset must grow by Nat at the end of each pass.
  int offset = 0;
  for (int p = 1; p <= std::clamp(J.Nph, 0, tables::Max_Phases); ++p) {
    const auto& ph = tables::Phase_Tables(p);
    const int jbt = std::abs(ph.Jbt);
    // The sign matters for 6 alone: Jbt = -6 is magnetic and 6 is not, while 1, 5, 10 and 15 count
    // with either sign.
    const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15 || ph.Jbt == -6;
    if (std::abs(ph.Nvk) > 24) {
      return refuse(runtime::Format_Text("(a,i3,a,i0,a)", {" => Phase ", p, ": ", std::abs(ph.Nvk),
                                                           " propagation vectors, at most 24 are refined: job refused"}));
    }
    for (int n = 1; n <= npatt(); ++n) {
      if (tables::Phase_Line_Tables(p, n).naxes > 8) {
        return refuse(runtime::Format_Text("(a,i3,a,i3,a)", {" => Phase ", p, ", pattern ", n,
                                                             ": more than 8 preferred-orientation axes: job refused"}));
      }
    }
    // Basis-function coefficients in spherical form cannot be updated.
    if (ph.Isy == -2 && ph.Jbt == -1) {
      return refuse(runtime::Format_Text(
          "(a,i3,a,a,a)", {" => Phase ", p, " (", ph.Name.trimmed(),
                           "): basis functions (Isy = -2) with spherical moments (Jbt = -1): job refused"}));
    }
    // The moment slots the magnetic results move, and the form-factor slots.
    const int sym_jbt = std::abs(ph.Jbt);
    // Being magnetic is not enough here. 10 needs Isy = 2 or a DepMat other than 0, and 15 needs
    // the DepMat; without them a refined moment slot goes on to the later tests and may end in the
    // refusal.
    const bool moments_moved = sym_jbt == 1 || sym_jbt == 5 || (sym_jbt == 10 && ph.Isy == 2) || ph.Jbt == -6 ||
                               ((sym_jbt == 10 || sym_jbt == 15) && tables::Phase_Symmetry_Tables(p).DepMat != 0);
    const int last_moment_slot = sym_jbt == 5 || ph.Isy == -2 ? 15 : 12;
    const bool form_factors = (ph.Atom_Term_Level == 3 || ph.Atom_Term_Level == 4) && sym_jbt != 2 && sym_jbt != 3;
    for (int a = offset + 1; a <= std::min(offset + ph.Nat, tables::Max_Atoms); ++a) {
      const auto& atom = tables::Atom_Tables(a);
      const bool atom_form_factors = form_factors && (ph.Jbt != 4 || atom.N_t == 4 || atom.N_t == 5);
      // Slots 6 to 8 are examined in a magnetic phase only. Each test below accepts the slots it
      // recognises, and the first refined slot that none of them accepts refuses the job.
      for (int s = magnetic ? 6 : 9; s <= tables::N_Atom_Slots; ++s) {
        const int k = atom.Number[static_cast<std::size_t>(s)];
        if (k == 0) continue;
        if (moments_moved && s >= 6 && s <= last_moment_slot) continue;
        if (atom_form_factors && s >= 13) continue;
        if (moved_by_anisotropic_step(p, offset, a, s)) continue;
        // The name serves the message only. A number outside NAMPAR gives an empty name instead of
        // an index out of range.
        const std::string_view name = R.NAMPAR.allocated() && k >= 1 && k <= R.NAMPAR.extent(1) ? R.NAMPAR(k).trimmed()
                                                                                               : std::string_view{};
        return refuse(runtime::Format_Text(
            "(a,a,a,a,a,i0,a)", {" => Refined parameter ", name, " (atom ", atom.Label.trimmed(), ", slot ", s,
                                 ") is moved by no stage of this program: job refused"}));
      }
    }
    offset += ph.Nat;
  }
  return false;
}

bool refused_job() {
  // Patterns are examined first and refined parameters last; the first reason found ends the
  // check, so a refused job reports one reason.
  for (int n = 1; n <= npatt(); ++n) {
    if (!used(n)) continue;
    if (integrated(n)) {
      std::string why;
      // Uni = 10 selects the Laue form of the check, as it does again for the intensities and
      // their summaries in each cycle.
      const bool laue = tables::Pattern_Tables(n).Uni == 10;
      if (!(laue ? Stages.Check_Laue_Phases(n, why) : Stages.Check_Intensity_Phases(n, why)))
        return refuse(why + ": job refused");
      continue;
    }
    // Without this test a powder pattern of an unsupported Uni would reach the point loop with
    // null routine pointers.
    if (!Routines_For_Pattern(n).present()) {
      return refuse(runtime::Format_Text(
          "(a,i3,a,i0,a)",
          {" => Pattern ", n, ": no calculation routines for Uni = ", tables::Pattern_Tables(n).Uni,
           " in this program: job refused"}));
    }
    if (const int uni = tables::Pattern_Tables(n).Uni; uni == 1 || uni == 2) {
      std::string why;
      if (!Check_Tof_ED_Phases(n, why)) return refuse(why + ": job refused");
    }
  }
  return refused_parameter();
}

std::vector<std::string> title_lines() {
  std::vector<std::string> lines;
  lines.push_back(runtime::Format_Text(
      "(a,a,2x,a)", {"Control file *.pcr: ", tables::Run_File_Names.File_Code().trimmed(), ""}));
  for (int n = 1; n <= npatt(); ++n) {
    if (!used(n)) continue;
    lines.push_back(runtime::Format_Text(
        "(a,i3,2x,a)", {"Pattern: ", n, tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()}));
  }
  return lines;
}

// Chi-square from the sums of the cycle (Calc_Scor per pattern); a
// denominator that is not positive becomes 1, with a line saying so.
float form_chi2(int cycle, int NPAR, int code, bool list_denominators) {
  auto& J = tables::Job_Controls;
  J.Wss_Total = 0.0f;
  float chi2 = 0.0f;
  // Integer division over all patterns, unused and integrated ones included: 25 parameters in 2
  // patterns count as 12 each, so 1000 contributing points leave a denominator of 988.
  const int per_pattern = npatt() > 0 ? NPAR / npatt() : 0;
  for (int n = 1; n <= npatt(); ++n) {
    if (!powder(n)) continue;
    auto& P = tables::Pattern_Tables(n);
    // Set before Calc_Scor, so that during the final pass Chi2_Current holds the sum over the
    // powder patterns already done, which is 0 for the first of them.
    if (code == 123) J.Chi2_Current = chi2;
    Calc_Scor(n, cycle, code);
    const float w = tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)] * P.Wss_Pattern;
    // Wss_Total collects the weighted sums undivided, while chi2 takes each of them over its own
    // pattern's denominator. Two patterns with w = 2000 and 500 over 1000 and 500 degrees of
    // freedom give a total of 2500 and a chi-square of 3.
    J.Wss_Total += w;
    int den = P.Points_Contributing - per_pattern;
    if (den < 1) {
      if (list_denominators) {
        runtime::Write_Formatted(Listing, "(a,i3,a,i0,a)",
                                 {" => Pattern ", n, ": ", P.Points_Contributing,
                                  " contributing points do not exceed the refined parameters per pattern;"
                                  " its chi-square denominator is 1"});
      }
      den = 1;
    }
    chi2 += w / static_cast<float>(den);
  }
  return chi2;
}

// The integrated intensities of every such pattern in this cycle: the
// simulations of a calculation (Cry 4), else the intensities with their
// normal equations.
void calc_integrated_patterns(int NPAR) {
  const auto& J = tables::Job_Controls;
  for (int n = 1; n <= npatt(); ++n) {
    if (!integrated(n)) continue;
    if (J.Cry == 4) {
      // The data type stored for phase 1 decides for the whole pattern.
      if (tables::Integrated_Intensity_Tables(1, n).Itypdata == 2) {
        msg(" Simulation of flipping ratios");
        std::array<float, 16> ratios{};
        Stages.Simulate_Flipping_Ratios(n, ratios);
      } else {
        msg(" Simulation of single crystal intensities");
        Stages.Simulate_Crystal_Intensities(n);
      }
      continue;
    }
    if (tables::Control_File_Head.Single_Pattern_Form)
      msg(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
    const bool laue = tables::Pattern_Tables(n).Uni == 10;
    // The expression picks one stage from the table and calls it. The domain flag is common to all
    // patterns, whereas the Laue choice is made for each pattern.
    if (tables::Phase_Domains_Present)
      (laue ? Stages.Calc_Laue_Intensities_Domains : Stages.Calc_Integrated_Intensities_Domains)(n, NPAR);
    else
      (laue ? Stages.Calc_Laue_Intensities : Stages.Calc_Integrated_Intensities)(n, NPAR);
  }
}

// The summaries of the integrated patterns (mode 2) and their part of the
// joint chi-square: the pattern's weight times Chi2(Intens) of each phase
// with Irf +-4.
float integrated_chi2(int cycle) {
  float chi2 = 0.0f;
  for (int n = 1; n <= npatt(); ++n) {
    if (!integrated(n)) continue;
    for (int k = 1; k <= std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); ++k) {
      const auto& pn = tables::Phase_Pattern_Tables(k, n);
      // A phase that does not contribute to this pattern gets no summary and adds nothing to
      // chi-square.
      if (pn.Contribution == 0) continue;
      if (tables::Pattern_Tables(n).Uni == 10)
        Stages.Write_Laue_Intensity_Summary(n, k, 2, cycle);
      else
        Stages.Write_Intensity_Summary(n, k, 2, cycle);
      if (std::abs(pn.Irf) == 4)
        chi2 += tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)] *
                tables::Integrated_Intensity_Tables(k, n).Variance_Factor;
    }
  }
  return chi2;
}

void abnormal_non_finite(int cycle, std::string_view what) {
  // This only reports; setting status and leaving the cycles is up to the caller.
  const std::string text = runtime::Format_Text("(a,a,a,i3)", {" ==> ", what, " is not a number at cycle no.:", cycle});
  runtime::Write_Formatted(Listing, "(a)", {text});
  msg(text);
  run_services::Stop_Warning_Box("Unrecoverable divergence!! ", 0);
  msg("WARNING: Abnormal end, final calculations and writing...");
}

}  // namespace

void Reset_Pattern_Routines() { installed = built_in; }

void Register_Pattern_Routines(Pattern_Kind kind, Pattern_Routines routines) {
  // The entry is replaced whole, so a pair registered without an end routine also removes the end
  // routine that stood there.
  installed[static_cast<std::size_t>(kind)] = routines;
}

Pattern_Routines Routines_For_Pattern(int n) {
  const auto& P = tables::Pattern_Tables(n);
  auto get = [](Pattern_Kind k) { return installed[static_cast<std::size_t>(k)]; };
  // Calculation_Mode matters only for Uni = 0: 1 and 5 take the optimised pair, 10 and above the
  // pseudo-Voigt pair, and the rest, such as 2, the general one. Any Uni other than 0, 1 or 2
  // gives an empty pair, whose present() is false.
  switch (P.Uni) {
    case 0: {
      const int mode = P.Calculation_Mode;
      if (mode == 1 || mode == 5) return get(Pattern_Kind::Optimised);
      if (mode >= 10) return get(Pattern_Kind::Pseudo_Voigt);
      return get(Pattern_Kind::General);
    }
    case 1:
      return get(Pattern_Kind::Time_Of_Flight);
    case 2:
      return get(Pattern_Kind::Energy_Dispersive);
    default:
      return {};
  }
}

void Calc_CW_Pattern(int n, bool& negative_gauss, bool& negative_lorentz) {
  Run_Profile_Points(n, Routines_For_Pattern(n), negative_gauss, negative_lorentz);
}

void Run_LSQ_Cycles(int& status, int NPAR) {
  auto& J = tables::Job_Controls;
  auto& R = dimensions::Refinement_Arrays;
  // Formatted once here and repeated in the messages at the head of every cycle.
  const std::vector<std::string> titles = title_lines();
  for (int n = 1; n <= npatt(); ++n) {
    auto& P = tables::Pattern_Tables(n);
    if (!used(n)) continue;
    // Bkg_Analytic makes each cycle call Calc_Background before the points. Nba = 1 with sign 1
    // and no refined background leaves it false and sets Bkg_Points_Plain instead; with a refined
    // background both flags are true.
    P.Bkg_Analytic = P.Nba == 0 || (P.Background_Sign == -1 && (P.Nba == 1 || P.Nba == 3 || P.Nba == 4 || P.Nba == 5)) ||
                     P.Background_Refined;
    P.Bkg_Points_Plain = P.Nba == 1 && P.Background_Sign == 1;
  }
  // A negative count is treated as 0, which also keeps the size of the vector below valid.
  NPAR = std::max(0, NPAR);
  std::vector<float> remembered(static_cast<std::size_t>(NPAR), 0.0f);
  float chi2_first = Chi2_Start, chi2_previous = Chi2_Start;
  bool negative_widths = false;
  J.Final_Pass_Code = 0;
  const int ncy = J.NCY;
  // Without RJAC lda is 0, so any NPAR above 0 is refused below and the null matrix pointer is not
  // indexed.
  const int lda = R.RJAC.allocated() ? R.RJAC.extent(1) : 0;
  // Refusals come before cycle 1, so no shift has been applied when status is set. With no cycles
  // requested the checks are skipped.
  if (ncy > 0 && refused_job()) {
    status = 1;
    return;
  }
  if (NPAR > lda && ncy > 0) {
    refuse(" => More refined parameters than MaxPARAM: job refused");
    status = 1;
    return;
  }
  float* rjac = lda > 0 ? R.RJAC.data() : nullptr;
  float* vx = R.VX.allocated() ? R.VX.data() : nullptr;

  for (int c = 1; c <= ncy; ++c) {
    J.Current_Cycle = c;
    // The listings, the log and the other files as far as the run has come:
    // a run killed during this cycle leaves them up to the cycle before.
    runtime::Flush_All_Units();
    // The magnetic kernels prepare their moments again from this cycle's values.
    for (int p = 1; p <= std::clamp(J.Nph, 0, tables::Max_Phases); ++p) magnetic_sf::Clear_Magnetic_Prepared(p);
    // The nuclear kernel keeps its sorted atoms while the patterns of this
    // cycle are calculated: no atom value changes until the shifts.
    structure_factors::Keep_Nuclear_Atoms(true);
    msg("   ");
    msg_int(" ===================>>> CYCLE:", c);
    msg("   ");
    for (const auto& t : titles) msg(t);
    // The calculations of the cycle add into these arrays, so the sums of the cycle before must
    // go. Only the first NPAR elements of each stretch of lda are in use: with lda = 100, j = 3
    // clears from element 200.
    for (int j = 1; j <= NPAR; ++j) {
      vx[j - 1] = 0.0f;
      std::fill(rjac + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda),
                rjac + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda) + NPAR, 0.0f);
    }

    for (int n = 1; n <= npatt(); ++n) {
      if (!powder(n)) continue;
      auto& P = tables::Pattern_Tables(n);
      // Unless Ias is 1, the order made in cycle 1 serves all later cycles.
      if (J.Ias == 1 || c == 1) Order_Point_Reflections(n, P.Npts);
      // Points_Contributing becomes the chi-square denominator in form_chi2, so it must count this
      // cycle's points alone.
      P.Points_Visited = P.Points_Contributing = 0;
      if (P.Bkg_Analytic) Calc_Background(n);
    }
    msg("Calculation of Yi for all points + Normal Matrix & Vector...");
    for (int n = 1; n <= npatt(); ++n) {
      if (!powder(n)) continue;
      msg_int("Calculation for pattern:", n);
      bool neg_g = false, neg_l = false;
      Calc_CW_Pattern(n, neg_g, neg_l);
      if (neg_g) {
        msg_int(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", n);
        msg(" The program continue ... but check FWHM parameters next run!");
      }
      if (neg_l) {
        msg_int(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", n);
        msg(" The program continue ... but check FWHM parameters next run!");
      }
      negative_widths = neg_g || neg_l;  // the pattern processed last decides
    }
    calc_integrated_patterns(NPAR);
    // Switched off ahead of every exit from the cycle and before the results change the atoms, so
    // that no sorted atoms from old values are kept.
    structure_factors::Keep_Nuclear_Atoms(false);

    // Pattern 1 decides for the whole job: Job values such as 2, 3 or -4 leave the loop here,
    // while 0, 1, -1 and 4 go on to the solution.
    const int job1 = npatt() >= 1 ? tables::Pattern_Tables(1).Job : 0;
    if (std::abs(job1) > 1 && job1 != 4) break;  // a pattern calculation: no solution

    if (NPAR > 0) msg(" Solving L.S. equations...");
    // Kept apart from the powder part because the final pass forms the powder part again and adds
    // this value unchanged.
    const float chi2_integrated = integrated_chi2(c);
    const float chi2 = form_chi2(c, NPAR, 0, true) + chi2_integrated;
    J.Chi2_Current = chi2;
    // This must come before the divergence test, where a comparison with NaN would be false and
    // let the cycle go on to scale the covariance with it.
    if (!std::isfinite(chi2) || chi2 < 0.0f) {
      abnormal_non_finite(c, "Chi-square");
      status = 1;
      return;
    }
    if (c == 1) {
      // A starting chi-square already present is kept. The local chi2_first is the reference for
      // divergence in either case: if it is 2, a later cycle above 10000 ends the run.
      if (J.Chi2_Initial < 1.0e-4f) J.Chi2_Initial = chi2;
      chi2_first = chi2;
    } else if (chi2 > 5000.0f * chi2_first) {
      runtime::Write_Formatted(Listing, "(a,i3,/,a,/,a)",
                               {" ==> Strong DIVERGENCE!!, at cycle no.:", c,
                                "  -> Please, fix some parameters in order to determine the origin of divergence",
                                "  -> Check wrong box constraints, 0-initial values, etc"});
      runtime::Write_Formatted(Listing, "(a,e14.3)", {" => Chi2_Previous: ", chi2_first});
      runtime::Write_Formatted(Listing, "(a,e14.3)", {" => Chi2__Current: ", chi2});
      msg_int("==> Strong DIVERGENCE!!, at cycle no.:", c);
      msg("==> Please, fix some parameters in order to determine the origin of divergence");
      msg("==> Check wrong box constraints, 0-initial values, etc");
      run_services::Stop_Warning_Box("Unrecoverable divergence!! ", 0);
      msg("WARNING: Abnormal end, final calculations and writing...");
      status = 1;
      return;
    }

    // The restraints take effect before the matrix is completed and inverted, so they enter the
    // shifts of this same cycle. With Mat = 3 the matrix is listed twice, on either side of the
    // linear restraints.
    if (J.Soft_Restraints_On) Apply_Soft_Restraints(chi2, NPAR);
    if (J.Mat == 3) Write_Matrix_Listing(rjac, lda, vx, NPAR, c, true);
    if (J.NLI > 0) Apply_Linear_Restraints(chi2, NPAR);
    if (J.Mat == 2) Write_Diagonal_Listing(rjac, lda, NPAR, c);
    if (J.Mat == 3) Write_Matrix_Listing(rjac, lda, vx, NPAR, c, false);
    if (NPAR > 0) {
      // The point routines fill only the upper triangle, so the other half has to be filled in
      // before the inversion.
      Complete_Symmetric_Matrix(rjac, lda, NPAR);
      // The result is the 1-based number of the offending parameter, or 0 when the diagonal is
      // usable. The test precedes the inversion so that the message can name the parameter.
      if (const int bad = First_Singular_Diagonal(rjac, lda, vx, NPAR); bad != 0) {
        Report_Singular_Diagonal(bad, R.NAMPAR.allocated() ? R.NAMPAR(bad).view() : std::string_view{});
        msg_int(" ==> Cycle:", c);
        status = 1;
        return;
      }
      Invert_LSQ_Matrix(rjac, lda, vx, NPAR, J.Cond_Number);
      // A diagonal that passed the first test does not guarantee finite shifts, for instance when
      // parameters are strongly correlated. They are checked before damping and before the results
      // can use them.
      for (int i = 1; i <= NPAR; ++i) {
        if (!std::isfinite(vx[i - 1])) {
          Report_Singular_Diagonal(i, R.NAMPAR.allocated() ? R.NAMPAR(i).view() : std::string_view{});
          msg_int(" ==> Cycle:", c);
          status = 1;
          return;
        }
      }
      Scale_Covariance(rjac, lda, NPAR, chi2);
      // The vector remembered lives across the cycles, so the damping can take account of earlier
      // shifts; it starts at zero.
      Damp_Shifts({vx, static_cast<std::size_t>(NPAR)}, remembered);
    }

    msg_int(" Writing results for cycle", c);
    Stages.Write_Cycle_Results(c, J.Final_Pass_Code);
    if (tables::Cycle_Results_Failed) {
      // A shift or sigma that was not finite, or a cell that can no longer be
      // formed: the results named it; the cycles end as on divergence.
      msg_int(" ==> Cycle results not usable, the cycles stop at cycle:", c);
      status = 1;
      return;
    }

    // The plot, scene and stop options are read from pattern 1 for the whole job.
    const int ls2 = tables::Pattern_Tables(1).Ls2;
    if (ls2 == 4 || ls2 == -4) run_services::Update_Plot(J.Current_Cycle);
    if (ls2 == 5) Stages.Write_Cycle_Scene_Files(c);
    if (ls2 == -4) run_services::Check_Stop_Request(J.Current_Cycle);
    // The loop counts to the local copy ncy, so lowering J.NCY does not shorten it by itself. This
    // test ends it, after the results of the current cycle are written.
    if (J.NCY < J.Current_Cycle) {
      msg_int(" Termination forced by user at cycle", c);
      msg(" The program proceeds with final calculations");
      break;
    }

    bool converged = false;
    if (J.Convergence_Tests != 0) {
      // With Dum = 2 chi-square must fall in every cycle: going from 3.2 to 3.2 stops the run just
      // as a rise does. This return also bypasses the block after the loop.
      if (J.Dum == 2) {
        if (chi2_previous - chi2 > 0.0f) {
          chi2_previous = chi2;
        } else {
          msg_int(" STOP at cycle", c);
          msg(" because of divergence");
          run_services::Stop_Warning_Box(" STOP because of divergence", 1);
          return;
        }
      }
      if (NPAR < 1) {
        // With nothing refined there are no shifts to test, so one cycle is enough.
        converged = true;
      } else {
        int m = 1;
        // Starting big at -1 makes the first parameter a candidate even when its shift is 0. rm
        // keeps the sign of the largest ratio for the message.
        float big = -1.0f, rm = 0.0f;
        for (int i = 1; i <= NPAR; ++i) {
          // The diagonal element of parameter i lies at (i - 1)(lda + 1), which is 202 for i = 3
          // and lda = 100. With Eps = 0.1, a sigma of 0.01 and a shift of 0.002, the limit is
          // 0.001 and the ratio 2, so the cycles go on. The floor of 1.0e-7 prevents a division by
          // zero.
          const float sigma = J.Eps * std::sqrt(std::fabs(rjac[static_cast<std::size_t>(i - 1) * (lda + 1)]));
          const float r = vx[i - 1] / std::max(sigma, 1.0e-7f);
          if (std::fabs(r) > big) {
            big = std::fabs(r);
            m = i;
            rm = r;
          }
        }
        if (std::fabs(rm) > 1.0f) {
          const std::string_view name = R.NAMPAR.allocated() ? R.NAMPAR(m).trimmed() : std::string_view{};
          msg(runtime::Format_Text("(a,a,a,f8.2,a)",
                                   {" Conv. not yet reached -> [Max] Shift(", name, ")/(eps*Sigma)=", rm, " abs> 1"}));
        } else {
          converged = true;
        }
      }
    } else if (std::fabs(chi2 - chi2_previous) > 0.001f) {
      // Without the shift tests, convergence means that chi-square changed by no more than 0.001
      // since the cycle before: 2.5000 to 2.4995 ends the cycles, 2.50 to 2.48 does not.
      chi2_previous = chi2;
    } else {
      converged = true;
    }

    if (!converged) continue;
    // The final pass writes the results a second time within this cycle. The shifts are cleared
    // first because those in VX have already gone to the first call. Chi-square is formed again
    // with code 123, without repeating the lines about denominators.
    J.Final_Pass_Code = 123;
    std::fill(vx, vx + NPAR, 0.0f);
    J.Current_Cycle = J.NCY;
    J.Chi2_Current = form_chi2(c, NPAR, 123, false) + chi2_integrated;
    Stages.Write_Cycle_Results(c, 123);
    break;
  }

  // End of the cycles.
  if (npatt() >= 1) {
    // Reached after convergence, a stop by the user, a pattern calculation or the last cycle, and
    // also when no cycle was requested; the error exits return before it.
    const auto& P1 = tables::Pattern_Tables(1);
    if (std::abs(P1.Ls2) == 4 && tables::Calculated_Pattern(P1.Job) && J.Cry != 4 && R.Y.allocated()) {
      // For a calculated pattern Y is overwritten with the calculated profile plus background, so
      // this has to wait until the cycles no longer need Y.
      for (int i = 1; i <= P1.Npts; ++i) R.Y(i, 1) = R.YC(i, 1) + R.BK(i, 1);
      run_services::Update_Plot(1);
    }
  }
  if (negative_widths) {
    msg("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    msg("Check the FWHM in the list of reflections given in the OUT file ...");
    msg("Restart, eventually, with new values of half-width parameters ...");
  }
  msg("Normal end, final calculations and writing...");
}

}  // namespace qv::cycle
