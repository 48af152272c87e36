// Point-by-point pattern files of the final output: the background, the
// difference and the zero-corrected difference plus background (by Ppl),
// the simulated pattern with counting noise (.sim), and the renormalisation
// of the calculated pattern from the raw data file of Ins -11 data.
// Uses: the run tables and arrays, the cycle stage's background, the Poisson
// deviates, the run services (files, seed, messages, stop box), the edit
// formats.
#pragma once
#include <array>

namespace qv::results {

// The seed of the simulated pattern: a first element 0 seeds from the
// clocks (every run differs); tests put their own seed here.
inline std::array<int, 2> Simulated_Pattern_Seed{};

// Ppl 2 (background), 3 (difference) or 4 (difference plus background with
// sigmas) of pattern i on unit 12, abscissae less `zero_shift`. YC holds the
// peaks only at this step.
void Write_Point_Pattern_File(int i, int ppl, float zero_shift);
// The .sim file of a pattern calculation (|Job| 2 or 3; other jobs write
// none): Y is replaced by Poisson counts around it and written.
void Write_Simulated_Pattern(int i);
// YC(p) scaled by VAR(p)/mean(VAR) after Y and VAR are read from the raw
// file <data>.dat (at most NPTS points). A missing file stops the run naming
// it; a mean of 0 leaves YC as it is, with a message.
void Renormalise_From_Raw_Data(int i);

}  // namespace qv::results
