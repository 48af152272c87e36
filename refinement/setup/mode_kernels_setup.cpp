/*
 * Enters three kernel functions in the cycle's registry under four Jbt values. The sign chooses
 * between two functions for 6 and -6, while 15 and -15 share one.
 */
#include "refinement/setup/mode_kernels_setup.h"

#include "refinement/cycle/reflections_general.h"
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/modes/modulated_kernel.h"

namespace qv::setup {

void Register_Mode_Kernels() {
  cycle::Register_Structure_Kernel(6, modes::Mode_Phase_Kernel);
  cycle::Register_Structure_Kernel(-6, modes::Magnetic_Mode_Phase_Kernel);
  cycle::Register_Structure_Kernel(15, modes::Modulated_Phase_Kernel);
  cycle::Register_Structure_Kernel(-15, modes::Modulated_Phase_Kernel);
}

}  // namespace qv::setup
