/*
 * Smooths a sequence in place: it is padded with zeros to a power of two, transformed, damped by a
 * parabola in the frequency and transformed back.
 */
#include "refinement/cycle/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "library/fft/real_fft.h"
#include "refinement/run_services/run_messages.h"

namespace qv::cycle {
namespace {

// One-based access to a span.
struct One_Based {
  float* p;
  float& operator[](int i) const { return p[i - 1]; }
};

}  // namespace

void Fourier_Filter(std::span<float> y, int n, float pts, int, int nmax) {
  int m = 2;
  const double want = static_cast<double>(n) + 2.0 * static_cast<double>(pts);
  // A width that is not finite becomes 2^40, which the doubling, ending at 2^30, cannot reach, so
  // it leads to the stop box.
  const long long target = std::isfinite(want) ? static_cast<long long>(want) : (1LL << 40);
  while (m < target && m <= (1 << 29)) m *= 2;
  if (m < target || m > nmax || static_cast<std::size_t>(m) > y.size()) {
    run_services::Stop_Warning_Box("=> Too many points for Fourier filtering!", 1);
    return;
  }
  const double c = (static_cast<double>(pts) / m) * (static_cast<double>(pts) / m);
  if (n < m) std::fill(y.begin() + std::max(n, 0), y.begin() + m, 0.0f);
  const int M = m / 2;
  const One_Based d{y.data()};
  if (M >= 4) fft::Real_FFT(y, M, 1);
  const float fm = static_cast<float>(M);
  d[1] = d[1] / fm;
  float f = 1.0f;
  for (int j = 1; j <= M - 1; ++j) {
    const int k = 2 * j + 1;
    // The factor falls with j, so once it is zero the remaining coefficients are cleared directly.
    if (std::fabs(f) > 1.0e-8f) {
      f = std::max(0.0f, static_cast<float>((1.0 - c * static_cast<double>(j) * j) / M));
      d[k] *= f;
      d[k + 1] *= f;
    } else {
      d[k] = 0.0f;
      d[k + 1] = 0.0f;
    }
  }
  // The packed transform keeps the highest frequency, j = M, here; there c j^2 is pts^2/4.
  d[2] = d[2] * std::max(0.0f, (1.0f - pts * pts / 4.0f) / fm);
  if (M >= 4) fft::Real_FFT(y, M, -1);
}

}  // namespace qv::cycle
