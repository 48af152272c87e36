// Copies that write past the caches, for arrays larger than the cache they
// share with the rest of the machine.
// Uses: nothing but the compiler.
#pragma once

#include <cstddef>

namespace qv::runtime {

// Copies `bytes` from `src` to `dst`, where the ranges do not overlap or
// `dst` lies below `src`. With SSE2, a copy of 4096 bytes or more has its
// body written with non-temporal stores: a store that misses the cache no
// longer reads the line it is about to overwrite, a third of the memory
// traffic of a move. Shorter copies, and builds without SSE2, use memmove.
// The stores are not ordered with those that follow until Stream_Fence.
void Copy_Past_Caches(void* dst, const void* src, std::size_t bytes);

// Orders the non-temporal stores of Copy_Past_Caches before every store
// that follows: one call after a run of copies.
void Stream_Fence();

}  // namespace qv::runtime
