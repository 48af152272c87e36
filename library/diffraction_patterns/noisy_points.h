// Isolated spikes in the observed intensities: found, replaced by the mean
// of their neighbours, and explained in the report file NoisyPoints.inf.
// Uses: the run time's units and edit formats, this module's record and
// error state.
#pragma once
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Looks at every centre j = 3..npts-2 with its window ci2, ci1, cc, cd1,
// cd2 of the working copy of y (a spike replaced earlier is seen by later
// windows). A centre is noisy when no value of the window is 0 or negative,
// the five values neither rise nor fall strictly, and both second
// differences dif1 = cc - 2 ci1 + ci2 and dif2 = cc - 2 cd1 + cd2 reach
// sc = 8 sqrt((ci1 + ci2 + cd1 + cd2)/4). A noisy centre becomes
// 0.5 (ci1 + cd1). `count` receives the number replaced; only y changes.
//
// With `report`, NoisyPoints.inf in the working directory (replacing an old
// one once complete) explains the rule, lists each replaced point with its
// window and new value, and ends with the summary.
//
// Clears Pattern_Error_State on entry. Failures:
//   "No Pattern points are defined"                 (npts < 1; nothing written)
//   " Error opening the file: NoisyPoints.inf for writing!", " Error writing
//   the file: NoisyPoints.inf"                      (y is corrected all the same)
void Correct_Noisy_Points(Diffraction_Pattern_Type& pattern, int& count, bool report = false);

}  // namespace qv::diffraction_patterns
