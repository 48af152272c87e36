// The cost of a configuration: the agreement of the model a search holds
// with the integrated intensities of a phase (an R factor on F² in percent,
// or a reduced chi-square) or with the profile points of the pattern (Rp or
// a reduced chi-square), with the scale factors set in closed form when
// Nscalef is not 0.
// Uses: the run tables and arrays, the fast sums and the extinction
// correction of the integrated intensities, the structure-factor kernels
// (rigid bodies, magnetic, modes, magnetic space groups), the profile points
// of the control file.
#pragma once
#include <array>
#include <string>

namespace qv::searches {

// Reflection code |ICOD| (0..25) -> the phase slot of its scale factor;
// codes above 25 have none (Scale_Slot_Of_Code gives slot 1 for them).
constexpr std::array<int, 26> Scale_Code_Table = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38, 1};
int Scale_Slot_Of_Code(int code);

// Whether a phase can be rated: Jbt 0, +-1, 4, +-5, 6, -6 and +-10 (its
// flipping ratios too). Else false with the line that names why.
bool Config_Cost_Supported(int n, int iph, std::string& why);

// Whether the observations of phase iph in pattern n are the flipping ratios
// of a Jbt +-10 phase: each reflection's value is the ratio R = I+/I- of the
// flipping-ratio kernel, compared with the observed ratio as it stands (no
// scale factor, no extinction factor, no closed-form scale: the scale of
// such a phase multiplies the magnetic amplitude inside R).
bool Flipping_Ratio_Phase(int n, int iph);

// The cost of the configuration the model holds, for phase iph of pattern
// n (atoms natoff+1 ..), over the reflections ilast down to ifirst (ilast
// the phase's highest row, where the scattering table is anchored), against
// the observed sum sobs (of flipping ratios: the sum of |R - 1|). Writes FF, CORR (unless itypd 2 or iPow not 0), BK
// of the magnetic types, ASFA and BSFA of the nuclear sums, the ycal of the
// profile points; with Nscalef, the 24 scale factors (or Sc1 against
// profile points) when the calculated sum is positive. With `plot`, the
// groups (or points) go to TXV, Y and YC of pattern n and become its Npts.
// Each chi-square divisor is at least 1; sobs <= 0 (or no observed profile)
// gives cost 0, a phase nothing is rated on. Allocates nothing once the
// phase has been rated (Clear_Config_Cost_Cache starts a phase afresh).
void Calc_Config_Cost(int n, int iph, int natoff, int ilast, int ifirst, float sobs, float& cost, bool plot = false);

// Forgets the refined-parameter count of the phases, which the reduced
// chi-square keeps from its first call.
void Clear_Config_Cost_Cache();

}  // namespace qv::searches
