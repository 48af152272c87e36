// The contribution of one phase to a pattern at the end of a run: the sum of
// its peaks at every point (positions, shapes and asymmetry as in the profile
// calculation), written with or without the background to the phase's .sub
// file (unit 23). The pattern's variances are left as they are.
// Uses: the run tables and arrays, the point ranges, the peak shapes and the
// background of a point, the magnetic intensities, the run services (files,
// messages, stop box), the edit formats.
#pragma once
#include <vector>

namespace qv::cycle {

// The peaks of phase k at points 1..Npts of pattern n (element i - 1). With
// `observed` the intensity factor of each reflection is its magnetic
// intensity instead of FF.
std::vector<float> Calc_Phase_Contribution(int n, int k, bool observed);

// Writes the .sub file of phase k in pattern n: Ipr 2 the peaks alone, Ipr 3
// and above with the background. An open failure ends the run through the
// stop box; a Pearson VII exponent below 0.6 stops in the shape set-up.
void Write_Phase_Contributions(int n, int k, bool observed);

}  // namespace qv::cycle
