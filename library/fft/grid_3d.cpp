// Radix-4 grid transform, natural order in, bit-reversed order out, then
// put back per axis. A radix-4 pass merges two radix-2 stages s and s+1: at
// stage s the group g (of 2^s) turns by u = exp(+i 2 pi rev_s(g) / 2^(s+2)),
// and with an m-bit reversal table T that angle is (pi/2) T(g)/K for every
// s <= m, so one quarter-wave sine table S of the longest axis serves all
// axes and stages.
#include "library/fft/grid_3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/runtime/stop.h"

namespace qv::fft {

namespace {

using i64 = std::int64_t;

// S(i) = sin(pi i / (2K)) for 0 < i < K, by angle halving; T(i) = the
// m-bit reversal of i.
struct Tables {
  int m = 0, K = 0;
  std::unique_ptr<float[]> S;
  std::unique_ptr<int[]> T;

  // cos and sin of the angle idx * pi / (2K), 0 <= idx < 4K.
  void cos_sin(int idx, float& c, float& s) const {
    const int q = idx / K, r = idx % K;
    const float sr = r == 0 ? 0.0f : S[r];
    const float cr = r == 0 ? 1.0f : S[K - r];
    switch (q) {
      case 0: c = cr; s = sr; break;
      case 1: c = -sr; s = cr; break;
      case 2: c = -cr; s = -sr; break;
      default: c = sr; s = -cr; break;
    }
  }

  // The l-bit reversal of j (l <= m + 2).
  i64 reverse(i64 j, int l) const {
    if (l <= m) return T[j] >> (m - l);
    const i64 lo = j & (K - 1), hi = j >> m;
    const i64 rhi = l - m == 1 ? hi : ((hi & 1) << 1) | (hi >> 1);
    return (static_cast<i64>(T[lo]) << (l - m)) | rhi;
  }
};

void build_tables(Tables& t) {
  const int K = t.K;
  float* S = t.S.get();
  S[0] = 0.0f;
  S[K / 2] = 0.70710677f;  // sin(pi/4)
  double angle = 3.14159265358979323846 / 4;
  for (int v = K / 4; v >= 1; v /= 2) {
    angle /= 2;
    S[v] = static_cast<float>(std::sin(angle));
    S[K - v] = static_cast<float>(std::cos(angle));
    // The odd multiples between, by sin(a + b) = sin a cos b + cos a sin b.
    for (int i = 3 * v; i <= K - 3 * v; i += 2 * v) S[i] = S[i - v] * S[K - v] + S[K - i + v] * S[v];
  }
  int* T = t.T.get();
  T[0] = 0;
  T[1] = K / 2;
  for (int p = 1, half = K / 4; p < t.m; ++p, half /= 2)
    for (int i = 0; i < (1 << p); ++i) T[(1 << p) + i] = T[i] + half;
}

// All passes along one axis of extent n = 2^l for the w columns at `base`:
// element j of column c is base[j*inner + c].
void axis_passes(Complex* base, std::ptrdiff_t inner, int w, i64 n, int l, const Tables& t) {
  const float r2 = 1.0f / 1.4142135f;
  if (l % 2 == 1) {
    const i64 h = n / 2;
    for (i64 j = 0; j < h; ++j) {
      Complex* p0 = base + j * inner;
      Complex* p1 = base + (j + h) * inner;
      for (int c = 0; c < w; ++c) {
        const Complex a = p0[c], b = p1[c];
        p0[c] = a + b;
        p1[c] = a - b;
      }
    }
  }
  for (int s = l % 2; s <= l - 2; s += 2) {
    const i64 q = n >> (s + 2);
    const i64 groups = i64{1} << s;
    for (i64 g = 0; g < groups; ++g) {
      float c1 = 1, s1 = 0, c2 = 1, s2 = 0, c3 = 1, s3 = 0;
      if (g >= 2) {
        const int tg = t.T[g];
        t.cos_sin(tg, c1, s1);
        t.cos_sin(2 * tg, c2, s2);
        t.cos_sin(3 * tg, c3, s3);
      }
      for (i64 j = 0; j < q; ++j) {
        float* p0 = reinterpret_cast<float*>(base + (g * 4 * q + j) * inner);
        float* p1 = p0 + 2 * q * inner;
        float* p2 = p1 + 2 * q * inner;
        float* p3 = p2 + 2 * q * inner;
        for (int c = 0; c < 2 * w; c += 2) {
          const float a0r = p0[c], a0i = p0[c + 1];
          float t1r = p1[c], t1i = p1[c + 1], t2r = p2[c], t2i = p2[c + 1], t3r = p3[c], t3i = p3[c + 1];
          if (g == 1) {
            // u = (1+i)/sqrt 2, u^2 = i, u^3 = (-1+i)/sqrt 2.
            const float x1 = (t1r - t1i) * r2, y1 = (t1r + t1i) * r2;
            const float x2 = -t2i, y2 = t2r;
            const float x3 = (-t3r - t3i) * r2, y3 = (t3r - t3i) * r2;
            t1r = x1; t1i = y1; t2r = x2; t2i = y2; t3r = x3; t3i = y3;
          } else if (g >= 2) {
            const float x1 = t1r * c1 - t1i * s1, y1 = t1r * s1 + t1i * c1;
            const float x2 = t2r * c2 - t2i * s2, y2 = t2r * s2 + t2i * c2;
            const float x3 = t3r * c3 - t3i * s3, y3 = t3r * s3 + t3i * c3;
            t1r = x1; t1i = y1; t2r = x2; t2i = y2; t3r = x3; t3i = y3;
          }
          const float pr = a0r + t2r, pi = a0i + t2i, mr = a0r - t2r, mi = a0i - t2i;
          const float qr = t1r + t3r, qi = t1i + t3i, dr = t1r - t3r, di = t1i - t3i;
          p0[c] = pr + qr;
          p0[c + 1] = pi + qi;
          p1[c] = pr - qr;
          p1[c + 1] = pi - qi;
          p2[c] = mr - di;  // + i (t1 - t3)
          p2[c + 1] = mi + dr;
          p3[c] = mr + di;  // - i (t1 - t3)
          p3[c + 1] = mi - dr;
        }
      }
    }
  }
}

// Natural order along one axis: exchange the rows j and rev(j).
void axis_reorder(Complex* base, std::ptrdiff_t inner, int w, i64 n, int l, const Tables& t) {
  for (i64 j = 1; j < n - 1; ++j) {
    const i64 r = t.reverse(j, l);
    if (j < r) std::swap_ranges(base + j * inner, base + j * inner + w, base + r * inner);
  }
}

// Columns handled together along an axis with `inner` elements between
// neighbours: enough to fill cache lines, few enough to stay in cache.
int chunk_width(std::ptrdiff_t inner, i64 n) {
  if (inner == 1) return 1;
  const i64 w = std::max<i64>(8, 16384 / n);
  return static_cast<int>(std::min<i64>(w, inner));
}

}  // namespace

void Transform_FFT_3D(const Array_View<Complex, 3>& grid, int sign, int& flag) {
  int l[3] = {0, 0, 0};
  for (int j = 3; j <= 20; ++j)
    for (int d = 0; d < 3; ++d)
      if (grid.shape[d] == (1 << j)) l[d] = j;
  if (l[0] == 0 || l[1] == 0 || l[2] == 0) {
    flag = 1;
    return;
  }
  flag = 0;
  if (sign == 0) return;

  const i64 n[3] = {grid.shape[0], grid.shape[1], grid.shape[2]};
  const i64 N = n[0] * n[1] * n[2];
  Tables t;
  t.m = std::max(2, *std::max_element(l, l + 3) - 2);
  t.K = 1 << t.m;
  t.S.reset(new (std::nothrow) float[static_cast<std::size_t>(t.K)]);
  t.T.reset(new (std::nothrow) int[static_cast<std::size_t>(t.K)]);
  std::unique_ptr<Complex[]> work(new (std::nothrow) Complex[static_cast<std::size_t>(N)]);
  if (!t.S || !t.T || !work)
    runtime::Program_Stop(1, "Transform_FFT_3D: no memory for a grid of " + std::to_string(N) + " points");
  build_tables(t);

  // The work copy, first index fastest; for sign < 0, conj(x)/N.
  const float fn = static_cast<float>(N);
  Complex* x = work.get();
  for (i64 k = 0, pos = 0; k < n[2]; ++k)
    for (i64 j = 0; j < n[1]; ++j) {
      const Complex* src = grid.data + k * grid.stride[2] + j * grid.stride[1];
      for (i64 i = 0; i < n[0]; ++i, ++pos) {
        const Complex v = src[i * grid.stride[0]];
        x[pos] = sign < 0 ? Complex(v.real() / fn, v.imag() / -fn) : v;
      }
    }

  for (int d = 0; d < 3; ++d) {
    const std::ptrdiff_t inner = d == 0 ? 1 : d == 1 ? n[0] : n[0] * n[1];
    const i64 outer = N / (inner * n[d]);
    const int w = chunk_width(inner, n[d]);
    for (i64 o = 0; o < outer; ++o)
      for (std::ptrdiff_t c = 0; c < inner; c += w) {
        Complex* base = x + o * n[d] * inner + c;
        axis_passes(base, inner, w, n[d], l[d], t);
        axis_reorder(base, inner, w, n[d], l[d], t);
      }
  }

  for (i64 k = 0, pos = 0; k < n[2]; ++k)
    for (i64 j = 0; j < n[1]; ++j) {
      Complex* dst = grid.data + k * grid.stride[2] + j * grid.stride[1];
      for (i64 i = 0; i < n[0]; ++i, ++pos) dst[i * grid.stride[0]] = sign < 0 ? std::conj(x[pos]) : x[pos];
    }
}

}  // namespace qv::fft
