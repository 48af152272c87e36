// The extinction correction of one reflection of an integrated-intensity
// phase: the base factor (satellites of an effective-moment phase with -k
// given counted Nvk times, the per-reflection factor of time-of-flight data)
// times the phase's model: 1 Shelx-like isotropic, 2 and 3 Becker-Coppens
// Gaussian and Lorentzian, 4 Shelx-like anisotropic. Writes CORR(r,n) and,
// at the numbers of the refined extinction parameters, DERIV in the form
// FF * dCORR/dE / CORR that the intensity calculation multiplies by CORR and
// the scale.
// Uses: the run tables, the run arrays, the Becker-Coppens factor of the
// observed data.
#pragma once
#include <array>

namespace qv::integrated_intensities {

// h: the indices (with the propagation vector added); s2 = (sin θ/λ)²;
// lambda the wavelength (of the reflection for time of flight). A sin θ
// outside [-1, 1] (or a vanishing sin 2θ) gives CORR = base factor, no
// derivative, and raises tables::Extinction_Warning with the reflection.
void Calc_Extinction(int n, int r, int c, const std::array<float, 3>& h, float s2, float lambda);

}  // namespace qv::integrated_intensities
