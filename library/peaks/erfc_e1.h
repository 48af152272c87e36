// The complementary error function by a fixed rational Chebyshev
// approximation, its slope, and the scaled exponential integral e^z·E1(z) of a
// complex argument: the special functions behind the time-of-flight peak
// shapes (Gaussian parts from erfc, Lorentzian parts from E1).
// Uses: nothing beyond the standard library.
#pragma once
#include <cmath>
#include <complex>

namespace qv::peaks {

// erfc(x) by Numerical Recipes' erfcc coefficients. Each member works in its
// own precision throughout. The double member is within 1.2e-7 relative for
// every x. The float member adds its own roundings, above all that of x² in
// the exponent, which grows with x²: over every float its relative error is
// below 6e-7 for |x| < 1, 1.5e-6 below 3, 2.5e-6 below 5 and 8e-6 up to 9.2
// (7.8e-6 near 8.3); beyond 9.2 erfc leaves the normal float range and the
// relative error grows without bound (the absolute error stays below 1e-43).
// Not exact at 0: the approximation gives 1.00000003 there. NaN gives NaN.
float Erfc_Approx(float x);

// d erfc/dx = -2/sqrt(pi)·exp(-x²); underflows to 0 for large |x|.
float Erfc_Slope(float x);

// result = e^z·E1(z), E1 the exponential integral, on the principal branch;
// on the negative real axis (Im z = +0 or -0) the value is the limit from
// above (Im z -> +0), whose imaginary part is -π·e^z. |z| < 2: the power
// series; -40 <= Re z < 8 with |Im z| < 16: a Taylor expansion about the
// nearest point of a half-unit lattice (values built once, on first use);
// elsewhere a continued fraction of fixed depth. Accurate to 2e-13 relative
// (in |result|) everywhere, the cut included.
// z = 0 gives the fixed large value (1.0e300, 0). A NaN or infinite part
// gives NaN parts.
void Complex_Exp_Integral(std::complex<double>& result, std::complex<double> z);

// The exponent polynomial of the erfc approximation at t = 1/(1 + |x|/2):
// erfc(|x|) = t·exp(-x² + erfc_exponent_poly(t)). The peak shapes use it to
// form e^u·erfc(y) = t·exp(u - y² + poly) when erfc(y) itself would underflow.
// It and the double members below are inline: the peak shapes call them at
// every point.
inline double erfc_exponent_poly(double t) {
  return -1.26551223 +
         t * (1.00002368 +
              t * (0.37409196 +
                   t * (0.09678418 +
                        t * (-0.18628806 +
                             t * (0.27886807 +
                                  t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
}

inline double Erfc_Approx(double x) {
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double r = t * std::exp(-z * z + erfc_exponent_poly(t));
  return x < 0.0 ? 2.0 - r : r;  // NaN fails the test and keeps r (NaN)
}

inline double Erfc_Slope(double x) { return -1.128379167096 * std::exp(-x * x); }

}  // namespace peaks
