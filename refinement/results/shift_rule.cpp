/*
 * Turns VX and the diagonal of RJAC into new parameter values, shifts and sigmas, one slot at a
 * time. Start_Cycle_Results must open each call, since the first-use flags and moved marks persist
 * between calls. The atom and global entries look up the slot, and Apply_Shift_Rule moves it and
 * then records it. Both leave their result in the same Cycle_Shift and Cycle_Sigma, which the next
 * atom or pattern overwrites.
 */
#include "refinement/results/shift_rule.h"

#include <algorithm>
#include <cmath>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"

namespace qv::results {
namespace {

// Slots count from 1, so each atom takes N_Atom_Slots + 1 elements, as in the sizing of the
// state's vectors. With 64 slots, atom 2 slot 3 lies at 2 x 65 + 3 = 133.
std::size_t atom_at(int atom, int slot) {
  return static_cast<std::size_t>(atom) * (tables::N_Atom_Slots + 1) + static_cast<std::size_t>(slot);
}

bool within(int k) {
  const auto& R = dimensions::Refinement_Arrays;
  return k >= 1 && R.VX.allocated() && k <= R.VX.extent(1) && R.RJAC.allocated() && k <= R.RJAC.extent(1) &&
         k <= R.RJAC.extent(2);
}

void report_not_finite(int k) {
  auto& S = Cycle_Results_State;
  // Set before the search for k, so a repeated parameter still marks the call failed although its
  // message is not written again.
  tables::Cycle_Results_Failed = true;
  if (std::find(S.reported.begin(), S.reported.end(), k) != S.reported.end()) return;
  S.reported.push_back(k);
  const auto& R = dimensions::Refinement_Arrays;
  std::string_view name = R.NAMPAR.allocated() && k <= R.NAMPAR.extent(1) ? R.NAMPAR(k).trimmed() : "";
  run_services::Write_Message_Int(std::string(" Non-finite shift or sigma, parameter left unchanged: ") +
                                      std::string(name) + " no.",
                                  k, 0.0f, 1);
}

}  // namespace

void Start_Cycle_Results() {
  auto& S = Cycle_Results_State;
  S.First_Use_Flags.fill(false);
  S.Limit_Count = 0;
  std::fill(S.atom_moved.begin(), S.atom_moved.end(), std::uint8_t{0});
  S.reported.clear();
  tables::Cycle_Results_Failed = false;
}

Slot_Move Move_Slot(float& value, float multiplier, int k, float relaxation) {
  Slot_Move m;
  if (k == 0 || !within(k)) return m;
  const auto& R = dimensions::Refinement_Arrays;
  const float vx = R.VX(k);
  const float diag = R.RJAC(k, k);
  if (!std::isfinite(vx) || !std::isfinite(diag)) {
    report_not_finite(k);
    return m;
  }
  // The relaxation scales the shift but not the sigma: multiplier 0.5, diagonal 0.0004, VX 0.02
  // and relaxation 0.8 give sigma 0.01 and shift 0.008.
  m.sigma = std::fabs(multiplier * std::sqrt(std::fabs(diag)));
  m.shift = relaxation * multiplier * vx;
  const auto& J = tables::Job_Controls;
  if (J.Nre != 0 && k <= J.Number_Of_Refined_Parameters) {
    structure_exports::Apply_Shift_With_Limits(value, m.shift, multiplier, k, Cycle_Results_State.Limit_Count);
    m.limited = true;
  } else {
    value = value + m.shift;
  }
  m.moved = true;
  return m;
}

void Record_First_Use(int k, float multiplier, float value, const Slot_Move& move) {
  if (!move.moved || k < 1 || k > N_Flags) return;
  auto& S = Cycle_Results_State;
  // A slot with a zero or negative multiplier leaves the flag clear for the next slot sharing k:
  // with multipliers -1, 1 and 0.5 in that order, the second one records.
  if (S.First_Use_Flags[static_cast<std::size_t>(k)] || !(multiplier > 0.0f)) return;
  auto& R = dimensions::Refinement_Arrays;
  if (!R.VALX.allocated() || k > R.VALX.extent(1) - 1 + R.VALX.lower() || !R.SVALX.allocated() ||
      !R.DVX.allocated() || k > R.DVX.extent(1))
    return;
  S.First_Use_Flags[static_cast<std::size_t>(k)] = true;
  R.VALX(k) = value;
  R.SVALX(k) = move.sigma;
  R.DVX(k) = move.shift;
}

Slot_Move Apply_Shift_Rule(float& value, float multiplier, int k, float relaxation) {
  const Slot_Move m = Move_Slot(value, multiplier, k, relaxation);
  Record_First_Use(k, multiplier, value, m);
  return m;
}

Slot_Move Move_Atom_Slot(int atom, int slot, float relaxation) {
  auto& S = Cycle_Results_State;
  const std::size_t at = atom_at(atom, slot);
  Slot_Move m;
  // A repeat replays only shift and sigma; its relaxation is ignored and moved and limited come
  // back false. The mark is also set for a slot that is not refined, which then replays zeros.
  if (S.atom_moved[at] != 0) {
    m.shift = S.atom_shift[at];
    m.sigma = S.atom_sigma[at];
  } else {
    auto& a = tables::Atom_Tables(atom);
    const auto s = static_cast<std::size_t>(slot);
    m = Apply_Shift_Rule(a.Value[s], a.Code[s], a.Number[s], relaxation);
    S.atom_moved[at] = 1;
    S.atom_shift[at] = m.shift;
    S.atom_sigma[at] = m.sigma;
  }
  S.Cycle_Shift[static_cast<std::size_t>(slot)] = m.shift;
  S.Cycle_Sigma[static_cast<std::size_t>(slot)] = m.sigma;
  return m;
}

Slot_Move Move_Global_Slot(int slot, int n) {
  auto& G = tables::Global_Parameters;
  // No moved mark guards the global slots, so a second call for the same slot in one cycle shifts
  // the value again.
  const Slot_Move m = Apply_Shift_Rule(G.Value(slot, n), G.Code(slot, n), G.Number(slot, n), tables::Job_Controls.R_gl);
  auto& S = Cycle_Results_State;
  S.Cycle_Shift[static_cast<std::size_t>(slot)] = m.shift;
  S.Cycle_Sigma[static_cast<std::size_t>(slot)] = m.sigma;
  return m;
}

}  // namespace qv::results
