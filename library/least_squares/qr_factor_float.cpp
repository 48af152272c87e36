// The float QR factorisation the engines call, in a unit of its own: the
// sanitizer build compiles it without the address sanitizer's checks
// (CMakeLists.txt), which made it two thirds of the time of every peak fit
// there. Its kernels keep those checks in their own tests, which call them
// from units that have them.
#include "library/least_squares/qr_factor_impl.h"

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

// Up to 48 columns the plain kernel is as fast or faster: the copy into
// blocks costs what the single pass a step saves.
QV_FLOAT_CLONES void qr_factor_float(int m, int n, float* a, std::ptrdiff_t lda, bool pivot, int* ipvt, float* rdiag,
                                     float* acnorm, float* wa, float* extra) {
  if (n > 48)
    packed::qr_factor_blocks(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
  else
    qr_factor_kernel<float>(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
}

}  // namespace qv::least_squares::detail
