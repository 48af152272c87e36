// The magnetic structure-factor kernels made known to the per-reflection
// routines of the general mode, for the phase types they compute.
// Uses: the cycle's kernel registry, the magnetic kernels.
#pragma once

namespace qv::setup {

// Registers the magnetic phase kernel for Jbt 1, -1, 5, -5, 10 and -10
// (Jbt 10 and -10 with Isy 2 with the magnetic space group the control-file
// reader built from the phase's group lines).
void Register_Magnetic_Kernels();

}  // namespace qv::setup
