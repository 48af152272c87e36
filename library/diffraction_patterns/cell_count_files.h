// Counts-per-cell pattern files, current and old: each point a cell count
// and an intensity, ten pairs a line in (10(I2,F6.0)).
// Uses: this module's record, error state and reader support.
//
// Current format:
//   Nickel, 1.5 K                    <- title (A)
//   (16X,F8.3): the step in columns 17-24
//   (F8.3):     the first angle
//   (2F8.0):    monitors M1 and M2
//    1  212 1  240 ...               <- data lines, at most NINT(18/step) of them
//    0 -1000 ...                     <- end marker: first intensity -1000
// Old format:
//   10.0 0.1 20.0                    <- first angle, step, last angle (free format)
//    1  212 1  240 ...               <- exactly the points of the range
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the current format from the file open on `unit` (at its start); the
// file stays open. Clears Pattern_Error_State on entry. npts = J - 10, J ten
// times the data lines before the end marker (or all NINT(18/step) lines
// when none stopped the reading): the full line before the marker is not
// part of the pattern. c = M1/M2 (1 when M2 < 1); sigma(i) = c |y(i)| / n(i),
// a cell count of 0 (or a negative one) taken as 1. The arrays hold the points of the lines
// read, never more than the file's lines give.
// Failures (the record keeps what it had received), with " (line N)":
//   " Error in Intensity file, check your instr parameter!"  (a header or data
//        line unreadable, an infinite or NaN value, the file ending before the
//        marker and before NINT(18/step) lines)
//   " Error in Intensity file, Number of points negative or zero!"  (a step
//        giving no line, and an end marker in the first or second data line,
//        which leaves no point)
void Read_Pattern_Cell_Counts(int unit, Diffraction_Pattern_Type& pattern);

// Reads the old format; npts = INT((last - first)/step + 1.5); the title
// becomes " No title: data format -> old Y5K"; sigma(i) = |y(i)| / n(i).
// Failures, with " (line N)":
//   " Error in Intensity file, check your instr parameter!"  (the header, a
//        data line, the end of the file before the last point)
//   " Error in Intensity file, Number of points negative or zero!"  (also more
//        points than the file can hold)
void Read_Pattern_Cell_Counts_Old(int unit, Diffraction_Pattern_Type& pattern);

}  // namespace qv::diffraction_patterns
