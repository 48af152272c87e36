#include "library/peaks/erfc_e1.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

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

constexpr double pi = std::numbers::pi;
constexpr double euler_gamma = 0.5772156649015328;

// ---- e^z·E1(z) ----
//
// Three ways, all for Im z >= 0 (the lower half-plane by symmetry):
//  - |z| < 2: the power series of E1, e^z·(-γ - ln z + Ein(z)), Ein entire;
//  - -40 <= Re z < 8, Im z < 16: a Taylor expansion about the nearest point
//    c of the lattice (m/2, n/2). f = e^z·E1(z) solves f' = f - 1/z, so its
//    coefficients a_k at c follow from f(c) alone: a_(k+1) = (a_k + w^(k+1))
//    /(k + 1) with w = -1/c. On the real axis the stored f(c) is the value
//    from above and the expansion continues it analytically, which is the
//    principal branch for Im z >= 0. |z - c| <= 0.354 and |c| > 1.6, so a
//    handful of terms reach rounding (the count, per point, from the
//    coefficients themselves when the table is built);
//  - elsewhere (right of 8, above 16, left of -40): the continued fraction
//    1/(z + 1 - 1²/(z + 3 - 2²/(z + 5 - ...))), by the forward three-term
//    recurrence to a depth fixed by |z|. It converges fast there; left of
//    -40 its approximants miss only the part 2πi·e^z that jumps across the
//    cut, below 1e-15 of f.
// The lattice values come from the series (left half-plane and near 0) or
// the fraction run to convergence, both in long double.

constexpr double series_radius2 = 4.0;
constexpr double grid_x0 = -40.0, grid_x1 = 8.0, grid_y1 = 16.0;
constexpr int grid_m0 = -80, grid_m1 = 16, grid_n1 = 32;  // lattice points (m/2, n/2)
constexpr int grid_cols = grid_m1 - grid_m0 + 1;
constexpr int taylor_max = 40;                              // coefficients formed when building

// A lattice point's Taylor coefficients a_0 ... a_(2·pairs - 1) (the last
// may be a zero pad), stored re, im from `first` on.
struct Lattice_Point {
  std::uint32_t first = 0;
  int pairs = 0;
};

using ldc = std::complex<long double>;

ldc series_long(ldc c) {
  // -γ - ln c - sum_(n>=1) (-c)^n/(n·n!)
  ldc term = 1.0L, sum = 0.0L;
  for (int n = 1; n <= 600; ++n) {
    term *= -c / static_cast<long double>(n);
    const ldc t = term / static_cast<long double>(n);
    sum += t;
    if (std::norm(t) <= 1e-44L * std::norm(sum)) break;  // |t| <= 1e-22·|sum|
  }
  const long double g = 0.57721566490153286060651209L;
  return std::exp(c) * (-g - std::log(c) - sum);
}

ldc fraction_long(ldc c) {
  // 1/(c + 1 - 1/(c + 3 - 4/(c + 5 - ...))), modified Lentz to convergence.
  const long double tiny = 1e-4000L;
  auto nz = [&](ldc v) { return v == 0.0L ? ldc(tiny, 0) : v; };
  ldc b = c + 1.0L, C = 1.0L / tiny, D = 1.0L / b, h = D;
  for (int n = 1; n <= 20000; ++n) {
    const long double a = -static_cast<long double>(n) * n;
    b += 2.0L;
    D = 1.0L / nz(a * D + b);
    C = nz(b + a / C);
    const ldc del = C * D;
    h *= del;
    if (std::norm(del - 1.0L) <= 1e-36L) break;  // |del - 1| <= 1e-18
  }
  return h;
}

// Appends the coefficients of lattice point (m/2, n/2) to `coef`.
Lattice_Point lattice_point(int m, int n, std::vector<double>& coef) {
  Lattice_Point p;
  p.first = static_cast<std::uint32_t>(coef.size());
  const ldc c(0.5L * m, 0.5L * n);
  const long double ac = std::sqrt(std::norm(c));
  if (ac < 1.6L) return p;  // never the nearest point of an argument with |z| >= 2
  // The series loses about e^(|c| + Re c) to cancellation; past e^9 the
  // fraction, which converges well there, takes over.
  ldc a[taylor_max + 1];
  a[0] = ac + c.real() < 9.0L ? series_long(c) : fraction_long(c);
  const ldc w = -1.0L / c;
  ldc wk = 1.0L;
  for (int k = 0; k < taylor_max; ++k) {
    wk *= w;
    a[k + 1] = (a[k] + wk) / static_cast<long double>(k + 1);
  }
  // The highest power: the tail of |a_k|·r^k past it, r the largest
  // distance to the point, stays below 2e-15 of |f(c)|.
  const long double r = 0.35356L;
  const long double limit = 2e-15L * std::sqrt(std::norm(a[0]));
  long double tail = 0, rk = std::pow(r, static_cast<long double>(taylor_max));
  int k = taylor_max;
  for (; k > 1; --k) {
    tail += std::sqrt(std::norm(a[k])) * rk;
    if (tail > limit) break;
    rk /= r;
  }
  p.pairs = k / 2 + 1;
  for (int j = 0; j < 2 * p.pairs; ++j) {
    const ldc v = j <= k ? a[j] : ldc(0);
    coef.push_back(static_cast<double>(v.real()));
    coef.push_back(static_cast<double>(v.imag()));
  }
  return p;
}

struct Lattice {
  std::vector<Lattice_Point> points;
  std::vector<double> coef;
  Lattice() : points(static_cast<std::size_t>(grid_cols) * (grid_n1 + 1)) {
    coef.reserve(65536);
    for (int n = 0; n <= grid_n1; ++n)
      for (int m = grid_m0; m <= grid_m1; ++m) points[index(m, n)] = lattice_point(m, n, coef);
  }
  static std::size_t index(int m, int n) { return static_cast<std::size_t>(n) * grid_cols + (m - grid_m0); }
  const Lattice_Point& at(int m, int n) const {
    assert(m >= grid_m0 && m <= grid_m1 && n >= 0 && n <= grid_n1);
    return points[index(m, n)];
  }
};

// Built once, on first use (a function-local static: thread-safe).
const Lattice& lattice() {
  static const Lattice table;
  return table;
}

void taylor_part(double x, double y, double& fr, double& fi) {
  // Nearest lattice point; the offsets keep the truncated values positive
  // (x >= -40, y >= 0), so truncation rounds half up.
  const int m = static_cast<int>(2.0 * x + 80.5) - 80, n = static_cast<int>(2.0 * y + 0.5);
  const Lattice& L = lattice();
  const Lattice_Point& p = L.at(m, n);
  const double hr = x - 0.5 * m, hi = y - 0.5 * n;
  const double qr = hr * hr - hi * hi, qi = 2.0 * hr * hi;  // h²
  // sum a_k·h^k = E(h²) + h·O(h²), the even and odd parts by Horner side by
  // side.
  const double* a = L.coef.data() + p.first + 4 * (p.pairs - 1);
  double er = a[0], ei = a[1], orr = a[2], oi = a[3];
  for (int j = p.pairs - 1; j > 0; --j) {
    a -= 4;
    const double er1 = er * qr - ei * qi + a[0];
    ei = er * qi + ei * qr + a[1];
    er = er1;
    const double or1 = orr * qr - oi * qi + a[2];
    oi = orr * qi + oi * qr + a[3];
    orr = or1;
  }
  fr = er + (hr * orr - hi * oi);
  // On the axis the imaginary part is the jump alone, -π·e^x, which the
  // truncated expansion carries only to about 1e-9 of itself.
  fi = y == 0 && x < 0 ? -pi * std::exp(x) : ei + (hr * oi + hi * orr);
}

// Coefficients of Ein(z) = sum_(n>=1) (-1)^(n+1)·z^n/(n·n!), highest first
// from n = 24 (below 2e-16 of the result at |z| = 2).
constexpr int ein_terms = 24;
constexpr std::array<double, ein_terms + 1> ein = [] {
  std::array<double, ein_terms + 1> c{};
  double fact = 1;
  for (int n = 1; n <= ein_terms; ++n) {
    fact *= n;
    c[static_cast<std::size_t>(n)] = (n % 2 ? 1.0 : -1.0) / (n * fact);
  }
  return c;
}();

void series_part(double x, double y, double r2, double& fr, double& fi) {
  // Fewer terms nearer 0: the first left out stays below 1e-16 of the
  // result.
  const int top = r2 < 0.0625 ? 12 : r2 < 0.25 ? 14 : r2 < 1.0 ? 17 : ein_terms;
  // Ein(z) = z·P(z), P(z) = sum_(j<top) c_(j+1)·z^j = E(z²) + z·O(z²): the
  // even and odd parts by Horner side by side.
  const double qr = x * x - y * y, qi = 2.0 * x * y;  // z²
  const int je = (top - 1) & ~1, jo = (top - 1) | 1;  // highest even and odd powers (jo may be top)
  double er = ein[static_cast<std::size_t>(je) + 1], ei = 0.0;
  double orr = jo < top ? ein[static_cast<std::size_t>(jo) + 1] : 0.0, oi = 0.0;
  for (int j = je - 2; j >= 0; j -= 2) {
    const double er1 = er * qr - ei * qi + ein[static_cast<std::size_t>(j) + 1];
    ei = er * qi + ei * qr;
    er = er1;
    const double or1 = orr * qr - oi * qi + ein[static_cast<std::size_t>(j) + 2];
    oi = orr * qi + oi * qr;
    orr = or1;
  }
  // P = E + z·O
  const double Pr = er + (x * orr - y * oi), Pi = ei + (x * oi + y * orr);
  er = Pr;
  ei = Pi;
  const double pr = er * x - ei * y, pi_ = er * y + ei * x;  // Ein(z)
  // -γ - ln z + Ein(z); arg z in [0, π] for Im z >= +0.
  const double br = -euler_gamma - 0.5 * std::log(r2) + pr, bi = -std::atan2(y, x) + pi_;
  const double ex = std::exp(x), c = std::cos(y), s = std::sin(y);
  fr = ex * (c * br - s * bi);
  fi = ex * (c * bi + s * br);
}

// Depth of the fraction by floor(|z|), used from 8 to 63 (one above what reaches
// 1e-13 on the worst ray of each ring), 5 beyond.
constexpr unsigned char fraction_depth[64] = {
    13, 13, 13, 13, 13, 13, 13, 13, 13, 12, 12, 11, 11, 10, 10, 10,  // 0-15
    11, 12, 12, 12, 12, 11, 11, 11, 11, 10, 10, 10, 9,  9,  9,  8,   // 16-31
    8,  8,  8,  8,  7,  7,  7,  7,  7,  7,  7,  6,  6,  6,  6,  6,   // 32-47
    6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  5,  5,  5,  5,  5,  5};  // 48-63

void fraction_part(double x, double y, double r2, double& fr, double& fi) {
  double br, bi;
  if (r2 < 1e16) {
    const int depth = r2 < 4096.0 ? fraction_depth[static_cast<int>(std::sqrt(r2))] : 5;
    // A_n = b_n·A_(n-1) + a_n·A_(n-2), the same for B, with b_n = z + 2n - 1,
    // a_1 = 1, a_n = -(n-1)²; f = A/B. From A_0 = 0, B_0 = 1, A_1 = 1,
    // B_1 = z + 1.
    double ar0 = 0, ai0 = 0, br0 = 1, bi0 = 0;
    double ar1 = 1, ai1 = 0, br1 = x + 1, bi1 = y;
    for (int n = 2; n <= depth; ++n) {
      const double b = x + (2 * n - 1), a = -static_cast<double>((n - 1) * (n - 1));
      const double ar2 = b * ar1 - y * ai1 + a * ar0, ai2 = b * ai1 + y * ar1 + a * ai0;
      const double br2 = b * br1 - y * bi1 + a * br0, bi2 = b * bi1 + y * br1 + a * bi0;
      ar0 = ar1, ai0 = ai1, br0 = br1, bi0 = bi1;
      ar1 = ar2, ai1 = ai2, br1 = br2, bi1 = bi2;
    }
    const double m = 1.0 / (br1 * br1 + bi1 * bi1);
    fr = (ar1 * br1 + ai1 * bi1) * m;
    fi = (ai1 * br1 - ar1 * bi1) * m;
  } else {
    // |z| >= 1e8: 1/(z + 1 - 1/(z + 3)), within 1e-31; reciprocals scaled
    // so that |z|² cannot overflow.
    auto inverse = [](double re, double im, double& ir, double& ii) {
      const double s = std::max(std::fabs(re), std::fabs(im)), a = re / s, b = im / s, m = 1.0 / (s * (a * a + b * b));
      ir = a * m;
      ii = -b * m;
    };
    double ir, ii;
    inverse(x + 3, y, ir, ii);
    inverse(x + 1 - ir, y - ii, br, bi);
    fr = br;
    fi = bi;
  }
  // On the axis the fraction is real, the mean of the two sides; the upper
  // side lies iπ·e^z below it.
  if (x <= 0 && y <= 1e-9) {
    const double e = pi * std::exp(x);
    fr += e * std::sin(y);
    fi -= e * std::cos(y);
  }
}

}  // namespace

float Erfc_Approx(float x) { return erfc_approx(x); }

float Erfc_Slope(float x) { return -1.1283792f * std::exp(-x * x); }


void Complex_Exp_Integral(std::complex<double>& result, std::complex<double> z) {
  double x = z.real(), y = z.imag();
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || std::isinf(y)) {
    result = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return;
  }
  if (x == 0 && y == 0) {
    result = {1.0e300, 0.0};
    return;
  }
  // f(conj z) = conj f(z) off the cut; the axis itself (either zero) takes
  // the upper side.
  const bool lower = y < 0;
  y = std::fabs(y);  // -0 as well
  const double r2 = x * x + y * y;
  double fr, fi;
  if (r2 < series_radius2) {
    series_part(x, y, r2, fr, fi);
  } else if (x >= grid_x0 && x < grid_x1 && y < grid_y1) {
    taylor_part(x, y, fr, fi);
  } else {
    fraction_part(x, y, r2, fr, fi);
  }
  result = {fr, lower ? -fi : fi};
}

}  // namespace peaks
