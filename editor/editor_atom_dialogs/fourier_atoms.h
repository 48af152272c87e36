// The atoms dialogs of phases whose moments are Fourier components: dialog
// 189 for |Jbt| 15 (with the dependent propagation vectors of each atom)
// and dialog 185 for |Jbt| 10 (with species and form-factor parameters).
// Both show an atoms grid of 16 columns with the atom's kind (N_t 0 to 5),
// a moment grid with a row per magnetic atom and a thermal-factor grid with
// a row per anisotropic (and, in dialog 185, form-factor) atom.
// Uses: the shared grid rules of this folder, the refinement-code cells,
// the editor's model, the help pages.
//
// The rows of the moment, thermal-factor and dependent-vector grids follow
// their atoms while the kinds and counts change: a row keeps what it held
// for its atom, and a row new to an atom shows the atom's values from the
// model (empty for an atom added in the dialog).
#pragma once

namespace qv::editor_atom_dialogs {

// Both modal; they return after OK or Cancel.
void Edit_Atoms_Moments_Cartesian(int phase);
void Edit_Atoms_Moments_Spherical(int phase);

}  // namespace qv::editor_atom_dialogs
