// The analysis of the refinement of a pattern after the last cycle, on the
// summary (.sum) with keyed lines on the archive (.rpa) when Rpa > 0: the
// global indicators (range, mean width, residuals by region, expected Rp and
// cRp from simulated counting noise, the effective numbers of reflections
// and the classes of the refined parameters), the phase-dependent
// indicators, the standard-deviation analysis with its SCOR estimates, the
// correlated parameters, warnings and advice. A ratio whose divisor is zero
// is written as 0 with a note on its line.
// Uses: the run tables and arrays, the pattern statistics, the point ranges,
// the Poisson deviates, the library's bisection, the run seed, the edit
// formats.
#pragma once
#include <array>

namespace qv::results {

// The seed of the simulated counting noise: a first element 0 seeds from
// the clocks; tests put their own seed here.
inline std::array<int, 2> Analysis_Seed{};

// lo <= x <= hi.
bool In_Interval(float x, float lo, float hi);

// Pattern n with nph phases and npar refined parameters; the four arrays are
// indexed by phase (1..16): chi-square sums of the integrated intensities,
// Bragg R, RF and, on entry, the sums of the observed intensities, which
// become each phase's fraction (phases with Irf other than 4).
void Analyse_Refinement(int n, int nph, int npar, const float* chi2, const float* bragg_r, const float* rf,
                        float* fractions);

// The analysis of pattern i at its place in the final output, from row i of
// Phase_Summary_Tables.
void Write_Refinement_Analysis(int i, int nph, int npar);

}  // namespace qv::results
