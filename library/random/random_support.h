// Helpers shared by the random-deviate sources: uniform draws, the safe
// float-to-integer conversions and the three standard normal generators.
// Internal to random_deviates.cpp, random_shaped.cpp and random_discrete.cpp.
// Uses: the run time's uniform source.
#pragma once
#include <cmath>

#include "platform/runtime/uniform_random.h"

namespace qv::deviates::support {

// The smallest normal single-precision number: the floor below which the
// algorithms treat a value as underflowed.
constexpr float tiny = 1.1754944e-38f;
constexpr float huge = 3.4028235e38f;

inline float uniform() { return runtime::Random_Uniform(); }

// A uniform in (0, 1): drawn again while it is 0.
inline float positive_uniform() {
  float u;
  do u = runtime::Random_Uniform();
  while (u <= 0.0f);
  return u;
}

// Integer part (toward zero) and nearest integer (halves away from zero).
// Values beyond the 32-bit range saturate and NaN gives 0: the algorithms
// compare the result with their bounds, so a saturated value is rejected or
// is the documented limit, never undefined behaviour.
inline int saturate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}
inline int whole(float v) { return saturate(std::trunc(v)); }
inline int nearest(float v) { return saturate(std::round(v)); }

// Leva's ratio of uniforms with quadratic bounds. u = 0 lies outside the
// acceptance region (the exact test v^2 < -4 u^2 ln u fails there) and is
// rejected before it can give 0/0.
inline float leva_normal() {
  for (;;) {
    const float u = uniform();
    const float v = 1.7156f * (uniform() - 0.5f);
    if (u <= 0.0f) continue;
    const float x = u - 0.449871f;
    const float y = std::fabs(v) + 0.386595f;
    const float q = x * x + y * (0.196f * y - 0.25472f * x);
    if (q < 0.27597f) return v / u;
    if (q > 0.27846f) continue;
    if (v * v < -4.0f * (u * u) * std::log(u)) return v / u;
  }
}

// Box-Muller, one value of the pair. u1 is drawn again while it is 0, which
// would give an infinite deviate.
inline float box_muller_normal() {
  const float u1 = positive_uniform();
  const float u2 = uniform();
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
}

// Ratio of uniforms (Kinderman and Monahan); 0.8577639 = sqrt(2/e). A pair
// with u = 0 is rejected (its ratio is infinite or 0/0).
inline float ratio_normal() {
  for (;;) {
    const float u = uniform();
    const float v = (2.0f * uniform() - 1.0f) * 0.8577639f;
    if (u <= 0.0f) continue;
    if (-std::log(u) >= 0.25f * v * v / (u * u)) return v / u;
  }
}

}  // namespace deviates::support
