// The float QR factorisation the engines call, in a unit of its own: the
// sanitizer build compiles it without the address sanitizer's checks
// (CMakeLists.txt), which made it two thirds of the time of every peak fit
// there. Its kernels keep those checks in their own tests, which call them
// from units that have them.
#include "library/least_squares/qr_factor_impl.h"

#include <algorithm>

#include "platform/runtime/thread_team.h"

// The AVX2 build of the float factorisation: g++ on x86-64 (which inlines
// the kernel into each build; clang refuses the two attributes together),
// and not in a program built with the address or thread sanitizer (whose
// start-up the loader's choice would precede: the program stops at its
// load).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(QV_SANITIZED_PROGRAM) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QV_FLOAT_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define QV_FLOAT_CLONES
#endif

namespace qv::least_squares::detail {

namespace {

// A part of a long pass, on a thread of the team: built for the processor
// as the factorisation is.
QV_FLOAT_CLONES void sweep_part(void* w, int part) { packed::sweep_part(*static_cast<packed::Sweep*>(w), part); }

// A long pass cut among up to four of the team's threads, at least four
// blocks of columns a part. Such a pass reads and writes its whole matrix
// (tens of megabytes) a step: past four threads the memory's speed bounds
// it, and more take only processor time (a 25,001 x 490 factorisation
// takes 298 ms on four, 489 on one). Each thread takes its columns through
// the same operations as one thread would, so the bits are the same.
void share_sweep(packed::Sweep& w) {
  w.parts = std::max(1, std::min({runtime::Team_Size(), 4, (w.nblk - w.c0 / 8) / 4}));
  runtime::Run_Parts(w.parts, sweep_part, &w);
}

}  // namespace

// Up to 48 columns the plain kernel is as fast or faster: the copy into
// blocks costs what the single pass a step saves.
QV_FLOAT_CLONES void qr_factor_float(int m, int n, float* a, std::ptrdiff_t lda, bool pivot, int* ipvt, float* rdiag,
                                     float* acnorm, float* wa, float* extra) {
  if (n > 48)
    packed::qr_factor_blocks(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra, share_sweep);
  else
    qr_factor_kernel<float>(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
}

}  // namespace qv::least_squares::detail
