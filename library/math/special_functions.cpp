#include "library/math/special_functions.h"

#include <array>
#include <cassert>
#include <cmath>
#include <numbers>
#include <initializer_list>

#include "library/math/special_function_tables.h"

namespace qv::math {

namespace {

constexpr double two_pi = 6.283185307179586;

// Horner's rule in double on coefficients in ascending powers.
double poly(std::initializer_list<double> c, double y) {
  double s = 0.0;
  for (auto it = c.end(); it != c.begin();) s = s * y + *--it;
  return s;
}

// ---- Bessel functions ---------------------------------------------------------

// Asymptotic form for |x| >= 8: sqrt(2/(pi x)) (cos(phase) P1 - z sin(phase) P2).
float bessel_asymptotic(float ax, float shift, std::initializer_list<double> p1,
                        std::initializer_list<double> p2) {
  const float z = 8.0f / ax;
  const double y = static_cast<double>(z * z);
  const float phase = ax - shift;
  const float sp = std::sin(phase), cp = std::cos(phase);
  const double r = static_cast<double>(cp) * poly(p1, y) - static_cast<double>(z * sp) * poly(p2, y);
  return static_cast<float>(static_cast<double>(std::sqrt(0.63661975f / ax)) * r);
}

// J_n for n >= 2 (n as a 64-bit count, so that -INT_MIN is an order too).
float bessel_jn(long long n, float x) {
  if (x == 0.0f) return 0.0f;
  const float ax = std::fabs(x);
  float value;
  if (static_cast<double>(ax) > static_cast<double>(n)) {
    // Upward recurrence, stable while the order is below the argument.
    const float q = 2.0f / ax;
    float f_prev = Bessel_J0(ax), f = Bessel_J1(ax);
    for (long long j = 1; j <= n - 1; ++j) {
      const float g = (q * f) * static_cast<float>(j) - f_prev;
      f_prev = f;
      f = g;
    }
    value = f;
  } else {
    // |J_n(x)| <= (|x|/2)^n / n!; with Stirling's lower bound for ln n! this
    // says when the value is below half the smallest single-precision number.
    // Such orders would otherwise cost a recurrence of n steps for nothing,
    // and for tiny x the first steps would overflow.
    const double dn = static_cast<double>(n);
    const double log_bound = dn * std::log(static_cast<double>(ax) / 2.0) -
                             (dn * std::log(dn) - dn + 0.5 * std::log(two_pi * dn));
    if (log_bound < -110.0) return 0.0f;
    // Downward recurrence from an even start m, normalised by
    // J0 + 2 (J2 + J4 + ...) = 1.
    const float q = 2.0f / ax;
    const long long m =
        2 * ((n + static_cast<long long>(std::sqrt(static_cast<float>(40 * n)))) / 2);
    float f = 1.0f, h = 0.0f, vn = 0.0f, sum = 0.0f;
    bool toggle = false;
    for (long long j = m; j >= 1; --j) {
      const float g = (q * f) * static_cast<float>(j) - h;
      h = f;
      f = g;
      if (std::fabs(f) > 1.0e10f) {
        f *= 1.0e-10f;
        h *= 1.0e-10f;
        vn *= 1.0e-10f;
        sum *= 1.0e-10f;
      }
      if (toggle) sum += f;
      toggle = !toggle;
      if (j == n) vn = h;
    }
    sum = 2.0f * sum - f;
    value = vn / sum;
  }
  if (x < 0.0f && (n % 2) == 1) value = -value;
  return value;
}

// ---- Debye functions ----------------------------------------------------------

constexpr double small_limit = 4.2146848510894035e-8;  // L0: two-term expansion below
constexpr double exp_limit = 708.3964185322641;        // L1: e^-x negligible above
constexpr double one_term_limit = 35.35050620855721;   // L2: one exponential term above
constexpr double coefficient_cutoff = 2.220446049250313e-18;

// Index of the last coefficient of D_k's series above the cutoff; the
// coefficients beyond it are too small to matter in double precision.
int chebyshev_top(int k) {
  const auto& c = Debye_Chebyshev_Table[static_cast<std::size_t>(k - 1)];
  int top = Debye_Chebyshev_Terms - 1;
  while (top > 0 && !(std::fabs(c[static_cast<std::size_t>(top)]) > coefficient_cutoff)) --top;
  return top;
}

// D_k(x), k = 1..4, x >= 0 (the caller has tested the sign).
double debye_k(int k, double x) {
  if (std::isnan(x)) return x;
  if (x < small_limit) {
    switch (k) {
      case 1: return ((x - 9.0) * x + 36.0) / 36.0;
      case 2: return ((x - 8.0) * x + 24.0) / 24.0;
      case 3: return ((x - 7.5) * x + 20.0) / 20.0;
      default: return ((2.5 * x - 18.0) * x + 45.0) / 45.0;
    }
  }
  if (x <= 4.0) {
    const double t = ((x * (x / 8.0)) - 0.5) - 0.5;
    // The table is constant: its cut-off points are found once.
    static const std::array<int, 4> tops = {chebyshev_top(1), chebyshev_top(2), chebyshev_top(3),
                                            chebyshev_top(4)};
    const auto& c = Debye_Chebyshev_Table[static_cast<std::size_t>(k - 1)];
    const double s = Chebyshev_Series_Value(tops[static_cast<std::size_t>(k - 1)], lib::Vector_View<const double>(c.data(), Debye_Chebyshev_Terms), t);
    switch (k) {
      case 1: return s - x / 4.0;
      case 2: return s - x / 3.0;
      case 3: return s - 0.375 * x;
      default: return s - (x + x) / 5.0;
    }
  }
  // x > 4 (or not a number): n! zeta(n+1) n / x^n less the exponential tail.
  double v;
  switch (k) {
    case 1: v = 1.0 / (0.6079271018540267 * x); break;
    case 2:
      if (x > (1.0 / std::sqrt(2.2250738585072014e-308)) * 2.1927671131787747) return 0.0;
      v = 4.808227612638377 / (x * x);
      break;
    case 3:
      if (x > 9.566689641864409e102) return 0.0;
      v = 1.0 / (0.05132991127342167 * x * x * x);
      break;
    default:
      if (x > 2.586240004747969e77) return 0.0;
      v = (99.54506449376352 / (x * x)) / (x * x);
      break;
  }
  if (x >= exp_limit) return v;
  const double e = std::exp(-x);
  // Polynomial 1 + k r + k(k-1) r^2 + ... + k! r^k, by Horner's rule.
  auto tail_poly = [k](double r) {
    switch (k) {
      case 1: return 1.0 + r;
      case 2: return (2.0 * r + 2.0) * r + 1.0;
      case 3: return ((6.0 * r + 6.0) * r + 3.0) * r + 1.0;
      default: return (((24.0 * r + 24.0) * r + 12.0) * r + 4.0) * r + 1.0;
    }
  };
  double s;
  if (x > one_term_limit) {
    s = tail_poly(1.0 / x);
  } else {
    const double m = std::trunc(exp_limit / x);
    double sx = m * x, t = m;
    s = 0.0;
    for (int i = static_cast<int>(m); i >= 1; --i) {
      s = s * e + tail_poly(1.0 / sx) / t;
      t -= 1.0;
      sx -= x;
    }
  }
  return v - static_cast<double>(k) * e * s;
}

double debye_checked(int k, double x) {
  if (x < 0.0) {
    static constexpr const char* msg[4] = {
        "DEBYE1 doesn't work with negative Argument", "DEBYE2 doesn't work with negative Argument",
        "DEBYE3 doesn't work with negative Argument", "DEBYE4 doesn't work with negative Argument"};
    lib::Set_Error(Math_Error_State, msg[k - 1]);
    return 0.0;
  }
  return debye_k(k, x);
}

// 1 - n x / (2n + 2) + n * sum_k x^(2k) B_2k / ((n + 2k) (2k)!), k = 1..12.
double debye_series(int n, double x) {
  const double dn = static_cast<double>(n);
  const double x2 = x * x;
  double xp = 1.0, fact = 1.0, s = 0.0;
  for (int k = 1; k <= Debye_Bernoulli_Terms; ++k) {
    xp *= x2;
    fact *= static_cast<double>(2 * k - 1) * static_cast<double>(2 * k);
    s += xp * Debye_Bernoulli_Table[static_cast<std::size_t>(k - 1)] /
         ((dn + 2.0 * k) * fact);
  }
  return 1.0 - x * dn / (2.0 * dn + 2.0) + dn * s;
}

// 20-point Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on
// the Legendre polynomial, computed once.
struct Gauss_Rule {
  std::array<double, 20> x{}, w{};
  Gauss_Rule() {
    constexpr int n = 20;
    const double pi = std::numbers::pi;
    for (int i = 1; i <= n; ++i) {
      double z = std::cos(pi * (i - 0.25) / (n + 0.5)), dp = 0.0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1.0, p1 = z;
        for (int j = 2; j <= n; ++j) {
          const double p2 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p0) / j;
          p0 = p1;
          p1 = p2;
        }
        dp = n * (z * p1 - p0) / (z * z - 1.0);
        const double dz = p1 / dp;
        z -= dz;
        if (std::fabs(dz) < 1e-16) break;
      }
      x[static_cast<std::size_t>(i - 1)] = z;
      w[static_cast<std::size_t>(i - 1)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
  }
};

// D_n(x) for n >= 5, 0 < x <= 2 pi. With t = x u and u = e^(-w/n) the
// definition becomes D_n(x) = int_0^inf e^-w g(x e^(-w/n)) dw, g(s) = s/(e^s-1).
// The integrand is smooth and bounded by 1; its nearest complex singularities
// lie n pi/2 (at least 7.8) from the real axis, so eleven 20-point panels of
// width 4 over [0, 44] give full double precision (e^-44 is 8e-20, below
// 1e-17 of the smallest value, D_n(2 pi) > 0.0117).
double debye_integral(int n, double x) {
  static const Gauss_Rule rule;
  const double dn = static_cast<double>(n);
  double total = 0.0;
  for (int panel = 0; panel < 11; ++panel) {
    const double mid = 4.0 * panel + 2.0;
    double s = 0.0;
    for (std::size_t i = 0; i < rule.x.size(); ++i) {
      const double w = mid + 2.0 * rule.x[i];
      const double t = x * std::exp(-w / dn);
      s += rule.w[i] * std::exp(-w) * (t / std::expm1(t));
    }
    total += 2.0 * s;
  }
  return total;
}

// D_n(x), n >= 1, |x| <= 2 pi (both checked by the callers).
double debye_any(int n, double x) {
  const double ax = std::fabs(x);
  if (!(ax > 2.0)) return debye_series(n, x);
  const double d = n <= 4 ? debye_k(n, ax) : debye_integral(n, ax);
  return x < 0.0 ? d + static_cast<double>(n) * ax / (static_cast<double>(n) + 1.0) : d;
}

}  // namespace

float Bessel_J0(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 1.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    return static_cast<float>(
        poly({57568490574.0, -13362590354.0, 651619640.7, -11214424.18, 77392.33017, -184.9052456}, y) /
        poly({57568490411.0, 1029532985.0, 9494680.718, 59272.64853, 267.8532712, 1.0}, y));
  }
  return bessel_asymptotic(ax, 0.7853982f,
                           {1.0, -0.001098628627, 2.734510407e-05, -2.073370639e-06, 2.093887211e-07},
                           {-0.01562499995, 0.0001430488765, -6.911147651e-06, 7.621095161e-07, -9.34945152e-08});
}

float Bessel_J1(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 0.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    return static_cast<float>(
        static_cast<double>(x) *
        poly({72362614232.0, -7895059235.0, 242396853.1, -2972611.439, 15704.4826, -30.16036606}, y) /
        poly({144725228442.0, 2300535178.0, 18583304.74, 99447.43394, 376.9991397, 1.0}, y));
  }
  const float v = bessel_asymptotic(ax, 2.3561945f,
                                    {1.0, 0.00183105, -3.516396496e-05, 2.457520174e-06, -2.40337019e-07},
                                    {0.04687499995, -0.0002002690873, 8.449199096e-06, -8.8228987e-07, 1.05787412e-07});
  return x < 0.0f ? -v : v;
}

float Bessel_Jn(int n, float x) {
  if (n == 0) return Bessel_J0(x);
  if (n == 1) return Bessel_J1(x);
  if (n == -1) return -Bessel_J1(x);
  if (n < 0) {
    const long long m = -static_cast<long long>(n);  // J_-m = (-1)^m J_m
    const float v = bessel_jn(m, x);
    return (m % 2) == 1 ? -v : v;
  }
  return bessel_jn(n, x);
}

double Chebyshev_Series_Value(int n, lib::Vector_View<const double> a, double t) {
  if (n < 0) return 0.0;
  assert(a.size() >= n + 1);
  const auto c = [&](int i) { return a(i + 1); };
  if (std::fabs(t) < 0.6) {
    const double tt = t + t;
    double u0 = 0.0, u1 = 0.0, u2 = 0.0;
    for (int i = n; i >= 0; --i) {
      u2 = u1;
      u1 = u0;
      u0 = tt * u1 + c(i) - u2;
    }
    return (u0 - u2) / 2.0;
  }
  double d1 = 0.0, d2 = 0.0, u1 = 0.0, u2 = 0.0;
  if (t >= 0.6) {
    const double tt = ((t - 0.5) - 0.5) + ((t - 0.5) - 0.5);
    for (int i = n; i >= 0; --i) {
      d2 = d1;
      u2 = u1;
      d1 = tt * u2 + c(i) + d2;
      u1 = d1 + u2;
    }
    return (d1 + d2) / 2.0;
  }
  const double tt = (1.0 + t) + (1.0 + t);
  for (int i = n; i >= 0; --i) {
    d2 = d1;
    u2 = u1;
    d1 = tt * u2 + c(i) - d2;
    u1 = d1 - u2;
  }
  return (d1 - d2) / 2.0;
}

double DEBYE1(double x) { return debye_checked(1, x); }
double DEBYE2(double x) { return debye_checked(2, x); }
double DEBYE3(double x) { return debye_checked(3, x); }
double DEBYE4(double x) { return debye_checked(4, x); }

double DEBYEN(int n, double x) {
  if (std::fabs(x) > two_pi) {
    lib::Set_Error(Math_Error_State, "The absolute value of argument for DEBYEN was greater than 2PI ");
    return 0.0;
  }
  if (n <= 0) {
    lib::Set_Error(Math_Error_State, "The order for Debye function was ZERO!");
    return 0.0;
  }
  return debye_any(n, x);
}

double Debye(int n, double x) {
  if (n <= 0) {
    lib::Set_Error(Math_Error_State, "The order for Debye function was ZERO!");
    return 0.0;
  }
  if (x < 0.0) {
    if (std::fabs(x) > two_pi) {
      lib::Set_Error(Math_Error_State, "The argument is negative and less than 2Pi");
      return 0.0;
    }
    return debye_any(n, x);
  }
  if (n <= 4) return debye_k(n, x);
  if (x > two_pi) {
    lib::Set_Error(Math_Error_State, "The argument was greater then 2Pi and the order >= 5!");
    return 0.0;
  }
  return debye_any(n, x);
}

float Debye(int n, float x) {
  const double d = Debye(n, static_cast<double>(x));
  if (d > 3.4028234663852886e38) {
    lib::Set_Error(Math_Error_State, "The value is greater than huge value for real case! in Debye Function");
    return 0.0f;
  }
  return static_cast<float>(d);
}

float Erf_Approx(float x) {
  if (std::isnan(x)) return x;
  const float a = std::fabs(x);
  if (a <= 0.5f) {
    const float y = x * x;
    const double yd = y;
    const float num = static_cast<float>(poly({1.128379167095513, 0.0479137145607681, 0.0323076579225834,
                                                -0.00133733772997339, 7.7105849500132e-05}, yd));
    const float den = static_cast<float>(
        poly({1.0, 0.375795757275549, 0.0538971687740286, 0.00301048631703895}, yd));
    return x * (num / den);
  }
  float r;
  if (a <= 4.0f) {
    const float e = std::exp(-x * x);
    const double ad = a;
    const float num = static_cast<float>(
        poly({300.459261020162, 451.918953711873, 339.320816734344, 152.98928504694, 43.1622272220567,
              7.21175825088309, 0.564195517478974, -1.36864857382717e-07}, ad));
    const float den = static_cast<float>(
        poly({300.459260956983, 790.950925327898, 931.35409485061, 638.980264465631, 277.585444743988,
              77.0001529352295, 12.7827273196294, 1.0}, ad));
    r = 1.0f - (e * num) / den;
  } else if (a < 5.8f) {
    const float y = x * x;
    const float z = 1.0f / y;
    const float e = std::exp(-y);
    const double zd = z;
    const float num = static_cast<float>(
        poly({0.282094791773523, 4.6580782871847, 21.3688200555087, 26.2370141675169, 2.10144126479064}, zd));
    const float den = static_cast<float>(
        poly({1.0, 18.0124575948747, 99.0191814623914, 187.11481179959, 94.153775055546}, zd));
    r = 1.0f - e * ((0.5641896f - num / (y * den)) / a);
  } else {
    r = 1.0f;
  }
  return x < 0.0f ? -r : r;
}

int Factorial_Int(int n) {
  if (n > 12) return 0;
  int f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// The loops stop once the product is infinite (n = 35 in single, 171 in
// double), so that a huge n costs nothing and the counter cannot overflow.
float Factorial_Real(int n) {
  float f = 1.0f;
  for (int i = 2; i <= n && !std::isinf(f); ++i) f *= static_cast<float>(i);
  return f;
}

double Factorial_Double(int n) {
  double f = 1.0;
  for (int i = 2; i <= n && !std::isinf(f); ++i) f *= static_cast<double>(i);
  return f;
}

}  // namespace math
