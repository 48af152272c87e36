// The symmetry-mode block of a |Jbt| 6 phase, after its atom lines: the
// polarisation vectors (V_MODES, and M_MODES for Jbt -6), the selection and
// the amplitudes (A_MODES, MA_MODES) with their optional Max_Amplitude
// lines. The amplitudes go to the phase parameters of pattern 1, slots 97 + j.
// Uses: FindFMT, the mode and phase tables, the reader's error store.
#pragma once
#include <string>
#include <vector>

#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Reads the block of phase n (the phase whose atom lines were just read).
// Errors go to the reader's error store (FindFMT_Error_Code set): code 100
// for a count of vectors below 1, the allocation problem, more than 1703
// amplitudes, a selection list that names amplitudes outside 1..N_amp or
// more of them than N_amp - 1, and FindFMT's own code for a line it cannot
// read, with one line added naming what was being read.
void Read_Symmetry_Modes(int n);

// Writes the block of phase n in the reader's order. Every selection is
// written in a form the reader takes back unchanged.
void Write_Symmetry_Modes(Control_File_Lines& out, int n);

// The text after "A_MODES " + N_amp (I4) + 4 blanks for the selection of
// phase n with `count` amplitudes.
std::string Selection_Text(Control_File_Lines& out, const std::vector<int>& selection, int count);

}  // namespace qv::control_file
