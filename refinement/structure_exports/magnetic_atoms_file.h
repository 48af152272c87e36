// The magnetic-atoms file of a phase (code + phase number + ".atm"): the
// cell, the group and, for magnetic phases, the propagation vectors, then
// every atom expanded by the phase's operators into its distinct images, in
// one of three forms: positions (non-magnetic phases), the control file's
// magnetic atom lines with the turned Fourier coefficients and phases, or
// ATOM / MK_P lines (Jdi -1).
// Uses: the run files (kind 18), the phase, atom and symmetry tables, the
// symmetry library (centrings, groups from generators, the rotation table),
// the vector operations, the edit-format layer.
//
// The run tables are read only: a centric magnetic group is rebuilt with
// the inversion on a copy. A file that cannot be opened, and the images of
// an atom beyond 384, are reported in the message window; the run goes on.
#pragma once

namespace qv::structure_exports {

constexpr int Max_Atom_Images = 384;

// Phase k, whose atoms follow the `offset` atoms of the phases before it.
void Write_Magnetic_Atoms_File(int k, int offset);

}  // namespace qv::structure_exports
