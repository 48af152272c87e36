// Special functions: Bessel functions of the first kind, Debye functions
// D_n(x) = (n / x^n) * integral from 0 to x of t^n / (e^t - 1) dt, an error
// function and factorials.
// Uses: the math module's error state, the Debye tables.
//
// The Bessel functions and Erf_Approx take and return single precision and
// evaluate their rational approximations in double. The Debye routines are
// the only ones here that report failures: they set Math_Error_State but never
// clear it, so a flag set earlier stays set after a successful call.
#pragma once
#include "library/math/math_core.h"
#include "library/core/views.h"

namespace qv::math {

float Bessel_J0(float x);
float Bessel_J1(float x);
// J_n(x) for any order: a negative order gives (-1)^n * J_-n(x). Orders so
// high that |J_n(x)| lies below half the smallest single-precision number
// give 0 at once.
float Bessel_Jn(int n, float x);

// D_n(x) for n >= 1: orders 1 to 4 for x >= 0 through DEBYE1..DEBYE4, other
// orders for 0 <= x <= 2 pi and every order for -2 pi <= x < 0 through the
// same evaluation as DEBYEN.
// Failure contract (returns 0.0 and sets Math_Error_State):
//   n <= 0: "The order for Debye function was ZERO!";
//   x < -2 pi: "The argument is negative and less than 2Pi";
//   n >= 5 and x > 2 pi: "The argument was greater then 2Pi and the order >= 5!";
//   single form, result above the largest float:
//   "The value is greater than huge value for real case! in Debye Function".
double Debye(int n, double x);
float Debye(int n, float x);

// D_k(x) for x >= 0 by Chebyshev series up to 4 and the asymptotic expansion
// beyond. Failure contract: x < 0 returns 0.0 and sets
// "DEBYEk doesn't work with negative Argument".
double DEBYE1(double x);
double DEBYE2(double x);
double DEBYE3(double x);
double DEBYE4(double x);

// D_n(x) for |x| <= 2 pi, n >= 1: the Bernoulli power series for |x| <= 2
// (where 12 terms leave an error below 1e-12), beyond that the integral
// D_n(x) = int_0^inf e^-w g(x e^(-w/n)) dw with g(s) = s/(e^s - 1), and
// D_n(-x) = D_n(x) + n x/(n+1) for negative x.
// Failure contract (0.0 returned, Math_Error_State set):
//   |x| > 2 pi: "The absolute value of argument for DEBYEN was greater than 2PI ";
//   n <= 0 (the integral diverges): "The order for Debye function was ZERO!".
double DEBYEN(int n, double x);

// Half-weighted Chebyshev sum of a(0..n) at t (a(1) of the view holds the
// 0th coefficient), by the recurrence suited to t: |t| < 0.6, t >= 0.6 or
// t <= -0.6. 0 for n < 0.
double Chebyshev_Series_Value(int n, lib::Vector_View<const double> a, double t);

// erf(x) by rational approximations on |x| <= 0.5, 0.5 < |x| <= 4 and
// 4 < |x| < 5.8; exactly +-1 from 5.8 on.
float Erf_Approx(float x);

// n! (1 for n <= 0). Factorial_Int gives 0 for n > 12, whose factorial does
// not fit in 32 bits; the real forms overflow to infinity (float from 35,
// double from 171).
int Factorial_Int(int n);
float Factorial_Real(int n);
double Factorial_Double(int n);

}  // namespace math
