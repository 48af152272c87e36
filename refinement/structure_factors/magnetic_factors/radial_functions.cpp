/*
 * Evaluates radial integrals and their parameter derivatives, either as finite sums of
 * Slater-Bessel integrals or as fitted exponentials read from the scattering tables. The analytic
 * routines write the radial density as powers of r times one exponential, pass each power to Id in
 * double precision, and narrow to float only when storing. A derivative also needs the integral
 * with the next power of r, because differentiating the exponential brings down a factor r.
 * Outputs are zeroed before any check, so an early return leaves zeros.
 */
#include "refinement/structure_factors/magnetic_factors/radial_functions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/harmonics/spherical_bessel.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"

namespace qv::magnetic_factors {
namespace {

// n! in double: exact up to 22!, and finite far beyond what any radial
// function of an atom asks for.
double factorial(int n) {
  double f = 1.0;
  // Arguments below 2 give 1, negative ones too, so the sums below must keep their arguments at 0
  // or above themselves.
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// The integrals in double precision: the hydrogen-like sums alternate in
// sign with terms far larger than their total, and the zeta derivatives are
// differences of two terms each much larger than the result.
double Id(int N, int k, double a, double b) { return harmonics::Calc_Slater_Bessel_Integral_Dp(N, k, a, b); }

void clear(std::span<float> v, int count) {
  for (int i = 0; i < count && i < static_cast<int>(v.size()); ++i) v[static_cast<std::size_t>(i)] = 0.0f;
}

// A and D must each hold size elements, and zeta must be above 0 because D divides by it. With
// kmax = 2 and size = 4, elements 0 and 1 are filled while 2 and 3 stay 0.
void slater(int n, int kmax, float zeta, float Q, float* A, float* D, int size) {
  for (int i = 0; i < size; ++i) A[i] = D[i] = 0.0f;
  const double C = std::pow(2.0 * zeta, 2 * n + 3), G = factorial(2 * n + 2);
  const double CG = C / G;
  const int last = std::min(kmax / 2, size - 1);
  for (int i = 0; i <= last; ++i) {
    // Orders beyond 2n + 1 lie outside the closed form of the integral and
    // are 0 with their derivatives.
    if (2 * i > 2 * n + 1) break;
    const double a = CG * Id(2 * n, 2 * i, 2.0 * zeta, Q);
    A[i] = static_cast<float>(a);
    // Product rule: the norm grows as zeta^(2n+3), which gives the first term, and exp(-2 zeta r)
    // gives -2r, which raises the power from 2n to 2n + 1.
    D[i] = static_cast<float>(a * (2 * n + 3) / zeta - 2.0 * CG * Id(2 * n + 1, 2 * i, 2.0 * zeta, Q));
  }
}

}  // namespace

float Scattering_Q(float s2) {
  const float s = std::sqrt(s2);
  return static_cast<float>(4.0 * 3.141592653589793 * static_cast<double>(s));
}

void Calc_Hydrogen_Radial(int n, int l, int kmax, float Zeff, float Q, std::span<float> A, std::span<float> D) {
  const float zeta = Zeff * 2.0f / static_cast<float>(n) / Bohr_Radius;
  const int m = kmax / 2 + 1;
  clear(A, static_cast<int>(A.size()));
  clear(D, static_cast<int>(D.size()));
  if (l >= n) {
    run_services::Stop_Warning_Box(" Invalid n in hydrogen-like radial function", 1);
    return;
  }
  if (!(zeta > 0.0f)) {
    run_services::Stop_Warning_Box("Zeff smaller or equal zero in hydrogen-like radial function", 1);
    return;
  }
  const int count = std::min<int>(m, static_cast<int>(std::min(A.size(), D.size())));
  // Norm left once the powers of zeta are taken out. For n = 1, l = 0 it is 0.5; at Q = 0 the
  // single term is zeta^3 * 2 / zeta^3 = 2, so A[0] = 1.
  const double F = factorial(n + l) * factorial(n - l - 1) * 0.5 / n;
  const int nr = n - l - 1;  // degree of the Laguerre polynomial
  std::array<double, 8> a{}, d{};
  for (int p = 0; p <= 2 * nr; ++p) {
    double S = 0.0;
    // p is the total power of r from the two Laguerre factors, q the share of one of them. The
    // limits keep q and p - q within 0..nr, so no factorial gets a negative argument: for n = 3, l
    // = 0, p = 3, q runs from 1 to 2.
    for (int q = std::max(0, p + 1 + l - n); q <= std::min(p, nr); ++q)
      S += 1.0 / (factorial(p - q) * factorial(q) * factorial(p + 1 + 2 * l - q) * factorial(q + 1 + 2 * l) *
                  factorial(nr - p + q) * factorial(nr - q));
    const double T = (p % 2 == 0) ? S : -S;
    const int N = p + 2 * l;
    const double P2 = std::pow(static_cast<double>(zeta), N + 2), P3 = P2 * zeta;
    for (int k = 0; k < count && k < 8; ++k) {
      const double I0 = Id(N, 2 * k, zeta, Q), I1 = Id(N + 1, 2 * k, zeta, Q);
      a[static_cast<std::size_t>(k)] += T * P3 * I0;
      d[static_cast<std::size_t>(k)] += T * ((N + 3) * P2 * I0 - P3 * I1);
    }
  }
  const double dz = F * 2.0 / n / Bohr_Radius;
  for (int k = 0; k < count && k < 8; ++k) {
    A[static_cast<std::size_t>(k)] = static_cast<float>(a[static_cast<std::size_t>(k)] * F);
    D[static_cast<std::size_t>(k)] = static_cast<float>(d[static_cast<std::size_t>(k)] * dz);
  }
}

void Calc_Slater_Radial(int n, int kmax, float zeta, float Q, std::span<float> A, std::span<float> D) {
  const int size = static_cast<int>(std::min(A.size(), D.size()));
  clear(A, static_cast<int>(A.size()));
  clear(D, static_cast<int>(D.size()));
  if (size > 0) slater(n, kmax, zeta, Q, A.data(), D.data(), size);
}

void Calc_Slater_Radial_2(int n, int kmax, float zeta, float Q, float A[2], float D[2]) { slater(n, kmax, zeta, Q, A, D, 2); }
void Calc_Slater_Radial_3(int n, int kmax, float zeta, float Q, float A[3], float D[3]) { slater(n, kmax, zeta, Q, A, D, 3); }
void Calc_Slater_Radial_4(int n, int kmax, float zeta, float Q, float A[4], float D[4]) { slater(n, kmax, zeta, Q, A, D, 4); }

void Calc_Tabulated_Radial(int pattern, int slot, float s2, std::span<float> A, std::span<float> D) {
  clear(D, static_cast<int>(D.size()));
  clear(A, static_cast<int>(A.size()));
  if (slot < 1 || slot > tables::Max_Scattering_Entries) return;
  const auto& c = tables::Scattering_Tables(slot, pattern).Coeff;
  const int m = static_cast<int>(std::min<std::size_t>(A.size(), 4));
  for (int i = 0; i < m; ++i) {
    // Coefficients are read from index 1 on, seven to an order, so order 2 takes 8 to 14.
    const std::size_t o = static_cast<std::size_t>(7 * i);
    float v = c[o + 1] * std::exp(-c[o + 2] * s2) + c[o + 3] * std::exp(-c[o + 4] * s2) +
              c[o + 5] * std::exp(-c[o + 6] * s2) + c[o + 7];
    if (i >= 1) v *= s2;
    A[static_cast<std::size_t>(i)] = v;
  }
}

void Calc_Hydrogen_SP_Radial(int n, float Zeff_p, float Zeff_s, float Q, float A[1], float D[2]) {
  A[0] = D[0] = D[1] = 0.0f;
  if (n < 2) {
    run_services::Stop_Warning_Box(" Invalid n in hydrogen-like radial function ", 1);
    return;
  }
  const float na0 = static_cast<float>(n) * Bohr_Radius;
  const float zs = Zeff_s / na0, zp = Zeff_p / na0;
  if (!(zs > 0.0f) || !(zp > 0.0f)) {
    run_services::Stop_Warning_Box("Zeff smaller or equal zero in hydrogen-like radial function", 1);
    return;
  }
  const float z = zs + zp;
  double a = 0.0, dp = 0.0, ds = 0.0;
  // The polynomials have degrees n - 1 (s) and n - 2 (p), hence the top power 2n - 3; q is the
  // power taken from the p function.
  for (int p = 0; p <= 2 * n - 3; ++p) {
    for (int q = std::max(0, p - n + 1); q <= std::min(p, n - 2); ++q) {
      const double c = std::pow(-2.0, p) / (factorial(p - q) * factorial(p - q + 1) * factorial(n - 1 - p + q) *
                                            factorial(q) * factorial(q + 3) * factorial(n - 2 - q));
      // The half-integer exponents join the norms zs^1.5 and zp^2.5 to the power each polynomial
      // adds; they and the divisions below need both zetas positive.
      const double es = p - q + 1.5, ep = q + 2.5;
      const double f = c * std::pow(static_cast<double>(zs), es) * std::pow(static_cast<double>(zp), ep);
      const double i0 = Id(p + 1, 1, z, Q), i1 = Id(p + 2, 1, z, Q);
      a += f * i0;
      dp += f * (ep / zp * i0 - i1);
      ds += f * (es / zs * i0 - i1);
    }
  }
  const double N = 8.0 * std::sqrt(factorial(n + 1) * factorial(n) * factorial(n - 1) * factorial(n - 2)) / n;
  A[0] = static_cast<float>(N * a);
  D[0] = static_cast<float>(N * dp / na0);
  D[1] = static_cast<float>(N * ds / na0);
}

}  // namespace qv::magnetic_factors
