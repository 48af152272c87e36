// The atoms dialog of phases described by symmetry modes (|Jbt| 6, dialog
// 115): the atoms part of the nuclear dialog under other numbers (without
// special form factors), the polarisation vectors and the mode amplitudes
// with their refine boxes and output flags.
// Uses: the atoms part shared with the nuclear dialog, the refinement-code
// cells, the editor's model.
//
// The vector and mode grids are filled whatever the number of atoms and
// have as many rows as their spinners say. An amplitude is refined as
// further parameter j of the phase: its value and codeword stand in slot
// 97 + j of the phase's entries for pattern 1 (and in the amplitude table).
// The vector table keeps room for the largest count of any phase, with
// every phase's vectors.
#pragma once

namespace qv::editor_atom_dialogs {

// Fills grids 1028, 1064, 1065, 1066 and the spinners of the loaded dialog
// 115 and gives the numbers of anisotropic and form-factor atoms shown.
void Put_Mode_Atom_Grids(int phase, int offset, int& n_aniso, int& n_formfactor);

// Modal; returns after OK or Cancel.
void Edit_Atoms_Symmetry_Modes(int phase);

}  // namespace qv::editor_atom_dialogs
