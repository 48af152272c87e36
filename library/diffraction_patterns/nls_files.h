// NLS pattern files: a title, comment lines, the start, step and end, and
// pairs of lines of ten intensities and their ten standard deviations.
// Uses: this module's record, error state and reader support.
//
//   ! Corundum, Cu K-alpha               <- title (also a comment when it begins with '!')
//   ! more comments
//      5.00   0.02   125.00              <- start, step, end (free format)
//       212     240 ...                  <- ten intensities (10F8.0)
//      14.6    15.5 ...                  <- their standard deviations (10F8.0)
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start); the file stays open. Clears
// Pattern_Error_State on entry. npts = INT((end - start)/step + 1.5); the
// points that do not fill a last pair of ten are read from a last, shorter
// pair of lines. sigma(i) = s(i)^2, with s below 1e-5 taken as 1.0.
// Failures (the record keeps what it had received), with " (line N)":
//   " Error in  Intensity file, check your instr parameter!"  (the header
//        line, or the end of the file before it)
//   " Error in Intensity file, Number of points negative or zero!"  (also more
//        points than the file can hold)
//   " Error in (NLS) Intensity file, check your instr parameter!1"  (intensities)
//   " Error in (NLS) Intensity file, check your instr parameter!2"  (deviations)
void Read_Pattern_NLS(int unit, Diffraction_Pattern_Type& pattern);

}  // namespace qv::diffraction_patterns
