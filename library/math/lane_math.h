// Eight-lane single-precision helpers of the structure-factor and profile
// loops, in GCC's vector extensions: the same source compiles to two SSE
// halves for the base x86-64 set and to one AVX2 register inside a function
// built for that target, with identical results lane by lane (no fused
// operations, no reordered sums, nothing that crosses lanes). Also the exact
// fixed-point turns of the phase arguments.
// Uses: the run time's processor probe.
//
// A loop that wants AVX2 is written once as an always_inline body and built
// twice, `[[gnu::target("avx2")]] void f_avx2(...) { body(...); }` beside
// `void f_base(...) { body(...); }`; the caller picks one by
// runtime::Cpu_Has_AVX2(). Both give the same bits, so a result never
// depends on the processor it ran on.
#pragma once
#include <cmath>
#include <cstdint>

#include "platform/runtime/cpu_features.h"

namespace qv::math::lanes {

using v8f = float __attribute__((vector_size(32)));
using v8i = std::int32_t __attribute__((vector_size(32)));
using v8u = std::uint32_t __attribute__((vector_size(32)));

// sin and cos of 2t for |t| <= pi/2 (t half the angle): the Taylor series of
// sin t to t^13 and of cos t to t^14 (truncation below 1e-9), then the double
// angle. Works on a float as well as on eight lanes.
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

// cos 2t alone for |t| <= pi/2: the cosine series of sincos_of_half, then
// 2 cos^2 t - 1 (half the work where the sines are not wanted; not the same
// bits as the cosine of sincos_of_half).
template <class F>
[[gnu::always_inline]] inline void cos_of_half(F t, F& c) {
  const F t2 = t * t;
  F cp = t2 * (1.0f / 87178291200.0f) - 1.0f / 479001600.0f;
  cp = cp * t2 + 1.0f / 3628800.0f;
  cp = cp * t2 - 1.0f / 40320.0f;
  cp = cp * t2 + 1.0f / 720.0f;
  cp = cp * t2 - 1.0f / 24.0f;
  cp = cp * t2 + 0.5f;
  const F ch = 1.0f - t2 * cp;
  c = 2.0f * ch * ch - 1.0f;
}

// The half angle of eight phases in fixed-point turns: U read as a signed
// turn in [-1/2, 1/2), times pi, in [-pi/2, pi/2).
[[gnu::always_inline]] inline void half_angle_of_turns(v8u U, v8f& t) {
  constexpr float half_turn = 3.14159265358979f / 4294967296.0f;  // pi per 2^32
  t = __builtin_convertvector((v8i)U, v8f) * half_turn;
}

// sin and cos of 2 pi U / 2^32 for eight phases in fixed-point turns.
[[gnu::always_inline]] inline void sincos_turns(v8u U, v8f& s, v8f& c) {
  v8f t;
  half_angle_of_turns(U, t);
  sincos_of_half(t, s, c);
}

// cos 2 pi U / 2^32 alone (cos_of_half).
[[gnu::always_inline]] inline void cos_turns(v8u U, v8f& c) {
  v8f t;
  half_angle_of_turns(U, t);
  cos_of_half(t, c);
}

// y = e^y lane by lane, within 2 ulp of the exact value: x = n ln 2 + r with
// |r| <= ln 2 / 2 (ln 2 in two parts), the Taylor series of e^r to r^7, and
// 2^n put into the exponent bits. Below -87 (e^x < 1.7e-38, under the
// normal range) the result is 0, above 88 infinity, NaN stays NaN; e^0 and
// e^-0 are exactly 1.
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

// A fraction of a turn as a 32-bit fixed-point number (2^32 = one turn):
// with integral h', h'.x + h.t modulo 1 is then exact integer arithmetic
// modulo 2^32, whatever the size of h'. NaN and infinities give 0.
inline std::uint32_t fixed_turn(double v) {
  double fl;
  if (std::fabs(v) < 1.0e15) {
    // floor without the rounding-mode instructions: the nearest integer,
    // one less where that is above v.
    constexpr double big = 6755399441055744.0;  // 1.5 * 2^52
    const double r = (v + big) - big;
    fl = r > v ? r - 1.0 : r;
  } else {
    fl = std::floor(v);
  }
  const double f = v - fl;  // 0 <= f < 1 (1 only by rounding)
  if (!(f == f)) return 0u;  // NaN
  // f 2^32 + 1/2 lies in [0, 2^32 + 1): its integer part fits a signed 64-bit integer.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(f * 4294967296.0 + 0.5)) &
                                    0xffffffffu);
}

// A fractional coordinate as fixed-point turns, x 2^32 modulo 2^32: exact
// for |x| >= 2^-9 (the product is then integral), otherwise cut to the turn
// below (an error under 2^-32 of a turn). Coordinates beyond 2^30 and NaN
// give 0.
inline std::uint32_t position_turns(float x) {
  const double v = double(x) * 4294967296.0;
  if (!(std::fabs(v) < 4.6116860184273879e18)) return 0u;  // 2^62
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}

}  // namespace qv::math::lanes
