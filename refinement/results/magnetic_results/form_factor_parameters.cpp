/*
 * Moves the form-factor slots of a phase's atoms and lists them atom by atom. The moves of an atom
 * leave shift and sigma in the per-slot arrays of Cycle_Results_State, which the listing helpers
 * read and the next atom overwrites, so each atom is moved and listed before the next one. A
 * second copy, kept by atom and slot with a moved mark, lets a slot that another step already
 * moved be listed without moving it again.
 */
#include "refinement/results/magnetic_results/form_factor_parameters.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_results {
namespace {

using namespace results;

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;
constexpr float Crazy_Shift = 10.0f;

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(unit, fmt, items); }

// Slot `slot` of atom `atom` by the shift rule with R_an and the guard
// against a shift above 10 in magnitude; once per call of the cycle results.
void move_guarded(int atom, int slot) {
  auto& S = Cycle_Results_State;
  // Each atom takes N_Atom_Slots + 1 entries because slots count from 1. move_slot in
  // magnetic_parameters.cpp uses the same index, so the two steps see each other's marks.
  const std::size_t at = static_cast<std::size_t>(atom) * (tables::N_Atom_Slots + 1) + static_cast<std::size_t>(slot);
  const auto s = static_cast<std::size_t>(slot);
  if (S.atom_moved[at] != 0) {
    S.Cycle_Shift[s] = S.atom_shift[at];
    S.Cycle_Sigma[s] = S.atom_sigma[at];
    return;
  }
  auto& a = tables::Atom_Tables(atom);
  const int k = a.Number[s];
  const float m = a.Code[s];
  const auto& R = dimensions::Refinement_Arrays;
  const auto& J = tables::Job_Controls;
  Slot_Move mv;
  // The order of the tests matters: VX and RJAC are read only once k is known to lie inside them.
  // Whatever fails here is left to the shift rule.
  const bool known = k >= 1 && R.VX.allocated() && k <= R.VX.extent(1) && R.RJAC.allocated() &&
                     k <= R.RJAC.extent(1) && std::isfinite(R.VX(k)) && std::isfinite(R.RJAC(k, k));
  // With R_an 0.5 and multiplier 1, an entry of 24 in VX means a shift of 12 and is dropped, while
  // 18 means 9 and goes through.
  if (known && std::fabs(J.R_an * m * R.VX(k)) > Crazy_Shift) {
    run_services::Write_Message(" Warning! A form-factor parameter is undergoing a crazy variation!");
    run_services::Write_Message(" Program is fixing such parameter to its previous value! ");
    write(Out, "(/,A,/,A)",
          {" ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
           "       Program is fixing such parameter to its previous value (s.d. unreliable)"});
    // The value is still passed to the limits, with a shift of 0, and only for a number among the
    // refined parameters.
    if (J.Nre != 0 && k <= J.Number_Of_Refined_Parameters)
      structure_exports::Apply_Shift_With_Limits(a.Value[s], 0.0f, m, k, S.Limit_Count);
    // mv keeps its initial shift and sigma, which are then stored and listed for the dropped move.
    mv.moved = true;
    Record_First_Use(k, m, a.Value[s], mv);
  } else {
    mv = Apply_Shift_Rule(a.Value[s], m, k, J.R_an);
  }
  S.atom_moved[at] = 1;
  S.atom_shift[at] = mv.shift;
  S.atom_sigma[at] = mv.sigma;
  S.Cycle_Shift[s] = mv.shift;
  S.Cycle_Sigma[s] = mv.sigma;
}

// Value, shift and sigma of slots first..last.
std::vector<Out_Item> triples(const tables::Atom_Entry& a, int first, int last) {
  const auto& S = Cycle_Results_State;
  std::vector<Out_Item> items{a.Label};
  for (int s = first; s <= last; ++s) {
    const auto j = static_cast<std::size_t>(s);
    items.emplace_back(a.Value[j]);
    items.emplace_back(S.Cycle_Shift[j]);
    items.emplace_back(S.Cycle_Sigma[j]);
  }
  return items;
}

// Values then sigmas of each run of slots.
void values_and_sigmas(std::vector<Out_Item>& items, const tables::Atom_Entry& a, int first, int last) {
  // Seven slots fill one line of values and one of sigmas, in the order of the summary headings f1
  // to f7 and sf1 to sf7.
  const auto& S = Cycle_Results_State;
  for (int s = first; s <= last; ++s) items.emplace_back(a.Value[static_cast<std::size_t>(s)]);
  for (int s = first; s <= last; ++s) items.emplace_back(S.Cycle_Sigma[static_cast<std::size_t>(s)]);
}

}  // namespace

void Update_Form_Factor_Parameters(int p, int offset, bool main_switch, bool summary_switch) {
  if (p < 1 || p > tables::Max_Phases) return;
  const auto& ph = tables::Phase_Tables(p);
  auto& S = Cycle_Results_State;
  if (main_switch) {
    write(Out, "(/,1X,A,/)", {"=>", "Form-Factor Parameters and ADPs:"});
    write(Out, "(/,1X,A)", {"Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4.."});
    write(Out, "(/,1X,A,/)", {"Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23"});
  }
  if (summary_switch) {
    write(Sum, "(/,1X,A,A,/)", {"=>", "Form-Factor Parameters and ADPs:"});
    for (const char* line : {"Atom        f1        f2        f3        f4        f5        f6        f7",
                             "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
                             "            f8        f9       f10       f11       f12       f13       f14",
                             "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
                             "         bet11     bet22     bet33     bet12     bet13     bet23",
                             "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
      write(Sum, "(A)", {line});
  }
  // The atoms of a phase stand together after offset; a negative Nat counts as none and the end is
  // held inside the atom table.
  const int end = std::min(offset + std::max(ph.Nat, 0), tables::Max_Atoms);
  for (int atom = offset + 1; atom <= end; ++atom) {
    const auto& a = tables::Atom_Tables(atom);
    if (ph.Jbt == 4 && a.N_t != 4 && a.N_t != 5) continue;
    for (int s = 13; s <= 64; ++s) move_guarded(atom, s);
    if (main_switch) write(Out, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", triples(a, 13, 32));
    if (summary_switch) {
      std::vector<Out_Item> items{a.Label};
      values_and_sigmas(items, a, 19, 25);
      values_and_sigmas(items, a, 26, 32);
      write(Sum, "(1X,A,7(1X,F9.5),/,3(7X,7(1X,F9.5),/))", items);
    }
    // The first four characters decide, so whatever follows them in Typ makes no difference.
    const std::string_view model = a.Typ.view().substr(0, 4);
    const bool dipole = model == "DIPO" || model == "DISP" || model == "QUAD" || model == "HXAP";
    const bool mult = model == "MULT";
    float moment = 0.0f, sigma = 0.0f;
    if (dipole) {
      moment = a.Value[19];
      sigma = S.Cycle_Sigma[19];
    } else if (mult) {
      moment = a.Value[19] + a.Value[21];
      // The sigmas are added, not combined as a root of squares: 0.02 and 0.03 give 0.05.
      sigma = S.Cycle_Sigma[19] + S.Cycle_Sigma[21];
      if (main_switch) {
        std::vector<Out_Item> items = triples(a, 33, 50);
        // The label went out with the first block of this atom, and these lines start with blanks
        // only.
        items.erase(items.begin());
        write(Out, "(9(5X,6F12.6,/))", items);
      }
      if (summary_switch) {
        std::vector<Out_Item> items;
        values_and_sigmas(items, a, 33, 39);
        values_and_sigmas(items, a, 40, 46);
        values_and_sigmas(items, a, 47, 50);
        write(Sum, "(4(5X,7(1X,F9.5),/),2(5X,4(1X,F9.5),/))", items);
      }
    }
    if (a.N_t == 5) {
      if (main_switch) write(Out, "(1X,A,6F12.6,/,6(7X,6F12.6,/))", triples(a, 13, 18));
      if (summary_switch) {
        std::vector<Out_Item> items{a.Label};
        values_and_sigmas(items, a, 13, 18);
        write(Sum, "(1X,A,6(1X,F9.5),/,3(5X,6(1X,F9.5),/))", items);
      }
    }
    // For other models moment and sigma are still 0, and no moment line is written.
    if (dipole || mult) {
      const std::vector<Out_Item> items{"Magnetic Moment: ", moment, " (+/- ", sigma, ") Bohr magnetons"};
      if (main_switch) write(Out, "(8X,A,F10.4,A,F10.4,A,/)", items);
      if (summary_switch) write(Sum, "(8X,A,F10.4,A,F10.4,A,/)", items);
    }
  }
}

}  // namespace qv::magnetic_results
