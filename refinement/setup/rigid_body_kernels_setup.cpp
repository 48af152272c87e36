/*
 * Enters the rigid-body kernel under key 4; Setup_Run does this before its pattern and phase
 * stages.
 */
#include "refinement/setup/rigid_body_kernels_setup.h"

#include "refinement/cycle/reflections_general.h"
#include "refinement/structure_factors/rigid_body_kernel.h"

namespace qv::setup {

void Register_Rigid_Body_Kernels() { cycle::Register_Structure_Kernel(4, structure_factors::Rigid_Body_Phase_Kernel); }

}  // namespace qv::setup
