// The dialogs of the automatic detection (148 for peaks and satellites,
// 149 for the background) that set the detection conditions and store the
// result into the selected peaks or the background points, and the
// preparation of the built-in fitter's job from the selected peaks.
// Uses: the detection and its conditions, the plotter's point tables, the
// first profile and the plot window, the pattern module's peak width, the
// kit's dialogs and the library's message boxes.
#pragma once

namespace qv::pattern_operations {

// Sets the fitter's first and second wavelengths and the intensity ratio
// of the second by peak type (1: the first profile's wavelength twice,
// ratio 1; 2 Cu, 3 Mo, 4 Co doublets with ratio 0.5; other: 1.540599
// twice, ratio 1).
void Set_Fit_Wavelengths(int peak_type);

}  // namespace qv::pattern_operations
