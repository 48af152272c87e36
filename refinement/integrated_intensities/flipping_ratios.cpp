/*
 * Passes a message to Stop_Warning_Box and uses neither argument, so the ratios array keeps what
 * the caller put there.
 */
#include "refinement/integrated_intensities/flipping_ratios.h"

#include "refinement/run_services/run_messages.h"

namespace qv::integrated_intensities {

void Simulate_Flipping_Ratios(int, std::array<float, 16>&) {
  run_services::Stop_Warning_Box(
      " The simulation of flipping ratios and integrated intensities is not available yet: the run cannot go on", 1);
}

}  // namespace qv::integrated_intensities
