// The atoms dialog of nuclear phases (dialog 174): positions, Biso and
// occupancy with their refine boxes, the thermal-factor choice of each atom,
// the betas or the fourteen form-factor parameters, and the spherical- or
// cubic-harmonic records of the atoms of species "SASH".
// Uses: the shared grid rules of this folder, the refinement-code cells,
// the editor's model, the help pages.
//
// The SASH record of an atom is the one its Spc names (the control-file
// reader numbers them through all phases in file order), so the dialog
// shows and writes the records of its own phase's atoms; an atom made a
// SASH atom here takes the next free record.
#pragma once

namespace qv::editor_atom_dialogs {

// Fills grids 1353, 1354 and 1355 of the loaded dialog 174 from the phase's
// atoms (the first of them atom offset + 1 of the job) and gives the
// numbers of anisotropic, form-factor and SASH atoms shown.
void Put_Nuclear_Atom_Grids(int phase, int offset, int& n_aniso, int& n_formfactor, int& n_sash);

// The dialog, modal; returns after OK or Cancel.
void Edit_Atoms_Nuclear(int phase);

}  // namespace qv::editor_atom_dialogs
