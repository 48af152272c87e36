/*
 * Lists the refined values of integrated-intensity data, each with its shift and sigma, and
 * changes no parameter. Values come from the parameter tables by phase or pattern, while shifts
 * and sigmas come from Cycle_Results_State, which is indexed by slot alone and so describes
 * whatever was moved last. The main listing of a phase also works out the domain fractions and
 * leaves them in thread-local arrays, from which the summary listing prints, so the main one must
 * run first and on the same thread.
 */
#include "refinement/results/laue_listings.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(unit, fmt, items); }

float gvalue(int slot, int n) { return tables::Global_Parameters.Value(slot, n); }
float gshift(int slot) { return Cycle_Results_State.Cycle_Shift[static_cast<std::size_t>(slot)]; }
float gsigma(int slot) { return Cycle_Results_State.Cycle_Sigma[static_cast<std::size_t>(slot)]; }

// " Values: ", " Shifts: ", " Sigmas: " of slots first .. first + 5; the
// first line after an empty one when `gap`.
void three_rows(int n, int first, bool gap) {
  std::vector<Out_Item> v{" Values: "}, s{" Shifts: "}, g{" Sigmas: "};
  for (int k = first; k < first + 6; ++k) {
    v.emplace_back(gvalue(k, n));
    s.emplace_back(gshift(k));
    g.emplace_back(gsigma(k));
  }
  write(Out, gap ? "(/,A,6F12.5)" : "(A,6F12.5)", v);
  write(Out, "(A,6F12.5)", s);
  write(Out, "(A,6F12.5)", g);
}

// Scale factors 1 to 24 in their slots.
constexpr std::array<int, 24> Scale_Slots = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// Slot 35 lies inside the run of scale slots, which is why Scale_Slots goes from 34 to 36.
constexpr int Lambda2_Slot = 35;

float pvalue(int i, int slot, int n) { return tables::Phase_Parameters.Value(i, slot, n); }
float pshift(int slot) { return Cycle_Results_State.Profile_Shift[static_cast<std::size_t>(slot)]; }
float psigma(int slot) { return Cycle_Results_State.Profile_Sigma[static_cast<std::size_t>(slot)]; }

// The domain fractions of the call: value and sigma of domains 1 .. 24.
thread_local std::array<float, 25> Domain_Fraction{}, Domain_Sigma{};

// Title, then per slot five blanks and value, shift, sigma (main) or value,
// sigma (summary).
void slot_block(int unit, std::string_view fmt, std::string_view title, int i, int n, const int* slots, int count,
                bool main) {
  // The format has to take exactly these items: six slots make 1 + 6 x 4 = 25 with the shift and 1
  // + 6 x 3 = 19 without it, hence 3F16.6 on the main listing and 2F16.6 on the summary.
  std::vector<Out_Item> items{title};
  for (int k = 0; k < count; ++k) {
    items.emplace_back("     ");
    items.emplace_back(pvalue(i, slots[k], n));
    if (main) items.emplace_back(pshift(slots[k]));
    items.emplace_back(psigma(slots[k]));
  }
  write(unit, fmt, items);
}

const char* const Scale_Titles[] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                    " => Scale factors (13:18): ", " => Scale factors (19:24): "};

}  // namespace

void Write_Laue_Global_Parameters(int n, bool main_switch, bool summary_switch) {
  const auto& P = tables::Pattern_Tables(n);
  if (P.Inc_Spect == 0 && P.Abs_Model == 0 && P.Det_Eff == 0) {
    const char* t = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (main_switch) write(Out, "(A)", {t});
    if (summary_switch) write(Sum, "(A)", {t});
    return;
  }
  if (!main_switch) return;
  write(Out, "(A,/)", {" => Global parameters of Laue pattern"});
  if (summary_switch) write(Sum, "(A,/)", {" => Global parameters of Laue pattern"});

  // Incident spectrum.
  if (P.Inc_Spect == 1) {
    const char* t = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    write(Out, "(A)", {t});
    // The 60 coefficients give 180 numbers for the main listing and 120 for the summary, which has
    // no shifts; the formats below describe one coefficient and are reused until the numbers run
    // out.
    std::vector<Out_Item> m, s;
    for (int k = 41; k <= 100; ++k) {
      m.insert(m.end(), {gvalue(k, n), gshift(k), gsigma(k)});
      s.insert(s.end(), {gvalue(k, n), gsigma(k)});
    }
    write(Out, "((1X,3F12.5,/))", m);
    if (summary_switch) {
      write(Sum, "(A)", {t});
      write(Sum, "((1X,2F12.5,/))", s);
    }
  } else if (P.Inc_Spect != 0 && P.Inc_Spect != 2) {
    // Here Inc_Spect is itself the number of points. A value of 2 lists nothing, and a negative
    // one passes the test but gives headings without rows.
    const char* t = " =>  Histogram coefficients for interpolating the incident spectrum ";
    write(Out, "(A)", {t});
    write(Out, "(A)", {"    Wavelength       Flux          Shift          Sigma "});
    if (summary_switch) write(Sum, "(A)", {t});
    // At most 260 points: the global slots end at 300.
    const int N = std::min(P.Inc_Spect, tables::N_Global_Slots - 40);
    for (int i = 1; i <= N; ++i) {
      // The wavelength of point i is kept in the background positions of the pattern under the
      // same index, while its flux is in global slot 40 + i.
      const float wl = P.Background_Position[static_cast<std::size_t>(i)];
      write(Out, "(4F15.5)", {wl, gvalue(40 + i, n), gshift(40 + i), gsigma(40 + i)});
      if (summary_switch) write(Sum, "(3F15.5,/)", {wl, gvalue(40 + i, n), gsigma(40 + i)});
    }
  }

  // Absorption.
  if (P.Abs_Model == 1) {
    write(Out, "(A)", {" => Coefficients for modelling the absorption correction"});
    write(Out, "(A)", {" ->  A, B, C, D coefficients (exponential) "});
    // The four exponential coefficients are listed by value alone, from slots 13 to 16; the two
    // directions then take twelve slots each, 17 to 28 and 29 to 40, ending just before the
    // spectrum slots that start at 41.
    write(Out, "(4F12.5)", {gvalue(13, n), gvalue(14, n), gvalue(15, n), gvalue(16, n)});
    write(Out, "(A)", {" -> Absorption Chebychev coefficients for horizontal variable "});
    three_rows(n, 17, true);
    three_rows(n, 23, true);
    write(Out, "(A)", {" -> Absorption Chebychev coefficients for vertical variable "});
    three_rows(n, 29, true);
    three_rows(n, 35, true);
    write(Out, "(A)", {" "});
  } else if (P.Abs_Model == 2) {
    write(Out, "(A)", {" "});
    write(Out, "(A)", {" -> Absorption Coefficients for pseudo-spherical correction "});
    three_rows(n, 13, false);
  }

  // Detector efficiency.
  if (P.Det_Eff == 1) {
    write(Out, "(A)", {" "});
    write(Out, "(A)", {" -> Detector Efficiency correction coefficients "});
    if (P.Job == 0 || P.Job == 2) write(Out, "(A)", {"    The First coefficient is the synchrotron polarisation: rho "});
    // Slots 1 to 12, below the absorption slots, so the three groups of corrections never share a
    // slot.
    three_rows(n, 1, true);
    three_rows(n, 7, true);
  }
}

void Write_Overall_Main_Listing(int n, int i) {
  // The cap keeps nd inside Domain_Fraction and Domain_Sigma, whose 25 entries run from 1 to 24
  // with entry 0 unused.
  const int nd = std::min(tables::Phase_Tables(i).N_Domains, 24);
  const int nsc = tables::Phase_Line_Tables(i, n).Num_ScaleFact;
  if (nd == 0) {
    const char* fmt = "(/,A,/,6(A,3F16.6,/))";
    // The first block is always printed and a further one as soon as one of its factors is in use:
    // 8 scale factors print 1 to 6 and 7 to 12, the latter with all its six slots.
    for (int g = 0; g < 4; ++g)
      if (g == 0 || nsc > 6 * g) slot_block(Out, fmt, Scale_Titles[g], i, n, &Scale_Slots[static_cast<std::size_t>(6 * g)], 6, true);
  } else {
    // Fractions 1 .. 23 in the slots of scale factors 2 .. 24; the last one
    // is 1 - the sum of the others, its sigma the root of their squares.
    for (int d = 1; d <= 23; ++d) {
      // Scale_Slots counts from 0, so entry d is scale factor d + 1: domain 1 is read from slot 2
      // and domain 5 from slot 12.
      const int slot = Scale_Slots[static_cast<std::size_t>(d)];
      Domain_Fraction[static_cast<std::size_t>(d)] = pvalue(i, slot, n);
      Domain_Sigma[static_cast<std::size_t>(d)] = psigma(slot);
    }
    // Fractions 0.5 and 0.3 with sigmas 0.03 and 0.04 make a third domain of 0.2 with sigma 0.05.
    // Correlations between fractions are not counted. A single domain has an empty sum and gets 1
    // with sigma 0.
    double sum = 0.0, var = 0.0;
    for (int d = 1; d < nd; ++d) {
      sum += Domain_Fraction[static_cast<std::size_t>(d)];
      var += static_cast<double>(Domain_Sigma[static_cast<std::size_t>(d)]) * Domain_Sigma[static_cast<std::size_t>(d)];
    }
    Domain_Fraction[static_cast<std::size_t>(nd)] = static_cast<float>(1.0 - sum);
    Domain_Sigma[static_cast<std::size_t>(nd)] = static_cast<float>(std::sqrt(var));
    write(Out, "(/,A,3F16.6,/)", {" => Scale factor : ", pvalue(i, 1, n), pshift(1), psigma(1)});
    slot_block(Out, "(/,A,/,5(A,3F16.6,/))", " => Domain Fractions ( 1: 5): ", i, n, &Scale_Slots[1], 5, true);
    const char* titles[] = {" => Domain Fractions ( 6:11): ", " => Domain Fractions (12:17): ",
                            " => Domain Fractions (18:23): "};
    // The last domain has its own line below, so a block needs nd above 6g: with 12 domains the
    // block 6 to 11 is printed, 12 to 17 is not, and domain 12 follows alone.
    for (int g = 1; g <= 3; ++g)
      if (nd > 6 * g)
        slot_block(Out, "(/,A,/,6(A,3F16.6,/))", titles[g - 1], i, n, &Scale_Slots[static_cast<std::size_t>(6 * g)], 6,
                   true);
    write(Out, "(A,I2,A,2F16.6,/)", {" => Domain Fraction  ( ", nd, "): ", Domain_Fraction[static_cast<std::size_t>(nd)],
                                    Domain_Sigma[static_cast<std::size_t>(nd)]});
  }
  const int ext[] = {13, 14, 15, 16, 17, 18, 19};
  slot_block(Out, "(/,A,/,7(A,3F16.6,/))", " => Extinction Parameters: ", i, n, ext, 7, true);
  if (tables::Pattern_Tables(n).Uni != 10) {
    write(Out, "(/,A)", {" => Lambda/2 param: "});
    write(Out, "(A,3F16.6)", {"      ", pvalue(i, Lambda2_Slot, n), pshift(Lambda2_Slot), psigma(Lambda2_Slot)});
  }
}

void Write_Overall_Summary_Listing(int n, int i) {
  const int nd = std::min(tables::Phase_Tables(i).N_Domains, 24);
  const int nsc = tables::Phase_Line_Tables(i, n).Num_ScaleFact;
  write(Sum, "(/,A,/,/)", {" ==> OVERALL PARAMETERS:"});
  if (nd == 0) {
    for (int g = 0; g < 4; ++g)
      if (g == 0 || nsc > 6 * g)
        slot_block(Sum, "(/,A,/,6(A,2F16.6,/))", Scale_Titles[g], i, n, &Scale_Slots[static_cast<std::size_t>(6 * g)], 6,
                   false);
  } else {
    write(Sum, "(/,A,2F16.6,/)", {" => Scale factor           : ", pvalue(i, 1, n), psigma(1)});
    // The last domain needs no special case here, since the main listing stored its derived value
    // at index nd along with the others.
    for (int d = 1; d <= nd; ++d)
      write(Sum, "(A,I2,A,2F16.6)", {" => Domain fraction ( ", d, "):  ", Domain_Fraction[static_cast<std::size_t>(d)],
                                     Domain_Sigma[static_cast<std::size_t>(d)]});
  }
  const int ext[] = {13, 14, 15, 16, 17, 18, 19};
  slot_block(Sum, "(/,A,/,7(A,2F16.6,/))", " => Extinction parameters: ", i, n, ext, 7, false);
}

}  // namespace qv::results
