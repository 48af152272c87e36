// The phase sections of the control file, read by the phase loop and written
// by Write_Control_File, phase by phase in this order. The phase readers and
// writers fill these entry points; until they do, reading a phase is refused
// (code 100, "The phase blocks are not read yet") and writing one writes
// nothing.
// Uses: the run tables.
#pragma once
#include "refinement/control_file/refinement_codes.h"  // Make_Atom_Codewords
#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Phase name line, command block, phase lines, space-group line and
// symmetry block of phase n.
void Read_Phase_Header(int n);
// The atom lines of phase n (not called for |Jbt| 3, nor |Jbt| 2 with Nat 0).
void Read_Atom_Block(int n);
// The lines of phase n for every pattern.
void Read_Phase_Pattern_Lines(int n);
// After reading: the phase symmetry set-up (commands, cell and site
// constraints; phase_symmetry_setup.cpp). Runs once per reading: a second
// call before the next Reset_Job_Data is refused with code 100.
void Set_Phase_Symmetry();

void Write_Phase_Header(Control_File_Lines& out, int n);
void Write_Atom_Block(Control_File_Lines& out, int n);
void Write_Phase_Pattern_Lines(Control_File_Lines& out, int n);

}  // namespace qv::control_file
