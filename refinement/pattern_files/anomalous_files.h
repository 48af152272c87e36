// The anomalous-difference files of a resonant pattern against the
// reference pattern: the observed and calculated differences on a common
// grid of sin(theta)/lambda with their difference (.pgf, Anm 1), and the
// simulation with the reference's structure factors, as a format-1 profile
// file and a .pgf of four curves (Anm 2).
// Uses: the run tables and arrays, the background and the peak shapes of the
// cycle stage, the Poisson deviates, the date stamp and the random seed, the
// edit formats, the files of this folder.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace qv::pattern_files {

// The .pgf of resonant pattern res against the reference ref, named
// "<code>_<res><ref>.pgf" (the numbers with as many digits as they need). A
// pair without points, with calculated intensities of res summing to zero or
// with no overlap of the two ranges gets no file and a message naming it.
void Write_Anomalous_Difference(int res, int ref, int n_res, int n_ref);

// The values of the curve (x, y) of n_in points at x0 + (j - 1) h, j = 1 to
// n_out, by linear interpolation with a search that only moves forward, into
// y (which must hold max(n_in, n_out) values); y beyond n_out is zero. A grid
// point beyond the last abscissa takes the last value, one before the first
// the first value.
void Resample_Pattern_On_Grid(int n_in, std::span<const float> x, std::span<float> y, float x0, float h, int n_out);

// The _pq.prf and _pq.pgf files of resonant pattern p (npts points) with the
// reference q. A pattern whose net observed intensities are nowhere positive
// gets no files and a message naming it.
void Write_Anomalous_Simulation(int p, int q, int npts);

// The profile of pattern p recomputed with the squared structure factors of
// the matching reflections of q, one value per point of p (zero where no
// matching reflection reaches). The shape state of the profile evaluator is
// left changed.
std::vector<float> Calc_Profile_From_Reference(int p, int q);

// The simulated net observation of every point: a Poisson count of mean
// net + background, less the background (a negative mean counts as 0). The
// draws follow the run's random seed.
std::vector<float> Simulate_Observation(std::span<const float> net, std::span<const float> background);

// The match of each reflection of p in q (0 for none), searched forward with
// a look-back of five entries.
std::vector<int> Match_Reference_Reflections(int p, int q);

}  // namespace qv::pattern_files
