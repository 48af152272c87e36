// Deleting and copying a phase of the editor's model: every per-phase item,
// every entry of the phase in every pattern slot, its records (a space group
// copied with its own operator lists), its text lines, and its atoms in the
// job's one atom sequence travel together. Nph and every other count are
// left to the caller.
// Uses: the tables, item registry and message routine of this folder.
#pragma once

namespace qv::editor_model {

// Phases Phase + 1 to Nph move one slot down in every per-phase item (slot
// Nph keeps its old entries) and the atoms after the phase's move down over
// its atoms (the last slots of the atom tables keep theirs); nothing is
// renumbered. Refused with nothing changed and false returned:
//   Nph 0: " => Error deleting Phase. None phase is defined at the moment!"
//   Phase outside 1 to Nph: " => Error deleting Phase. Phase number out of range!"
//   counts that do not fit the tables: " => Error deleting Phase. Atom counts out of range!"
bool Editor_Delete_Phase(int Phase);

// Phase ip is copied into slot Nph + 1, its atoms into the atom slots after
// the last atom in use (the slots after them receive the atoms that followed
// the phase, as if every source were read before any slot is written).
// Refused with nothing changed and false returned:
//   Nph + 1 > 16: " => Error copying the Phase. You already have the maximum number of phases allowed!"
//   ip outside 1 to Nph: " => Error copying the Phase. Phase number out of range!"
//   too many atoms: " => Error copying the Phase. The maximum number of atoms allowed was superada!"
bool Editor_Copy_Phase(int ip);

}  // namespace qv::editor_model
