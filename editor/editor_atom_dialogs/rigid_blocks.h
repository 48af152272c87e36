// The atoms dialog of phases of free atoms and rigid blocks (|Jbt| 4,
// dialog 167): free atoms, one row per block (its origin and orientation)
// and one row per block atom (its internal coordinates), the phase's atoms
// rebuilt from them on OK, free atoms first and then each block's atoms
// named after the block.
// Uses: the shared grid rules of this folder, the refinement-code cells,
// the editor's model, the help pages.
//
// The labels say what an atom is: a label whose second (or else third)
// character starts a number gives that number, 0 otherwise. Number 0 is a
// free atom, 1 starts a block named by the label's part before its first
// "1", a higher number is the next atom of the block started last (a
// phase where such an atom comes before any block start is refused). OK
// moves each atom's other items with it to its new place; an atom new in
// the dialog starts from zero. In the Z-matrix layout the Biso and
// occupancy of block atoms are not read (the connectivity columns N1 to N3
// take their place and have no place in the model).
#pragma once
#include <string_view>

namespace qv::editor_atom_dialogs {

// The number a label gives by the convention above.
int Rigid_Block_Number(std::string_view label);

// Modal; returns after OK or Cancel (or at once, with the error box, for a
// phase whose labels break the convention).
void Edit_Atoms_Rigid_Blocks(int phase);

}  // namespace qv::editor_atom_dialogs
