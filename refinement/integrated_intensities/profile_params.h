// The instrumental part of a reflection's peak widths and asymmetry from
// its pattern's resolution model (Res): analytic forms in the angle or the
// energy, or tables interpolated linearly; for time-of-flight patterns the
// lookup lists of the resolution file in d. Writes row i of GGI, CCI, ALFI,
// BETI, SL_I and DL_I of the pattern.
// Uses: the run tables (pattern items, resolution tables), the run arrays,
// the breadth split of the cycle's peak shapes.
#pragma once
#include <string_view>

namespace qv::integrated_intensities {

// Constant wavelength: x the reflection's 2θ in degrees, t2 = tan²θ,
// t1 = tanθ, c = cosθ; energy dispersive: x the energy, t1 = x, t2 = x²,
// c = 1. `wavelength` (1 or 2) picks the row of coefficients. Models 1, 2, 3,
// -1, 4 and 8; any other leaves the row as it is.
void Calc_Refl_Profile_Params(int n, int wavelength, int i, float x, float t2, float t1, float c);

// Time of flight, at d: the sigma²/gamma list, the alpha/beta list and the
// shift list of the pattern, each when the resolution file gave it.
void Interpolate_Refl_Profile_Params(int n, int i, float d);

// True when the abscissae of the pattern's resolution table ascend strictly
// (a table of fewer than two points ascends); the set-up refuses a table that
// does not before any reflection searches it.
bool Resolution_Table_Ascends(int n);

// 1 plus the number of places where the separator is followed by another
// character, over the text without its leading blanks (0 for a text of at
// most one character).
int Count_Separated_Words(std::string_view text, char separator = ' ');

}  // namespace qv::integrated_intensities
