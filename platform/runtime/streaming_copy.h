// Copies that write past the caches, for arrays larger than the cache they
// share with the rest of the machine, and batches of large block moves
// shared among threads.
// Uses: the standard library's threads.
#pragma once

#include <cstddef>
#include <span>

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

// One move of a batch: `bytes` from `src` to `dst`, where the ranges do not
// overlap or `dst` lies below `src`; a null `src` writes zeros.
struct Block_Move {
  std::byte* dst = nullptr;
  const std::byte* src = nullptr;
  std::size_t bytes = 0;
};

// Carries out every move of `moves`, which must not touch each other's bytes
// (a move's own source and target may overlap, the target below), shared
// among up to `threads` threads, the calling one included. A single thread
// reaches only part of what the memory can carry when the bytes are far
// larger than the caches; several together reach most of it. The bytes of
// every move are cut among the threads: a move apart in equal pieces, a move
// downwards over itself by d bytes in stripes of the residue modulo d, each
// thread taking its stripe in increasing order, so that every byte is read
// before the thread that owns it writes over it. With `stream`, moves apart
// write past the caches. Returns after every thread has finished and every
// store is ordered before those that follow. Batches too small to gain, or
// `threads` < 2, run on the calling thread alone, in order.
void Run_Block_Moves(std::span<const Block_Move> moves, int threads, bool stream);

}  // namespace qv::runtime
