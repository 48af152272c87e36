// The integrated-intensity file of a calculation (Cry 4): <code>.int with
// the title, the format, the header (with polarisations and the UB matrix
// when the phase has one), the propagation vectors and one line per
// reflection of phase k (its calculated value, a pseudo-σ of 0.1, code 1,
// the extinction and q), in the layout the intensity reader takes back.
// Uses: the run tables and arrays, the run services, the edit formats.
#pragma once

namespace qv::integrated_intensities {

// Phase k of pattern n. A file that cannot be opened gives one message
// naming it; the run goes on. Without propagation vectors a flipping-ratio
// phase (Itypdata 2) keeps only its rows with 0 < q < 1; the others keep
// every row.
void Write_Simulated_Int_File(int k, int n);

}  // namespace qv::integrated_intensities
