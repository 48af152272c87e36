// Y5R and Y83 pattern files: three title lines, the scan line by columns,
// the number of points and pairs of a cell count and an intensity.
// Uses: this module's record, error state and reader support.
//
//   (line 1, not used)
//   Nickel powder                     <- title, first part
//   4.2 K, 2.52 A                     <- title, second part
//   cols 1-13 monitor (F13.0), 24-31 start (F8.3), 77-85 step (F9.3),
//        86-94 t_setting (F9.3), 104-112 t_sample (F9.3)
//   1601                              <- points (I4)
//    1  212 1  240 ...                <- (10(I2,F8.0)), then at least one more value
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start); the file stays open. Clears
// Pattern_Error_State on entry. Fields without a decimal point in the scan
// line have their implied decimals (50 in columns 77-85 is a step of
// 0.050). sigma(i) = |y(i)| over the cells of the point, a count of 0 or
// less taken as 1. Failures (the record keeps what it had received), with
// " (line N)":
//   " Error in  Intensity file, check your instr parameter!"  (lines 1-3; the pairs)
//   " Error in Intensity file, check your instr parameter!"   (line 4 or 5, an
//        infinite or NaN value; nothing after the data)
//   " Error in Intensity file, Number of points negative or zero!"  (also more
//        points than the file can hold)
void Read_Pattern_Y5R_Y83(int unit, Diffraction_Pattern_Type& pattern);

}  // namespace qv::diffraction_patterns
