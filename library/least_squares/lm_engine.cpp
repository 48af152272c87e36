// The library's instance of the engines, the QR routines and the step: float.
#include "library/least_squares/lm_engine.h"

#include "library/least_squares/lm_engine_impl.h"
#include "library/least_squares/lm_parameter.h"
#include "library/least_squares/qr_factor.h"
#include "library/least_squares/qr_factor_impl.h"

// The AVX2 build of the float factorisation: g++ on x86-64 (which inlines
// the kernel into each build; clang refuses the two attributes together),
// and not under the address or thread sanitizer (whose start-up the
// loader's choice would precede: the program stops at its load).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define QV_FLOAT_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define QV_FLOAT_CLONES
#endif

namespace qv::least_squares {

namespace detail {

// Up to 48 columns the plain kernel is as fast or faster: the copy into
// blocks costs what the single pass a step saves.
QV_FLOAT_CLONES void qr_factor_float(int m, int n, float* a, std::ptrdiff_t lda, bool pivot, int* ipvt, float* rdiag,
                                     float* acnorm, float* wa, float* extra) {
  if (n > 48)
    packed::qr_factor_blocks(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
  else
    qr_factor_kernel<float>(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
}

}  // namespace detail

template void QR_Factorize<float>(int, int, lib::Matrix_View<float>, bool, lib::Vector_View<int>,
                                  lib::Vector_View<float>, lib::Vector_View<float>);
template void QR_Solve<float>(int, lib::Matrix_View<float>, lib::Vector_View<const int>,
                              lib::Vector_View<const float>, lib::Vector_View<const float>, lib::Vector_View<float>,
                              lib::Vector_View<float>);
template void LM_Parameter<float>(int, lib::Matrix_View<float>, lib::Vector_View<const int>,
                                  lib::Vector_View<const float>, lib::Vector_View<const float>, float, float&,
                                  lib::Vector_View<float>, lib::Vector_View<float>);
QV_LSQ_ENGINE_DECLARATIONS(float, )

}  // namespace qv::least_squares
