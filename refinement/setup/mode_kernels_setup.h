// The symmetry-mode and modulated-structure kernels made known to the
// per-reflection routines, for Jbt 6, Jbt -6 (nuclear and magnetic, over the
// magnetic space group of the phase) and Jbt +-15 phases (the set-up
// refuses +-15 phases in time-of-flight patterns).
// Uses: the cycle's kernel registry, the mode kernels.
#pragma once

namespace qv::setup {

void Register_Mode_Kernels();

}  // namespace qv::setup
