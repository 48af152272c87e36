#include "refinement/cycle/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "refinement/run_services/run_messages.h"

namespace qv::cycle {
namespace {

constexpr double Pi = 3.141592653589793;

// One-based access to a span.
struct One_Based {
  float* p;
  float& operator[](int i) const { return p[i - 1]; }
};

// The twiddle factors of one butterfly span, by the recurrence
// w <- w + w (-2 sin^2(theta/2) + i sin theta) carried in double, each group
// taking the single-precision value of its w.
void twiddles(double theta, int groups, std::vector<float>& wr, std::vector<float>& wi) {
  wr.resize(static_cast<std::size_t>(groups));
  wi.resize(static_cast<std::size_t>(groups));
  const double t = std::sin(0.5 * theta);
  const double wpr = -2.0 * t * t, wpi = std::sin(theta);
  double r = 1.0, i = 0.0;
  for (int g = 0; g < groups; ++g) {
    wr[static_cast<std::size_t>(g)] = static_cast<float>(r);
    wi[static_cast<std::size_t>(g)] = static_cast<float>(i);
    const double old = r;
    r = r * wpr - i * wpi + r;
    i = i * wpr + old * wpi + i;
  }
}

}  // namespace

void Complex_FFT(std::span<float> data, int nn, int isign) {
  if (nn < 2) return;
  float* d = data.data();
  const std::size_t n = static_cast<std::size_t>(nn);
  // Bit-reversed order; each pair swapped once.
  for (std::size_t i = 0, j = 0; i < n; ++i) {
    if (j > i) {
      std::swap(d[2 * i], d[2 * j]);
      std::swap(d[2 * i + 1], d[2 * j + 1]);
    }
    std::size_t m = n >> 1;
    while (m >= 1 && (j & m)) {
      j ^= m;
      m >>= 1;
    }
    j |= m;
  }
  std::vector<float> wr, wi;
  // Butterfly spans of 2, 4, ... complex values: the groups of one span share
  // their twiddle factor; the blocks are walked in storage order.
  for (std::size_t half = 1; half < n; half <<= 1) {
    const std::size_t span = half << 1;
    twiddles(2.0 * Pi / (isign * static_cast<double>(span)), static_cast<int>(half), wr, wi);
    for (std::size_t base = 0; base < n; base += span) {
      float* a = d + 2 * base;
      float* b = a + 2 * half;
      for (std::size_t g = 0; g < half; ++g) {
        const float r = wr[g], im = wi[g];
        const float br = b[2 * g], bi = b[2 * g + 1];
        const float tr = r * br - im * bi;
        const float ti = r * bi + im * br;
        b[2 * g] = a[2 * g] - tr;
        b[2 * g + 1] = a[2 * g + 1] - ti;
        a[2 * g] += tr;
        a[2 * g + 1] += ti;
      }
    }
  }
}

void Real_FFT(std::span<float> data, int n, int isign) {
  if (n < 4) return;
  const One_Based d{data.data()};
  const float c1 = 0.5f;
  float c2;
  double theta = Pi / static_cast<double>(n >> 1);
  if (isign == 1) {
    c2 = -0.5f;
    Complex_FFT(data, n >> 1, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double t = std::sin(0.5 * theta);
  const double wpr = -2.0 * t * t, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  const int np3 = n + 3;
  for (int i = 2; i <= (n >> 2); ++i) {
    const int i1 = i + i - 1, i2 = i1 + 1, i3 = np3 - i2, i4 = i3 + 1;
    const float fr = static_cast<float>(wr), fi = static_cast<float>(wi);
    const float h1r = c1 * (d[i1] + d[i3]);
    const float h1i = c1 * (d[i2] - d[i4]);
    const float h2r = -c2 * (d[i2] + d[i4]);
    const float h2i = c2 * (d[i1] - d[i3]);
    d[i1] = h1r + fr * h2r - fi * h2i;
    d[i2] = h1i + fr * h2i + fi * h2r;
    d[i3] = h1r - fr * h2r + fi * h2i;
    d[i4] = -h1i + fr * h2i + fi * h2r;
    const double old = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + old * wpi + wi;
  }
  if (isign == 1) {
    const float h = d[1];
    d[1] = h + d[2];
    d[2] = h - d[2];
  } else {
    const float h = d[1];
    d[1] = c1 * (h + d[2]);
    d[2] = c1 * (h - d[2]);
    Complex_FFT(data, n >> 1, -1);
  }
}

void Fourier_Filter(std::span<float> y, int n, float pts, int, int nmax) {
  int m = 2;
  const double want = static_cast<double>(n) + 2.0 * static_cast<double>(pts);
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
  if (M >= 4) Real_FFT(y, M, 1);
  const float fm = static_cast<float>(M);
  d[1] = d[1] / fm;
  float f = 1.0f;
  for (int j = 1; j <= M - 1; ++j) {
    const int k = 2 * j + 1;
    if (std::fabs(f) > 1.0e-8f) {
      f = std::max(0.0f, static_cast<float>((1.0 - c * static_cast<double>(j) * j) / M));
      d[k] *= f;
      d[k + 1] *= f;
    } else {
      d[k] = 0.0f;
      d[k + 1] = 0.0f;
    }
  }
  d[2] = d[2] * std::max(0.0f, (1.0f - pts * pts / 4.0f) / fm);
  if (M >= 4) Real_FFT(y, M, -1);
}

}  // namespace qv::cycle
