// The raw integrated intensities of a Laue (or monochromatic) single-crystal
// pattern (Uni 10): the pattern's intensity files, read at the call of its
// first integrated-intensity phase, every kept reflection stored counting down
// from MaxREFLX with its wavelength and geometry, its status (used, excluded,
// or kept although absent), the observation statistics and the weighting
// scheme listed. The number of reflections stored for a phase in the pattern
// is left in Integrated_Intensity_Tables(phase, pattern).Int_Refl_Count.
// Uses: the run tables, the run arrays, the run services (messages, stops),
// the reflections of the structure library, the edit formats.
#pragma once

namespace qv::reflection_lists {

// Pattern n, phase c (its Irf for the pattern 4 or -4). A reflection whose
// angle ν makes |cos ν| < 0.001 is excluded with a listing line naming it.
// Without the phase column every Code_ph is 1. A reflection line that
// cannot be read, an unreadable or missing file, indices outside -128 .. 127
// or a d or wavelength that is not positive stop the run with a message
// naming the file and the line; too many reflections and an empty set stop it
// with their boxes.
void Read_Laue_Intensities(int n, int c);

}  // namespace qv::reflection_lists
