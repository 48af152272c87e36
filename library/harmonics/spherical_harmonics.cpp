/*
 * Builds a real harmonic as the product of a Legendre value, a cosine or sine of m phi, and a
 * normalisation factor. The vector and angle forms each derive cos theta and phi in their own way,
 * then share the Legendre recurrence and the factorial ratio. The density form scales the vector
 * form by a table factor.
 */
#include "library/harmonics/spherical_harmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/harmonics/density_table.h"
#include "library/harmonics/harmonics_error.h"

namespace qv::harmonics {

// The state is thread-local, so this clears only the calling thread's copy.
void Reset_Harmonics_Error() { lib::Clear_Error(Harmonics_Error_State); }

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Radians_Per_Degree = 0.017453292519943295;
constexpr float Y00 = 0.28209478f;

// (2l + 1) (l - m)! / (l + m)!, dividing by l - m + 1, ..., l + m in turn.
double order_factor(int l, int m) {
  double h = 2.0 * l + 1.0;
  for (int k = l - m + 1; k <= l + m; ++k) h /= k;
  return h;
}

}  // namespace

float Calc_Legendre_Plm(int l, int m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  float pmm = 1.0f;
  if (m > 0) {
    // The factored form loses less precision near |x| = 1 than 1 - x * x would.
    const float s = std::sqrt((1.0f - x) * (1.0f + x));
    float f = 1.0f;
    for (int i = 1; i <= m; ++i) {
      pmm = -pmm * f * s;
      f += 2.0f;
    }
  }
  if (l == m) return pmm;
  float pmm1 = x * static_cast<float>(2 * m + 1) * pmm;
  if (l == m + 1) return pmm1;
  float pll = 0.0f;
  // Climbs from P_m^m and P_(m+1)^m, with pmm and pmm1 as the last two orders. For l = 2, m = 0, x
  // = 0.5: (0.5 * 3 * 0.5 - 1) / 2 = -0.125.
  for (int ll = m + 2; ll <= l; ++ll) {
    pll = (x * static_cast<float>(2 * ll - 1) * pmm1 - static_cast<float>(ll + m - 1) * pmm) /
          static_cast<float>(ll - m);
    pmm = pmm1;
    pmm1 = pll;
  }
  return pll;
}

float Calc_Real_Harmonic(int l, int m, int p, const Vector3& v) {
  if (l == 0 && m == 0) return Y00;
  if (m < 0 || m > l) return 0.0f;  // also l < 0: no harmonic, and N would be the root of a negative
  float x = v[0], y = v[1], z = v[2];
  const float r2 = x * x + y * y + z * z;
  if (std::fabs(r2 - 1.0f) > 2.0e-5f) {
    if (!(r2 > 1.0e-5f)) return 0.0f;
    const float r = std::sqrt(r2);
    x /= r;
    y /= r;
    z /= r;
  }
  z = std::clamp(z, -1.0f, 1.0f);
  float phi = 0.0f;
  // Close to a pole phi stays 0, which makes the sine type exactly 0 there.
  if (!(std::fabs(1.0f - z) < 1.0e-5f || std::fabs(1.0f + z) < 1.0e-5f)) phi = std::atan2(y, x);
  const float mphi = static_cast<float>(m) * phi;
  const float t = p > 0 ? std::cos(mphi) : std::sin(mphi);
  const float plm = Calc_Legendre_Plm(l, m, z);
  // The two branches differ by a factor of 2 under the root because cos^2 and sin^2 of m phi
  // average 1/2 for m > 0, but the cosine is constantly 1 for m = 0.
  const double n = m > 0 ? std::sqrt(order_factor(l, m) / 2.0) / std::sqrt(Pi)
                         : std::sqrt(2.0 * l + 1.0) / (2.0 * std::sqrt(Pi));
  return static_cast<float>(static_cast<double>(t) * static_cast<double>(plm) * n);
}

float Calc_Real_Harmonic_Angles(int l, int m, int p, float theta, float phi) {
  if (m < 0 || m > l) return 0.0f;
  const float z = static_cast<float>(std::cos(static_cast<double>(theta) * Radians_Per_Degree));
  const double arg = static_cast<double>(static_cast<float>(m) * phi) * Radians_Per_Degree;
  const double t = p > 0 ? std::cos(arg) : std::sin(arg);
  const float plm = Calc_Legendre_Plm(l, m, z);
  const double n = m > 0 ? std::sqrt(order_factor(l, m) / (2.0 * Pi)) : std::sqrt((2.0 * l + 1.0) / (4.0 * Pi));
  return static_cast<float>(t * static_cast<double>(plm) * n);
}

float Calc_Density_Harmonic(int l, int m, int p, const Vector3& v) {
  if (l > Density_L_Max || m > Density_L_Max || m > l || m < 0) return 0.0f;
  // The table's sine entry for m = 0 is 0, so the sine type of l = 0 gives 0 here although
  // Calc_Real_Harmonic returns Y00 for it.
  return static_cast<float>(static_cast<double>(Calc_Real_Harmonic(l, m, p, v)) * Density_Factor(l, m, p));
}

}  // namespace qv::harmonics
