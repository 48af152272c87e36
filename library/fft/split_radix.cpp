// Split-radix decimation-in-frequency FFT for complex data: H. V. Sorensen,
// M. T. Heideman and C. S. Burrus, "On computing the split-radix FFT", IEEE
// Trans. Acoust. Speech Signal Process. ASSP-34 (1986) 152-156. X and Y are
// the real and imaginary work vectors, 1-based as in the paper.
#include "library/fft/split_radix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"

namespace qv::fft {

namespace {

// The exponent k of n = 2^k, 1 <= k <= 20, or 0.
int power_of_two(int n) {
  if (n == 2) return 1;
  for (int k = 2; k <= 20; ++k)
    if (n == (1 << k)) return k;
  return 0;
}

bool wants_inverse(const std::optional<std::string_view>& option) {
  return option && runtime::Text_Equal(*option, "INV");
}

// The transform of X and Y (n = 2^k each, 1-based), in place.
void split_radix(float* X, float* Y, int n, int k, bool inverse) {
  if (inverse)
    for (int i = 1; i <= n; ++i) Y[i] = -Y[i];

  // L-shaped butterflies. Every j of a stage visits the same blocks, at
  // i0 = (block start) + j, so the order of the visits is free: the j run
  // in tiles of 64, with the tile's rotation factors on the stack, and each
  // block takes the whole tile, so a stage sweeps the vectors once instead
  // of once per j. Every value is computed as in the paper.
  constexpr int tile = 64;
  int L = 2 * n;
  for (int stage = 1; stage <= k - 1; ++stage) {
    L /= 2;
    const int Q = L / 4;
    const float e = 6.2831855f / static_cast<float>(L);
    for (int j0 = 1; j0 <= Q; j0 += tile) {
      const int nj = std::min(tile, Q - j0 + 1);
      float cc1[tile], ss1[tile], cc3[tile], ss3[tile];
      for (int t = 0; t < nj; ++t) {
        const float a = static_cast<float>(j0 + t - 1) * e;
        const float a3 = 3.0f * a;
        cc1[t] = std::cos(a);
        ss1[t] = std::sin(a);
        cc3[t] = std::cos(a3);
        ss3[t] = std::sin(a3);
      }
      int is = 1, id = 2 * L;
      do {
        for (int b = is + j0 - 1; b <= n - 1; b += id) {
          float* x0 = X + b;
          float* x1 = x0 + Q;
          float* x2 = x1 + Q;
          float* x3 = x2 + Q;
          float* y0 = Y + b;
          float* y1 = y0 + Q;
          float* y2 = y1 + Q;
          float* y3 = y2 + Q;
          for (int t = 0; t < nj; ++t) {
            float r1 = x0[t] - x2[t];
            x0[t] = x0[t] + x2[t];
            float r2 = x1[t] - x3[t];
            x1[t] = x1[t] + x3[t];
            const float s1 = y0[t] - y2[t];
            y0[t] = y0[t] + y2[t];
            float s2 = y1[t] - y3[t];
            y1[t] = y1[t] + y3[t];
            const float s3 = r1 - s2;
            r1 = r1 + s2;
            s2 = r2 - s1;
            r2 = r2 + s1;
            x2[t] = r1 * cc1[t] - s2 * ss1[t];
            y2[t] = -s2 * cc1[t] - r1 * ss1[t];
            x3[t] = s3 * cc3[t] + r2 * ss3[t];
            y3[t] = r2 * cc3[t] - s3 * ss3[t];
          }
        }
        is = 2 * id - L + 1;
        id = 4 * id;
      } while (is < n);
    }
  }

  // Length-2 butterflies.
  int is = 1, id = 4;
  do {
    for (int i0 = is; i0 <= n; i0 += id) {
      const int i1 = i0 + 1;
      const float r1 = X[i0];
      X[i0] = r1 + X[i1];
      X[i1] = r1 - X[i1];
      const float s1 = Y[i0];
      Y[i0] = s1 + Y[i1];
      Y[i1] = s1 - Y[i1];
    }
    is = 2 * id - 1;
    id = 4 * id;
  } while (is < n);

  // Bit reversal.
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(X[i], X[j]);
      std::swap(Y[i], Y[j]);
    }
    int h = n / 2;
    while (h < j) {
      j -= h;
      h /= 2;
    }
    j += h;
  }

  if (inverse) {
    const float scale = 1.0f / static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
      X[i] = X[i] * scale;
      Y[i] = -Y[i] * scale;
    }
  }
}

// Transforms `in` into `out` (which may be the same vector); n is valid.
void transform_into(lib::Vector_View<const Complex> in, lib::Vector_View<Complex> out, int k, bool inverse) {
  const int n = in.size();
  std::unique_ptr<float[]> work(new (std::nothrow) float[2 * static_cast<std::size_t>(n)]);
  if (!work)
    runtime::Program_Stop(1, "Transform_FFT_Pow2: no memory for the work storage of length " + std::to_string(n));
  float* X = work.get() - 1;
  float* Y = work.get() + n - 1;
  for (int i = 1; i <= n; ++i) {
    X[i] = in(i).real();
    Y[i] = in(i).imag();
  }
  split_radix(X, Y, n, k, inverse);
  for (int i = 1; i <= n; ++i) out(i) = Complex(X[i], Y[i]);
}

}  // namespace

void Transform_FFT_Pow2(lib::Vector_View<Complex> v, std::optional<std::string_view> option, int* status) {
  const int k = power_of_two(v.size());
  if (status) *status = k == 0 ? 1 : 0;
  if (k == 0) return;
  transform_into(v, v, k, wants_inverse(option));
}

std::vector<Complex> Get_FFT_Pow2(lib::Vector_View<const Complex> v, std::optional<std::string_view> option) {
  const int k = power_of_two(v.size());
  if (k == 0) return {};
  std::vector<Complex> r;
  try {
    r.resize(static_cast<std::size_t>(v.size()));
  } catch (const std::bad_alloc&) {
    runtime::Program_Stop(1, "Get_FFT_Pow2: no memory for a result of length " + std::to_string(v.size()));
  }
  transform_into(v, r, k, wants_inverse(option));
  return r;
}

}  // namespace qv::fft
