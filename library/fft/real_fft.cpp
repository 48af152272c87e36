/*
 * Transforms single-precision data in place, with one set of butterflies serving contiguous and
 * strided storage through small accessors. The real transform treats its n values as n/2 complex
 * ones and leaves the main work to the complex transform. Going forward it runs that first and
 * then separates the result into the packed coefficients; going back it undoes the separation
 * first, so the two directions keep opposite orders.
 */
#include "library/fft/real_fft.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace qv::fft {
namespace {

constexpr double Pi = 3.141592653589793;

// Zero-based access to contiguous or strided storage.
struct Contiguous {
  float* p;
  float& operator[](std::size_t i) const { return p[i]; }
};
struct Strided {
  float* p;
  std::ptrdiff_t s;
  // The index is made signed before the product, so that a negative stride steps back from p.
  float& operator[](std::size_t i) const { return p[static_cast<std::ptrdiff_t>(i) * s]; }
};

// The twiddle factors of one butterfly span, by the recurrence carried in
// double, each group taking the single-precision value of its w.
void twiddles(double theta, int groups, std::vector<float>& wr, std::vector<float>& wi) {
  wr.resize(static_cast<std::size_t>(groups));
  wi.resize(static_cast<std::size_t>(groups));
  // The half-angle sine gives cos(theta) - 1 without the cancellation a direct subtraction suffers
  // at small angles.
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

template <class D>
void complex_fft(D d, int nn, int isign) {
  if (nn < 2) return;
  const std::size_t n = static_cast<std::size_t>(nn);
  // Bit-reversed order; each pair swapped once.
  for (std::size_t i = 0, j = 0; i < n; ++i) {
    if (j > i) {
      std::swap(d[2 * i], d[2 * j]);
      std::swap(d[2 * i + 1], d[2 * j + 1]);
    }
    // Adds one to j from its top bit down, carrying to the right: for n = 8, j runs 0, 4, 2, 6, 1,
    // ..., so 1 swaps with 4 and 3 with 6.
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
      const std::size_t a = 2 * base, b = a + 2 * half;
      for (std::size_t g = 0; g < half; ++g) {
        const float r = wr[g], im = wi[g];
        const float br = d[b + 2 * g], bi = d[b + 2 * g + 1];
        const float tr = r * br - im * bi;
        const float ti = r * bi + im * br;
        // The element at b is written first, since it needs the value at a before tr is added.
        d[b + 2 * g] = d[a + 2 * g] - tr;
        d[b + 2 * g + 1] = d[a + 2 * g + 1] - ti;
        d[a + 2 * g] += tr;
        d[a + 2 * g + 1] += ti;
      }
    }
  }
}

template <class D>
void real_fft(D data, int n, int isign) {
  if (n < 2) return;
  // One-based access, as the packing is described.
  const auto d = [&data](int i) -> float& { return data[static_cast<std::size_t>(i - 1)]; };
  const float c1 = 0.5f;
  float c2;
  double theta = Pi / static_cast<double>(n >> 1);
  if (isign == 1) {
    c2 = -0.5f;
    complex_fft(data, n >> 1, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double t = std::sin(0.5 * theta);
  const double wpr = -2.0 * t * t, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  const int np3 = n + 3;
  // Coefficients k = i - 1 and n/2 - k are separated together, as each needs both old values. For
  // n = 8 only i = 2 runs, on elements 3, 4 and 7, 8; the middle pair 5, 6 is the same before and
  // after separation.
  for (int i = 2; i <= (n >> 2); ++i) {
    const int i1 = i + i - 1, i2 = i1 + 1, i3 = np3 - i2, i4 = i3 + 1;
    const float fr = static_cast<float>(wr), fi = static_cast<float>(wi);
    const float h1r = c1 * (d(i1) + d(i3));
    const float h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4));
    const float h2i = c2 * (d(i1) - d(i3));
    d(i1) = h1r + fr * h2r - fi * h2i;
    d(i2) = h1i + fr * h2i + fi * h2r;
    d(i3) = h1r - fr * h2r + fi * h2i;
    d(i4) = -h1i + fr * h2i + fi * h2r;
    const double old = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + old * wpi + wi;
  }
  if (isign == 1) {
    const float h = d(1);
    d(1) = h + d(2);
    d(2) = h - d(2);
  } else {
    const float h = d(1);
    // Halving undoes the forward sum and difference: 3 and 1 became 4 and 2, which give 3 and 1
    // again.
    d(1) = c1 * (h + d(2));
    d(2) = c1 * (h - d(2));
    complex_fft(data, n >> 1, -1);
  }
}

}  // namespace

void Complex_FFT(std::span<float> data, int nn, int isign) {
  // nn counts complex values, so the span must hold twice as many floats.
  assert(nn < 2 || data.size() >= 2 * static_cast<std::size_t>(nn));
  complex_fft(Contiguous{data.data()}, nn, isign);
}

void Real_FFT(std::span<float> data, int n, int isign) {
  assert(n < 2 || data.size() >= static_cast<std::size_t>(n));
  real_fft(Contiguous{data.data()}, n, isign);
}

void Real_FFT_Strided(lib::Vector_View<float> data, int n, int isign) {
  assert(n < 2 || n <= data.size());
  real_fft(Strided{data.data(), data.stride()}, n, isign);
}

}  // namespace qv::fft
