#include "library/density_maps/map_statistics.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace qv::density_maps {

namespace {

// Eight independent lanes, each summed in a fixed order, so that the loop
// vectorises without reassociating any sum and the result does not depend
// on the machine.
constexpr int lanes = 8;

struct Sums {
  float hi = -std::numeric_limits<float>::infinity();
  float lo = std::numeric_limits<float>::infinity();
  double s1 = 0.0;
  double s2 = 0.0;
};

Sums sum_map(const float* p, std::int64_t n) {
  float hi[lanes], lo[lanes];
  double s1[lanes] = {}, s2[lanes] = {};
  for (int l = 0; l < lanes; ++l) {
    hi[l] = -std::numeric_limits<float>::infinity();
    lo[l] = std::numeric_limits<float>::infinity();
  }
  std::int64_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    for (int l = 0; l < lanes; ++l) {
      const float x = p[i + l];
      hi[l] = x > hi[l] ? x : hi[l];
      lo[l] = x < lo[l] ? x : lo[l];
      const double d = x;
      s1[l] += d;
      s2[l] += d * d;
    }
  }
  Sums r;
  for (; i < n; ++i) {
    const float x = p[i];
    r.hi = x > r.hi ? x : r.hi;
    r.lo = x < r.lo ? x : r.lo;
    r.s1 += x;
    r.s2 += double{x} * x;
  }
  for (int l = 0; l < lanes; ++l) {
    r.hi = hi[l] > r.hi ? hi[l] : r.hi;
    r.lo = lo[l] < r.lo ? lo[l] : r.lo;
    r.s1 += s1[l];
    r.s2 += s2[l];
  }
  return r;
}

bool holds_nan(const float* p, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i)
    if (std::isnan(p[i])) return true;
  return false;
}

}  // namespace

void Calc_Rho_Statistics(Map_View<const float> rho, float& rho_max, float& rho_min, float& rho_mean,
                         float& rho_rms) {
  Reset_Maps_Error();
  const std::int64_t n = rho.count();
  if (!check_map_size(n)) return;
  const Sums s = sum_map(rho.data(), n);
  const double mean = s.s1 / static_cast<double>(n);
  const double v = s.s2 / static_cast<double>(n) - mean * mean;
  rho_max = s.hi;
  rho_min = s.lo;
  rho_mean = static_cast<float>(mean);
  // Exactly 0 at or below 1.0e-4, also when rounding makes v negative; NaN
  // (a NaN value, or infinities of both signs) stays NaN.
  rho_rms = std::isnan(v) ? std::numeric_limits<float>::quiet_NaN() : v > 1.0e-4 ? static_cast<float>(std::sqrt(v)) : 0.0f;
  if (std::isnan(s.s1) && holds_nan(rho.data(), n)) {
    rho_max = rho_min = rho_mean = rho_rms = std::numeric_limits<float>::quiet_NaN();
  }
}

float Linear_Interp(float t, float f0, float f1) { return (1.0f - t) * f0 + t * f1; }

float Bilinear_Interp(float u, float v, float f00, float f01, float f10, float f11) {
  return ((f00 - f01 - f10 + f11) * u - (f00 - f01)) * v + f00 + u * (f10 - f00);
}

float Trilinear_Interp(float u, float v, float w, float f000, float f001, float f010, float f011, float f100,
                       float f101, float f110, float f111) {
  // Along w first, then the bilinear form in u and v of the four results.
  const float g00 = f000 + w * (f001 - f000);
  const float g01 = f010 + w * (f011 - f010);
  const float g10 = f100 + w * (f101 - f100);
  const float g11 = f110 + w * (f111 - f110);
  return Bilinear_Interp(u, v, g00, g01, g10, g11);
}

}  // namespace qv::density_maps
