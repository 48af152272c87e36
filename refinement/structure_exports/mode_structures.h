// The structures of a phase described by symmetry modes, from the refined
// amplitudes after the last cycle: the listing and summary blocks of every
// single mode (or irreducible representation) and of the complete
// structure with standard deviations, displacements and their lengths; the
// keyword structure file (.cfl) of the bond-valence program Vark_Nel; one
// scene file of the 3-D viewer per mode or per representation, with the
// displacements drawn as arrows when asked for. The final positions are
// stored into the phase's atoms, so that the files written after it show
// the distorted structure.
// Uses: the mode, phase, atom, cell, moment and magnetic-group tables, the
// refined values and sigmas, the scene-file texts of this folder, the
// value-with-sigma text, the edit formats and units, the run's messages.
#pragma once
#include <string>

namespace qv::structure_exports {

// Phase p with its nat atoms (the atom loops take Nat from the phase
// tables). The files are "<code>_<p>.cfl", "<code>_<p>_mode_<k>.kvs" and
// "<code>_<p>_Irrep_<R>.kvs"; one that cannot be opened is skipped with a
// line naming it on the listing and in the message window. The arrow scale
// is 1.2 over the largest displacement of the file (1.2 when all are zero);
// the moment directions of a Shubnikov phase are its moments over the
// largest component (zero when every moment is zero).
void Write_Mode_Structures(int p, int nat);

// The moment operator of the arrow block derived from an operator text:
// "-x+1/2,y,z+1/2" gives "-u,v,w".
std::string Mode_Moment_Operator_Text(std::string_view op);

}  // namespace qv::structure_exports
