// The full width at half maximum of one peak, measured on the points of a
// pattern without a fit.
// Uses: the bisection search of the array utilities, this module's record
// and error state.
#pragma once
#include <optional>

#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// The width, in the units of x, at the level h = (height - background)/2 +
// background of the peak at `position`. The search runs m = nint(window /
// (x(2) - x(1))) points each side of the peak point i0 (x(i0) <= position <
// x(i0+1)); window 0.5 when absent. On each side the first point below h
// gives the crossing by linear interpolation with its neighbour towards the
// peak; when none lies below h within the m points, the crossing is
// interpolated between i0 - 1 and i0 on the left, and i0 - 1 and i0 on the
// right. Reads x, y and npts. Clears Pattern_Error_State on entry.
//
// Returns -1.0 and sets the error on failure:
//   "The index for X(i1) <= x < X(i1+1) was zero!"          (no points)
//   "The peak width needs at least two points!"
//   "The first two abscissae are equal: no step for the peak search!"
//   "The peak position lies at or below X(1)!"
//   "The half level is crossed beyond the first or last point!"
//        (a crossing that needs a point before the first or after the last)
//   "Equal intensities bracket the half level: no crossing!"
float Calc_Peak_FWHM(const Diffraction_Pattern_Type& pattern, float position, float height, float background,
                     std::optional<float> window = std::nullopt);

}  // namespace qv::diffraction_patterns
