// The atoms dialogs of magnetic phases described atom by atom: dialog 178
// for |Jbt| 1 (the real and imaginary components of the Fourier
// coefficient, Cartesian for Jbt 1, spherical for Jbt -1, with the magnetic
// phase and three betas, or with Isy -2 up to nine basis-function
// coefficients), and dialog 183 for |Jbt| 5 (moment, angle and phase with
// the cone axis).
// Uses: the shared grid rules of this folder, the refinement-code cells,
// the editor's model, the help pages.
#pragma once

namespace qv::editor_atom_dialogs {

// Both modal; they return after OK or Cancel.
void Edit_Atoms_Magnetic(int phase);
void Edit_Atoms_Coefficients(int phase);

}  // namespace qv::editor_atom_dialogs
