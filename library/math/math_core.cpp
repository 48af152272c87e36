/*
 * Supplies angle functions in degrees and the tolerance tests that decide when numbers, vectors
 * and matrices count as equal, co-linear or integral. Single-precision angles are converted in
 * double and rounded back, which limits the error added by the conversion. The array tests first
 * cut the requested count to what both views hold, then stop at the first element that fails, so
 * an empty range passes. The real and complex comparisons share one inclusive test against
 * Math_Tolerance, written so that NaN fails it.
 */
#include "library/math/math_core.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::math {

void Reset_Math_Error() { lib::Clear_Error(Math_Error_State); }
void Set_Math_Tolerance(float t) { Math_Tolerance = t; }
void Reset_Math_Tolerance() { Math_Tolerance = 1.0e-5f; }

namespace {

constexpr double to_deg = Degrees_Per_Radian;
constexpr double to_rad = Radians_Per_Degree;
constexpr double pi = std::numbers::pi;
constexpr double half_pi = 1.5707963267948966;
// The polar angle's fixed threshold is the single-precision 1.0e-5, also in
// the double form (9.999999747378752e-6 there).
constexpr float polar_threshold = 1.0e-5f;

// The inverse function itself is evaluated in single precision by the callers; only the conversion
// to degrees is done in double.
float inverse_to_degrees(float radians) { return static_cast<float>(static_cast<double>(radians) * to_deg); }

// |d| <= tol, false for NaN: the tolerance test written so that NaN fails it.
bool within(float d, float tol) { return std::fabs(d) <= tol; }
bool within(double d, double tol) { return std::fabs(d) <= tol; }

// Squares of any finite float fit comfortably in double, so the sum neither overflows nor
// underflows to zero for a nonzero argument. The parts 3 and 4 give 5.
double modulus(std::complex<float> z) {
  const double re = z.real(), im = z.imag();
  return std::sqrt(re * re + im * im);
}

// A count of 5 against extents 3 and 4 becomes 3. A zero or negative count passes through and
// leaves the callers' loops empty.
int clamp_count(int n, int extent1, int extent2) { return std::min({n, extent1, extent2}); }

// Limits n to the largest leading square block that lies inside both matrices.
int clamp_block(int n, const auto& a, const auto& b) {
  return std::min({n, a.rows(), a.cols(), b.rows(), b.cols()});
}

}  // namespace

// ---- Trigonometry in degrees ---------------------------------------------

float Acos_Degrees(float x) {
  // Values just outside the domain, typically from rounding in a computed cosine, are pinned to
  // the nearest end instead of giving NaN. A NaN argument fails this comparison and comes back as
  // NaN.
  if (std::fabs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
  return inverse_to_degrees(acosf(x));
}
double Acos_Degrees(double x) {
  if (std::fabs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
  return std::acos(x) * to_deg;
}

// A NaN argument is no sine: the module's error state says so, and the NaN
// is given back for the caller to refuse.
float Asin_Degrees(float x) {
  if (std::isnan(x)) {
    lib::Set_Error(Math_Error_State, "Asin_Degrees: the argument is not a number");
    return x;
  }
  // The NaN test has to come first: NaN fails this comparison too and would reach asinf without
  // the error being set.
  if (std::fabs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
  return inverse_to_degrees(asinf(x));
}
double Asin_Degrees(double x) {
  if (std::isnan(x)) {
    lib::Set_Error(Math_Error_State, "Asin_Degrees: the argument is not a number");
    return x;
  }
  if (std::fabs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
  return std::asin(x) * to_deg;
}

float Atan_Degrees(float x) { return inverse_to_degrees(atanf(x)); }
double Atan_Degrees(double x) { return std::atan(x) * to_deg; }

// The signs of both arguments select the quadrant, so y = 1, x = -1 gives 135, whereas
// Atan_Degrees of the quotient gives -45.
float Atan2_Degrees(float y, float x) { return inverse_to_degrees(atan2f(y, x)); }
double Atan2_Degrees(double y, double x) { return std::atan2(y, x) * to_deg; }

float Cos_Degrees(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle) * to_rad)); }
double Cos_Degrees(double angle) { return std::cos(angle * to_rad); }
float Sin_Degrees(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle) * to_rad)); }
double Sin_Degrees(double angle) { return std::sin(angle * to_rad); }
// At 90 degrees the converted angle is not exactly pi/2, so the result is a very large finite
// number rather than infinity.
float Tan_Degrees(float angle) { return static_cast<float>(std::tan(static_cast<double>(angle) * to_rad)); }
double Tan_Degrees(double angle) { return std::tan(angle * to_rad); }

// ---- Polar angle --------------------------------------------------------------

void Polar_Angle(float y, float x, float& angle) {
  // The angle is first found in the first quadrant from absolute values, then reflected by the
  // signs of x and y. For y = -1, x = -1: g = pi/4, then 3 pi/4 because x is negative, then -3
  // pi/4 because y is.
  const float ax = std::fabs(x), ay = std::fabs(y);
  if (ax < polar_threshold && ay < polar_threshold) {
    angle = 0.0f;
    return;
  }
  float g;
  // An x this small counts as lying on the y axis. A tiny negative x still goes through the
  // reflection below, which maps pi/2 to itself up to rounding.
  if (ax < polar_threshold) {
    g = 1.5707964f;  // pi/2 in single precision
  } else if (ax > ay) {
    g = atanf(ay / ax);
  } else {
    // Dividing the smaller magnitude by the larger keeps the ratio at or below 1. The divisor
    // cannot be zero, since ay is at least ax and ax has passed the threshold.
    g = static_cast<float>(half_pi - static_cast<double>(atanf(ax / ay)));
  }
  // The reflection for x must precede the sign for y: negating first would give pi + g for points
  // in the third quadrant.
  if (x < 0.0f) g = static_cast<float>(pi - static_cast<double>(g));
  angle = y < 0.0f ? -g : g;
}

// The text argument is not read; passing one, whatever it says, selects degrees.
void Polar_Angle(float y, float x, float& angle, std::string_view) {
  Polar_Angle(y, x, angle);
  angle = static_cast<float>(static_cast<double>(angle) * to_deg);
}

void Polar_Angle(double y, double x, double& angle) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double thr = polar_threshold;
  if (ax < thr && ay < thr) {
    angle = 0.0;
    return;
  }
  double g;
  if (ax < thr) {
    g = half_pi;
  } else if (ax > ay) {
    g = std::atan(ay / ax);
  } else {
    g = half_pi - std::atan(ax / ay);
  }
  if (x < 0.0) g = pi - g;
  angle = y < 0.0 ? -g : g;
}

void Polar_Angle(double y, double x, double& angle, std::string_view) {
  Polar_Angle(y, x, angle);
  angle *= to_deg;
}

// ---- Tests against Math_Tolerance -------------------------------------------

bool Is_Negligible(float x) { return within(x, Math_Tolerance); }

// The modulus is compared, not the separate parts: two parts each within the tolerance can still
// fail together.
bool Is_Negligible_Complex(std::complex<float> z) { return within(modulus(z), static_cast<double>(Math_Tolerance)); }

// Differing lengths do not make vectors unequal: (1,2) and (1,2,3) with n = 3 are compared over
// two elements and match.
bool Equal_Int_Vectors(lib::Vector_View<const int> a, lib::Vector_View<const int> b, int n) {
  n = clamp_count(n, a.size(), b.size());
  for (int i = 1; i <= n; ++i) {
    if (a(i) != b(i)) return false;
  }
  return true;
}

bool Equal_Real_Vectors(lib::Vector_View<const float> a, lib::Vector_View<const float> b, int n) {
  n = clamp_count(n, a.size(), b.size());
  const float tol = Math_Tolerance;
  for (int i = 1; i <= n; ++i) {
    // The test is absolute and applies to each component separately. Two equal infinities differ
    // by NaN and so count as unequal.
    if (!within(a(i) - b(i), tol)) return false;
  }
  return true;
}

bool Equal_Int_Matrices(lib::Matrix_View<const int> a, lib::Matrix_View<const int> b, int n) {
  n = clamp_block(n, a, b);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (a(i, j) != b(i, j)) return false;
    }
  }
  return true;
}

bool Equal_Real_Matrices(lib::Matrix_View<const float> a, lib::Matrix_View<const float> b, int n) {
  n = clamp_block(n, a, b);
  const float tol = Math_Tolerance;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (!within(a(i, j) - b(i, j), tol)) return false;
    }
  }
  return true;
}

bool Colinear_Int(lib::Vector_View<const int> a, lib::Vector_View<const int> b, int n) {
  n = clamp_count(n, a.size(), b.size());
  int ka = 0, kb = 0;
  // Running downwards leaves ka and kb at the first nonzero component of each vector, or at 0 when
  // there is none.
  for (int i = n; i >= 1; --i) {  // != 0 rather than abs() > 0: abs(INT_MIN) overflows
    if (a(i) != 0) ka = i;
    if (b(i) != 0) kb = i;
  }
  // Multiples must start at the same component. A zero vector against a nonzero one also ends
  // here, while two zero vectors are accepted by the next test.
  if (ka != kb) return false;
  if (ka == 0) return true;
  // For a = (0,2,4) and b = (0,1,2) the reference is component 2, r = 2 and every residual is 0.
  // The residual is measured on the scale of a, so swapping the arguments can change a borderline
  // answer.
  const float r = static_cast<float>(a(ka)) / static_cast<float>(b(ka));
  const float tol = Math_Tolerance;
  for (int i = 1; i <= n; ++i) {
    if (!within(static_cast<float>(a(i)) - r * static_cast<float>(b(i)), tol)) return false;
  }
  return true;
}

bool Colinear_Real(lib::Vector_View<const float> a, lib::Vector_View<const float> b, int n) {
  n = clamp_count(n, a.size(), b.size());
  const float tol = Math_Tolerance;
  int ka = 0, kb = 0;
  for (int i = n; i >= 1; --i) {
    // Components within the tolerance are treated as zero when choosing the reference, which also
    // keeps the divisor of r away from zero for any non-negative tolerance.
    if (std::fabs(a(i)) > tol) ka = i;
    if (std::fabs(b(i)) > tol) kb = i;
  }
  if (ka != kb) return false;
  // With no reference component r = 0: the vectors are co-linear when a is
  // negligible throughout, which it is unless it holds a NaN.
  const float r = ka == 0 ? 0.0f : a(ka) / b(ka);
  for (int i = 1; i <= n; ++i) {
    if (!within(a(i) - r * b(i), tol)) return false;
  }
  return true;
}

bool Colinear_Complex(lib::Vector_View<const std::complex<float>> a,
                      lib::Vector_View<const std::complex<float>> b, int n) {
  n = clamp_count(n, a.size(), b.size());
  const double tol = Math_Tolerance;
  int ka = 0, kb = 0;
  for (int i = n; i >= 1; --i) {
    if (modulus(a(i)) > tol) ka = i;
    if (modulus(b(i)) > tol) kb = i;
  }
  if (ka != kb) return false;
  // r = a(k)/b(k), divided in double (the widened parts cannot overflow
  // there) and rounded to single precision.
  float rr = 0.0f, ri = 0.0f;
  if (ka != 0) {
    const double ar = a(ka).real(), ai = a(ka).imag(), br = b(ka).real(), bi = b(ka).imag();
    // The quotient is a times the conjugate of b over |b|^2. For a = -1 + i and b = 1 + i, d = 2,
    // rr = 0 and ri = 1, so r = i.
    const double d = br * br + bi * bi;
    rr = static_cast<float>((ar * br + ai * bi) / d);
    ri = static_cast<float>((ai * br - ar * bi) / d);
  }
  for (int i = 1; i <= n; ++i) {
    // a(i) - r b(i) in single-precision complex arithmetic, written out so
    // that no library complex product (with its infinity recovery) decides.
    const float br = b(i).real(), bi = b(i).imag();
    const float qr = rr * br - ri * bi;
    const float qi = rr * bi + ri * br;
    if (!within(modulus({a(i).real() - qr, a(i).imag() - qi}), tol)) return false;
  }
  return true;
}

bool Is_Integer_Value(float x) {
  // The nearest integer must be an int. Every float in [-2^31, 2^31) has one
  // (the float below 2^31 is 2^31 - 128); the rest, and NaN, fail.
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return false;
  // The range test above must come first, as it guarantees that the rounded value fits in an int.
  const auto k = static_cast<int>(std::lround(x));  // halves away from zero
  // With a tolerance of 1e-5, 2.999995 rounds to 3 and passes, while 2.5 also rounds to 3 and
  // fails by 0.5.
  return within(static_cast<float>(k) - x, Math_Tolerance);
}

bool Is_Integer_Vector(lib::Vector_View<const float> v) {
  for (int i = 1; i <= v.size(); ++i) {
    if (!Is_Integer_Value(v(i))) return false;
  }
  return true;
}

bool Is_Integer_Matrix(lib::Matrix_View<const float> m) {
  for (int j = 1; j <= m.cols(); ++j) {
    for (int i = 1; i <= m.rows(); ++i) {
      if (!Is_Integer_Value(m(i, j))) return false;
    }
  }
  return true;
}

}  // namespace math
