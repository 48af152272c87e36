#include "library/fft/convolution.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <new>
#include <string>

#include "library/fft/split_radix.h"
#include "platform/runtime/stop.h"

namespace qv::fft {

namespace {

bool allowed_length(int n) {
  for (int k = 1; k <= 20; ++k)
    if (n == (1 << k)) return true;
  return false;
}

// The b samples at x(i) = low + i*step: f shifted circularly by half the
// length (so that the sample just above the midpoint comes first), g in
// place; then the inverse transform of the product of their transforms,
// realigned by half a step: h(0) = c(0), h(i) = (c(i-1) + c(i))/2.
// f is called before g at every abscissa.
std::vector<Complex> convolve(Profile_Function f, lib::Vector_View<const float> f_par, Profile_Function g,
                              lib::Vector_View<const float> g_par, int b, float low, float step) {
  const int half = b / 2;
  std::vector<Complex> F(static_cast<std::size_t>(b)), G(static_cast<std::size_t>(b)), C(static_cast<std::size_t>(b));
  for (int i = 0; i < b; ++i) {
    const float x = low + static_cast<float>(i) * step;
    const float fv = f(x, f_par);
    const float gv = g(x, g_par);
    F[static_cast<std::size_t>(i < half ? i + half : i - half)] = fv;
    G[static_cast<std::size_t>(i)] = gv;
  }
  Transform_FFT_Pow2(F);
  Transform_FFT_Pow2(G);
  for (std::size_t i = 0; i < C.size(); ++i) C[i] = F[i] * G[i];
  Transform_FFT_Pow2(C, "INV");
  for (std::size_t i = C.size() - 1; i >= 1; --i) C[i] = 0.5f * (C[i - 1] + C[i]);
  return C;
}

// step * sum of the real parts, when that is a usable area; else 0.
float usable_area(const std::vector<Complex>& h, float step) {
  float sum = 0.0f;
  for (const Complex& v : h) sum += v.real();
  const float area = step * sum;
  return std::isfinite(area) && area > 0.0f ? area : 0.0f;
}

[[noreturn]] void refuse_storage(const char* routine, int b) {
  runtime::Program_Stop(1, std::string(routine) + ": no memory for the work storage of length " + std::to_string(b));
}

}  // namespace

std::vector<float> Convolve_On_Grid(Profile_Function f, lib::Vector_View<const float> f_par, Profile_Function g,
                                    lib::Vector_View<const float> g_par, const Sampling_Interval& interval) {
  const int n = interval.n;
  if (!allowed_length(n)) return {};
  const float step = (interval.high - interval.low) / static_cast<float>(n - 1);
  std::vector<float> r;
  try {
    const std::vector<Complex> c = convolve(f, f_par, g, g_par, n, interval.low, step);
    const float area = usable_area(c, step);
    if (area == 0.0f) return {};
    r.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = c[i].real() / area;
  } catch (const std::bad_alloc&) {
    refuse_storage("Convolve_On_Grid", n);
  }
  return r;
}

std::vector<float> Convolve_Peak_Shapes(Profile_Function f, lib::Vector_View<const float> f_par, Profile_Function g,
                                        lib::Vector_View<const float> g_par, float wd, int np) {
  if (np < 1 || f_par.size() < 1) return {};
  int b = 2;
  while (b < np && b < (1 << 20)) b *= 2;
  const float d = f_par(1) * wd;
  const float step = 2.0f * d / static_cast<float>(b - 1);
  std::vector<float> r;
  try {
    std::vector<float> x(static_cast<std::size_t>(b));  // x(m) = x[m-1]
    for (int m = 1; m <= b; ++m) x[static_cast<std::size_t>(m - 1)] = -d + static_cast<float>(m - 1) * step;
    std::vector<Complex> h = convolve(f, f_par, g, g_par, b, -d, step);
    const float area = usable_area(h, step);
    if (area == 0.0f) return {};
    for (Complex& v : h) v /= area;
    const auto H = [&h](int i) { return h[static_cast<std::size_t>(i - 1)].real(); };
    const auto X = [&x](int i) { return x[static_cast<std::size_t>(i - 1)]; };
    r.resize(static_cast<std::size_t>(np));
    if (np == b) {
      for (int i = 1; i <= np; ++i) r[static_cast<std::size_t>(i - 1)] = H(i);
      return r;
    }
    // Linear interpolation between the grid points L-1 and L that bracket
    // each abscissa, L the first grid point at or above it.
    r[static_cast<std::size_t>(np - 1)] = H(b);
    const float dx = np > 1 ? 2.0f * d / static_cast<float>(np - 1) : 0.0f;
    int L = 1;
    for (int j = 1; j <= np - 1; ++j) {
      const float xj = -d + static_cast<float>(j - 1) * dx;
      while (L < b && X(L) < xj) ++L;
      float v;
      if (X(L) < xj)
        v = H(b);
      else if (L == 1)
        v = H(1);
      else
        v = H(L - 1) + (xj - X(L - 1)) * (H(L) - H(L - 1)) / step;
      r[static_cast<std::size_t>(j - 1)] = v;
    }
  } catch (const std::bad_alloc&) {
    refuse_storage("Convolve_Peak_Shapes", b);
  }
  return r;
}

}  // namespace qv::fft
