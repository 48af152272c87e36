// The polar form of eight complex structure factors at a time: the modulus
// sqrt(A^2 + B^2) and the phase atan2(B, A), in single precision, written in
// the lane types of the mathematics module so that the base x86-64 build and
// the AVX2 build give the same bits (every operation is correctly rounded
// IEEE arithmetic, with no fused operations and nothing that crosses lanes).
// Uses: the lane types and the degree constant of the mathematics module.
#pragma once
#include <cstdint>

#include "library/math/lane_math.h"
#include "library/math/math_core.h"

namespace qv::optimisation_sf::phase_lanes {

using math::lanes::v8f;
using math::lanes::v8i;
using math::lanes::v8u;
using v4f = float __attribute__((vector_size(16)));
using v8d = double __attribute__((vector_size(64)));

// r = correctly rounded square roots of eight lanes, as two SSE halves (in the
// base set of x86-64, and the same instruction in both builds).
[[gnu::always_inline]] inline void sqrt8(v8f x, v8f& r) {
  const v4f lo = {x[0], x[1], x[2], x[3]}, hi = {x[4], x[5], x[6], x[7]};
  const v4f rl = __builtin_ia32_sqrtps(lo), rh = __builtin_ia32_sqrtps(hi);
  r = (v8f){rl[0], rl[1], rl[2], rl[3], rh[0], rh[1], rh[2], rh[3]};
}

// angle = atan2(y, x) in radians, in [-pi, pi], lane by lane, within 2 ulp of the
// exact value for finite arguments, with the signs of zero of the C library:
// atan2(+-0, +0) = +-0, atan2(+-0, -0) = +-pi, atan2(+-0, x < 0) = +-pi.
//   t = min(|x|, |y|) / max(|x|, |y|) in [0, 1]; atan t = t + t u P(u) with
//   u = t^2 and P a minimax polynomial of degree 8 for the relative error on
//   [0, 1] (below 3e-9); then the quadrant: atan t, pi/2 - atan t,
//   pi/2 + atan t or pi - atan t, the multiple of pi/2 in two parts and its
//   upper part added exactly (the error of that sum carried into the lower
//   part); last the sign of y. Infinities are not handled.
[[gnu::always_inline]] inline void atan2_8(v8f y, v8f x, v8f& angle) {
  const v8u ux = (v8u)x, uy = (v8u)y;
  const v8u magnitude = (v8u){} + 0x7fffffffu, sign = (v8u){} + 0x80000000u;
  const v8f ax = (v8f)(ux & magnitude), ay = (v8f)(uy & magnitude);
  const v8i swap = ay > ax;
  const v8f num = swap ? ax : ay, den0 = swap ? ay : ax;
  const v8f den = den0 > 0.0f ? den0 : (v8f){} + 1.0f;  // both zero: t = 0
  const v8f t = num / den;
  const v8f u = t * t;
  v8f p = u * -1.79362134898164e-3f + 1.091460434073217e-2f;
  p = p * u - 3.117784362601882e-2f;
  p = p * u + 5.795759175996436e-2f;
  p = p * u - 8.403450248721726e-2f;
  p = p * u + 1.0952185757029027e-1f;
  p = p * u - 1.4264241678436076e-1f;
  p = p * u + 1.9998548284251444e-1f;
  p = p * u - 3.3333299089127494e-1f;
  const v8f q = u * p;
  const v8f r1 = t + t * q;  // atan t, in [0, pi/4]
  // x negative (its sign bit, -0 included) or |y| > |x|: the other quadrants.
  const v8i neg_x = (v8i)ux < 0;
  const v8i negate = swap != neg_x;
  const v8f sr = negate ? -r1 : r1;
  constexpr float pi_hi = 3.14159274101257324f, pi_lo = -8.74227766e-8f;
  constexpr float half_pi_hi = 1.57079637050628662f, half_pi_lo = -4.37113883e-8f;
  const v8f zero{};
  const v8f off_hi = swap ? zero + half_pi_hi : (neg_x ? zero + pi_hi : zero);
  const v8f off_lo = swap ? zero + half_pi_lo : (neg_x ? zero + pi_lo : zero);
  // |off_hi| >= pi/2 > |sr| wherever off_hi is not zero: d + e = off_hi + sr exactly.
  const v8f d = off_hi + sr;
  const v8f e = sr - (d - off_hi);
  const v8f r = d + (e + off_lo);  // in [0, pi]
  angle = (v8f)((v8u)r | (uy & sign));
}

// ph = the phase of A + iB in degrees as the final sums give it: atan2(B, A)
// turned to degrees in double and rounded to single precision, plus 360 when
// negative, 360 (reached by rounding) folded to 0, and no -0.
[[gnu::always_inline]] inline void phase_degrees8(v8f b, v8f a, v8f& ph) {
  v8f r;
  atan2_8(b, a, r);
  ph = __builtin_convertvector(__builtin_convertvector(r, v8d) * math::Degrees_Per_Radian, v8f);
  ph = ph < 0.0f ? ph + 360.0f : ph;
  ph = ph >= 360.0f ? ph - 360.0f : ph;  // -1e-6 + 360 rounds to 360
  ph = ph + 0.0f;
}

}  // namespace qv::optimisation_sf::phase_lanes
