// The Bragg and magnetic R-factors of every phase in every pattern: each
// reflection's peak evaluated again over the points it covers, the observed
// intensity of those points apportioned among the reflections by their
// calculated share, R_B on intensities and R_F on moduli; phases fitted
// with a constant scale (|Jbt| 2) take the ratio of apportioned to
// calculated intensity into FF.
// Uses: the run tables and arrays, the peak shapes and backgrounds of this
// folder, the reflections contributing to each point, the library's
// bisection, the run's messages, the integrated-intensity summary.
#pragma once

namespace qv::cycle {

// listing: the results also go to the main listing (unit 7). cycle is
// handed to the integrated-intensity summary unchanged.
void Calc_Bragg_R_Factors(bool listing, int cycle);

}  // namespace qv::cycle
