// The magnetic Fourier amplitude of one reflection of a phase whose
// magnetic atoms carry density models: the scalar amplitude of the
// flipping-ratio kernel without the nuclear part, the scale, the form-factor
// objects and the derivatives, normalised to the whole cell.
// Uses: the run tables (atoms, phases, scattering tables, orbital model
// records), the hkl unit vector, the models of this folder.
#pragma once

namespace qv::magnetic_factors {

// Pattern n, phase, its first nops operators, the natoms atoms after atom0,
// cfactor 1 (cosine and sine sums) or other (cosine sums only), h, s2.
// A = (modulus, phase in [0, 2 pi)); C, when given, the real and imaginary
// parts. A modulus with A(1)^2 < 1e-6 has phase 0 (acentric).
void Calc_Spin_Density_Amplitudes(int pattern, int phase, int nops, int natoms, int atom0, int cfactor,
                                  const float h[3], float s2, float A[2], float* C = nullptr);

}  // namespace qv::magnetic_factors
