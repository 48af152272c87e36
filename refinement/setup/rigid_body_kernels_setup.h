// The rigid-body kernel made known to the per-reflection routines, for Jbt 4
// phases (free atoms, rigid groups, TLS groups and molecules).
// Uses: the cycle's kernel registry, the rigid-body kernel.
#pragma once

namespace qv::setup {

void Register_Rigid_Body_Kernels();

}  // namespace qv::setup
