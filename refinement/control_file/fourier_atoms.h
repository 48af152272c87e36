// The atom lines of Jbt +-15 phases (commensurate modulated structures):
// per atom the value and code lines, the form-factor and betas lines, the
// moment lines and Nki Fourier terms of seven values with their Dep and
// Dvek, each term followed by its codewords.
// Uses: FindFMT, the phase, atom and symmetry tables, the run messages.
#pragma once
#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Reads the nat atoms first+1..first+nat of phase n. Stops at the first
// line that does not read (FindFMT's code), and with code 100 at an atom
// with more than six terms, with terms beside form-factor lines (N_t 4 or
// 5: they would share slots 19-32), or with a term whose Dep lies outside
// 0..DepMat or whose Dvek lies outside 0..Nvk of the phase; the message
// names the atom and the phase.
void Read_Fourier_Term_Atom_Lines(int n, int nat, int first);

// Writes them back: the three header lines once, then every atom with
// every line the reader reads for it.
void Write_Fourier_Term_Atom_Lines(Control_File_Lines& out, int n, int first);

}  // namespace qv::control_file
