// The dimensions file quorvane.dim as the editor reads it: its first four
// lines give MaxPOINT, MaxREFLX, MaxPARAM and MaxOVERL, by position, each as
// key = value ! comment (the key is never looked at):
//   MaxPOINT =  70000  ! Max. number of points (or intensities) of a pattern
//   MaxREFLX =  20000  ! Max. number of reflections of a pattern
//   MaxPARAM =    500  ! Max. number of refined parameters
//   MaxOVERL =   2024  ! Max. number of reflections contributing to a point
// Uses: the run dimensions and the message routine of this folder, the run
// time's units and list-directed reads, the environment.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::editor_model {

// Chooses the directory separator of the dimensions file's directory: "\"
// for "WIN", "/" for "LIN", "SOL" and "MAC", none for any other tag.
inline runtime::Fixed_Text<3> Operating_System_Tag{"LIN"};

// The file unit the dimensions file is read on.
constexpr int Dimension_File_Unit = 99;

// Sets the four dimensions of Run_Dimensions (nothing else). The file is
// quorvane.dim in the working directory, else in the directory named by
// QUORVANE (the separator added when missing). No file in either place:
// the standard values 70000, 20000, 500 and 2024, silently. A file that
// cannot be opened: "=>       WARNING: error opening file quorvane.dim",
// "                  Standard dimensions are adopted" and the standard
// values. Each of the four lines is read in turn; a line that is missing or
// cannot be read, and a value that cannot be read (no "!" in the first 80
// characters, no integer between the first "=" (or the start) and the first
// "!", or a value of 0 or below, which would give arrays that the readers
// index past), gives that dimension's two warning lines and its standard
// value. The warnings go to Editor_Write_Message.
void Editor_Read_Dimension_File();

// The reading of the four lines from a connected unit, with the warnings
// above; the unit stays connected.
void Editor_Read_Dimension_Unit(int unit);

}  // namespace qv::editor_model
