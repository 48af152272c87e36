// The reflections of the Laue (wavelength-resolved) single-crystal patterns
// (Uni 10), prepared once by the set-up after the intensities are read:
// every phase that contributes to such a pattern gets the list of the
// reflections it can give in the sin θ/λ window of those patterns (one per
// family, Friedel mates together), every observed fundamental reflection is
// assigned to the generated reflection it is equivalent to, the correction
// lists are sized, and the histogram of observed wavelengths is written to
// exp_wavelength_histogram.dat.
// Uses: the run tables and arrays, the Laue tables, the reflection
// generator and the equivalence test of the structure library,
// Bisect_Locate, the run's messages and stop box, the edit formats.
#pragma once

namespace qv::integrated_intensities {

// A pattern whose spectrum or efficiency is a Chebyshev series and whose
// Lambda_norm lies outside [Lambda_min, Lambda_max] (or whose range has no
// width) stops the run with a box naming the pattern and the three values.
void Prepare_Laue_Reflections();

// Pattern n: the assignment of its observed reflections (the generated
// reflection in Laue_Tables.Assigned and KR, the four count lines through the
// run's messages) and its histogram. The file that cannot be written gives
// one message naming it and the run goes on.
void Write_Wavelength_Histogram(int n);

// The rows of pattern n held by all its phases (the size of the correction
// lists).
int Laue_Pattern_Rows(int n);

}  // namespace qv::integrated_intensities
