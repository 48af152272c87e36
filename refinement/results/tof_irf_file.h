// The numerical resolution table TOF_irf_file.irf of the final output, for
// time-of-flight patterns refined without a resolution file (Res 0, Uni 1):
// per bank the instrument constants and one row per distinct d-spacing with
// the Gaussian variance, the Lorentzian width, alpha, beta and the shift, for
// use as a look-up resolution function by a later run.
// Uses: the run tables and arrays, the reflection values of the phase pass,
// the cycle stage's special-reflection block, the run messages, the text
// basics (free unit), the edit formats.
#pragma once

namespace qv::results {

// Opens the table in the working directory; when the open fails a message
// names the file and the run goes on without it.
void Open_TOF_Irf_File();
// The header of bank i (pattern i); resets its row count.
void Write_TOF_Irf_Header(int i);
// The row of reflection j (phase k) when its d is more than 0.001 above the
// last row's; nothing for a pattern that needs no table.
void Write_TOF_Irf_Row(int i, int k, int j);
// NPOINTS and END of bank i.
void Write_TOF_Irf_Trailer(int i);
void Close_TOF_Irf_File();

// The unit of the open table, or 0.
int TOF_Irf_Unit();

}  // namespace qv::results
