// The Laue intensities of a pattern (Uni 10) in one least-squares cycle:
// F² and its derivatives once per measured generated reflection of each
// phase, then for every observed row assigned to one its corrections, the
// scale, the sums over groups of rows (negative FOBS) and, for each used
// observation, its weighted terms of the normal equations; the twin-domain
// variant row by row; the scale estimate of each phase. FF, CORR, the
// magnetic part and A, B and the phase of every observed row are left for
// the summary, the Laue lists for correction_file.inf.
// Uses: the run tables and arrays, the Laue tables, the Laue dispatch and
// corrections and the extinction correction of this folder, the normal
// equations of the cycle, the run's messages.
#pragma once
#include <array>
#include <string>

namespace qv::integrated_intensities {

// Pattern n with npar refined parameters: adds to VX and the upper
// triangle of RJAC. A row whose generated reflection is 0 is passed over;
// the reflections outside a tabulated spectrum are reported in one line.
void Calc_Laue_Intensities(int n, int npar);
// With twin domains: F² of every observed row (its own propagation
// vector), the scale S f(d) of the domain d = |ICOD|, the extinction of
// the phase, no relative weight of the pattern.
void Calc_Laue_Intensities_Domains(int n, int npar);

// Per phase p (entry p - 1) of pattern n that takes part: the sum of the
// used observations over the sum of their calculated intensities (scale x
// F² x extinction), 0 without a used observation.
void Estimate_Laue_Scale_Factors(int n, std::array<float, 16>& ratios);

// Before cycle 1: false with one line naming the first phase of Laue
// pattern n whose F² cannot be computed here (a Jbt without a Laue kernel:
// +-15 among them), its Jbt and the pattern.
bool Check_Laue_Phases(int n, std::string& why);

}  // namespace qv::integrated_intensities
