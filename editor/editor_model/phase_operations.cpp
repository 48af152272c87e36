#include "editor/editor_model/phase_operations.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"

namespace qv::editor_model {

namespace {
// The sum of Nat over phases 1 to k, or -1 when a count does not fit the
// atom table.
int atoms_before_and_with(int k) {
  int sum = 0;
  for (int j = 1; j <= k; ++j) {
    const int nat = Phase_Tables.Nat(j);
    if (nat < 0 || nat > Max_Atoms - sum) return -1;
    sum += nat;
  }
  return sum;
}
// The special reflections of phase p in pattern n sit at the phase's slots
// Spec_Slot_Base + 5 (before + k) - 4 to + 0 (k = 1 .. Nsp_Ref), where
// `before` counts those of the phases ahead of p in that pattern: a phase
// that changes its place moves them. -1 when a count is not one of a
// block the slots can hold.
long special_before(int p, int n) {
  long before = 0;
  for (int q = 1; q < p; ++q) {
    const int c = Phase_Pattern_Tables.Nsp_Ref(q, n);
    if (c < 0) continue;
    if (c > N_Phase_Slots / 5) return -1;
    before += c;
  }
  return before;
}

// Whether phase p's block in pattern n with `before` ahead of it ends inside
// the slots.
bool special_block_fits(int p, int n, long before) {
  const int c = Phase_Pattern_Tables.Nsp_Ref(p, n);
  if (c <= 0) return true;
  if (before < 0 || c > N_Phase_Slots / 5) return false;
  return static_cast<long>(Phase_Tables.Spec_Slot_Base(p)) + 5L * (before + c) < Chiral_Fraction_Slot;
}

// Moves the values, codes and numbers of phase p's special reflections in
// pattern n from the place `from` reflections ahead gave them to the place
// `to` ahead gives them, clearing the slots left behind.
void move_special_block(int p, int n, long from, long to) {
  const int c = Phase_Pattern_Tables.Nsp_Ref(p, n);
  if (c <= 0 || from == to || from < 0 || to < 0) return;
  if (!special_block_fits(p, n, from) || !special_block_fits(p, n, to)) return;
  auto& t = Phase_Pattern_Tables;
  const long base = Phase_Tables.Spec_Slot_Base(p);
  const long lo = base + 5 * from - 4 + 5, size = 5L * c;  // first slot of the block and its length
  const long dst = base + 5 * to - 4 + 5;
  auto move = [&](long i) {
    const int a = static_cast<int>(lo + i), b = static_cast<int>(dst + i);
    t.Phase_Param_Value(p, b, n) = t.Phase_Param_Value(p, a, n);
    t.Phase_Param_Code(p, b, n) = t.Phase_Param_Code(p, a, n);
    t.Phase_Param_Number(p, b, n) = t.Phase_Param_Number(p, a, n);
  };
  if (dst < lo)
    for (long i = 0; i < size; ++i) move(i);
  else
    for (long i = size - 1; i >= 0; --i) move(i);
  for (long i = 0; i < size; ++i) {
    const long slot = lo + i;
    if (slot >= dst && slot < dst + size) continue;
    t.Phase_Param_Value(p, static_cast<int>(slot), n) = 0.0f;
    t.Phase_Param_Code(p, static_cast<int>(slot), n) = 0.0f;
    t.Phase_Param_Number(p, static_cast<int>(slot), n) = 0;
  }
}

}  // namespace

bool Editor_Delete_Phase(int Phase) {
  const int nph = Job_Controls.Nph;
  if (nph == 0) {
    Editor_Write_Message(" => Error deleting Phase. None phase is defined at the moment!");
    return false;
  }
  if (Phase < 1 || Phase > nph || Phase > Max_Phases) {
    Editor_Write_Message(" => Error deleting Phase. Phase number out of range!");
    return false;
  }
  // Both sums before anything moves: Nat itself moves.
  const int first = atoms_before_and_with(Phase - 1);
  const int last = atoms_before_and_with(Phase);
  if (first < 0 || last < 0) {
    Editor_Write_Message(" => Error deleting Phase. Atom counts out of range!");
    return false;
  }
  const int moved = std::min(nph, Max_Phases) - Phase;
  // Where the special reflections of the phases behind it sit now.
  std::vector<std::array<long, Max_Patterns + 1>> before(static_cast<std::size_t>(moved) + 1);
  for (int q = Phase + 1; q <= Phase + moved; ++q)
    for (int n = 1; n <= Max_Patterns; ++n) before[static_cast<std::size_t>(q - Phase)][n] = special_before(q, n);
  Move_Slots(Slot_Kind::Phase, Phase, Phase + 1, moved);
  if (last > first) Move_Slots(Slot_Kind::Atom, first + 1, last + 1, Max_Atoms - last);
  for (int q = Phase; q < Phase + moved; ++q)
    for (int n = 1; n <= Max_Patterns; ++n)
      move_special_block(q, n, before[static_cast<std::size_t>(q - Phase + 1)][n], special_before(q, n));
  return true;
}

bool Editor_Copy_Phase(int ip) {
  const int nph = Job_Controls.Nph;
  if (nph + 1 > Max_Phases) {
    Editor_Write_Message(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  if (ip < 1 || ip > nph) {
    Editor_Write_Message(" => Error copying the Phase. Phase number out of range!");
    return false;
  }
  const int in_use = atoms_before_and_with(nph);
  const int first = atoms_before_and_with(ip - 1);
  if (in_use < 0 || in_use + Phase_Tables.Nat(ip) > Max_Atoms) {
    Editor_Write_Message(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  const int n = nph + 1;
  // The copy comes last: its special reflections go behind those of every
  // phase.
  std::array<long, Max_Patterns + 1> from{}, to{};
  for (int q = 1; q <= Max_Patterns; ++q) {
    from[q] = special_before(ip, q);
    to[q] = special_before(n, q);
    if (from[q] >= 0 && to[q] >= 0 && !special_block_fits(ip, q, to[q])) {
      Editor_Write_Message(" => Error copying the Phase. Its special reflections do not fit the parameter slots!");
      return false;
    }
  }
  Move_Slots(Slot_Kind::Phase, n, ip, 1);
  if (in_use < Max_Atoms) Move_Slots(Slot_Kind::Atom, in_use + 1, first + 1, Max_Atoms - in_use);
  for (int q = 1; q <= Max_Patterns; ++q) move_special_block(n, q, from[q], to[q]);
  return true;
}

}  // namespace qv::editor_model
