// Singleton's mixed-radix FFT: R. C. Singleton, "An algorithm for computing
// the mixed radix fast Fourier transform", IEEE Trans. Audio Electroacoust.
// AU-17 (1969) 93-103. The factor passes and the permutation keep the
// paper's variable names and its 1-based element positions (kk, k1, k2, ...
// count elements of the axis pass, 1 = the first element of the array).
#include "library/fft/mixed_radix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/runtime/stop.h"

namespace qv::fft {

namespace {

using i64 = std::int64_t;

// Element k (1-based) of the array: real part A(k), imaginary part B(k). The
// unit-stride form lets the compiler see contiguous data.
template <bool Unit>
struct Access {
  float* p;            // real part of element 1
  std::ptrdiff_t s2;   // stride in floats (twice the element stride)
  float& A(i64 k) const { return p[Unit ? 2 * (k - 1) : (k - 1) * s2]; }
  float& B(i64 k) const { return p[(Unit ? 2 * (k - 1) : (k - 1) * s2) + 1]; }
};

// 2^31 - 1 has no factor list longer than 2*15 + 1 entries.
constexpr int max_factors = 32;

// What the two halves of an axis pass share: lengths, factor list,
// constants and work storage.
struct Axis_Pass {
  i64 ntot = 0, n = 0, nspan = 0;
  bool inverse = false;
  i64 nfac[max_factors + 2] = {};  // 1-based; one spare entry for the permutation
  int m = 0;                       // number of factors
  int kt = 0;                      // number of square factors
  i64 maxf = 0, maxp = 0;
  float c72 = 0, s72 = 0, s120 = 0;
  double rad = 0;  // 2 pi, negative in the forward direction
  std::unique_ptr<Complex[]> at;  // complex scratch, maxf
  std::unique_ptr<float[]> ck, sk;  // cosine and sine tables, maxf
  std::unique_ptr<i64[]> np;        // permutation table, maxp
};

// Square factors, square-free factors, then the square factors mirrored.
void factorize(Axis_Pass& p) {
  i64 k = p.n;
  int m = 0;
  while (k % 16 == 0) {
    p.nfac[++m] = 4;
    k /= 16;
  }
  for (i64 j = 3; j * j <= k; j += 2) {
    while (k % (j * j) == 0) {
      p.nfac[++m] = j;
      k /= j * j;
    }
  }
  int kt;
  if (k <= 4) {
    kt = m;
    if (k != 1) p.nfac[++m] = k;
  } else {
    if (k % 4 == 0) {
      p.nfac[++m] = 2;
      k /= 4;
    }
    kt = m;
    for (i64 j = 2; j <= k; j = ((j + 1) / 2) * 2 + 1) {
      if (k % j == 0) {
        p.nfac[++m] = j;
        k /= j;
      }
    }
  }
  for (int j = kt; j >= 1; --j) p.nfac[++m] = p.nfac[j];
  p.m = m;
  p.kt = kt;
  p.maxf = 0;
  for (int j = 1; j <= m; ++j) p.maxf = std::max(p.maxf, p.nfac[j]);
  i64 free_product = 1;
  for (int j = kt + 1; j <= m - kt; ++j) free_product *= p.nfac[j];
  p.maxp = std::max<i64>(m + 1, free_product - 1);
}

template <class T>
std::unique_ptr<T[]> obtain(i64 count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(count)]);
}

// Sweeps of one angle over all blocks, recorded to be run a tile at a time.
struct Sweep {
  i64 k0;
  float c, s;
};

// The rotation step of a pass: cd = 2 sin^2(theta/2) and sd = sin(theta)
// for the angle of its span.
struct Rotation_Step {
  double cd, sd;
};

// Factor 2, with its rotation factors; false after the last factor.
template <bool Unit>
bool factor_2_pass(const Access<Unit>& x, i64 nt, i64 jc, i64& kspan, Rotation_Step r) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  const i64 nn = nt - 1;
  const double cd = r.cd, sd = r.sd;
  i64 kk = 1;
  constexpr int sweep_tile = 32;
  Sweep sweeps[sweep_tile];
  int n_sweeps = 0;
  kspan /= 2;
  i64 k1 = kspan + 2;
  for (;;) {
    const i64 k2 = kk + kspan;
    const float ak = A(k2), bk = B(k2);
    A(k2) = A(kk) - ak;
    B(k2) = B(kk) - bk;
    A(kk) = A(kk) + ak;
    B(kk) = B(kk) + bk;
    kk = k2 + kspan;
    if (kk <= nn) continue;
    kk -= nn;
    if (kk <= jc) continue;
    break;
  }
  if (kk > kspan) return false;  // the last factor: no rotation
  // The rotated butterflies. The paper sweeps every block for one angle
  // (and its mirror pi - angle) at a time; the control flow below is
  // the paper's with each sweep recorded instead of done, and the
  // recorded sweeps are run a tile at a time, block by block: the same
  // values, one pass over the array per tile.
  const auto run_sweeps = [&]() {
    for (i64 block = 0; block < nt; block += 2 * kspan)
      for (int t = 0; t < n_sweeps; ++t) {
        const i64 k = sweeps[t].k0 + block, k2 = k + kspan;
        const float c = sweeps[t].c, s = sweeps[t].s;
        const float ak = A(k) - A(k2), bk = B(k) - B(k2);
        A(k) = A(k) + A(k2);
        B(k) = B(k) + B(k2);
        A(k2) = c * ak - s * bk;
        B(k2) = s * ak + c * bk;
      }
    n_sweeps = 0;
  };
  for (;;) {
    double c1 = 1.0 - cd, s1 = sd;
    i64 k2;
    for (;;) {
      for (;;) {
        sweeps[n_sweeps++] = {kk, static_cast<float>(c1), static_cast<float>(s1)};
        if (n_sweeps == sweep_tile) run_sweeps();
        kk += nt;  // past the last block
        k2 = kk - nt;
        c1 = -c1;
        kk = k1 - k2;
        if (kk <= k2) break;
      }
      const double ak = c1 - (cd * c1 + sd * s1);
      s1 = (sd * c1 - cd * s1) + s1;
      c1 = 2.0 - (ak * ak + s1 * s1);
      s1 = c1 * s1;
      c1 = c1 * ak;
      kk += jc;
      if (kk >= k2) break;
    }
    k1 += 2;
    kk = (k1 - kspan) / 2 + jc;
    if (kk > jc + jc) break;
  }
  run_sweeps();
  return true;
}

// Factor 4 with its rotation factors; false after the last factor.
template <bool Unit>
bool factor_4_pass(const Access<Unit>& x, i64 nt, i64 jc, bool fwd, i64& kspan, i64& kspnn, Rotation_Step r) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  const double cd = r.cd, sd = r.sd;
  // The paper's loops run one rotation angle at a time over every block
  // (kk + kspnn, kk + 2 kspnn, ...); here the angles go in tiles of
  // `tile`, their rotation factors taken from the same recurrence and
  // kept on the stack, and each block takes the whole tile: the same
  // values, in one sweep of the array per tile instead of per angle.
  // Angles run over kk = 1 + o + a*jc, a < kspan/jc, for each offset
  // o < jc; the recurrence restarts at every offset.
  kspnn = kspan;
  kspan /= 4;
  constexpr int tile = 32;
  const i64 n_angles = kspan / jc;
  for (i64 o = 0; o < jc; ++o) {
    double c1 = 1.0, s1 = 0.0;
    for (i64 a0 = 0; a0 < n_angles; a0 += tile) {
      const int nt_ = static_cast<int>(std::min<i64>(tile, n_angles - a0));
      float f1[tile], g1[tile], f2[tile], g2[tile], f3[tile], g3[tile];
      for (int t = 0; t < nt_; ++t) {
        // cos and sin of one, two and three angles.
        const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;
        f1[t] = static_cast<float>(c1);
        g1[t] = static_cast<float>(s1);
        f2[t] = static_cast<float>(c2);
        g2[t] = static_cast<float>(s2);
        f3[t] = static_cast<float>(c2 * c1 - s2 * s1);
        g3[t] = static_cast<float>(c2 * s1 + s2 * c1);
        const double c = c1 - (cd * c1 + sd * s1);
        s1 = (sd * c1 - cd * s1) + s1;
        c1 = 2.0 - (c * c + s1 * s1);
        s1 = c1 * s1;
        c1 = c1 * c;
      }
      for (i64 block = 0; block < nt; block += kspnn) {
        for (int t = 0; t < nt_; ++t) {
          const i64 k0 = 1 + o + (a0 + t) * jc + block;
          const i64 k1 = k0 + kspan, k2 = k1 + kspan, k3 = k2 + kspan;
          float akp = A(k0) + A(k2), akm = A(k0) - A(k2);
          float ajp = A(k1) + A(k3);
          const float ajm = A(k1) - A(k3);
          A(k0) = akp + ajp;
          ajp = akp - ajp;
          float bkp = B(k0) + B(k2), bkm = B(k0) - B(k2);
          float bjp = B(k1) + B(k3);
          const float bjm = B(k1) - B(k3);
          B(k0) = bkp + bjp;
          bjp = bkp - bjp;
          if (!fwd) {
            akp = akm - bjm;
            akm = akm + bjm;
            bkp = bkm + ajm;
            bkm = bkm - ajm;
          } else {
            akp = akm + bjm;
            akm = akm - bjm;
            bkp = bkm - ajm;
            bkm = bkm + ajm;
          }
          if (g1[t] == 0.0f) {
            A(k1) = akp;
            B(k1) = bkp;
            A(k2) = ajp;
            B(k2) = bjp;
            A(k3) = akm;
            B(k3) = bkm;
          } else {
            A(k1) = akp * f1[t] - bkp * g1[t];
            B(k1) = akp * g1[t] + bkp * f1[t];
            A(k2) = ajp * f2[t] - bjp * g2[t];
            B(k2) = ajp * g2[t] + bjp * f2[t];
            A(k3) = akm * f3[t] - bkm * g3[t];
            B(k3) = akm * g3[t] + bkm * f3[t];
          }
        }
      }
    }
  }
  return kspan != jc;  // false after the last factor
}

// Factor 3 over the span kspan.
template <bool Unit>
void factor_3_pass(const Access<Unit>& x, i64 nn, i64 kspan, float s120) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  i64 kk = 1;
  for (;;) {
    const i64 k1 = kk + kspan, k2 = k1 + kspan;
    float ak = A(kk), bk = B(kk);
    float aj = A(k1) + A(k2), bj = B(k1) + B(k2);
    A(kk) = ak + aj;
    B(kk) = bk + bj;
    ak = -0.5f * aj + ak;
    bk = -0.5f * bj + bk;
    aj = (A(k1) - A(k2)) * s120;
    bj = (B(k1) - B(k2)) * s120;
    A(k1) = ak - bj;
    B(k1) = bk + aj;
    A(k2) = ak + bj;
    B(k2) = bk - aj;
    kk = k2 + kspan;
    if (kk < nn) continue;
    kk -= nn;
    if (kk <= kspan) continue;
    break;
  }
}

// Factor 5 over the span kspan.
template <bool Unit>
void factor_5_pass(const Access<Unit>& x, i64 nn, i64 kspan, float c72, float s72) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  i64 kk = 1;
  const float c2 = c72 * c72 - s72 * s72, s2 = 2.0f * c72 * s72;
  for (;;) {
    const i64 k1 = kk + kspan, k2 = k1 + kspan, k3 = k2 + kspan, k4 = k3 + kspan;
    const float akp = A(k1) + A(k4), akm = A(k1) - A(k4);
    const float bkp = B(k1) + B(k4), bkm = B(k1) - B(k4);
    const float ajp = A(k2) + A(k3), ajm = A(k2) - A(k3);
    const float bjp = B(k2) + B(k3), bjm = B(k2) - B(k3);
    const float aa = A(kk), bb = B(kk);
    A(kk) = aa + akp + ajp;
    B(kk) = bb + bkp + bjp;
    float ak = akp * c72 + ajp * c2 + aa, bk = bkp * c72 + bjp * c2 + bb;
    float aj = akm * s72 + ajm * s2, bj = bkm * s72 + bjm * s2;
    A(k1) = ak - bj;
    A(k4) = ak + bj;
    B(k1) = bk + aj;
    B(k4) = bk - aj;
    ak = akp * c2 + ajp * c72 + aa;
    bk = bkp * c2 + bjp * c72 + bb;
    aj = akm * s2 - ajm * s72;
    bj = bkm * s2 - bjm * s72;
    A(k2) = ak - bj;
    A(k3) = ak + bj;
    B(k2) = bk + aj;
    B(k3) = bk - aj;
    kk = k4 + kspan;
    if (kk < nn) continue;
    kk -= nn;
    if (kk <= kspan) continue;
    break;
  }
}

// Any other odd factor f over the span kspan (kspnn = f kspan); the tables
// of cos and sin of 2 pi j / f are made again when f is not the jf of the
// last such pass.
template <bool Unit>
void odd_factor_pass(const Access<Unit>& x, Axis_Pass& p, i64 f, i64 nn, i64 kspan, i64 kspnn, i64& jf) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  float* at = reinterpret_cast<float*>(p.at.get());  // at(j) = at[2(j-1)], bt(j) = at[2(j-1)+1]
  float* ck = p.ck.get() - 1;
  float* sk = p.sk.get() - 1;
  const auto AT = [at](i64 j) -> float& { return at[2 * (j - 1)]; };
  const auto BT = [at](i64 j) -> float& { return at[2 * (j - 1) + 1]; };
  i64 kk = 1;
  if (f != jf) {
    // Tables of cos(2 pi j/f) and sin(2 pi j/f), the sine with the sign
    // of the direction. Each entry is evaluated on its own (in double,
    // then rounded): the paper's rotation recurrence for them loses
    // about f/2 roundings, 1.5e-5 of the largest output at f = 4093.
    jf = f;
    const double step = p.rad / static_cast<double>(f);
    for (i64 j = 1; j <= f; ++j) {
      ck[j] = static_cast<float>(std::cos(step * static_cast<double>(j % f)));
      sk[j] = static_cast<float>(std::sin(step * static_cast<double>(j % f)));
    }
  }
  for (;;) {
    i64 k1 = kk, k2 = kk + kspnn;
    const float aa = A(kk), bb = B(kk);
    float ak = aa, bk = bb;
    i64 j = 1;
    k1 += kspan;
    do {
      k2 -= kspan;
      ++j;
      AT(j) = A(k1) + A(k2);
      ak = AT(j) + ak;
      BT(j) = B(k1) + B(k2);
      bk = BT(j) + bk;
      ++j;
      AT(j) = A(k1) - A(k2);
      BT(j) = B(k1) - B(k2);
      k1 += kspan;
    } while (k1 < k2);
    A(kk) = ak;
    B(kk) = bk;
    k1 = kk;
    k2 = kk + kspnn;
    j = 1;
    i64 k;
    do {
      k1 += kspan;
      k2 -= kspan;
      i64 jj = j;
      ak = aa;
      bk = bb;
      float aj = 0.0f, bj = 0.0f;
      k = 1;
      do {
        ++k;
        ak = AT(k) * ck[jj] + ak;
        bk = BT(k) * ck[jj] + bk;
        ++k;
        aj = AT(k) * sk[jj] + aj;
        bj = BT(k) * sk[jj] + bj;
        jj += j;
        if (jj > jf) jj -= jf;
      } while (k < jf);
      k = jf - j;
      A(k1) = ak - bj;
      B(k1) = bk + aj;
      A(k2) = ak + bj;
      B(k2) = bk - aj;
      ++j;
    } while (j < k);
    kk += kspnn;
    if (kk <= nn) continue;
    kk -= nn;
    if (kk <= kspan) continue;
    break;
  }
}

// Rotation factors after factors other than 2 and 4: the paper's control
// flow, each sweep over the blocks recorded and run a tile at a time as for
// factor 2.
template <bool Unit>
void rotation_pass(const Access<Unit>& x, i64 nt, i64 jc, i64 kspan, i64 kspnn, Rotation_Step r) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  const double cd = r.cd, sd = r.sd;
  i64 kk;
  constexpr int sweep_tile = 32;
  Sweep sweeps[sweep_tile];
  int n_sweeps = 0;
  const auto run_rotations = [&]() {
    for (i64 block = 0; block < nt; block += kspnn)
      for (int t = 0; t < n_sweeps; ++t) {
        const i64 k = sweeps[t].k0 + block;
        const float c = sweeps[t].c, s = sweeps[t].s;
        const float ak = A(k);
        A(k) = c * ak - s * B(k);
        B(k) = s * ak + c * B(k);
      }
    n_sweeps = 0;
  };
  kk = jc + 1;
  for (;;) {
    double c2 = 1.0 - cd, s1 = sd;
    for (;;) {
      const double c1 = c2;
      double s2 = s1;
      kk += kspan;
      for (;;) {
        sweeps[n_sweeps++] = {kk, static_cast<float>(c2), static_cast<float>(s2)};
        if (n_sweeps == sweep_tile) run_rotations();
        kk += nt;  // past the last block
        const double ak = s1 * s2;
        s2 = s1 * c2 + c1 * s2;
        c2 = c1 * c2 - ak;
        kk = kk - nt + kspan;
        if (kk > kspnn) break;
      }
      c2 = c1 - (cd * c1 + sd * s1);
      s1 = s1 + (sd * c1 - cd * s1);
      const double c1n = 2.0 - (c2 * c2 + s1 * s1);
      s1 = c1n * s1;
      c2 = c1n * c2;
      kk = kk - kspnn + jc;
      if (kk > kspan) break;
    }
    kk = kk - kspan + jc + 1;
    if (kk > jc + jc) break;
  }
  run_rotations();
}

// The factor passes, with the rotation factors between them.
template <bool Unit>
void Apply_FFT_Factors(Axis_Pass& p, const Access<Unit>& x) {
  const i64 n = p.n, nt = p.ntot, ks = p.nspan;
  const i64 nn = nt - 1, jc = ks / n;
  // The rotation factors are carried in double: in single precision the
  // recurrences lose up to 3e-5 of the largest output (n = 61*67).
  const double radf = p.rad * static_cast<double>(jc) * 0.5;
  const bool fwd = !p.inverse;
  i64 kspan = ks, kspnn = 0, jf = 0;
  for (int i = 1; i <= p.m; ++i) {
    double sd = radf / static_cast<double>(kspan);
    const double cd = 2.0 * std::sin(sd) * std::sin(sd);
    sd = std::sin(sd + sd);
    const Rotation_Step r{cd, sd};
    const i64 f = p.nfac[i];
    if (f == 2) {
      if (!factor_2_pass(x, nt, jc, kspan, r)) return;
      continue;
    }
    if (f == 4) {
      if (!factor_4_pass(x, nt, jc, fwd, kspan, kspnn, r)) return;
      continue;
    }
    // Odd factors: 3, 5 and the general kernel.
    kspnn = kspan;
    kspan /= f;
    if (f == 3)
      factor_3_pass(x, nn, kspan, p.s120);
    else if (f == 5)
      factor_5_pass(x, nn, kspan, p.c72, p.s72);
    else
      odd_factor_pass(x, p, f, nn, kspan, kspnn, jf);
    if (i == p.m) return;
    rotation_pass(x, nt, jc, kspan, kspnn, r);
  }
}


// Natural order in two steps: the square factors by exchanges of element
// pairs, then the square-free part by following the cycles of the
// permutation table. The jumps are the paper's.
template <bool Unit>
void Permute_FFT_Result(Axis_Pass& p, const Access<Unit>& x) {
  const auto A = [&x](i64 k) -> float& { return x.A(k); };
  const auto B = [&x](i64 k) -> float& { return x.B(k); };
  const auto swap = [&](i64 u, i64 v) {
    std::swap(A(u), A(v));
    std::swap(B(u), B(v));
  };
  i64* np = p.np.get() - 1;  // 1-based
  float* at = reinterpret_cast<float*>(p.at.get());
  const auto AT = [at](i64 j) -> float& { return at[2 * (j - 1)]; };
  const auto BT = [at](i64 j) -> float& { return at[2 * (j - 1) + 1]; };
  i64* nfac = p.nfac;
  const i64 n = p.n, ks = p.nspan, maxf = p.maxf;
  i64 nt = p.ntot, jc = ks / n;
  int kt = p.kt;
  const int m = p.m;
  i64 k = 0, j = 0, jj = 0, kk = 0, k1 = 0, k2 = 0, k3 = 0, kspan = 0, kspnn = 0, nn = 0, ii = 0;

  np[1] = ks;
  if (kt == 0) goto l890;
  k = kt + kt + 1;
  if (m < k) --k;
  j = 1;
  np[k + 1] = jc;
  do {
    np[j + 1] = np[j] / nfac[j];
    np[k] = np[k + 1] * nfac[j];
    ++j;
    --k;
  } while (j < k);
  k3 = np[k + 1];
  kspan = np[2];
  kk = jc + 1;
  k2 = kspan + 1;
  j = 1;
  if (n != p.ntot) goto l850;
  // One-dimensional case.
l820:
  swap(kk, k2);
  ++kk;
  k2 += kspan;
  if (k2 < ks) goto l820;
l830:
  k2 -= np[j];
  ++j;
  k2 += np[j + 1];
  if (k2 > np[j]) goto l830;
  j = 1;
l840:
  if (kk < k2) goto l820;
  ++kk;
  k2 += kspan;
  if (k2 < ks) goto l840;
  if (kk < ks) goto l830;
  jc = k3;
  goto l890;
  // Several transforms at once.
l850:
  k = kk + jc;
  do {
    swap(kk, k2);
    ++kk;
    ++k2;
  } while (kk < k);
  kk += ks - jc;
  k2 += ks - jc;
  if (kk < nt) goto l850;
  k2 = k2 - nt + kspan;
  kk = kk - nt + jc;
  if (k2 < ks) goto l850;
l870:
  k2 -= np[j];
  ++j;
  k2 += np[j + 1];
  if (k2 > np[j]) goto l870;
  j = 1;
l880:
  if (kk < k2) goto l850;
  kk += jc;
  k2 += kspan;
  if (k2 < ks) goto l880;
  if (kk < ks) goto l870;
  jc = k3;

l890:
  if (2 * kt + 1 >= m) return;
  kspnn = np[kt + 1];
  // The square-free factors: cumulative products, then the table.
  j = m - kt;
  nfac[j + 1] = 1;
  do {
    nfac[j] *= nfac[j + 1];
    --j;
  } while (j != kt);
  ++kt;
  nn = nfac[kt] - 1;
  jj = 0;
  j = 0;
  goto l906;
l902:
  jj -= k2;
  k2 = kk;
  ++k;
  kk = nfac[k];
l904:
  jj += kk;
  if (jj >= k2) goto l902;
  np[j] = jj;
l906:
  k2 = nfac[kt];
  k = kt + 1;
  kk = nfac[k];
  ++j;
  if (j <= nn) goto l904;
  // Cycles of length above 1: every member but the first is marked negative.
  j = 0;
  goto l914;
l910:
  k = kk;
  kk = np[k];
  np[k] = -kk;
  if (kk != j) goto l910;
  k3 = kk;
l914:
  ++j;
  kk = np[j];
  if (kk < 0) goto l914;
  if (kk != j) goto l910;
  np[j] = -j;
  if (j != nn) goto l914;
  // Reorder, one cycle segment of at most maxf elements at a time.
  goto l950;
l924:
  --j;
  if (np[j] < 0) goto l924;
  jj = jc;
l926:
  kspan = jj > maxf ? maxf : jj;
  jj -= kspan;
  k = np[j];
  kk = jc * k + ii + jj;
  k1 = kk + kspan;
  k2 = 0;
  do {
    ++k2;
    AT(k2) = A(k1);
    BT(k2) = B(k1);
    --k1;
  } while (k1 != kk);
  do {
    k1 = kk + kspan;
    k2 = k1 - jc * (k + np[k]);
    k = -np[k];
    do {
      A(k1) = A(k2);
      B(k1) = B(k2);
      --k1;
      --k2;
    } while (k1 != kk);
    kk = k2;
  } while (k != j);
  k1 = kk + kspan;
  k2 = 0;
  do {
    ++k2;
    A(k1) = AT(k2);
    B(k1) = BT(k2);
    --k1;
  } while (k1 != kk);
  if (jj != 0) goto l926;
  if (j != 1) goto l924;
l950:
  j = k3 + 1;
  nt -= kspnn;
  ii = nt;
  if (nt >= 0) goto l924;
}


[[noreturn]] void refuse_fatally(i64 n) {
  runtime::Program_Stop(1, "Transform_FFT: no memory for the work storage of an axis of length " + std::to_string(n));
}

// Reports a refused request: into the status when there is one, else fatally.
bool refused(int* status, i64 n) {
  if (!status) refuse_fatally(n);
  *status = FFT_Work_Storage_Refused;
  return false;
}

template <bool Unit>
bool run_axis(const Access<Unit>& x, Axis_Pass& p, int* status) {
  p.at = obtain<Complex>(p.maxf);
  if (!p.at) return refused(status, p.n);
  p.sk = obtain<float>(p.maxf);
  if (!p.sk) return refused(status, p.n);
  p.ck = obtain<float>(p.maxf);
  if (!p.ck) return refused(status, p.n);
  Apply_FFT_Factors(p, x);
  p.sk.reset();
  p.ck.reset();
  p.np = obtain<i64>(p.maxp);
  if (!p.np) return refused(status, p.n);
  Permute_FFT_Result(p, x);
  p.np.reset();
  p.at.reset();
  if (status) *status = 0;
  return true;
}

bool transform_axis(lib::Vector_View<Complex> a, i64 ntotal, i64 n, i64 nspan, bool inverse, int* status);

// The general odd kernel costs about f operations per element for each
// factor f above 5; the chirp-z route three power-of-two transforms of
// length m >= 2n - 1. The chirp length m when it is the cheaper (a large
// prime factor: 4093, 65521, 7 * 857), else 0.
i64 chirp_length(const Axis_Pass& p) {
  i64 direct = 0;
  for (int j = 1; j <= p.m; ++j)
    if (p.nfac[j] > 5) direct += p.nfac[j];
  i64 m = 1;
  int log2m = 0;
  while (m < 2 * p.n - 1) {
    m *= 2;
    ++log2m;
  }
  const double chirp = 6.0 * static_cast<double>(m) / static_cast<double>(p.n) * log2m;
  return static_cast<double>(direct) > chirp ? m : 0;
}

// Bluestein's chirp-z form of the same transform: with w(k) =
// exp(-+ i pi k^2/n), X(k) = w(k) sum_j (x(j) w(j)) conj(w(k - j)), the sum
// a circular convolution of length m done by the power-of-two passes. The
// chirp is formed in double from k^2 mod 2n. Storage: the chirp (n) and two
// vectors of m, beside the passes' own work storage.
bool chirp_axis(lib::Vector_View<Complex> a, i64 ntotal, i64 n, i64 nspan, bool inverse, i64 m, int* status) {
  const std::unique_ptr<Complex[]> w = obtain<Complex>(n), chirp_t = obtain<Complex>(m), buf = obtain<Complex>(m);
  if (!w || !chirp_t || !buf) return refused(status, n);
  const double pi = 3.14159265358979323846, sign = inverse ? 1.0 : -1.0;
  for (i64 k = 0; k < n; ++k) {
    const double t = sign * pi * static_cast<double>((k * k) % (2 * n)) / static_cast<double>(n);
    w[k] = Complex(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)));
  }
  const lib::Vector_View<Complex> t_view(chirp_t.get(), static_cast<int>(m)), b_view(buf.get(), static_cast<int>(m));
  for (i64 k = 0; k < m; ++k) chirp_t[k] = Complex(0.0f, 0.0f);
  chirp_t[0] = std::conj(w[0]);
  for (i64 k = 1; k < n; ++k) chirp_t[k] = chirp_t[m - k] = std::conj(w[k]);
  if (!transform_axis(t_view, m, m, m, false, status)) return false;
  const float scale = 1.0f / static_cast<float>(m);
  const i64 s = nspan / n;  // between the elements of one transform
  for (i64 block = 0; block < ntotal; block += nspan)
    for (i64 off = 0; off < s; ++off) {
      const auto x = [&](i64 j) -> Complex& { return a(static_cast<int>(block + off + j * s + 1)); };
      for (i64 j = 0; j < n; ++j) buf[j] = x(j) * w[j];
      for (i64 j = n; j < m; ++j) buf[j] = Complex(0.0f, 0.0f);
      if (!transform_axis(b_view, m, m, m, false, status)) return false;
      for (i64 j = 0; j < m; ++j) buf[j] *= chirp_t[j];
      if (!transform_axis(b_view, m, m, m, true, status)) return false;
      for (i64 k = 0; k < n; ++k) x(k) = buf[k] * w[k] * scale;
    }
  return true;
}

// The unchecked axis pass; the arguments are consistent.
bool transform_axis(lib::Vector_View<Complex> a, i64 ntotal, i64 n, i64 nspan, bool inverse, int* status) {
  if (n < 2) return true;
  Axis_Pass p;
  p.ntot = ntotal;
  p.n = n;
  p.nspan = nspan;
  p.inverse = inverse;
  // The kernels' constants in single precision, as they compute; the
  // forward direction negates the sines and pi.
  p.c72 = 0.309017f;
  p.s72 = 0.9510565f;
  p.s120 = 0.8660254f;
  double pi = 3.14159265358979323846;
  if (!inverse) {
    p.s72 = -p.s72;
    p.s120 = -p.s120;
    pi = -pi;
  }
  p.rad = 2.0 * pi;
  factorize(p);
  if (const i64 m = chirp_length(p)) return chirp_axis(a, ntotal, n, nspan, inverse, m, status);
  float* base = reinterpret_cast<float*>(a.data());
  if (a.stride() == 1) return run_axis(Access<true>{base, 2}, p, status);
  return run_axis(Access<false>{base, 2 * static_cast<std::ptrdiff_t>(a.stride())}, p, status);
}

i64 saturating_product(i64 a, i64 b) {
  constexpr i64 big = std::numeric_limits<i64>::max();
  if (a == 0 || b == 0) return 0;
  return a > big / b ? big : a * b;
}

// 0, or the status that refuses these arguments.
int check_arguments(lib::Vector_View<const int> shape, const std::optional<lib::Vector_View<const int>>& axes,
                    i64 length) {
  const int k = shape.size();
  if (k < 1 || k > FFT_Max_Rank) return FFT_Bad_Rank;
  i64 ntotal = 1;
  for (int d = 1; d <= k; ++d) {
    if (shape(d) < 0) return FFT_Bad_Shape;
    ntotal = saturating_product(ntotal, shape(d));
  }
  if (ntotal != length) return FFT_Bad_Shape;
  if (axes) {
    const int na = std::min(axes->size(), k);
    for (int i = 1; i <= na; ++i)
      if ((*axes)(i) < 1 || (*axes)(i) > k) return FFT_Bad_Axis;
  }
  return 0;
}

// Transform_FFT_ND on checked arguments.
void transform_nd(lib::Vector_View<Complex> a, lib::Vector_View<const int> shape,
                  const std::optional<lib::Vector_View<const int>>& axes, bool inverse, int* status) {
  const int k = shape.size();
  const int na = axes ? std::min(axes->size(), k) : k;
  const auto axis = [&](int i) { return axes ? (*axes)(i) : i; };
  double h = 1.0;
  for (int i = 1; i <= na; ++i) h *= shape(axis(i));
  const i64 ntotal = a.size();
  if (ntotal >= 1) {
    const float scale = static_cast<float>(std::sqrt(1.0 / h));
    for (int i = 1; i <= a.size(); ++i) a(i) *= scale;
  }
  for (int i = 1; i <= na; ++i) {
    const int d = axis(i);
    i64 nspan = 1;
    for (int e = 1; e <= d; ++e) nspan *= shape(e);
    if (!transform_axis(a, ntotal, shape(d), nspan, inverse, status)) return;
  }
}

[[noreturn]] void refuse_buffer(i64 count) {
  runtime::Program_Stop(1, "Transform_FFT: no memory for a copy of " + std::to_string(count) + " elements");
}

}  // namespace

void Transform_FFT_Axis(lib::Vector_View<Complex> a, std::int64_t ntotal, std::int64_t n, std::int64_t nspan,
                        bool inverse, int* status) {
  if (n < 1 || nspan < n || nspan % n != 0 || ntotal < nspan || ntotal % nspan != 0 || ntotal != a.size()) {
    if (status) *status = FFT_Bad_Shape;
    return;
  }
  transform_axis(a, ntotal, n, nspan, inverse, status);
}

void Transform_FFT_ND(lib::Vector_View<Complex> a, lib::Vector_View<const int> shape,
                      std::optional<lib::Vector_View<const int>> axes, bool inverse, int* status) {
  if (const int bad = check_arguments(shape, axes, a.size())) {
    if (status) *status = bad;
    return;
  }
  if (status) *status = 0;
  transform_nd(a, shape, axes, inverse, status);
}

std::vector<Complex> Transform_FFT(lib::Vector_View<const Complex> x, std::optional<lib::Vector_View<const int>> axes,
                                   bool inverse) {
  const int shape[1] = {x.size()};
  if (check_arguments(shape, axes, x.size()) != 0) return {};
  std::vector<Complex> r;
  try {
    r.resize(static_cast<std::size_t>(x.size()));
  } catch (const std::bad_alloc&) {
    refuse_buffer(x.size());
  }
  for (int i = 1; i <= x.size(); ++i) r[static_cast<std::size_t>(i - 1)] = x(i);
  transform_nd(r, shape, axes, inverse, nullptr);
  return r;
}

template <int K>
  requires(K >= 2 && K <= FFT_Max_Rank)
Complex_Array<K> Transform_FFT(const Array_View<const Complex, K>& x, std::optional<lib::Vector_View<const int>> axes,
                               bool inverse) {
  for (int e : x.shape)
    if (e < 0) return {};
  const i64 count = x.count();
  if (count > std::numeric_limits<int>::max()) return {};
  if (check_arguments(x.shape, axes, count) != 0) return {};
  Complex_Array<K> r;
  r.shape = x.shape;
  try {
    r.data.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    refuse_buffer(count);
  }
  // Gather, first index fastest.
  if (count > 0) {
    std::array<int, K> i{};
    for (i64 pos = 0; pos < count; ++pos) {
      std::ptrdiff_t off = 0;
      for (int d = 0; d < K; ++d) off += i[d] * x.stride[d];
      r.data[static_cast<std::size_t>(pos)] = x.data[off];
      for (int d = 0; d < K && ++i[d] == x.shape[d]; ++d) i[d] = 0;
    }
  }
  transform_nd(r.data, x.shape, axes, inverse, nullptr);
  return r;
}

template Complex_Array<2> Transform_FFT<2>(const Array_View<const Complex, 2>&, std::optional<lib::Vector_View<const int>>, bool);
template Complex_Array<3> Transform_FFT<3>(const Array_View<const Complex, 3>&, std::optional<lib::Vector_View<const int>>, bool);
template Complex_Array<4> Transform_FFT<4>(const Array_View<const Complex, 4>&, std::optional<lib::Vector_View<const int>>, bool);
template Complex_Array<5> Transform_FFT<5>(const Array_View<const Complex, 5>&, std::optional<lib::Vector_View<const int>>, bool);
template Complex_Array<6> Transform_FFT<6>(const Array_View<const Complex, 6>&, std::optional<lib::Vector_View<const int>>, bool);
template Complex_Array<7> Transform_FFT<7>(const Array_View<const Complex, 7>&, std::optional<lib::Vector_View<const int>>, bool);

}  // namespace qv::fft
