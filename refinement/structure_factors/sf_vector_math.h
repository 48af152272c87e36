// Eight-lane single-precision helpers of the structure-factor kernel, in
// GCC's vector extensions: the same source compiles to two SSE halves for
// the base x86-64 set and to one AVX2 register inside a function built for
// that target, with identical results lane by lane (no fused operations, no
// reordered sums).
// Uses: nothing but the compiler.
#pragma once
#include <cstdint>

namespace qv::structure_factors::detail {

using v8f = float __attribute__((vector_size(32)));
using v8i = std::int32_t __attribute__((vector_size(32)));
using v8u = std::uint32_t __attribute__((vector_size(32)));

// sin and cos of 2t for |t| <= pi/2 (t half the angle): the Taylor series of
// sin t to t^13 and of cos t to t^14 (truncation below 1e-9), then the double
// angle. The scalar paths of the kernel use the same series.
template <class F>
[[gnu::always_inline]] inline void sincos_of_half(F t, F& s, F& c) {
  const F t2 = t * t;
  F sp = t2 * (-1.0f / 6227020800.0f) + 1.0f / 39916800.0f;
  sp = sp * t2 - 1.0f / 362880.0f;
  sp = sp * t2 + 1.0f / 5040.0f;
  sp = sp * t2 - 1.0f / 120.0f;
  sp = sp * t2 + 1.0f / 6.0f;
  const F sh = t - t * t2 * sp;
  F cp = t2 * (1.0f / 87178291200.0f) - 1.0f / 479001600.0f;
  cp = cp * t2 + 1.0f / 3628800.0f;
  cp = cp * t2 - 1.0f / 40320.0f;
  cp = cp * t2 + 1.0f / 720.0f;
  cp = cp * t2 - 1.0f / 24.0f;
  cp = cp * t2 + 0.5f;
  const F ch = 1.0f - t2 * cp;
  s = 2.0f * sh * ch;
  c = (ch - sh) * (ch + sh);
}

// y = e^y lane by lane, within 2 ulp of the exact value: x = n ln 2 + r with
// |r| <= ln 2 / 2 (ln 2 in two parts), the Taylor series of e^r to r^7, and
// 2^n put into the exponent bits. Below -87 (e^x < 1.7e-38, under the
// normal range) the result is 0, above 88 infinity, NaN stays NaN.
[[gnu::always_inline]] inline void exp8(v8f& y) {
  const v8f x = y;
  const v8i under = x < -87.0f, over = x > 88.0f;
  const v8f xc = under ? (v8f){} - 87.0f : (over ? (v8f){} + 88.0f : x);
  constexpr float magic = 12582912.0f;  // 1.5 * 2^23: rounds to an integer
  const v8f nf = (xc * 1.44269504088896341f + magic) - magic;
  const v8f r = (xc - nf * 0.693359375f) - nf * -2.12194440e-4f;
  // Estrin's scheme: four pairs, then two, then one (a short dependency chain).
  const v8f r2 = r * r;
  const v8f p01 = r + 1.0f, p23 = r * (1.0f / 6.0f) + 0.5f;
  const v8f p45 = r * (1.0f / 120.0f) + 1.0f / 24.0f, p67 = r * (1.0f / 5040.0f) + 1.0f / 720.0f;
  const v8f q03 = p23 * r2 + p01, q47 = p67 * r2 + p45;
  const v8f p = q47 * (r2 * r2) + q03;
  const v8i n = __builtin_convertvector(nf, v8i);
  const v8f scaled = (v8f)((v8i)p + (n << 23));
  const v8f inf = (v8f){} + __builtin_inff();
  v8f e = under ? (v8f){} : scaled;
  e = over ? inf : e;
  y = x != x ? x : e;
}

}  // namespace qv::structure_factors::detail
