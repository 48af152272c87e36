#include "refinement/cycle/class_tables.h"

namespace qv::cycle {
namespace {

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

// The processor's AVX2 (the probe also checks that the system saves the
// 256-bit registers); __builtin_cpu_init first, in case of a call before
// the run time's own initialisation.
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

void Add_Class_Runs(float* deriv, const float* ds, const Class_Runs& runs, const float* g) {
  static const bool avx2 = cpu_has_avx2();
  singles(deriv, ds, runs.singles.data(), runs.singles.data() + runs.singles.size(), g);
  const Class_Run* r = runs.runs.data();
  if (avx2) {
    runs_avx2(deriv, ds, r, r + runs.runs.size(), g);
  } else {
    runs_base(deriv, ds, r, r + runs.runs.size(), g);
  }
}

}  // namespace qv::cycle
