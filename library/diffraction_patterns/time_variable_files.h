// Time-variable pattern files: each point its counting time and its counts;
// the reader brings every point to the mean counting time.
// Uses: this module's record, error state and reader support.
//
//   Quartz, variable counting time    <- title
//   (three free lines)
//   10.0 0.02 20.0                    <- start, step, end (free format)
//     1.0       100  3.0       300 ... <- (5(F6.0,F10.0)): time, counts
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start); the file stays open. Clears
// Pattern_Error_State on entry. npts = INT((end - start)/step + 1.5), in
// single precision; with the mean time T each point is brought to it by
// Normalise_Counting_Time (sigma holds the variance).
// Failures (the record keeps what it had received), with " (line N)":
//   " Error in  Intensity file, check your instr parameter!"  (lines 1-5, a
//        step of 0, no point or more than the file can hold, a missing,
//        unreadable, infinite or NaN pair)
//   " Zero time in *.DAT "  (a time below 1e-6; no point is normalised)
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern_Type& pattern);

// The counts c of a point counted for time t brought to the time T, with
// the variance of counting statistics: y = c r and var(y) = c r^2 = |y| r,
// r = T / t formed first (counts 100 in 1 s brought to 2 s: 200, variance
// 400). The one rule of the library's reader and the refinement's.
void Normalise_Counting_Time(float counts, float time, float mean_time, float& y, float& variance);

}  // namespace qv::diffraction_patterns
