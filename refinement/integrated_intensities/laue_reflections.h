// The reflections of the Laue (wavelength-resolved) single-crystal patterns
// (Uni 10) over every phase and pattern, which the set-up prepares once
// after its phase stage.
// Uses: the run tables, the run's stop box, the edit formats.
//
// Not in this build: a job with such a pattern stops with a message naming
// the pattern.
#pragma once

namespace qv::integrated_intensities {

void Prepare_Laue_Reflections();

}  // namespace qv::integrated_intensities
