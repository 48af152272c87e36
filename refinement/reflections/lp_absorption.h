// The fixed intensity factor of one reflection: Lorentz, polarisation,
// beam footprint, sample absorption and geometry by the pattern's Ilo, Job
// and Iabscor, then the pattern's intensity correction.
// Uses: the run tables (patterns, global parameters), the intensity
// corrections of this folder, the library's degree functions, the run's
// stop box.
#pragma once

namespace qv::reflections {

// Phase p, pattern n, v = sin^2(theta) for constant wavelength and d for the
// other units, the reflection's sin(theta) and cos(theta), P its position
// (2 theta in degrees for constant wavelength), wavelength k (1, 2).
// Time of flight: 0.5 G9 d^4; energy dispersive: d^2 (no correction). A
// factor that is not a finite number (Ilo 1 at P = PSD, the zero
// denominator of Ilo 6) ends the program through the stop box with a line
// naming the phase, the pattern and the position; LP is then left as it was.
void Calc_LP_Absorption(int p, int n, float v, float sin_theta, float cos_theta, float P, float& LP, int k);

}  // namespace qv::reflections
