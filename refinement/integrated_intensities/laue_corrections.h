// The correction factor of one reflection of a Laue pattern (or of a
// monochromatic pattern read through the Laue files): CORR = A y Phi eps,
// the geometric factor 1/sin²θ (times Nvk for the satellites of an
// effective-moment phase whose -k were added), the phase's extinction y
// (isotropic or anisotropic), the incident spectrum Phi (none, the
// exponential of a Chebyshev series, the histogram file or the tabulated
// spectrum) and the detector efficiency eps (1/cos ν, or 1 + a Chebyshev
// series over cos ν), with the logarithmic derivatives by the refined
// parameters of y, Phi and eps; the factors and indices kept in the
// Laue lists.
// Uses: the run tables and arrays, the Laue tables, the spectrum functions
// of this folder, the edit formats (the pending warning).
#pragma once

namespace qv::integrated_intensities {

// Pattern n, row i of its reflection arrays, phase p, the indices h (the
// propagation vector added), sin θ/λ, the wavelength, |F|², position j of
// the Laue lists (1..N_Laue_Refl; outside them nothing is kept). Sets
// CORR(i, n) and, at the numbers of the refined extinction, spectrum and
// efficiency parameters, DERIV = d ln CORR / dp (assigned, the slots that
// share a number summed). Every factor and derivative is finite: sin θ
// beyond 1 (or 2θ of 180°) fixes y to 1 and composes the pending warning;
// a |cos ν| below 1e-3 gives eps = 1; a factor below 1e-10 gives its
// parameters no derivative; a wavelength outside a tabulated spectrum
// takes the flux of the nearer end point (with its derivative) and is
// counted (Spectrum_Misses).
void Apply_Laue_Corrections(int n, int i, int p, const float h[3], float stl, float lambda, float f2, int j);

// The reflections counted outside the tabulated spectrum since the last
// reset; the cycle reports them once per pattern.
int Spectrum_Misses();
void Reset_Spectrum_Misses();

}  // namespace qv::integrated_intensities
