// The simulations of an integrated-intensity pattern without derivatives
// or normal equations: the flipping ratios (F², extinction and λ/2
// companions as in the cycle, and per phase the ratio of the summed
// observed to the summed calculated intensities of its used observations),
// which the set-up uses to rescale the starting scale factors and the
// cycle calls under Cry 4; and the single-crystal intensities under Cry 4
// from the fast sums of the scattering table.
// Uses: the run tables and arrays, this folder's dispatch, extinction and
// fast sums, the magnetic cost kernels, the run's messages.
#pragma once
#include <array>

namespace qv::integrated_intensities {

// ratios[p - 1] = O/C of every phase p that takes part in pattern n (0
// without a used observation); under Cry 4 the calculated ratio of every
// reflection of a Jbt +-10 phase with flipping ratios goes to FOBS.
void Simulate_Flipping_Ratios(int n, std::array<float, 16>& ratios);

// FF and CORR of every row of every phase that takes part in pattern n (no
// scale, no λ/2 companion), the magnetic parts kept for the summaries.
void Simulate_Crystal_Intensities(int n);

}  // namespace qv::integrated_intensities
