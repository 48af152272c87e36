// The symmetry-mode kernel made known to the per-reflection routines of the
// general mode, for Jbt 6 phases.
// Uses: the cycle's kernel registry, the mode kernels.
#pragma once

namespace qv::setup {

void Register_Mode_Kernels();

}  // namespace qv::setup
