// The readers that follow the head of a control file: the Laue files of a
// pattern, the pattern block with its phases, the phase header with its
// COMMANDS block, the symmetry block and the soft constraints of a phase;
// and the readers of the atom lines, the phase block and the
// profile-intensity file, which the phase loop calls.
// Uses: the editor's model, FindFMT.
//
// Each reads from unit 1 inside Editor_Read_Control_File and reports through
// FindFMT_Error_Code and FindFMT_Message_Lines. The ones this build does not
// read yet refuse: code 100 and one line naming what is not read.
#pragma once
#include <string_view>

#include "editor/editor_reader/spr_file.h"
#include "library/magnetic/magnetic.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::editor_reader {

// The Laue control line, file names, VARY and FIX lines, spectrum,
// absorption and efficiency lines of pattern n.
void Editor_Read_Laue_Files(int n);

// The refined-parameter count, the zero and background lines of every
// pattern, the phases, the limits, the annealing or single-crystal lines and
// the linear restraints.
void Editor_Read_Pattern_Block();

// Tests only: the phase loop of the pattern block is passed over, so that
// the limit, calculation and restraint lines of a file without phase lines
// can be read.
inline thread_local bool Skip_Phase_Loop = false;
// The phases whose header and symmetry block the last reading read whole.
inline thread_local int Phase_Headers_Read = 0;
// The phases whose atom lines and phase block the last reading read whole.
inline thread_local int Phase_Blocks_Read = 0;

// The phase name, COMMANDS block, control lines, bond-valence lines and
// space-group line of phase i (1 to 16), then its symmetry block or its
// magnetic-group lines; `nat` receives the phase's Nat.
void Editor_Read_Phase_Header(int i, int& nat);

// The phase's space group from its magnetic group: number, symbols,
// centring and anti-centring translations, the operators and their texts.
void Editor_Set_SpaceGroup_From_Magnetic(const magnetic::Magnetic_Space_Group_Type& mg, symmetry::SpaceGroup_Type& sg);

// The symmetry block of phase i, whose space-group symbol `symbol` gives the
// lattice; `max_matrices` (8) bounds the matrices of an operator. For Isy 0
// the operators are those of the phase's space group; otherwise they are
// read, and the group is rebuilt from them (mode GEN when the first operator
// line begins with GEN, else FIX with the list completed by the inversion
// of a Cen 2 header and the lattice's centring vectors).
void Editor_Read_Symmetry_Block(int i, std::string_view symbol, int max_matrices);

// The distance, angle and moment restraints of phase i.
void Editor_Read_Soft_Constraints(int i);

// The n atom lines of phase i.
void Editor_Read_Atom_Lines(int i, int n);

// The profile, cell, shift, size, strain, TLS and special-reflection lines
// of phase i for every pattern it contributes to, each pattern closed by the
// cell constraints of the phase's Laue class (slots 6 to 11 then hold the
// metric A..F, Cell_Params the constrained cell); then the propagation
// vectors and, for a magnetic phase with a vector not equivalent to -k, the
// chiral fractions (slot Chiral_Fraction_Slot). A layered phase ends with
// the layer-axis coordinates of its atoms divided by the cell length
// (Layer_Coordinates_Fractional). Errors: FindFMT's own, code 100 (a line
// the file cannot carry for the phase, a reflection file that cannot be
// opened for the cell check, a cell that forms no cell, slots past the
// last) or -2 (more than five preferred-orientation axes, a single vector
// not equivalent to -k given with a positive count).
void Editor_Read_Phase_Block(int i);

// The special reflections of phase p for pattern q: Nsp_Ref(p, q) lines of
// h, k, l, nvk and five value/codeword pairs into the slots from
// Spec_Slot_Base(p) + 5(S + k) - 4 on (S the reflections of the phases
// before p for q). Spec_Ref_Hkl grows to hold them. Code 100 and a line
// naming the phase and pattern when the slots would reach the chiral slot.
void Editor_Read_Special_Reflections(int p, int q);


}  // namespace qv::editor_reader
