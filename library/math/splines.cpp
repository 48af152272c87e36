/*
 * Builds a cubic spline from tabulated points, evaluates it, takes slopes from it and smooths
 * profiles with a fixed stencil. The second derivatives must be computed first, because evaluation
 * and slopes take them as input. The two spline builders differ only in the end rows they hand to
 * one shared tridiagonal solver. No state is kept between calls.
 */
#include "library/math/splines.h"

#include <cassert>
#include <vector>

namespace qv::math {

namespace {

bool strictly_increasing(lib::Vector_View<const float> x, int n) {
  for (int i = 1; i < n; ++i)
    if (!(x(i + 1) > x(i))) return false;  // not-a-number fails too
  return true;
}

// The tridiagonal solution, given the start row (y2(1), u(1)) and the end
// row (qn, un).
void second_derivatives(lib::Vector_View<const float> x, lib::Vector_View<const float> y, int n,
                        float y2_1, float u_1, float qn, float un, lib::Vector_View<float> y2) {
  std::vector<float> u(static_cast<std::size_t>(n) + 1, 0.0f);
  y2(1) = y2_1;
  u[1] = u_1;
  // Until the backward loop below, y2 holds elimination factors, not second derivatives. For
  // finite increasing abscissas sig lies between 0 and 1, which keeps each factor above -1 and p
  // above 1, so no pivoting is needed.
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const float p = sig * y2(i - 1) + 2.0f;
    y2(i) = (sig - 1.0f) / p;
    u[i] = (6.0f * ((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) /
                (x(i + 1) - x(i - 1)) -
            sig * u[i - 1]) /
           p;
  }
  y2(n) = (un - qn * u[n - 1]) / (qn * y2(n - 1) + 1.0f);
  for (int k = n - 1; k >= 1; --k) y2(k) = y2(k) * y2(k + 1) + u[k];
}

// No spline through fewer than two points or abscissas that are not strictly
// increasing: the result out(1..n) is then zero.
bool degenerate(lib::Vector_View<const float> x, int n, lib::Vector_View<float> out) {
  if (n >= 2 && strictly_increasing(x, n)) return false;
  for (int i = 1; i <= n; ++i) out(i) = 0.0f;
  return true;
}

float interpolate(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                  lib::Vector_View<const float> y2, int n, float xv) {
  if (n < 1) return 0.0f;
  if (n == 1) return y(1);
  // For x(1) <= xv < x(n) the loop keeps x(klo) <= xv < x(khi); outside that range klo stays 1 or
  // khi stays n. With x = 1, 2, 3, 4, 5 and xv = 3.5 the pair goes from (1, 5) to (3, 5) to (3,
  // 4), so a and b are both 0.5.
  int klo = 1, khi = n;
  while (khi - klo > 1) {
    const int k = klo + (khi - klo) / 2;  // (khi + klo)/2 without overflow
    if (x(k) > xv)
      khi = k;
    else
      klo = k;
  }
  const float h = x(khi) - x(klo);
  if (h == 0.0f) return y(klo);
  const float a = (x(khi) - xv) / h;
  const float b = (xv - x(klo)) / h;
  return a * y(klo) + b * y(khi) + ((a * a * a - a) * y2(klo) + (b * b * b - b) * y2(khi)) * (h * h) / 6.0f;
}

// Needs n >= 6, since P(6) and P(n - 5) are read, and an out separate from p, since neighbours are
// read after earlier points are written. Each divisor is the sum of the weights used, such as 10 +
// 10 + 5 + 1 = 26 for the second point, so a constant profile keeps its level.
void smooth_pass(const float* p, int n, float* out) {
  auto P = [p](int i) { return p[i - 1]; };
  out[0] = (10.0f * P(2) + 5.0f * P(3) + P(4)) * 0.0625f;
  out[1] = (10.0f * (P(1) + P(3)) + 5.0f * P(4) + P(5)) / 26.0f;
  out[2] = (10.0f * (P(2) + P(4)) + 5.0f * (P(1) + P(5)) + P(6)) / 31.0f;
  for (int i = 4; i <= n - 3; ++i)
    out[i - 1] = (P(i - 3) + P(i + 3) + 5.0f * (P(i - 2) + P(i + 2)) + 10.0f * (P(i - 1) + P(i + 1))) * 0.03125f;
  out[n - 3] = (10.0f * (P(n - 3) + P(n - 1)) + 5.0f * (P(n) + P(n - 4)) + P(n - 5)) / 31.0f;
  out[n - 2] = (10.0f * (P(n) + P(n - 2)) + 5.0f * P(n - 3) + P(n - 4)) / 26.0f;
  out[n - 1] = (10.0f * P(n - 1) + 5.0f * P(n - 2) + P(n - 3)) * 0.0625f;
}

// Smooths src (n points) `passes` times into dst.
void smooth(lib::Vector_View<const float> src, int n, int passes, lib::Vector_View<float> dst) {
  if (n <= 0 || passes < 1) return;
  assert(src.size() >= n && dst.size() >= n);
  // Working on copies lets dst be the same storage as src, as in the in-place overload.
  std::vector<float> cur(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) cur[static_cast<std::size_t>(i - 1)] = src(i);
  if (n >= 6)
    for (int pass = 1; pass <= passes; ++pass) {
      smooth_pass(cur.data(), n, next.data());
      cur.swap(next);
    }
  for (int i = 1; i <= n; ++i) dst(i) = cur[static_cast<std::size_t>(i - 1)];
}

}  // namespace

void Spline_Second_Derivatives(lib::Vector_View<const float> x, lib::Vector_View<const float> y, int n,
                               float s1, float sn, lib::Vector_View<float> y2) {
  if (n <= 0) return;
  assert(x.size() >= n && y.size() >= n && y2.size() >= n);
  if (degenerate(x, n, y2)) return;
  float y2_1 = 0.0f, u_1 = 0.0f, qn = 0.0f, un = 0.0f;
  // The negated test sends a not-a-number slope into this branch too, so it spreads into the
  // result instead of selecting the natural end.
  if (!(s1 > Spline_Natural_Slope)) {
    const float h = x(2) - x(1);
    y2_1 = -0.5f;
    u_1 = (3.0f / h) * ((y(2) - y(1)) / h - s1);
  }
  if (!(sn > Spline_Natural_Slope)) {
    const float h = x(n) - x(n - 1);
    qn = 0.5f;
    un = (3.0f / h) * (sn - (y(n) - y(n - 1)) / h);
  }
  second_derivatives(x, y, n, y2_1, u_1, qn, un, y2);
}

void Spline_Second_Derivatives_Auto(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                                    int n, lib::Vector_View<float> y2) {
  if (n <= 0) return;
  assert(x.size() >= n && y.size() >= n && y2.size() >= n);
  if (degenerate(x, n, y2)) return;
  // The zero right-hand sides are what prescribed slopes equal to the end intervals' own secants
  // would give: (y(2) - y(1)) / h - s1 = 0.
  second_derivatives(x, y, n, -0.5f, 0.0f, 0.5f, 0.0f, y2);
}

void Spline_Interpolate(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                        lib::Vector_View<const float> y2, int n, float xv, float& yv) {
  assert(n <= 0 || (x.size() >= n && y.size() >= n && y2.size() >= n));
  yv = interpolate(x, y, y2, n, xv);
}

void Spline_First_Derivative(lib::Vector_View<const float> x, lib::Vector_View<const float> y, int n,
                             lib::Vector_View<const float> y2, lib::Vector_View<float> dy) {
  if (n <= 0) return;
  assert(x.size() >= n && y.size() >= n && y2.size() >= n && dy.size() >= n);
  if (degenerate(x, n, dy)) return;
  float h = 0.0f;
  for (int i = 1; i <= n; ++i) {
    // The width to the right serves both sides of the knot. With x = 0, 1, 3 the second knot has h
    // = 2, so dy(2) = (S(2) - S(0)) / 2 for the spline S.
    if (i < n) h = x(i + 1) - x(i);
    const float hi = interpolate(x, y, y2, n, x(i) + h / 2.0f);
    const float lo = interpolate(x, y, y2, n, x(i) - h / 2.0f);
    dy(i) = (hi - lo) / h;
  }
}

void Smooth_Profile_Points(lib::Vector_View<float> p, int n, int passes) {
  smooth(p, n, passes, p);
}

void Smooth_Profile_Points(lib::Vector_View<const float> p, int n, int passes, lib::Vector_View<float> q) {
  smooth(p, n, passes, q);
}

}  // namespace math
