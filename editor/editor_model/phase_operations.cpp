#include "editor/editor_model/phase_operations.h"

#include <algorithm>

#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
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
  Move_Slots(Slot_Kind::Phase, Phase, Phase + 1, moved);
  if (last > first) Move_Slots(Slot_Kind::Atom, first + 1, last + 1, Max_Atoms - last);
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
  Move_Slots(Slot_Kind::Phase, n, ip, 1);
  if (in_use < Max_Atoms) Move_Slots(Slot_Kind::Atom, in_use + 1, first + 1, Max_Atoms - in_use);
  return true;
}

}  // namespace qv::editor_model
