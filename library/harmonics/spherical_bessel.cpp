/*
 * Computes spherical Bessel functions by running their recurrence downwards from a high order, and
 * Slater-Bessel integrals by running another recurrence upwards in n. For the Bessel part, a
 * logarithmic envelope feeds a secant search that picks the starting order; the recurrence then
 * yields values with an arbitrary common factor, which the closed forms of orders 0 and 1 remove.
 * Derivatives come last because they need the normalised values. The two integral entry points
 * check their arguments and prepare l! for one shared template.
 */
#include "library/harmonics/spherical_bessel.h"

#include <cmath>
#include <cstddef>

namespace qv::harmonics {

namespace {

// Secant steps on E(n) - target from the orders na and na + 5; the last
// order reached. An envelope that gives no usable step (equal values, an
// infinite or NaN value for x = 0) ends the search at the current order.
int secant_order(double a0, int na, double target) {
  double fa = Bessel_Log_Envelope(na, a0) - target;
  int nb = na + 5;
  double fb = Bessel_Log_Envelope(nb, a0) - target;
  int nn = nb;
  for (int it = 0; it < 20; ++it) {
    // This is the zero of the straight line through (na, fa) and (nb, fb), written with the ratio
    // fa / fb. Equal values make the divisor 0 and two infinities make it NaN, and the next line
    // catches both.
    const double step = static_cast<double>(nb) - static_cast<double>(nb - na) / (1.0 - fa / fb);
    // The magnitude limit also keeps the conversion to int below within range.
    if (!std::isfinite(step) || std::fabs(step) > 1.0e8) return nb;
    nn = static_cast<int>(step);
    if (nn == nb) break;
    const double f = Bessel_Log_Envelope(nn, a0) - target;
    na = nb;
    fa = fb;
    nb = nn;
    fb = f;
  }
  return nn;
}

// Slater-Bessel recurrence in the precision T, l! given.
template <class T>
T slater_bessel(int n, int l, T zeta, T k, T f) {
  const T d = zeta * zeta + k * k;
  const T q = std::pow(T(2) * k / d, static_cast<T>(l));
  if (l == n + 1) return f * q / d;
  const T at_l = static_cast<T>(2 * l + 2) * f * q * zeta / (d * d);
  if (l == n) return at_l;
  T a = f * q / d;
  T b = at_l;
  for (int np = l + 1; np <= n; ++np) {
    const T c = (T(2) * zeta * static_cast<T>(np + 1) * b - static_cast<T>(np + l + 1) * static_cast<T>(np - l) * a) / d;
    a = b;
    b = c;
  }
  return b;
}

}  // namespace

// The order must be positive: n = 0 multiplies 0 by an infinite logarithm and gives NaN.
double Bessel_Log_Envelope(int n, double x) {
  const double dn = static_cast<double>(n);
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * std::fabs(x) / dn);
}

int Bessel_Start_Order(double x, int mp) {
  const double a0 = std::fabs(x);
  return secant_order(a0, static_cast<int>(1.1 * a0) + 1, static_cast<double>(mp));
}

int Bessel_Start_Order_N(double x, int n, int mp) {
  const double a0 = std::fabs(x);
  const double ejn = Bessel_Log_Envelope(n, a0);
  const double half = 0.5 * static_cast<double>(mp);
  // If order n is not yet small, the plain target mp is enough. Otherwise the start must lie
  // further down the decay than n itself: for x = 1, n = 20, mp = 15 the envelope is about 24.4,
  // so the target becomes about 31.9.
  if (ejn <= half) return secant_order(a0, static_cast<int>(1.1 * a0) + 1, static_cast<double>(mp)) + 10;
  return secant_order(a0, n, half + ejn) + 10;
}

void Calc_Spherical_Bessel(int n, double x, int& nm, std::span<double> sj, std::span<double> dj) {
  if (n < 0 || sj.size() < static_cast<std::size_t>(n) + 1 || dj.size() < static_cast<std::size_t>(n) + 1) {
    nm = -1;
    return;
  }
  if (std::fabs(x) <= 1.0e-30) {
    nm = n;
    for (int k = 0; k <= n; ++k) sj[k] = dj[k] = 0.0;
    sj[0] = 1.0;
    if (n >= 1) dj[1] = 1.0 / 3.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  sj[0] = s / x;
  const double sa = sj[0];
  const double sb = (sj[0] - c) / x;
  if (n >= 1) sj[1] = sb;
  nm = n;
  if (n >= 2) {
    int m = Bessel_Start_Order(x, 200);
    // Orders above m would be below roughly 1e-200, so the result is cut there instead of starting
    // higher.
    if (m < n) {
      nm = m;
    } else {
      m = Bessel_Start_Order_N(x, n, 15);
    }
    // Miller's downward recurrence j_k = (2k + 3)/x j_(k+1) - j_(k+2). The
    // values grow downwards; past 2^900 all of them, stored ones included,
    // are scaled by 2^-900 (exact), which the final normalisation undoes.
    constexpr double big = 0x1p900, shrink = 0x1p-900;
    // The seed's size is arbitrary: the recurrence is linear, so the common factor cancels in cs.
    double f0 = 0.0, f1 = 1.0e-100, f = 0.0;
    for (int k = m; k >= 0; --k) {
      f = static_cast<double>(2 * k + 3) * f1 / x - f0;
      // Orders above nm only let the recurrence settle and are not stored.
      if (k <= nm) sj[k] = f;
      f0 = f1;
      f1 = f;
      if (std::fabs(f) > big) {
        f *= shrink;
        f0 *= shrink;
        f1 *= shrink;
        for (int i = k; i <= nm; ++i) sj[i] *= shrink;
      }
    }
    // After the loop f is the unscaled order 0 and f0 the unscaled order 1. Dividing by the larger
    // one avoids a zero of the function: near x = pi, j_0 vanishes while j_1 is about 0.318.
    const double cs = std::fabs(sa) > std::fabs(sb) ? sa / f : sb / f0;
    for (int k = 0; k <= nm; ++k) sj[k] *= cs;
  }
  dj[0] = (c - s / x) / x;
  for (int k = 1; k <= nm; ++k) dj[k] = sj[k - 1] - static_cast<double>(k + 1) * sj[k] / x;
}

float Calc_Slater_Bessel_Integral(int n, int l, float zeta, float k) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0f;
  const double d = static_cast<double>(zeta) * zeta + static_cast<double>(k) * k;
  // Written as a negation so that NaN is rejected too.
  if (!(d > 0.0)) return 0.0f;
  // 12! = 479001600 still fits a 32-bit int; 13! = 6227020800 does not.
  if (l <= 12) {
    int f = 1;
    for (int i = 2; i <= l; ++i) f *= i;
    return slater_bessel<float>(n, l, zeta, k, static_cast<float>(f));
  }
  double f = 1.0;
  for (int i = 2; i <= l; ++i) f *= i;
  return static_cast<float>(slater_bessel<double>(n, l, zeta, k, f));
}

double Calc_Slater_Bessel_Integral_Dp(int n, int l, double zeta, double k) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0;
  if (!(zeta * zeta + k * k > 0.0)) return 0.0;
  double f = 1.0;
  for (int i = 2; i <= l; ++i) f *= i;
  return slater_bessel<double>(n, l, zeta, k, f);
}

}  // namespace qv::harmonics
