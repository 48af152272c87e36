// Socabim UXD files: keyword lines ("_STEPSIZE=0.02"), then a data section
// of intensities, with or without the 2theta column.
// Uses: this module's record, error state and reader support.
//
//   _2THETA=10.00                   <- xmin (also "_START")
//   _STEPSIZE=0.02                  <- step
//   _STEPTIME=2.0                   <- seconds a step, for the cps sections
//   _STEPCOUNT=4001                 <- points
//   _WL1=1.5406  _WL2=1.5444  _WLRATIO=0.5   (one a line)
//   _2THETACOUNTS                   <- or _COUNTS, _CPS, _2THETACPS
//   10.00  1234                     <- separated by tabs, ";", "," or blanks
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start); the file stays open. Clears
// Pattern_Error_State on entry. Keywords are matched in exact case from
// column 1; the value after the first "=" is one number in free format, and
// a value that is blank or cannot be read (also an infinite one) leaves its
// field as it was. Without "_STEPCOUNT" the record's own npts is used, and
// when that is below 1 the points of a scan ending at 160 degrees,
// NINT((160 - xmin)/step + 1). The separator of the data lines is chosen on
// the first of them: a tab, else ";", else ",", else blanks; a line may hold
// any number of values, and the arrays grow for every intensity beyond
// their first size, so no measured point is lost. The abscissae come from
// xmin and step; the 2theta column gives them only when the header has no
// "_2THETA"/"_START" (xmin: the first line's 2theta) or no "_STEPSIZE"
// (step: from the first and the last line's 2theta). A data line that cannot be
// read ends the data after the values of it that could be read; an empty
// field after the last separator of a line is no value.
// sigma(i) = |y(i)| for counts and |y(i)| / step time for counts per
// second; a cps section without "_STEPTIME" (or with a step time of 0 or
// less) takes 1 second. The title is not changed.
// Failures (the record keeps what it had received), with " (line N)":
//   " Error on Socabim UXD Intensity file, check your mode parameter!"  (no data keyword)
//   " Error in Intensity file, Number of points negative or zero!"  (no point
//        count and a step not above 1e-6; a "_STEPCOUNT" the file cannot hold;
//        no step and one line of several values under a 2theta column)
//   " Error on Socabim UXD Intensity file, check your instr parameter!"  (no
//        data line; xmin above 160 in the 160-degree rule)
void Read_Pattern_Socabim(int unit, Diffraction_Pattern_Type& pattern);

}  // namespace qv::diffraction_patterns
