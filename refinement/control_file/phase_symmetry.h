// The symmetry block of a phase: the operators of the group built from the
// symbol (Isy 0), or the block that follows the space-group line (Isy not
// 0) in matrix form (Isy 1), as magnetic operators in text form (Isy 2) or
// as SYMM/GEN texts with their MagMat or DepMat matrices and the BASR/BASI
// basis functions; the time-reversal line; and the writer's lines of the
// same.
#pragma once
#include <string_view>

#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Fills Phase_Symmetry_Tables(n) and, for Isy not 0, rebuilds the phase's
// SpaceGroup_Type from the operators read (mode GEN when the first operator
// line begins with GEN, else mode FIX). `symbol` gives the lattice letter;
// `max_mat` bounds the matrices per operator (8).
// Failures set the reader's error store and end the routine: the messages
// of the block, FindFMT's own code and lines, and code 100 with a line
// naming the phase and the text for an operator the symmetry routines
// refuse, or for a block whose operators build no group.
void Read_Phase_Symmetry(int n, std::string_view symbol, int max_mat);

// The symmetry block of phase n after its space-group line, and the
// time-reversal line when the reader reads one.
void Write_Phase_Symmetry(Control_File_Lines& out, int n);

}  // namespace qv::control_file
