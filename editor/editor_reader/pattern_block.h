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

// The phase name, COMMANDS block, control lines and space-group line of
// phase i (n: the patterns of the job), then its symmetry block.
void Editor_Read_Phase_Header(int i, int n);

// The symmetry block of phase i for the space-group symbol `symbol`.
void Editor_Read_Symmetry_Block(int i, const char* symbol, int words);

// The distance, angle and moment restraints of phase i.
void Editor_Read_Soft_Constraints(int i);

// The n atom lines of phase i.
void Editor_Read_Atom_Lines(int i, int n);

// The profile, cell, shift, size, strain and special-reflection lines of
// phase i.
void Editor_Read_Phase_Block(int i);

// The profile-intensity file of pattern p.
void Editor_Read_Spr_File(int p);

}  // namespace qv::editor_reader
