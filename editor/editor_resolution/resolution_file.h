// The instrument resolution file (.irf) of a pattern read into the editor's
// model: the section of the pattern in its four layouts (tables of widths
// by 2theta or energy with and without asymmetry, time of flight with its
// keywords and lookup lists, constant wavelength with its keywords and the
// two instrument lines), the values it gives in place of the control file's
// and the flags that say which.
// Uses: the editor's model (pattern, phase-pattern, job and resolution
// tables, the run files and the error state), the run time's units and
// list-directed reads.
//
// Consecutive patterns that name the same file read their sections one
// after the other from the open file; the file is closed after the last of
// them.
#pragma once

namespace qv::editor_resolution {

// The most patterns a resolution file serves.
constexpr int Max_Irf_Patterns = 7;

// Reads the section of `pattern` (1-based) of its resolution file. Failures
// set Editor_Error_State (the pattern number above 7, the file that cannot
// be opened, a table or an instrument line that does not read, a row count
// outside 0 .. 400, a lookup list that ends early); the file is then closed.
void Editor_Read_IRF_File(int pattern);

// Whether the resolution file is held open for the next pattern; closes it
// (the model's reset and the tests use it).
bool Irf_File_Held_Open();
void Close_Irf_File();

}  // namespace qv::editor_resolution
