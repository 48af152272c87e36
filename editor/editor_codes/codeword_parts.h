// The codeword split and its inverse, inline: the numbering splits and
// rebuilds every live cell of a job. A codeword without a number (|c| < 10:
// a fixed parameter or a bare multiplier) needs no division; the others
// take the library's formula step by step, and a number too large for an
// int or a NaN the library itself. Every result equals the library's bit
// for bit (-0.0 becomes +0.0 as there).
// Uses: library/pcr_rules (codewords).
#pragma once

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library/pcr_rules/codewords.h"

namespace qv::editor_codes {

inline pcr_rules::Code_Parts Split_Code(float c) {
  const float a = std::fabs(c);
  if (a < 10.0f) return {0, c + 0.0f};
  const float q = a / 10.0f;
  if (!(q < 2147483520.0f)) return pcr_rules::Split_Codeword(c);
  const int n = static_cast<int>(q);
  const float s = c < 0.0f ? -1.0f : 1.0f;
  return {n, s * (a - 10.0f * static_cast<float>(n))};
}

// Split_Code of the sixteen cells from c at once, numbers into n and
// multipliers into m (either may be c itself): false, with nothing written,
// when a cell needs the library (a NaN, or a number too large for an int).
inline bool Split_Code_Block(const float* c, int* n, float* m) {
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), ten = _mm_set1_ps(10.0f),
               top = _mm_set1_ps(2147483520.0f), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  __m128i numbers[4];
  __m128 multipliers[4];
  for (int k = 0; k < 4; ++k) {
    const __m128 v = _mm_loadu_ps(c + 4 * k), a = _mm_and_ps(v, magnitude);
    const __m128 small = _mm_cmplt_ps(a, ten), q = _mm_div_ps(a, ten);
    // Not small and not below the int limit (a NaN among them).
    if (_mm_movemask_ps(_mm_andnot_ps(small, _mm_cmpnlt_ps(q, top))) != 0) return false;
    const __m128i whole = _mm_andnot_si128(_mm_castps_si128(small), _mm_cvttps_epi32(q));
    const __m128 negative = _mm_cmplt_ps(v, zero);
    const __m128 s = _mm_or_ps(_mm_and_ps(negative, _mm_set1_ps(-1.0f)), _mm_andnot_ps(negative, one));
    const __m128 split = _mm_mul_ps(s, _mm_sub_ps(a, _mm_mul_ps(ten, _mm_cvtepi32_ps(whole))));
    numbers[k] = whole;
    multipliers[k] = _mm_or_ps(_mm_and_ps(small, _mm_add_ps(v, zero)), _mm_andnot_ps(small, split));
  }
  for (int k = 0; k < 4; ++k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n + 4 * k), numbers[k]);
    _mm_storeu_ps(m + 4 * k, multipliers[k]);
  }
  return true;
#else
  pcr_rules::Code_Parts p[16];
  for (int k = 0; k < 16; ++k) {
    const float a = std::fabs(c[k]);
    if (!(a < 10.0f) && !(a / 10.0f < 2147483520.0f)) return false;
    p[k] = Split_Code(c[k]);
  }
  for (int k = 0; k < 16; ++k) {
    n[k] = p[k].n;
    m[k] = p[k].m;
  }
  return true;
#endif
}

inline float Make_Code(int n, float m) {
  const float s = m < 0.0f ? -1.0f : 1.0f;
  return s * (10.0f * static_cast<float>(n) + std::fabs(m));
}

}  // namespace qv::editor_codes
