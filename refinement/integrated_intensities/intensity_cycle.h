// The integrated intensities of a pattern in one least-squares cycle: for
// every phase observed through them, row by row from the top, F² of the
// phase's kernel, the extinction factor, the λ/2 companion 2h, the scale
// (or the twin-domain fractions), the sums over groups of rows (negative
// FOBS) and, for each used observation, its weighted terms of the normal
// equations; FF and CORR are left for the summaries.
// Uses: the run tables and arrays, the intensity dispatch and the
// extinction correction of this folder, the normal equations of the cycle,
// the run's messages and stop box.
#pragma once
#include <string>

namespace qv::integrated_intensities {

// Pattern n with npar refined parameters: adds to VX and the upper
// triangle of RJAC. With the λ/2 companions of the pattern not fitting
// below its reflections the run stops naming the pattern and the counts.
void Calc_Integrated_Intensities(int n, int npar);
// The same with twin domains: scale S f(d) of the domain d = |ICOD|, the
// last fraction 1 - the others, no relative weight of the pattern.
void Calc_Integrated_Intensities_Domains(int n, int npar);

// Before cycle 1: false with one line naming the first phase of pattern n
// that cannot be computed here (a Jbt without an intensity kernel), its Jbt
// and the pattern.
bool Check_Intensity_Phases(int n, std::string& why);

}  // namespace qv::integrated_intensities
