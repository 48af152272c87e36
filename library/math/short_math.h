// Short double routines for the inner loops of the form factors: sine and
// cosine, the exponential and the Bessel function J1, inline so that the
// independent calls of one reflection overlap. No fused operations (the
// build keeps -ffp-contract=off), no branch on the quadrant, the same bits
// on every processor. Arguments outside the ranges given go to the C
// library.
// Uses: nothing but the C library.
#pragma once
#include <cmath>    // for std::fabs, std::sqrt, std::exp, ::sincos
#include <cstdint>  // for std::int64_t, std::uint64_t
#include <cstring>  // for std::memcpy

#include <emmintrin.h>  // for the SSE2 intrinsics

namespace qv::math {

// 2^(j/64), j = 0..63, correctly rounded (generated).
extern const double Exp2_Sixty_Fourths[64];

namespace short_detail {

inline constexpr double Round_Magic = 6755399441055744.0;  // 1.5 * 2^52: x + it - it rounds x to an integer

inline std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}
inline double from_bits(std::uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

}  // namespace short_detail

// The quarter-turn reduction and the two series of Sin_Cos_Short, for a
// double or a vector of doubles (GCC's vector extensions, lane by lane the
// same operations in the same order, so the same bits): x = n pi/2 + r,
// n as a double, and the series of sin r and cos r. The caller picks and
// signs them by the quadrant n.
inline constexpr double Two_Over_Pi = 0.63661977236758134308;

template <class V>
[[gnu::always_inline]] inline void Quarter_Turn_Series(V x, V& n, V& ps, V& pc) {
  using short_detail::Round_Magic;
  constexpr double p1 = 1.57079632673412561417e+00, p2 = 6.07710050630396597660e-11,
                   p3 = 2.02226624871116645580e-21;
  n = (x * Two_Over_Pi + Round_Magic) - Round_Magic;
  const V r = ((x - n * p1) - n * p2) - n * p3;
  const V z = r * r;
  const V z2 = z * z, z4 = z2 * z2;
  ps = r + r * z *
               (((-1.0 / 6 + z * (1.0 / 120)) + z2 * (-1.0 / 5040 + z * (1.0 / 362880))) +
                z4 * ((-1.0 / 39916800 + z * (1.0 / 6227020800.0)) + z2 * (-1.0 / 1307674368000.0)));
  pc = ((1.0 + z * -0.5) + z2 * (1.0 / 24 + z * (-1.0 / 720))) +
       z4 * (((1.0 / 40320 + z * (-1.0 / 3628800)) + z2 * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0))) +
             z4 * (1.0 / 20922789888000.0));
}

// sin x and cos x for |x| <= 1e5: x = n pi/2 + r with pi/2 in three parts
// of 33 bits (n p1 exact for |n| < 2^20), |r| <= pi/4, then the Taylor
// series of sin r to r^15 and cos r to r^16 (truncation below 2e-19) in
// Estrin's order. Within 2 units in the last place of the double, or 2e-16
// absolute near a zero (measured against long double over [-1e5, 1e5]). NaN,
// infinities and larger arguments take ::sincos.
[[gnu::always_inline]] inline void Sin_Cos_Short(double x, double& s, double& c) {
  using namespace short_detail;
  if (!(std::fabs(x) <= 1e5)) {
    ::sincos(x, &s, &c);
    return;
  }
  double n, ps, pc;
  Quarter_Turn_Series(x, n, ps, pc);
  // Quadrant q, read from the low bits of the rounded sum: odd swaps the two
  // series, bit 1 negates the sine, bit 1 of q + 1 the cosine. By masks in
  // the vector registers, since q is as good as random from one call to the
  // next and a move to the integer registers and back is longer.
  const __m128i qi = _mm_castpd_si128(_mm_set_sd(x * Two_Over_Pi + Round_Magic));
  const __m128i one = _mm_set_epi64x(0, 1), two = _mm_set_epi64x(0, 2);
  const __m128d odd = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(qi, one)));
  const __m128d sign_s = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(qi, two), 62));
  const __m128d sign_c = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(_mm_add_epi64(qi, one), two), 62));
  const __m128d vs = _mm_set_sd(ps), vc = _mm_set_sd(pc);
  s = _mm_cvtsd_f64(_mm_xor_pd(_mm_or_pd(_mm_andnot_pd(odd, vs), _mm_and_pd(odd, vc)), sign_s));
  c = _mm_cvtsd_f64(_mm_xor_pd(_mm_or_pd(_mm_andnot_pd(odd, vc), _mm_and_pd(odd, vs)), sign_c));
}

// sin x alone for |x| <= 1e5, in about half the operations of the pair: x
// = n pi + r with pi in the three parts above doubled (n p1 still exact),
// |r| <= pi/2, sin x = (-1)^n sin r, sin r by its Taylor series to r^21
// (truncation below 1.3e-18) in Estrin's order. Within 2 units in the last
// place of the double, or 2e-16 absolute near a zero (measured against long
// double over [-1e5, 1e5]); it need not give the bits of Sin_Cos_Short. NaN,
// infinities and larger arguments take std::sin.
[[gnu::always_inline]] inline double Sin_Short(double x) {
  using namespace short_detail;
  if (!(std::fabs(x) <= 1e5)) return std::sin(x);
  constexpr double one_over_pi = 0.31830988618379067154, p1 = 2 * 1.57079632673412561417e+00,
                   p2 = 2 * 6.07710050630396597660e-11, p3 = 2 * 2.02226624871116645580e-21;
  const double m = x * one_over_pi + Round_Magic;
  const double n = m - Round_Magic;
  // x - n p1 is exact; n p2 + n p3 (below 4e-6) is rounded by 1e-21 at most.
  const double r = (x - n * p1) - (n * p2 + n * p3);
  const double z = r * r;
  const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  // -1/3! + z/5! - ... - z^9/21!
  const double p01 = -1.0 / 6 + z * (1.0 / 120), p23 = -1.0 / 5040 + z * (1.0 / 362880);
  const double p45 = -1.0 / 39916800 + z * (1.0 / 6227020800.0);
  const double p67 = -1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0);
  const double p89 = -1.0 / 121645100408832000.0 + z * (1.0 / 51090942171709440000.0);
  const double P = (p01 + z2 * p23) + z4 * (p45 + z2 * p67) + z8 * p89;
  const double sr = r + (r * z) * P;
  // The parity of n from the low bit of the rounded sum, moved to the sign
  // bit in the vector registers (no branch, no move to the integer ones).
  const __m128i sign = _mm_slli_epi64(_mm_castpd_si128(_mm_set_sd(m)), 63);
  return _mm_cvtsd_f64(_mm_xor_pd(_mm_set_sd(sr), _mm_castsi128_pd(sign)));
}

// e^x for |x| <= 700: x = (64 m + j) ln2/64 + r, |r| <= ln2/128, with ln2/64
// in two parts (the first of 36 bits, so that k ln2/64 is exact for |k| <
// 2^17); e^x = 2^m T_j (1 + p(r)), p the Taylor series of e^r - 1 to r^5
// (truncation below 3.5e-17). Error bound, relative: T_j 2^-53, the final
// sum 2^-53, the series 3.5e-17, the rounding of T_j p below 2e-18: 2.6e-16
// in all (at most 2.3 units in the last place where the value sits low in
// its binade; 1.24 measured). Outside the range (underflow, overflow, NaN)
// it is std::exp.
[[gnu::always_inline]] inline double Exp_Short(double x) {
  using namespace short_detail;
  if (!(std::fabs(x) <= 700.0)) return std::exp(x);
  constexpr double sixty_four_over_ln2 = 92.332482616893656768;
  constexpr double l1 = 0x1.62e42fefa0000p-7, l2 = 0x1.cf79abc9e3b3ap-46;  // ln2/64 = l1 + l2
  const double kd = (x * sixty_four_over_ln2 + Round_Magic) - Round_Magic;
  const double r = (x - kd * l1) - kd * l2;
  const auto k = static_cast<std::int64_t>(kd);
  const double t = Exp2_Sixty_Fourths[k & 63];
  const std::int64_t m = k >> 6;  // floor(k / 64)
  const double r2 = r * r;
  const double p = r + r2 * ((0.5 + r * (1.0 / 6)) + r2 * (1.0 / 24 + r * (1.0 / 120)));
  const double scale = from_bits(static_cast<std::uint64_t>(m + 1023) << 52);
  return (t + t * p) * scale;
}

// e^x of four arguments at once, each the bits of Exp_Short (the same
// operations in the same order, two lanes of SSE2 at a time); a lane outside
// [-700, 700] sends all four to Exp_Short. The integer k is read from the
// low bits of the sum with Round_Magic, with no conversion instruction; the
// arguments come in registers and the table entries by single loads, so no
// vector is read from scalars just stored (a stalled forward).
[[gnu::always_inline]] inline void Exp4_Short(double x0, double x1, double x2, double x3, double e[4]) {
  using namespace short_detail;
  if (!(std::fabs(x0) <= 700.0 && std::fabs(x1) <= 700.0 && std::fabs(x2) <= 700.0 && std::fabs(x3) <= 700.0)) {
    e[0] = Exp_Short(x0);
    e[1] = Exp_Short(x1);
    e[2] = Exp_Short(x2);
    e[3] = Exp_Short(x3);
    return;
  }
  using v2d = double __attribute__((vector_size(16)));
  using v2l = std::int64_t __attribute__((vector_size(16)));
  constexpr double sixty_four_over_ln2 = 92.332482616893656768;
  constexpr double l1 = 0x1.62e42fefa0000p-7, l2 = 0x1.cf79abc9e3b3ap-46;
  const v2d X[2] = {v2d{x0, x1}, v2d{x2, x3}};
  v2d out[2];
  for (int h = 0; h < 2; ++h) {
    const v2d big = X[h] * sixty_four_over_ln2 + Round_Magic;
    const v2d kd = big - Round_Magic;
    const v2d r = (X[h] - kd * l1) - kd * l2;
    const v2l k = reinterpret_cast<v2l>(big) - static_cast<std::int64_t>(bits(Round_Magic));
    const v2d t = reinterpret_cast<v2d>(
        _mm_loadh_pd(_mm_load_sd(&Exp2_Sixty_Fourths[k[0] & 63]), &Exp2_Sixty_Fourths[k[1] & 63]));
    const v2l m = k >> 6;
    const v2d r2 = r * r;
    const v2d p = r + r2 * ((0.5 + r * (1.0 / 6)) + r2 * (1.0 / 24 + r * (1.0 / 120)));
    const v2d scale = reinterpret_cast<v2d>((m + 1023) << 52);
    out[h] = (t + t * p) * scale;
  }
  e[0] = out[0][0];
  e[1] = out[0][1];
  e[2] = out[1][0];
  e[3] = out[1][1];
}

// J1(x) for double x, to 1e-6 absolute like Bessel_J1 (5e-9 measured
// against scipy out to 1e5). Below |x| = 8 the rational x P(x^2)/Q(x^2) of Bessel_J1
// evaluated in Estrin's order; above, the asymptotic form sqrt(2/(pi x))
// (cos(x - 3pi/4) P1 - (8/x) sin(x - 3pi/4) P2) with the phase in double. It
// is x/2 near 0 (Bessel_J1 returns 0 below |x| = 1e-5). Not the same bits as
// Bessel_J1, which works from the float argument.
[[gnu::always_inline]] inline double Bessel_J1_Short(double x) {
  const double ax = std::fabs(x);
  if (ax < 8.0) {
    const double y = x * x, y2 = y * y, y4 = y2 * y2;
    const double p = ((72362614232.0 + y * -7895059235.0) + y2 * (242396853.1 + y * -2972611.439)) +
                     y4 * (15704.4826 + y * -30.16036606);
    const double q = ((144725228442.0 + y * 2300535178.0) + y2 * (18583304.74 + y * 99447.43394)) +
                     y4 * (376.9991397 + y);
    return x * p / q;
  }
  const double z = 8.0 / ax, y = z * z, y2 = y * y;
  const double p1 = (1.0 + y * 0.00183105) + y2 * ((-3.516396496e-05 + y * 2.457520174e-06) + y2 * -2.40337019e-07);
  const double p2 = (0.04687499995 + y * -0.0002002690873) +
                    y2 * ((8.449199096e-06 + y * -8.8228987e-07) + y2 * 1.05787412e-07);
  double sp, cp;
  Sin_Cos_Short(ax - 2.35619449019234492885, sp, cp);
  const double v = std::sqrt(0.63661977236758134308 / ax) * (cp * p1 - z * sp * p2);
  return x < 0.0 ? -v : v;
}

}  // namespace qv::math
