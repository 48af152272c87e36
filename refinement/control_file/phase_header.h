// The phase header of the control file: the name line, the command block
// with its keywords (CONTENT, NN_GRID, LAYER_A/B/C, the magnetic switches,
// MAGDOM and MAGDOMT domains, FILE_HKL), the phase lines of both layouts,
// the bond-valence lines and the space-group line. Read_Phase_Header and
// Write_Phase_Header (phase_blocks.h) are its entry points; the symmetry
// block that follows is phase_symmetry.h's.
//
// Every failure sets the reader's error store (code 100 and the message
// with the phase number; FindFMT's own code and lines for a data line) and
// ends the reading of the phase. Shubnikov phases (|Jbt| 10 with Isy 2, and
// Jbt -6) are refused once their space-group line is stored, since their
// magnetic group is not built yet.
#pragma once
#include "refinement/control_file/phase_blocks.h"
