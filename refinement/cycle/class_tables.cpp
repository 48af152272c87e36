/*
 * Adds class-weighted derivatives to running sums: element q receives its own term times the
 * factor g of its class. The two public functions choose between an AVX2 and a baseline build of
 * one shared loop body, by a processor test made once at start-up. Runs and blocks are stretches
 * of equal class, so the factor is loaded once for a whole stretch.
 */
#include "refinement/cycle/class_tables.h"

#include <cstring>

#include "platform/runtime/cpu_features.h"

namespace qv::cycle {
namespace {

// Forced inline so that each wrapper compiles the loop for its own instruction set. The
// accumulator and the terms must not overlap, as __restrict promises.
[[gnu::always_inline]] inline void runs_body(float* __restrict deriv, const float* __restrict ds, const Class_Run* r,
                                             const Class_Run* e, const float* g) {
  for (; r != e; ++r) {
    const float f = g[r->cls];
    for (int q = r->begin; q < r->end; ++q) deriv[q] += ds[q] * f;
  }
}

void singles(float* __restrict deriv, const float* __restrict ds, const Class_Single* s, const Class_Single* e,
             const float* g) {
  for (; s != e; ++s) deriv[s->q] += ds[s->q] * g[s->cls];
}

[[gnu::target("avx2")]] void runs_avx2(float* deriv, const float* ds, const Class_Run* r, const Class_Run* e,
                                       const float* g) {
  runs_body(deriv, ds, r, e, g);
}
void runs_base(float* deriv, const float* ds, const Class_Run* r, const Class_Run* e, const float* g) {
  runs_body(deriv, ds, r, e, g);
}

// Eight lanes at a time: each lane is one product and one sum, as in the
// scalar loop.
typedef float v8f __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void blocks_body(float* __restrict acc, const float* __restrict x,
                                               const Class_Block* b, int n_blocks, const float* g) {
  for (int i = 0; i < n_blocks; ++i) {
    const float f = g[b[i].cls];
    const v8f fv = {f, f, f, f, f, f, f, f};
    // Begin 8 and end 24 give two steps, at 8 and 16. With an end of 20 the second step would
    // still write up to element 23.
    for (int j = b[i].begin; j < b[i].end; j += 8) {
      v8f a, v;
      // The copies through memcpy let acc and x have any float alignment.
      std::memcpy(&a, acc + j, sizeof a);
      std::memcpy(&v, x + j, sizeof v);
      a += v * fv;
      std::memcpy(acc + j, &a, sizeof a);
    }
  }
}
[[gnu::target("avx2")]] void blocks_avx2(float* acc, const float* x, const Class_Block* b, int n_blocks,
                                         const float* g) {
  blocks_body(acc, x, b, n_blocks, g);
}
void blocks_base(float* acc, const float* x, const Class_Block* b, int n_blocks, const float* g) {
  blocks_body(acc, x, b, n_blocks, g);
}

const bool has_avx2 = runtime::Cpu_Has_AVX2();

}  // namespace

void Add_Class_Blocks(float* acc, const float* x, const Class_Block* blocks, int n_blocks, const float* g) {
  if (has_avx2) {
    blocks_avx2(acc, x, blocks, n_blocks, g);
  } else {
    blocks_base(acc, x, blocks, n_blocks, g);
  }
}

void Add_Class_Runs(float* deriv, const float* ds, const Class_Runs& runs, const float* g) {
  const bool avx2 = has_avx2;
  // Singles and runs cover different parameters, so their order does not affect the sums.
  singles(deriv, ds, runs.singles.data(), runs.singles.data() + runs.singles.size(), g);
  const Class_Run* r = runs.runs.data();
  if (avx2) {
    runs_avx2(deriv, ds, r, r + runs.runs.size(), g);
  } else {
    runs_base(deriv, ds, r, r + runs.runs.size(), g);
  }
}

}  // namespace qv::cycle
