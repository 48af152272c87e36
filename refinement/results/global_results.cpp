/*
 * Moves the global slots of one pattern by the shifts of the cycle, corrects values that left
 * their allowed range, lists them and passes the new values on to the pattern tables. The slot
 * values live in the global parameter table, while shifts and sigmas sit in cycle arrays that are
 * cleared and refilled for each pattern. Moving therefore comes first, corrections come before the
 * listing of the same slots, and the archive records follow the corrections. The main and summary
 * switches control the regular listings, not the corrections or the updates of wavelength, ratio
 * and conversion constants.
 */
#include "refinement/results/global_results.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/laue_listings.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/wavelength_rule.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(unit, fmt, items); }

float value(int slot, int n) { return tables::Global_Parameters.Value(slot, n); }
// The cycle arrays have no pattern index: they describe the pattern whose slots moved last, so
// shift and sigma may be paired with value(slot, n) only for that same n.
float shift(int slot) { return Cycle_Results_State.Cycle_Shift[static_cast<std::size_t>(slot)]; }
float sigma(int slot) { return Cycle_Results_State.Cycle_Sigma[static_cast<std::size_t>(slot)]; }

// Title, then value, shift and sigma (main) or value and sigma (summary) of
// slots first..last; an empty title writes the slots alone.
std::vector<Out_Item> slot_items(std::string_view title, int n, int first, int last, bool main) {
  // Slots 14 to 19 with a title give 1 + 6 * 3 = 19 items for the main listing and 1 + 6 * 2 = 13
  // for the summary. The format must match that grouping; when items outnumber its descriptors,
  // its last parenthesised group is used again, which gives one line per slot.
  std::vector<Out_Item> items;
  if (!title.empty()) items.emplace_back(title);
  for (int s = first; s <= last; ++s) {
    items.emplace_back(value(s, n));
    if (main) items.emplace_back(shift(s));
    items.emplace_back(sigma(s));
  }
  return items;
}

void one_slot(int unit, std::string_view fmt, std::string_view text, int n, int slot, bool main) {
  write(unit, fmt, slot_items(text, n, slot, slot, main));
}

// Runs after the slots have moved and before they are listed, so the listing shows the restored
// values. The warnings go to the listing even when the main switch is off.
void microabsorption_fixups(int n) {
  auto& G = tables::Global_Parameters;
  if (G.Value(10, n) > 1.0f) {
    // Subtracting the shift undoes the move of this cycle: a P0 of 1.05 reached by a shift of 0.10
    // returns to 0.95. The stored shift is left as it was, so the listing still prints 0.10 beside
    // the restored value.
    G.Value(10, n) -= shift(10);
    G.Code(10, n) *= 0.5f;
    run_services::Write_Message(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    write(Out, "(/,A,/,A)",
          {" ----> Warning! Microabsorption parameter P0 >1 !",
           "       Program is fixing P0 to previous value (s.d. unreliable)"});
  }
  for (int s = 10; s <= 12; ++s) {
    if (!(G.Value(s, n) < 0.0f)) continue;
    G.Value(s, n) -= shift(s);
    G.Code(s, n) *= 0.5f;
    run_services::Write_Message(" Warning! Some microabsorption parameter < 0");
    run_services::Write_Message(" Program is fixing such parameters to previous values! ");
    write(Out, "(/,A,/,A)",
          {" ----> Warning! Some microabsorption parameter is negative!",
           "    Program is fixing such parameters to previous values (s.d. unreliables)"});
    break;
  }
}

// The background blocks of the polynomial, Debye, Fourier and Chebyshev
// models: the first block with its title, the further six-slot blocks alone.
void six_blocks(int n, std::string_view main_title, std::string_view sum_title, int blocks, bool main, bool sum) {
  if (main) {
    write(Out, "(A,/,(5X,3G12.5))", slot_items(main_title, n, 14, 19, true));
    // Block b starts 6 * b slots after 14: b = 1 covers 20 to 25, b = 2 covers 26 to 31 and b = 3
    // covers 32 to 37.
    for (int b = 1; b < blocks; ++b) write(Out, "(5X,3G12.5)", slot_items("", n, 14 + 6 * b, 19 + 6 * b, true));
  }
  if (sum) {
    write(Sum, "(A,/,(29X,2G12.5))", slot_items(sum_title, n, 14, 19, false));
    for (int b = 1; b < blocks; ++b) write(Sum, "(29X,2G12.5)", slot_items("", n, 14 + 6 * b, 19 + 6 * b, false));
    write(Sum, "(A)", {" "});
  }
}

void debye_block(int n, bool main, bool sum) {
  if (main) {
    std::vector<Out_Item> items{" => Background Debye-Parameters ==>",
                                "     Bc       DBc       SBc           d       Dd        Sd"};
    for (int s = 26; s <= 31; ++s) {
      // Each Bc is paired with the d six slots further on, so the first row holds slots 26 and 32
      // and the last 31 and 37. These follow the polynomial, which for this model takes only slots
      // 14 to 19.
      for (int t : {s, s + 6}) {
        items.emplace_back(value(t, n));
        items.emplace_back(shift(t));
        items.emplace_back(sigma(t));
      }
    }
    write(Out, "(/,A,/,/,A,/,/,(3F10.4,2X,3F10.4))", items);
  }
  if (sum) {
    std::vector<Out_Item> items{" => Background Debye-Parameters ==>", "      Bc        SBc            d       Sd"};
    for (int s = 26; s <= 31; ++s) {
      for (int t : {s, s + 6}) {
        items.emplace_back(value(t, n));
        items.emplace_back(sigma(t));
      }
    }
    write(Sum, "(/,A,/,/,A,/,/,(2F10.4,2X,2F10.4))", items);
    write(Sum, "(A)", {" "});
  }
}

void transforming_block(int n, bool main, bool sum) {
  auto& G = tables::Global_Parameters;
  auto& sg = Cycle_Results_State.Cycle_Sigma;
  // Only a refined coefficient is reset, here when its size passes 0.1; a fixed one keeps whatever
  // value the user gave. This happens before both listings, so they show the zero.
  if (G.Number(16, n) != 0 && std::fabs(G.Value(16, n)) > 0.1f) {
    G.Value(16, n) = 0.0f;
    // The sigma is overwritten as well, so a reset coefficient is listed as 0 with 0.9999 instead
    // of the deviation of the discarded value.
    sg[16] = 0.9999f;
  }
  if (G.Number(17, n) != 0 && std::fabs(G.Value(17, n)) > 3.0f) {
    G.Value(17, n) = 0.0f;
    sg[17] = 0.9999f;
  }
  if (main) write(Out, "(/,A,/,(10X,3F16.6))", slot_items(" => Background transforming coefficients ==>", n, 14, 17, true));
  if (sum) {
    write(Sum, "(/,A,/,/,A,/,/,4(F14.5),/,4(F14.5))",
          {" => Background transforming coefficients  ==>", "         a/Sa          b/Sb          c/Sc          d/Sd ",
           value(14, n), value(15, n), value(16, n), value(17, n), sigma(14), sigma(15), sigma(16), sigma(17)});
    write(Sum, "(A)", {" "});
  }
}

void background(int n, bool main, bool sum) {
  const auto& P = tables::Pattern_Tables(n);
  // The sign is kept apart from the count, and their product selects the model: above 2 it is a
  // number of interpolation points, while zero, one and the negative values below choose a
  // functional form.
  const int nba = P.Nba * P.Background_Sign;
  if (nba > 2 && P.Background_Refined) {
    // Points are stored from slot 14 on, so 10 points end at slot 23. The cap keeps the range
    // inside the slots reserved for the background.
    const int last = 13 + std::min(nba, tables::Max_Background_Points);
    const char* title = " => Background Parameters (linear interpolation)  ==>";
    if (main) write(Out, "(A,/,(5X,3G15.6))", slot_items(title, n, 14, last, true));
    if (sum) write(Sum, "(A,/,(29X,2G15.6))", slot_items(title, n, 14, last, false));
  }
  // Point backgrounds and the transforming model fall to the default here, since they are listed
  // before and after the switch.
  switch (nba) {
    case 0:
      six_blocks(n, " => Background Polynomial Parameters ==>", " => Background Polynomial Parameters ==>", 1, main,
                 sum);
      break;
    case -3:
      six_blocks(n, " => Background Polynomial Parameters ==>", " => Background Polynomial Parameters ==>", 2, main,
                 sum);
      break;
    case -1:
      six_blocks(n, " => Background Polynomial Parameters ==>", " => Background Polynomial Parameters ==>", 1, main,
                 sum);
      debye_block(n, main, sum);
      break;
    case -4:
      six_blocks(n, " =>  Cosine Fourier Background Parameters ==>", " => Cosine Fourier Background Parameters ==>", 3,
                 main, sum);
      break;
    case -5:
      six_blocks(n, " =>  Chebychev Polynomials Background Parameters ==>",
                 " => Chebychev Polynomials Background Parameters ==>", 4, main, sum);
      break;
    default:
      break;
  }
  if ((P.MORE & 2) != 0) {
    // User profiles come on top of any background model and have their own slots from 291, so a
    // count of 3 lists 291 to 293. With a count of 0 the range is empty and only the title is
    // written.
    const int count = std::clamp(P.Background_Profile_Count, 0, tables::Max_Background_Profiles);
    const char* title = " => Additional background coefficients (linear combination of user-given profiles)";
    if (main) write(Out, "(A,/,(5X,3F15.6))", slot_items(title, n, 291, 290 + count, true));
    if (sum) write(Sum, "(A,/,(29X,2F15.6))", slot_items(title, n, 291, 290 + count, false));
  }
  if (nba == 1) transforming_block(n, main, sum);
}

// Slots 2 and 3 mean different things according to Uni, which decides the titles and number
// formats. Only the time-of-flight and energy branches also write totals back to the pattern.
void conversion_constants(int n, bool main, bool sum) {
  auto& P = tables::Pattern_Tables(n);
  const auto& irf = tables::IRF_Tables(n);
  if (P.Uni == 1) {
    const char* t1 = " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):";
    const char* t2 = " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):";
    if (main) {
      one_slot(Out, "(/,A,3F10.2)", t1, n, 2, true);
      one_slot(Out, "(A,3F10.2)", t2, n, 3, true);
    }
    if (sum) {
      one_slot(Sum, "(/,A,2F10.2)", t1, n, 2, false);
      one_slot(Sum, "(A,2F10.2)", t2, n, 3, false);
    }
    // The totals add the refined value to the constant of the resolution table: 5.0 in slot 2 with
    // a Dtt1_i of 7476.0 gives 7481.0. They are set whether or not anything is listed, and again
    // on each call, so they follow the moved slots.
    P.Total_Dtt1 = P.Dtt1eff = value(2, n) + irf.Dtt1_i;
    P.Total_Dtt2 = P.Dtt2eff = value(3, n) + irf.Dtt2_i;
    if (P.Npr == 10) {
      static constexpr const char* texts[5] = {
          " => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
          " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
          " => T.O.F.- Width of cross-over in  dsp :"};
      for (int k = 0; k < 5; ++k) {
        if (main) one_slot(Out, "(A,3F10.4)", texts[k], n, 4 + k, true);
      }
      for (int k = 0; k < 5; ++k) {
        if (sum) one_slot(Sum, "(A,2F10.4)", texts[k], n, 4 + k, false);
      }
      // Only the Npr 10 profile has thermal constants; for other profiles these two totals are
      // left untouched.
      P.Total_Dtt1t = value(5, n) + irf.Dtt1t_i;
      P.Total_Dtt2t = value(6, n) + irf.Dtt2t_i;
    }
  } else if (P.Uni == 2) {
    const char* t1 = " => Energy-StE1 (       Eo=StE1*s       ):";
    const char* t2 = " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):";
    if (main) {
      one_slot(Out, "(/,A,3F12.5)", t1, n, 2, true);
      one_slot(Out, "(A,3F12.5)", t2, n, 3, true);
    }
    if (sum) {
      one_slot(Sum, "(/,A,2F12.5)", t1, n, 2, false);
      one_slot(Sum, "(A,2F12.5)", t2, n, 3, false);
    }
    P.Total_Dtt1 = P.Dtt1eff = value(2, n) + irf.Dtt1_i;
    P.Total_Dtt2 = P.Dtt2eff = value(3, n) + irf.Dtt2_i;
  } else {
    const char* t1 = P.Job_Ilo_Switch ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ";
    const char* t2 = " => Sin(2theta)-shift parameter : ";
    if (main) {
      one_slot(Out, "(/,A,3F8.4)", t1, n, 2, true);
      one_slot(Out, "(A,3F8.4)", t2, n, 3, true);
    }
    if (sum) {
      one_slot(Sum, "(A,2F8.4)", t1, n, 2, false);
      one_slot(Sum, "(A,2F8.4)", t2, n, 3, false);
    }
  }
}

}  // namespace

// Expects the cycle results to be ready for pattern n. The order matters: slots move, the
// wavelength and ratio follow them, corrections are made, then the listings and records are
// written.
void Update_Global_Parameters(int n) {
  const auto& S = Cycle_Results_State;
  const auto& J = tables::Job_Controls;
  auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  // Clearing from index 0 to N_Global_Slots keeps shifts and sigmas of a previously handled
  // pattern from being listed under this one.
  std::fill(Cycle_Results_State.Cycle_Shift.begin(), Cycle_Results_State.Cycle_Shift.begin() + tables::N_Global_Slots + 1, 0.0f);
  std::fill(Cycle_Results_State.Cycle_Sigma.begin(), Cycle_Results_State.Cycle_Sigma.begin() + tables::N_Global_Slots + 1, 0.0f);
  for (int s = 1; s <= tables::N_Global_Slots; ++s) Move_Global_Slot(s, n);

  const bool main = S.Main_Switch, sum = S.Summary_Switch;
  if (main) write(Out, "(/,A,I3,/)", {" ==> GLOBAL PARAMETERS FOR PATTERN#", n});
  if (sum) write(Sum, "(/,A,I3,/)", {" ==> GLOBAL PARAMETERS FOR PATTERN#", n});
  // Laue patterns have their own listing and leave here, after their slots have moved but before
  // any wavelength, background or conversion step.
  if (P.Uni == 10) {
    Write_Laue_Global_Parameters(n, main, sum);
    return;
  }
  const bool lambda_refined = G.Number(9, n) != 0;
  const bool ratio_refined = G.Number(13, n) != 0;
  if (lambda_refined) tables::Set_Refined_Wavelength(P, G.Value(9, n));
  // A refined ratio that is zero or negative is still listed, but the pattern keeps its previous
  // Ratio.
  if (ratio_refined && G.Value(13, n) > 0.0f) P.Ratio = G.Value(13, n);

  if (main) {
    write(Out, "(/,\" => Zero-point: \",3F10.4)", slot_items("", n, 1, 1, true));
    if (lambda_refined) one_slot(Out, "(A,3F10.6)", " => Refined wavelength: ", n, 9, true);
    if (ratio_refined) one_slot(Out, "(A,3F10.6)", " => Refined ratio(Lamba2/Lambda1): ", n, 13, true);
  }
  const bool micro = (P.MORE & 1) != 0;
  if (micro) {
    // Done whatever the switches are, and ahead of both listings and the records below.
    microabsorption_fixups(n);
    if (main) {
      write(Out, "(/,A,/,3(1X,3F12.5,/))", slot_items(" => Microabsorption parameters ==> ", n, 10, 12, true));
    }
  }
  if (sum) {
    write(Sum, "(/,\" => Zero-point: \",2F10.4)", slot_items("", n, 1, 1, false));
    if (lambda_refined) one_slot(Sum, "(A,2F10.6)", " => Refined wavelength: ", n, 9, false);
    if (ratio_refined) one_slot(Sum, "(A,2F10.6)", " => Refined ratio(Lamba2/Lambda1): ", n, 13, false);
    if (micro) {
      write(Sum, "(/,A,/,3(29X,2F12.5,/))", slot_items(" => Microabsorption parameters ==> ", n, 10, 12, false));
    }
    if (J.Rpa > 0) Write_Global_Records(n);
  }
  background(n, main, sum);
  // Has to follow background(), which may have reset transforming coefficients 16 and 17.
  if (sum && J.Rpa > 0) Write_Background_Records(n);
  conversion_constants(n, main, sum);
}

}  // namespace qv::results
