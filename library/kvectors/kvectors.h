// Propagation vectors: little groups, stars and coset decompositions of k,
// the lattice tests of k-vectors, and their listing.
#pragma once
#include "library/kvectors/propagation_group.h"
