// The agreement summaries of the integrated data of a phase in a pattern:
// RF2, RF2w, RF and Chi2(Intens) (Chi2 kept as the variance factor of the
// next cycle, RF2 as the phase's Bragg R), the fundamental and satellite
// figures, the flipping-ratio factors and R_Mag; the message lines and the
// listing block of the cycle's R-factors (mode 0); in the final output
// (mode 1) the reflection listing, the .prf list of the phase, the
// flipping-ratio .hkl list, <code>_bad_refl.hkl, the Fourier and
// maximum-entropy lines and the merges; under Cry 4 the calculated values
// become the observations and the .int file is written.
// Uses: the run tables and arrays, the run services (files, messages, plot),
// the edit formats, this folder's rows, merges and output files.
#pragma once
#include "refinement/integrated_intensities/laue_summary.h"

namespace qv::integrated_intensities {

// Pattern n, phase p, mode (0 the R-factors of a cycle, 1 the final output,
// 2 the cycle's computation only), the draw switch of the live plot. A
// zero denominator gives a factor of 0 (Chi2(Intens) divides by
// max(1, Nobserv - P)). The .prf file that cannot be opened stops the run
// with the open's message; the other files give one message and the run
// goes on. The Laue patterns' (Uni 10) is Write_Laue_Intensity_Summary.
void Write_Intensity_Summary(int n, int p, int mode, int draw);

// The largest |Δ/σ| of the last mode-0 call.
float Kept_Max_Deviation();

}  // namespace qv::integrated_intensities
