// The real Gaunt coefficients of the orbital densities: for an orbital of
// order l (1, 2, 3) built from its 2l + 1 real harmonics, the integrals
// G(j, k; L, M, p) over the unit sphere of y_j y_k y(L, M, p), j <= k, that
// are not zero. Generated (gaunt_tables_data.cpp).
// Uses: nothing beyond the standard library.
//
// Orbitals j = 0 .. 2l in the order (l,l,+), (l,l,-), (l,l-1,+), ...,
// (l,0,+); density harmonics of order L numbered i = 0 .. 2L in the order
// (L,L,-), ..., (L,1,-), (L,0,+), (L,1,+), ..., (L,L,+), so that harmonic i
// has M = |i - L| and parity -1 for i < L.
#pragma once
#include <span>

namespace qv::magnetic_factors {

struct Gaunt_Term {
  int L, harmonic, j, k;
  double G;
};

// The terms of order l in increasing L; empty outside 1..3.
std::span<const Gaunt_Term> Gaunt_Terms(int l);

}  // namespace qv::magnetic_factors
