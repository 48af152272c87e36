// The choice of the magnetic kernel of a phase by its Jbt, Hel and Isy, in
// the form the per-reflection routines call a phase kernel.
// Uses: the kernels of this folder, the nuclear kernel, the run tables and
// arrays (IHKL, IREFS).
#pragma once

namespace qv::magnetic_sf {

// Pattern n, reflection i, phase p, h the scattering vector (hkl plus k),
// s2 = (sin theta/lambda)^2; F2 the magnetic intensity (for |Jbt| 10: the
// nuclear part of a reflection whose IHKL is 0, plus the magnetic part of
// a phase with magnetic matrices and no propagation vector). Jbt +-1: the
// helical kernel for Hel 2, else the basis-function kernel for Isy -2, else
// Calc_SF_Jbt1; +-5 the conical kernel (the integer hkl from IREFS);
// +-10 with Isy 2 the combined kernel (nuclear plus magnetic intensity),
// with another Isy as above for its magnetic reflections. Other phase
// types give F2 = 0. `magnetic`: the magnetic part the reflection keeps
// apart, for |Jbt| 10 (of the combined kernel, or added to a reflection whose
// IHKL is 0), else 0.
void Magnetic_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic);

}  // namespace qv::magnetic_sf
