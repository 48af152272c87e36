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
  constexpr double two_over_pi = 0.63661977236758134308, p1 = 1.57079632673412561417e+00,
                   p2 = 6.07710050630396597660e-11, p3 = 2.02226624871116645580e-21;
  const double n = (x * two_over_pi + Round_Magic) - Round_Magic;
  const double r = ((x - n * p1) - n * p2) - n * p3;
  const double z = r * r;
  const double z2 = z * z, z4 = z2 * z2;
  const double ps =
      r + r * z *
              (((-1.0 / 6 + z * (1.0 / 120)) + z2 * (-1.0 / 5040 + z * (1.0 / 362880))) +
               z4 * ((-1.0 / 39916800 + z * (1.0 / 6227020800.0)) + z2 * (-1.0 / 1307674368000.0)));
  const double pc = ((1.0 + z * -0.5) + z2 * (1.0 / 24 + z * (-1.0 / 720))) +
                    z4 * (((1.0 / 40320 + z * (-1.0 / 3628800)) + z2 * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0))) +
                          z4 * (1.0 / 20922789888000.0));
  // Quadrant q: odd swaps the two series, bit 1 negates the sine, bit 1 of
  // q + 1 the cosine; by masks, since q is as good as random from one call
  // to the next.
  const auto q = static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
  const std::uint64_t odd = 0 - (q & 1u), bs = bits(ps), bc = bits(pc);
  const std::uint64_t sign = std::uint64_t{1} << 63;
  s = from_bits(((bs & ~odd) | (bc & odd)) ^ ((q & 2u) != 0 ? sign : 0));
  c = from_bits(((bc & ~odd) | (bs & odd)) ^ (((q + 1) & 2u) != 0 ? sign : 0));
}

[[gnu::always_inline]] inline double Sin_Short(double x) {
  double s, c;
  Sin_Cos_Short(x, s, c);
  return s;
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
