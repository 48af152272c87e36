// One reflection of one phase in one pattern as the structure-factor
// kernels take it (nuclear, rigid-body, mode, modulated and magnetic).
#pragma once

namespace qv::structure_factors {

// Pattern n, reflection r, phase p, its first nsym operators, its nat atoms
// off+1..off+nat, cen 1 acentric or 2 centric, h the indices or the
// scattering vector in reciprocal-lattice units (three values the caller
// holds), s2 = (sin theta / lambda)^2.
template <class Real>
struct Reflection_Inputs {
  int n = 0;
  int r = 0;
  int p = 0;
  int nsym = 0;
  int nat = 0;
  int off = 0;
  int cen = 1;
  const Real* h = nullptr;
  Real s2 = 0;
};

}  // namespace qv::structure_factors
