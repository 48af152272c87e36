// The Phases dialog: walking through the job's phases, adding and deleting
// them, the name, kind (Jbt) and weight coefficient (ATZ) of the phase on
// display, and its Symmetry and Pattern Contribution dialogs.
// Uses: the editor's model (phases deleted and slots reset), the kit, the
// help pages and the symmetry and contribution dialogs.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

// The kinds of list 1270, by position: Jbt 0, 1, -1, 2, -2, 3, -3, 4, 5, 10,
// -10, 15, -15 and, at 14, the symmetry-mode phases (6). 0 for a kind the
// list does not hold.
int Kind_Position(int jbt);
int Kind_Of_Position(int position);

// Dialog 101. Add and Delete change the model at once (Add gives the new
// phase the defaults of a fresh slot, with no atoms and every codeword 0,
// and does nothing with 16 phases); OK writes the name, kind and
// coefficient of the phase on display only. A stored kind that the list
// does not hold is kept unless the user picks one. With one phase and one
// pattern phase 1 contributes to pattern 1.
void Edit_Phases();

}  // namespace qv::editor_pattern_phase_dialogs
