// The agreement summary of one phase of a Laue pattern (Uni 10): RF2, RF2w,
// RF and Chi2(Intens) (Chi2 kept as the variance factor of the next cycle,
// RF2 as the phase's Bragg R) with the fundamental and satellite figures;
// the points of the live plot; in the final call the reflection listing,
// the .prf list of the phase, <code>_bad_refl.hkl, the Fourier lines (with
// the indices of the generated reflection each row was assigned to), the
// merges, the agreement block of .out and .sum and correction_file.inf.
// Uses: the run tables and arrays, the Laue tables, the run services
// (files, messages, plot), the edit formats, this folder's rows and merges.
#pragma once

namespace qv::integrated_intensities {

// Pattern n, phase p, mode (2 the cycle's computation, 1 the final
// output), the plot flag handed to Update_Plot. Chi2(Intens) divides by
// max(1, Nobserv - P) and an empty sum gives a factor of 0. The .prf file
// that cannot be opened stops the run with the open's message; the other
// files give one message naming them and the run goes on.
void Write_Laue_Intensity_Summary(int n, int p, int mode, int plot);

// The largest |Δ/σ| of the last cycle call.
float Kept_Laue_Max_Deviation();

}  // namespace qv::integrated_intensities
