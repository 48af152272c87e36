/*
 * Enters a single kernel function in the cycle's registry under six Jbt values, positive and
 * negative alike.
 */
#include "refinement/setup/magnetic_kernels_setup.h"

#include "refinement/cycle/reflections_general.h"
#include "refinement/structure_factors/magnetic_sf/phase_kernel.h"

namespace qv::setup {

void Register_Magnetic_Kernels() {
  for (int jbt : {1, -1, 5, -5, 10, -10}) cycle::Register_Structure_Kernel(jbt, magnetic_sf::Magnetic_Phase_Kernel);
}

}  // namespace qv::setup
