/*
 * Prints how well the restraints are met, on the main listing and, when switched on, the summary.
 * The code only reads the run tables, so calculated values, means and sums must be filled before
 * the call. A phase gets a row per stored distance or angle, then write_sums sets the restraint
 * term against the weighted sum of the profile. Linear restraints put their rows and spelled-out
 * equations on the main listing alone, while their closing sums go to either unit.
 */
#include "refinement/results/restraint_listings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"

namespace qv::results {
namespace {

constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

// A zero divisor gives 0 instead of infinity or NaN, so a restraint with sigma 0 or a zero total
// still prints a number. A difference of 0.010 with sigma 0.005 gives 2.
float ratio(double a, double b) { return b != 0.0 ? static_cast<float>(a / b) : 0.0f; }

// The two tables below fill these fields by position and all are plain text pointers, so a change
// of order here must be repeated in both, or texts land on the wrong lines without a compile
// error.
struct Block_Texts {
  const char* header;
  const char* title;
  const char* mean;
  const char* sm;
  const char* s2;
  const char* rms;
};

constexpr Block_Texts Distance_Texts{" => Distance  restraints:      Dobs     Dcalc  diff/sigma",
                                     " => Restraints(dist):",
                                     "         Sum{W(Dobs-Dcal)**2}/",
                                     "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =",
                                     "    S2=      Sum{w(yobs-ycal)**2} =",
                                     "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"};
constexpr Block_Texts Angle_Texts{" => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ",
                                  " => Restraints(Angles):",
                                  "         Sum{W(Angobs-Angcal)**2}/",
                                  "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =",
                                  "    S2=      Sum{w(yobs-ycal)**2}     =",
                                  "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"};

void write_sums(int unit, const Block_Texts& t, const tables::Restraint_Summary& s) {
  const auto& J = tables::Job_Controls;
  // Mean_Weighted is per restraint and without Chi2, so both factors are multiplied back in to get
  // a term comparable with Wss_Total. With 4 restraints, Chi2 1.5 and mean 2.0, sm is 12; against
  // a total of 1200 the SM/S2 column shows 0.01.
  const double sm = static_cast<double>(s.Count) * J.Chi2_Current * s.Mean_Weighted;
  runtime::Write_Formatted(unit, "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)",
                           {t.title, t.mean, s.Count, " =", s.Mean_Weighted, " SM/S2 =", ratio(sm, J.Wss_Total), t.sm,
                            static_cast<float>(sm), t.s2, J.Wss_Total});
  runtime::Write_Formatted(unit, "(A,I3,A,F10.4)", {t.rms, s.Count, "}=", s.Rms});
}

void write_distances(int unit, int p) {
  const auto& set = tables::Soft_Constraints[static_cast<std::size_t>(p)];
  runtime::Write_Formatted(unit, "(/,A,/)", {Distance_Texts.header});
  // The declared count is held between 0 and the number of stored rows, so the loop cannot run
  // past the list: Dis 5 with 3 stored rows prints 3. The sums below use the summary's own count.
  const int n = std::min(std::max(tables::Phase_Tables(p).Dis, 0), static_cast<int>(set.Distances.size()));
  for (int i = 0; i < n; ++i) {
    const auto& r = set.Distances[static_cast<std::size_t>(i)];
    runtime::Write_Formatted(unit, "(A,A,A,A,A,2F10.5,F12.5)",
                             {"    (", r.Label1, " - ", r.Label2, "):       ", r.Target, r.Calculated,
                              ratio(r.Target - r.Calculated, r.Sigma)});
  }
  write_sums(unit, Distance_Texts, tables::Restraint_Summaries[static_cast<std::size_t>(p)].Distance);
}

void write_angles(int unit, int p) {
  const auto& set = tables::Soft_Constraints[static_cast<std::size_t>(p)];
  runtime::Write_Formatted(unit, "(/,A,/)", {Angle_Texts.header});
  const int n = std::min(std::max(tables::Phase_Tables.kept[static_cast<std::size_t>(p)].Ang, 0),
                         static_cast<int>(set.Angles.size()));
  for (int i = 0; i < n; ++i) {
    const auto& r = set.Angles[static_cast<std::size_t>(i)];
    runtime::Write_Formatted(unit, "(3(A,A),A,2F10.2,F12.5)",
                             {"    (", r.Label1, " - ", r.Label2, " - ", r.Label3, "):", r.Target, r.Calculated,
                              ratio(r.Target - r.Calculated, r.Sigma)});
  }
  write_sums(unit, Angle_Texts, tables::Restraint_Summaries[static_cast<std::size_t>(p)].Angle);
}

// "    - Equation# j -> c1*v1+c2*v2+... = Vcalc        Obs: Vobs", the values
// those before the cycle's shifts.
std::string equation_line(int j, const tables::Linear_Restraint& lr) {
  const auto& R = dimensions::Refinement_Arrays;
  std::string s = runtime::Format_Text("(a,i2,a)", {"    - Equation#", j, " -> "});
  for (int t = 1; t <= std::clamp(lr.Terms, 0, tables::Max_Restraint_Terms); ++t) {
    const int p = lr.Parameter[static_cast<std::size_t>(t)];
    float before = 0.0f;
    // VALX has its own lower bound, so its last index is extent - 1 + lower, while DVX is checked
    // against its extent alone. A number outside either array, or an unallocated array, prints the
    // value as 0.
    if (p >= 1 && R.VALX.allocated() && p <= R.VALX.extent(1) - 1 + R.VALX.lower() && R.DVX.allocated() &&
        p <= R.DVX.extent(1))
      before = R.VALX(p) - R.DVX(p);
    s += runtime::Format_Text("(f10.5,a,f10.5,a)", {lr.Coefficient[static_cast<std::size_t>(t)], "*", before, "+"});
  }
  // Each term ends in a plus sign; resizing to the index of the last non-blank character drops the
  // one left after the final term.
  const std::size_t last = s.find_last_not_of(' ');
  s.resize(last == std::string::npos ? 0 : last);
  s += runtime::Format_Text("(2(A,F10.5))", {" = ", lr.Current, "        Obs:", lr.Value});
  return std::string(runtime::Trim_Right(s));
}

}  // namespace

void Write_Phase_Restraints(int p, bool main_switch, bool summary_switch) {
  const bool dis = tables::Phase_Tables(p).Dis != 0;
  const bool ang = tables::Phase_Tables.kept[static_cast<std::size_t>(p)].Ang != 0;
  if (dis) {
    if (main_switch) write_distances(Out, p);
    if (summary_switch) write_distances(Sum, p);
  }
  if (ang) {
    if (main_switch) write_angles(Out, p);
    if (summary_switch) write_angles(Sum, p);
  }
}

void Write_Linear_Restraints(bool main_switch, bool summary_switch) {
  const auto& J = tables::Job_Controls;
  const int nli = std::min(J.NLI, tables::Max_Linear_Restraints);
  // Leaving on a zero or negative count also keeps the division by J.NLI below from meeting zero.
  if (nli <= 0) return;
  if (main_switch) {
    runtime::Write_Formatted(Out, "(/,/,A,/)", {" ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm"});
    for (int j = 1; j <= nli; ++j) {
      const auto& lr = tables::Linear_Restraints[static_cast<std::size_t>(j)];
      runtime::Write_Formatted(Out, "(A,A,A,2F10.5,F12.5)",
                               {"    Indentifier: ", lr.Name, "      ", lr.Value, lr.Current,
                                ratio(lr.Value - lr.Current, lr.Sigma)});
      runtime::Write_Formatted(Out, "(A)", {equation_line(j, lr)});
    }
  }
  const double lr_sum = tables::Linear_Restraint_Sum;
  // Linear_Restraint_Sum is taken as already containing Chi2, unlike the means in write_sums, so
  // Chi2 is divided out for the mean and not multiplied in for LR. A sum of 12 over 3 restraints
  // with Chi2 2 prints mean 2 and LR 12.
  for (const auto& [on, unit] : {std::pair{main_switch, Out}, std::pair{summary_switch, Sum}}) {
    if (!on) continue;
    runtime::Write_Formatted(unit, "(/,A,/,A,I3,A,G12.3,4X,A,F12.5,/,A,G12.3,/,A,G12.3)",
                             {" => Sum Restraints(linear):", "         Sum{W(Vobs-Vcal)**2}/", J.NLI, " =",
                              ratio(lr_sum / J.NLI, J.Chi2_Current), " LR/S2 =", ratio(lr_sum, J.Wss_Total),
                              "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", static_cast<float>(lr_sum),
                              "    S2=      Sum{w(yobs-ycal)**2} =", J.Wss_Total});
  }
}

}  // namespace qv::results
