// The flipping ratios of a polarised-neutron pattern from a first
// calculation of its integrated intensities, which the set-up uses to
// rescale the ratios of each phase.
// Uses: the run's stop box.
//
// Not in this build: a job that needs it stops with a message saying so.
#pragma once
#include <array>

namespace qv::integrated_intensities {

// One factor per phase (slot p - 1) from the integrated intensities of
// pattern n.
void Simulate_Flipping_Ratios(int n, std::array<float, 16>& factors);

}  // namespace qv::integrated_intensities
