// Spherical Bessel functions j_0 ... j_n with their derivatives, the starting
// orders of their downward recurrence, and the radial Slater-Bessel integral
// of the multipole form factors.
//
// Pure functions: no state, no error reports, nothing allocated.
#pragma once
#include <span>

namespace qv::harmonics {

// 0.5 log10(6.28 n) - n log10(1.36 |x| / n): minus log10 of the approximate
// envelope of J_n(x).
double Bessel_Log_Envelope(int n, double x);

// The order at which |J(x)| has fallen to about 10^-mp, by secant steps on
// Bessel_Log_Envelope (at most 20).
int Bessel_Start_Order(double x, int mp);

// A starting order that gives about mp significant digits for all orders up
// to n: the secant result plus 10.
int Bessel_Start_Order_N(double x, int n, int mp);

// sj[k] = j_k(x) and dj[k] = j_k'(x) for k = 0..nm, by downward recurrence
// from a starting order (Miller's method) normalised to j_0 or j_1, double
// precision throughout. nm = n, or the first starting order when that is
// below n (x = 1, n = 200 gives nm = 105); entries above nm are not touched.
// |x| <= 1.0e-30 gives sj = (1, 0, ...), dj = (0, 1/3, 0, ...), nm = n.
// The recurrence is rescaled by powers of two before it can overflow, so a
// tiny x never turns the values into inf or NaN (orders whose value lies
// below the double range come out 0).
// A negative n, or spans shorter than n + 1 entries, compute nothing and
// give nm = -1.
void Calc_Spherical_Bessel(int n, double x, int& nm, std::span<double> sj, std::span<double> dj);

// The integral over r from 0 to infinity of r^(n+2) exp(-zeta r) j_l(k r),
// in closed form by recurrence in n (single precision; in double for
// l > 12, where l! leaves the 32-bit range). 0 for n < -1, l < 0,
// l > n + 1, or zeta^2 + k^2 not above 0 (or not a number).
// With zeta = 2, k = 1.5: (n, l) = (-1, 0) 0.16, (0, 0) 0.1024, (0, 1)
// 0.0768, (1, 0) 0.079872.
float Calc_Slater_Bessel_Integral(int n, int l, float zeta, float k);
// The same integral in double precision throughout, for sums whose terms
// cancel (the squared Laguerre polynomials of hydrogen-like functions).
double Calc_Slater_Bessel_Integral_Dp(int n, int l, double zeta, double k);

}  // namespace qv::harmonics
