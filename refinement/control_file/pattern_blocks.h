// After the head of the control file: the number of refined parameters, the
// instrument and background block of every profile pattern, the phases (by
// the phase readers, in their fixed order) and the closing blocks.
// Uses: the run tables, the run arrays' dimensions, FindFMT, degree
// trigonometry, and the phase readers of this folder.
#pragma once
#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Reads from the line after the scattering factors to the end of the closing
// blocks; returns at the first error with FindFMT_Error_Code set. A count of
// refined parameters above MaxPARAM is refused (code 100). The closing blocks
// (Nre not 0, NLI above 0, Cry 2, 3 or 4) and the soft constraints of a phase
// (Dis, Ang or Mom not 0) are not read by this build: code 100 and a line
// naming the block.
void Read_Pattern_And_Phase_Blocks();

// The writer's side: the "!Number of refined parameters" line, then (Cry 0)
// the instrument and background block of every pattern that is not an
// integrated-intensity pattern.
void Write_Pattern_Blocks(Control_File_Lines& out);

}  // namespace qv::control_file
