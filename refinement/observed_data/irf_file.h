// The instrument resolution file (.irf): the section of one pattern read into
// IRF_Tables, with the instrument items it overrides in the pattern and phase
// tables. One file may hold consecutive sections for consecutive patterns.
// Uses: the run tables, the run services (files, stop box), the run time's
// units and edit formats.
#pragma once

namespace qv::observed_data {

// The resolution file is read on unit 13 (open by kind 13).
constexpr int IRF_Unit = 13;

// Reads pattern n's section. Failures return in Run_Error_State with a
// message naming the file, the pattern and the line: a pattern above 80, a
// file that cannot be opened, a table of more than 400 rows, and malformed
// parameter lines, counts and rows. Only a row table ("LIST_SIG_GAM_ALF_BET"
// and its shift variant) cut short by the end of the file stops the program.
void Read_IRF_File(int n);

}  // namespace qv::observed_data
