// The dimensions file quorvane.dim: the four run dimensions, read at every
// run, and the window-size factor `shorten`, read once at start-up.
// Uses: the run tables (dimensions, OS tag), the message routines of the run,
// the run time's units and list-directed reads, the environment.
//
// Lines 1 to 4 give MaxPOINT, MaxREFLX, MaxPARAM and MaxOVERL in this order,
// each as key = value ! comment (the key is not checked):
//   MaxPOINT =  70000  ! Max. number of points (or intensities) of a pattern
//   MaxREFLX =  20000  ! Max. number of reflections of a pattern
//   MaxPARAM =    500  ! Max. number of refined parameters
//   MaxOVERL =   2024  ! Max. number of reflections contributing to a point
//   shorten  =    0.7  ! size factor of the main window
#pragma once
#include <string_view>

namespace qv::dimensions {

// Fills the four Max fields of Run_Dimensions (NPATT untouched). The file is
// quorvane.dim in the working directory, else in the directory named by
// QUORVANE (the separator of OS_Tag inserted when missing). No file in either
// place: the standard values 70000, 20000, 500 and 2024, silently. A file
// that cannot be opened: two warning lines and the standard values. Each
// value that cannot be read (a missing line, no "!" in the line's first 80
// characters, no integer between the first "=" (or the start) and the first
// "!", a value of 0 or below): that dimension's two warning lines through
// Write_Message and its standard value; the other lines are still read.
void Read_Dimension_File();

// The four dimension lines from a connected unit, with the warnings above;
// Read_Dimension_File's reading step, open for a unit fed from memory.
void Read_Dimension_Unit(int unit);

// The window-size factor: the first line of trimmed `home_directory` +
// "quorvane.dim" (or ./quorvane.dim when the directory is blank) that holds
// "shorten", read as one real after its first "=". Gives 0.7 when the file,
// the line or the "=" is missing, when the number cannot be read, and when
// it lies outside (0, 1].
float Read_Window_Size_Factor(std::string_view home_directory);

}  // namespace qv::dimensions
