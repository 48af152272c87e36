#include "library/peaks/erfc_e1.h"

#include <cmath>
#include <numbers>

namespace qv::peaks {

namespace {

// The ten coefficients of the rational approximation, in the precision of the
// member that uses them.
template <class T>
T exponent_poly(T t) {
  return T(-1.26551223) +
         t * (T(1.00002368) +
              t * (T(0.37409196) +
                   t * (T(0.09678418) +
                        t * (T(-0.18628806) +
                             t * (T(0.27886807) +
                                  t * (T(-1.13520398) +
                                       t * (T(1.48851587) + t * (T(-0.82215223) + t * T(0.17087277)))))))));
}

template <class T>
T erfc_approx(T x) {
  const T z = std::fabs(x);
  const T t = T(1) / (T(1) + T(0.5) * z);
  const T r = t * std::exp(-z * z + exponent_poly(t));
  return x < T(0) ? T(2) - r : r;  // NaN fails the test and keeps r (NaN)
}

// a / b as a times the reciprocal of |b|², the form the continued fraction
// and the series are defined with.
std::complex<double> divide(std::complex<double> a, std::complex<double> b) {
  const double m = 1.0 / (b.real() * b.real() + b.imag() * b.imag());
  return a * std::complex<double>(b.real() * m, -b.imag() * m);
}

constexpr double pi = std::numbers::pi;
constexpr double euler_gamma = 0.5772156649015328;

}  // namespace

float Erfc_Approx(float x) { return erfc_approx(x); }
double Erfc_Approx(double x) { return erfc_approx(x); }

float Erfc_Slope(float x) { return -1.1283792f * std::exp(-x * x); }
double Erfc_Slope(double x) { return -1.128379167096 * std::exp(-x * x); }

double erfc_exponent_poly(double t) { return exponent_poly(t); }

void Complex_Exp_Integral(std::complex<double>& result, std::complex<double> z) {
  const long double re = z.real(), im = z.imag();
  const long double az = std::sqrt(re * re + im * im);
  if (az == 0) {
    result = {1.0e300, 0.0};
    return;
  }
  // The continued fraction converges well off the negative real axis for
  // |z| > 10 and everywhere from |z| = 20; !(az <= 10) sends NaN here too.
  if (!(az <= 10) && (z.real() > 0 || !(az < 20))) {
    // z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...)))) to depth 120, evaluated
    // forward (modified Lentz) so that it stops once the approximants agree
    // to rounding: the depth-120 value wherever that is reached sooner.
    constexpr double tiny = 1.0e-300;
    auto nonzero = [](std::complex<double> v) { return v == 0.0 ? std::complex<double>(tiny, 0.0) : v; };
    std::complex<double> g = z, C = g, D = 0.0;
    bool done = false;
    for (int n = 1; n <= 120 && !done; ++n) {
      const double dn = n;
      for (int half = 0; half < 2 && !done; ++half) {
        const std::complex<double> b = half == 0 ? std::complex<double>(1.0, 0.0) : z;
        D = divide(1.0, nonzero(b + dn * D));
        C = nonzero(b + divide(dn, C));
        const std::complex<double> delta = C * D;
        g *= delta;
        done = std::norm(delta - 1.0) <= 1.0e-32;  // |delta - 1| <= 1e-16
      }
    }
    std::complex<double> f = divide(1.0, g);
    // On the cut the fraction gives the mean of the two sides; take the side
    // Im z -> +0, which is where the series (principal logarithm) lands too.
    if (z.real() <= 0 && std::fabs(z.imag()) <= 1e-9)
      f -= std::complex<double>(0.0, pi) * std::exp(z);
    result = f;
    return;
  }
  std::complex<double> p = 1.0, term = 1.0;
  for (int i = 1; i <= 150; ++i) {
    const double di = i, i1 = i + 1;
    term = -(z * di * term) / (i1 * i1);
    p += term;
    if (std::norm(term) <= 1e-30 * std::norm(p)) break;  // |term| <= 1e-15·|p|, without hypot
  }
  result = std::exp(z) * (-euler_gamma - std::log(z) + z * p);
}

}  // namespace peaks
