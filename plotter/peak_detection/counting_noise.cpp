#include "plotter/peak_detection/counting_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv::peak_detection {

float Upper_Median(std::vector<float> v) {
  if (v.empty()) return 0.0f;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

bool Variances_Are_Counts(const std::vector<float>& y, const std::vector<float>& variances) {
  if (y.empty() || y.size() != variances.size()) return false;
  for (std::size_t i = 0; i < y.size(); ++i)
    if (!(std::fabs(variances[i] - std::fabs(y[i])) <= 1e-5f * std::fabs(y[i]))) return false;
  return true;
}

float Counting_Gain(const std::vector<float>& y, const std::vector<char>& use, int* triples,
                    const std::vector<float>* values) {
  if (triples) *triples = 0;
  const std::size_t N = y.size();
  const bool all = use.size() < N;
  const std::vector<float>& v = values && values->size() == N ? *values : y;
  std::vector<float> z;
  for (std::size_t i = 1; i + 1 < N; ++i) {
    if (!all && !(use[i - 1] && use[i] && use[i + 1])) continue;
    const float m = (y[i - 1] + y[i] + y[i + 1]) / 3.0f;
    if (!(m > 0.0f) || !std::isfinite(m)) continue;
    const float d = v[i] - 0.5f * (v[i - 1] + v[i + 1]);
    if (!std::isfinite(d)) continue;
    z.push_back(std::fabs(d) / std::sqrt(1.5f * m));
  }
  if (z.size() < 10) return 0.0f;
  // The robust deviation of z, from the median of |z| without the values
  // beyond 3.5 of it, until it stays.
  float s = 1.4826f * Upper_Median(z);
  std::vector<float> kept;
  for (int round = 0; round < 20 && s > 0.0f; ++round) {
    kept.clear();
    for (float a : z)
      if (a <= 3.5f * s) kept.push_back(a);
    const float t = 1.4826f * Upper_Median(kept);
    if (std::fabs(t - s) <= 1e-4f * s) break;
    s = t;
  }
  if (!(s > 0.0f)) return 0.0f;
  // The mean square of the values within 3.5 deviations: a normal variable
  // so cut keeps 0.99389 of its variance. Three times as many triples tell
  // it as tell the median to the same precision.
  double sum = 0;
  std::size_t n = 0;
  for (float a : z)
    if (a <= 3.5f * s) {
      sum += double(a) * a;
      ++n;
    }
  if (triples) *triples = static_cast<int>(n);
  if (n < 10) return s * s;
  return static_cast<float>(sum / static_cast<double>(n) / 0.99389);
}

bool Gain_Rescales(float gain) { return gain > 0.0f && (gain < 0.5f || gain > 2.0f); }

float Counting_Variance(float y, float gain) { return gain * std::max(std::fabs(y), gain); }

}  // namespace qv::peak_detection
