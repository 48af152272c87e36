// The widths and extents of the peaks of a detection window: the FWHM
// measured on the strong tops, the width the peaks near an abscissa have,
// and how far each peak reaches on either side.
// Uses: the detection's tables, the noise model.
#pragma once
#include <vector>

#include "library/core/views.h"
#include "plotter/peak_detection/detection_tables.h"

namespace qv::peak_detection {

// The FWHM of the strong tops (more than 10 deviations above the
// background), measured at half height on the window's points as twice the
// narrower half (a neighbour widens only its own side), into
// Detection_Work's width tables.
void Measure_Peak_Widths(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N, int n_peaks);
// The FWHM that the peaks near x have: the median of the 7 measured widths
// nearest to it, or the fallback width.
float Local_Width(float x);
// The FWHM measured on the strong top at x (within a quarter of the local
// FWHM), or the local FWHM when none was.
float Own_Width(float x);
// How far each peak of the work tables reaches on either side: where a
// pseudo-Voigt of its height and local FWHM falls to one deviation of the
// background's noise, at least 2.5 FWHM and at most 25. Its mixing is the
// Lorentzian fraction the counts show under a top 20 deviations high or
// more, and for the others the median of those (0.5 when there is none):
// a Gaussian peak ends near 2.5 FWHM however high it stands, the
// Lorentzian tail of a strong one reaches far.
// `core` is the distance at which it falls to three deviations, at least
// 2.25 FWHM and at most 8, for a top a thousand deviations high or more
// with the mixing of the FWHM that fits it best (the local FWHM a little
// off, a mixing of 0.15 reads as none): no valley point stands closer, and
// the reach is at least the core.
// `height`, `fwhm` and `eta` are the pseudo-Voigt (mixing of the heights)
// the reach is measured on.
struct Peak_Reach {
  float left = 0, right = 0, core = 0;
  float height = 0, fwhm = 0, eta = 0.5f;
};
std::vector<Peak_Reach> Peak_Extents(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N,
                                     int n_peaks);

}  // namespace qv::peak_detection
