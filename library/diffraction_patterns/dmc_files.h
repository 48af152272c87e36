// DMC and HRPT pattern files: a title, a free line, the start, step and end
// of 2theta, the intensities and, when present, their standard deviations.
// Uses: this module's record, error state and reader support.
//
//   Y2O3 at 1.5 K                     <- title
//   (any text)                        <- free line
//   5.0 0.05 165.0                    <- start, step, end (free format)
//    1212.0  1240.0 ...               <- intensities (10F8.0)
//      34.8    35.2 ...               <- standard deviations (10F8.0), optional
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start); the file stays open. Clears
// Pattern_Error_State on entry. npts = INT((end - start)/step + 1.005), in
// single precision, at least 20. A file that ends inside the intensities
// keeps the points read (npts and xmax follow them): no zero intensities are
// invented. Blank lines after the intensities are passed over. When the
// next line can be read with (10F8.0), sigma(i) = s(i)^2 from the standard
// deviations that start there; otherwise (the end of the file included)
// sigma(i) = |y(i)|, the variance of a count kept positive for a negative
// intensity.
// Failures (the record keeps what it had received), with " (line N)":
//   " Error in Intensity file (first line), check your instr parameter!"
//   " Error in Intensity file (second line), check your instr parameter!"
//   " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!"
//        (also a step of 0, a range giving more points than the file can hold)
//   " Number of points too low! check your instr parameter!"
//   " Error in Intensity file (intensities), check your instr parameter!"
//        (an unreadable, infinite or NaN field; no intensity at all)
//   " Error in Intensity file (sigmas), check your instr parameter!"
void Read_Pattern_DMC(int unit, Diffraction_Pattern_Type& pattern);

}  // namespace qv::diffraction_patterns
