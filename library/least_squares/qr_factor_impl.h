// The bodies of the QR factorisation and solve, the Levenberg-Marquardt step
// and their kernels on contiguous storage, for every real type that has a
// Real_Kind. Included by the library's instantiation for float and by
// programs that build another instance; not part of the interface.
// Uses: array views, the norm of the real type.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "library/core/views.h"
#include "library/least_squares/lm_parameter.h"
#include "library/least_squares/qr_factor.h"
#include "library/least_squares/real_kind.h"

namespace qv::least_squares::detail {

template <class T>
T norm_of(int n, const T* x) {
  return Real_Kind<T>::norm(n, lib::Vector_View<const T>(x, n > 0 ? n : 0));
}

// s(b) = sum over i of u(i) a_b(i), for NB columns at once: each sum runs in
// the order of i as a single sum would, so the result is the same, and the
// NB independent sums keep the processor busy where one sum waits on its
// last addition.
template <class T, int NB>
inline void column_dots(int len, const T* __restrict u, T* const* cols, T* s) {
  T acc[NB];
  for (int b = 0; b < NB; ++b) acc[b] = T(0);
  for (int i = 0; i < len; ++i) {
    const T v = u[i];
    for (int b = 0; b < NB; ++b) acc[b] = acc[b] + v * cols[b][i];
  }
  for (int b = 0; b < NB; ++b) s[b] = acc[b];
}

// a(i) = a(i) - t u(i), i = 0..len-1.
template <class T>
inline void column_update(int len, T t, const T* __restrict u, T* __restrict a) {
  for (int i = 0; i < len; ++i) a[i] = a[i] - t * u[i];
}

// qrfac on a contiguous m x n matrix with leading dimension lda. ipvt holds
// 1-based column numbers; rdiag, acnorm and wa have n elements. A vector
// `extra` of m elements, when given, is taken through every reflection as a
// column after the last that is never pivoted: it ends as Q'·extra, to the
// bit as the reflections taken one by one from the factor give it (each
// sum runs over the same products in the same order).
template <class T>
void qr_factor_kernel(int m, int n, T* a, std::ptrdiff_t lda, bool pivot, int* ipvt, T* rdiag, T* acnorm, T* wa,
                      T* extra = nullptr) {
  constexpr T p05 = T(0.05);
  const T epsmch = Real_Kind<T>::epsmch;
  auto col = [&](int j) { return j > n ? extra : a + static_cast<std::ptrdiff_t>(j - 1) * lda; };
  const int last = extra ? n + 1 : n;  // the last column the reflections take

  for (int j = 1; j <= n; ++j) {
    acnorm[j - 1] = norm_of(m, col(j));
    rdiag[j - 1] = acnorm[j - 1];
    wa[j - 1] = rdiag[j - 1];
    if (pivot) ipvt[j - 1] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 1; j <= minmn; ++j) {
    if (pivot) {
      int kmax = j;
      for (int k = j; k <= n; ++k)
        if (rdiag[k - 1] > rdiag[kmax - 1]) kmax = k;
      if (kmax != j) {
        std::swap_ranges(col(j), col(j) + m, col(kmax));
        rdiag[kmax - 1] = rdiag[j - 1];
        wa[kmax - 1] = wa[j - 1];
        std::swap(ipvt[j - 1], ipvt[kmax - 1]);
      }
    }
    const int len = m - j + 1;
    T* u = col(j) + (j - 1);  // a(j..m, j)
    T ajnorm = norm_of(len, u);
    if (ajnorm != T(0)) {
      if (u[0] < T(0)) ajnorm = -ajnorm;
      for (int i = 0; i < len; ++i) u[i] = u[i] / ajnorm;
      u[0] = u[0] + T(1);
      // The columns k > j, a block at a time: their dot products with u in
      // one pass, then each update and norm downdate as a single column.
      constexpr int B = 8;
      for (int kb = j + 1; kb <= last; kb += B) {
        const int nb = std::min(B, last - kb + 1);
        T* cols[B];
        T s[B];
        for (int b = 0; b < nb; ++b) cols[b] = col(kb + b) + (j - 1);
        switch (nb) {
          case 8: column_dots<T, 8>(len, u, cols, s); break;
          case 7: column_dots<T, 7>(len, u, cols, s); break;
          case 6: column_dots<T, 6>(len, u, cols, s); break;
          case 5: column_dots<T, 5>(len, u, cols, s); break;
          case 4: column_dots<T, 4>(len, u, cols, s); break;
          case 3: column_dots<T, 3>(len, u, cols, s); break;
          case 2: column_dots<T, 2>(len, u, cols, s); break;
          default: column_dots<T, 1>(len, u, cols, s); break;
        }
        for (int b = 0; b < nb; ++b) {
          const int k = kb + b;
          T* ak = cols[b];  // a(j..m, k)
          const T t = s[b] / u[0];
          column_update(len, t, u, ak);
          if (k > n || !pivot || rdiag[k - 1] == T(0)) continue;
          const T q = ak[0] / rdiag[k - 1];
          rdiag[k - 1] = rdiag[k - 1] * std::sqrt(std::max(T(0), T(1) - q * q));
          const T ratio = rdiag[k - 1] / wa[k - 1];
          if (p05 * (ratio * ratio) > epsmch) continue;
          // The downdated norm has lost its accuracy: take it afresh.
          rdiag[k - 1] = norm_of(len - 1, ak + 1);
          wa[k - 1] = rdiag[k - 1];
        }
      }
    }
    rdiag[j - 1] = -ajnorm;
  }
}

// The float factorisation on columns stored eight to a block, row by row
// within it (element (r, c) at block c/8, place 8 r + c%8), so that one
// vector holds a row of eight columns. Each step makes one pass over the
// columns left: it takes each element through the previous step's
// reflection and adds it into the column's sum with the new one, so a
// column is read and written once a step where the plain kernel reads it
// twice. Every element and every sum takes the operations of
// qr_factor_kernel in its order, so the bits are the same.
namespace packed {

using v8f = float __attribute__((vector_size(32)));
using v8i = std::int32_t __attribute__((vector_size(32)));
// The same at any address of a float, and of any element type.
using v8f_at = float __attribute__((vector_size(32), aligned(4), may_alias));

// (By reference: a vector passed by value would take another calling
// convention in the build without AVX.)
inline void load8(v8f& v, const float* p) { v = *reinterpret_cast<const v8f_at*>(p); }
inline void store8(float* p, const v8f& v) { *reinterpret_cast<v8f_at*>(p) = v; }
// Every lane s (s - 0 is s, a negative zero as well).
inline void splat8(v8f& v, float s) { v = s - v8f{}; }

// Rows r0..r1-1 of G blocks: each row taken through the pending
// reflection, a - t u_prev (Update), then added into the sums with u (Dot).
// The first block keeps the lanes of its mask (Masked).
template <int G, bool Update, bool Dot, bool Masked>
inline void pass_rows(float* const* blk, int r0, int r1, const float* up, const float* u, const v8f* t,
                      const v8i* keep, v8f* acc) {
  float* q[G];
  v8f tl[G], sl[G];
  for (int g = 0; g < G; ++g) {
    q[g] = blk[g];
    tl[g] = t[g];
    sl[g] = acc[g];
  }
  v8i kl{};
  if (Masked) kl = *keep;
  for (int r = r0; r < r1; ++r) {
    const std::ptrdiff_t o = 8 * static_cast<std::ptrdiff_t>(r);
    v8f a[G];
    for (int g = 0; g < G; ++g) load8(a[g], q[g] + o);
    if (Update) {
      v8f w;
      splat8(w, up[r]);
      for (int g = 0; g < G; ++g) {
        v8f b = a[g] - tl[g] * w;
        if (Masked && g == 0) {
          v8i bi, ai;
          std::memcpy(&bi, &b, sizeof b);
          std::memcpy(&ai, &a[g], sizeof b);
          bi = (bi & ~kl) | (ai & kl);
          std::memcpy(&b, &bi, sizeof b);
        }
        a[g] = b;
        store8(q[g] + o, b);
      }
    }
    if (Dot) {
      v8f w;
      splat8(w, u[r]);
      for (int g = 0; g < G; ++g) sl[g] = sl[g] + w * a[g];
    }
  }
  for (int g = 0; g < G; ++g) acc[g] = sl[g];
}

// Rows r_up..m-1 of G blocks: the pending reflection (when up is given),
// and from row r_dot the sums with u into acc, from 0.
template <int G, bool Masked>
inline void pass(float* const* blk, int r_up, int r_dot, int m, const float* up, const float* u, const v8f* t,
                 const v8i* keep, v8f* acc) {
  for (int g = 0; g < G; ++g) splat8(acc[g], 0.0f);
  if (up) {
    pass_rows<G, true, false, Masked>(blk, r_up, std::min(r_dot, m), up, u, t, keep, acc);
    pass_rows<G, true, true, Masked>(blk, r_dot, m, up, u, t, keep, acc);
  } else {
    pass_rows<G, false, true, Masked>(blk, r_dot, m, up, u, t, keep, acc);
  }
}

// The norms of the n columns stored eight to a block (bs floats a block)
// into out: the eight of a block side by side, each the sum of its squares
// in the order of its rows, which is the norm's value where every element
// is 0 or in its middle range; a column with another takes the norm of its
// original in a (leading dimension lda).
inline void block_norms(int m, int n, const float* P, std::ptrdiff_t bs, const float* a, std::ptrdiff_t lda,
                        float* out) {
  const float big = math::Norm_Giant / static_cast<float>(m);
  v8f smallv, bigv, zero{};
  splat8(smallv, math::Norm_Small);
  splat8(bigv, big);
  v8i magnitude;
  for (int l = 0; l < 8; ++l) magnitude[l] = 0x7fffffff;
  for (int b = 0; b * 8 < n; ++b) {
    const float* q = P + b * bs;
    v8f sum{};
    v8i odd{};
    for (int r = 0; r < m; ++r) {
      v8f v;
      load8(v, q + 8 * static_cast<std::ptrdiff_t>(r));
      v8i vi;
      std::memcpy(&vi, &v, sizeof v);
      vi &= magnitude;
      std::memcpy(&v, &vi, sizeof v);
      // Not below big (a NaN as well), or small but not 0.
      odd |= ~(v < bigv) | ((v <= smallv) & (v != zero));
      sum = sum + v * v;
    }
    for (int l = 0; l < 8 && b * 8 + l < n; ++l) {
      const int c = b * 8 + l;
      out[c] = odd[l] ? norm_of(m, a + static_cast<std::ptrdiff_t>(c) * lda) : sum[l] != 0.0f ? std::sqrt(sum[l]) : 0.0f;
    }
  }
}

// One pass of the factorisation over the columns from c0 on (blocks c0/8
// to nblk - 1): rows r_up..m-1 take the pending reflection up (when given),
// and from row r_d their sums with dot_u go into s. `parts`, in a share-out,
// is the number of parts the blocks are cut into.
struct Sweep {
  float* const* blk;
  const float* t;
  float* s;
  const float* up;
  const float* dot_u;
  int c0, r_up, r_d, m, nblk;
  int parts = 1;
};

// Blocks b_begin..b_end-1 of a pass, up to four at once, each sum an
// independent chain; the first block of the pass keeps the lanes of the
// columns before c0. A column's values and sums do not depend on the
// blocks taken with it, so any cut of the blocks gives the same bits.
inline void sweep_blocks(const Sweep& w, int b_begin, int b_end) {
  v8i keep;
  for (int l = 0; l < 8; ++l) keep[l] = l < w.c0 % 8 ? -1 : 0;
  for (int b = b_begin; b < b_end;) {
    const int g = std::min(4, b_end - b);
    const bool masked = b == w.c0 / 8 && w.c0 % 8 != 0;
    float* const* bp = w.blk + b;
    v8f tv[4], acc[4];
    for (int k = 0; k < g; ++k) load8(tv[k], w.t + 8 * (b + k));
    auto run = [&](auto gc, auto mc) {
      pass<decltype(gc)::value, decltype(mc)::value>(bp, w.r_up, w.r_d, w.m, w.up, w.dot_u, tv, &keep, acc);
    };
    using T1 = std::true_type;
    using F0 = std::false_type;
    using G1 = std::integral_constant<int, 1>;
    using G2 = std::integral_constant<int, 2>;
    using G3 = std::integral_constant<int, 3>;
    using G4 = std::integral_constant<int, 4>;
    switch (g * 2 + (masked ? 1 : 0)) {
      case 8: run(G4{}, F0{}); break;
      case 9: run(G4{}, T1{}); break;
      case 6: run(G3{}, F0{}); break;
      case 7: run(G3{}, T1{}); break;
      case 4: run(G2{}, F0{}); break;
      case 5: run(G2{}, T1{}); break;
      case 2: run(G1{}, F0{}); break;
      default: run(G1{}, T1{}); break;
    }
    for (int k = 0; k < g; ++k) store8(w.s + 8 * (b + k), acc[k]);
    b += g;
  }
}

// Part p of w.parts of a pass: its share of the blocks, in order.
inline void sweep_part(const Sweep& w, int p) {
  const int first = w.c0 / 8, count = w.nblk - first;
  sweep_blocks(w, first + count * p / w.parts, first + count * (p + 1) / w.parts);
}

// A pass of at least this many elements (rows times columns) goes to
// `share` when one is given: a pass of 10,001 x 254 (a 10,000-point
// pattern's fit) is too short for the threads' spinning between passes to
// pay; one of 25,001 x 490 takes about a millisecond on one thread.
constexpr long long Share_Elements = 4000000;
using Sweep_Share = void (*)(Sweep& w);

inline void qr_factor_blocks(int m, int n, float* a, std::ptrdiff_t lda, bool pivot, int* ipvt, float* rdiag,
                             float* acnorm, float* wa, float* extra = nullptr, Sweep_Share share = nullptr) {
  constexpr float p05 = 0.05f;
  const float epsmch = Real_Kind<float>::epsmch;
  const int last = extra ? n + 1 : n;  // the columns the reflections take: extra, when given, is column n
  const int nblk = (last + 7) / 8;
  const std::ptrdiff_t bs = 8 * static_cast<std::ptrdiff_t>(m);  // floats a block
  std::vector<float> P(static_cast<std::size_t>(nblk) * static_cast<std::size_t>(bs), 0.0f);
  // Column c's first element; its rows are 8 floats apart.
  auto column = [&](int c) { return P.data() + (c / 8) * bs + c % 8; };
  auto at = [&](int r, int c) -> float& { return column(c)[8 * static_cast<std::ptrdiff_t>(r)]; };
  // The columns of a and extra that block b holds; their number. The
  // copies into the blocks and back go row by row, each row of a block
  // whole, from or into its columns in order.
  auto columns_of = [&](int b, float** cols) {
    int k = 0;
    for (; k < 8 && 8 * b + k < last; ++k)
      cols[k] = 8 * b + k < n ? a + static_cast<std::ptrdiff_t>(8 * b + k) * lda : extra;
    return k;
  };
  for (int b = 0; b < nblk; ++b) {
    float* cols[8];
    const int k = columns_of(b, cols);
    float* dst = P.data() + b * bs;
    for (int r = 0; r < m; ++r)
      for (int l = 0; l < k; ++l) dst[8 * static_cast<std::ptrdiff_t>(r) + l] = cols[l][r];
  }
  block_norms(m, n, P.data(), bs, a, lda, acnorm);
  for (int c = 0; c < n; ++c) {
    rdiag[c] = acnorm[c];
    wa[c] = rdiag[c];
    if (pivot) ipvt[c] = c + 1;
  }
  // The reflection of the last step, not yet taken by the columns after
  // its own: its vector (rows r_prev..m-1) and each column's factor.
  std::vector<float> ua(static_cast<std::size_t>(m)), ub(static_cast<std::size_t>(m)), tmp(static_cast<std::size_t>(m));
  float* u = ua.data();
  float* up = ub.data();
  std::vector<float> t(static_cast<std::size_t>(nblk) * 8, 0.0f);
  bool pending = false;
  int r_prev = 0;
  std::vector<float*> blk(static_cast<std::size_t>(nblk));
  for (int b = 0; b < nblk; ++b) blk[static_cast<std::size_t>(b)] = P.data() + b * bs;
  // Columns from c0 on, rows r_up..m-1: the pending reflection (if any),
  // and their sums with u from row r_dot (when u is given) into s.
  std::vector<float> s(static_cast<std::size_t>(nblk) * 8, 0.0f);
  auto sweep = [&](int c0, int r_up, int r_dot, const float* uu) {
    const float* upp = pending ? up : nullptr;
    if (!upp && !uu) return;
    if (!upp) r_up = r_dot;
    // Sums not used when no u is given.
    Sweep w{blk.data(), t.data(), s.data(), upp, uu ? uu : up, c0, r_up, uu ? r_dot : m, m, nblk};
    if (share && static_cast<long long>(m - r_up) * (last - c0) >= Share_Elements)
      share(w);
    else
      sweep_blocks(w, c0 / 8, nblk);
  };

  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    int kmax = j;
    if (pivot) {
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        std::swap(t[static_cast<std::size_t>(j)], t[static_cast<std::size_t>(kmax)]);
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    // In one pass over the rows (a column's elements lie 8 floats apart):
    // columns j and kmax trade places, column j takes the last reflection,
    // and its rows j.. are u (put back below).
    {
      float* cj = column(j);
      float* ck = column(kmax);
      const bool swap = kmax != j;
      const float tj = t[static_cast<std::size_t>(j)];
      const int lo = pending ? r_prev : m;  // the rows that take the last reflection
      auto row = [](float* c, int r) -> float& { return c[8 * static_cast<std::ptrdiff_t>(r)]; };
      if (swap)
        for (int r = 0; r < std::min(lo, j); ++r) std::swap(row(cj, r), row(ck, r));
      for (int r = std::min(lo, j); r < j; ++r) {
        if (swap) std::swap(row(cj, r), row(ck, r));
        row(cj, r) = row(cj, r) - tj * up[r];
      }
      for (int r = j; r < m; ++r) {
        float x = row(cj, r);
        if (swap) {
          x = row(ck, r);
          row(ck, r) = row(cj, r);
        }
        u[r] = pending ? x - tj * up[r] : x;
      }
    }
    const int len = m - j;
    float ajnorm = norm_of(len, u + j);
    if (ajnorm != 0.0f) {
      if (u[j] < 0.0f) ajnorm = -ajnorm;
      for (int r = j; r < m; ++r) u[r] = u[r] / ajnorm;
      u[j] = u[j] + 1.0f;
      for (int r = j; r < m; ++r) at(r, j) = u[r];
      sweep(j + 1, r_prev, j, u);
      for (int k = j + 1; k < last; ++k) {
        const float tk = s[static_cast<std::size_t>(k)] / u[j];
        t[static_cast<std::size_t>(k)] = tk;
        if (k >= n || !pivot || rdiag[k] == 0.0f) continue;
        const float top = at(j, k) - tk * u[j];
        const float q = top / rdiag[k];
        rdiag[k] = rdiag[k] * std::sqrt(std::max(0.0f, 1.0f - q * q));
        const float ratio = rdiag[k] / wa[k];
        if (p05 * (ratio * ratio) > epsmch) continue;
        // The downdated norm has lost its accuracy: take it afresh.
        for (int r = j + 1; r < m; ++r) tmp[static_cast<std::size_t>(r)] = at(r, k) - tk * u[r];
        rdiag[k] = norm_of(len - 1, tmp.data() + j + 1);
        wa[k] = rdiag[k];
      }
      std::swap(u, up);
      pending = true;
      r_prev = j;
    } else {
      for (int r = j; r < m; ++r) at(r, j) = u[r];
      // No reflection: the columns after it take the pending one now.
      sweep(j + 1, r_prev, m, nullptr);
      pending = false;
    }
    rdiag[j] = -ajnorm;
  }
  // Columns past the last step (m < n, and extra) take its reflection.
  if (minmn < last) sweep(minmn, r_prev, m, nullptr);
  for (int b = 0; b < nblk; ++b) {
    float* cols[8];
    const int k = columns_of(b, cols);
    const float* src = P.data() + b * bs;
    for (int r = 0; r < m; ++r)
      for (int l = 0; l < k; ++l) cols[l][r] = src[8 * static_cast<std::ptrdiff_t>(r) + l];
  }
}

}  // namespace packed

// qr_factor_kernel for float, built for processors with AVX2 beside the
// plain build where the compiler can (the loader picks the one the
// processor runs): both take the same operations on every element, with no
// fused multiply-add, so they give the same bits.
void qr_factor_float(int m, int n, float* a, std::ptrdiff_t lda, bool pivot, int* ipvt, float* rdiag, float* acnorm,
                     float* wa, float* extra);

// qr_factor_kernel, by the float build above for float.
template <class T>
void qr_factor(int m, int n, T* a, std::ptrdiff_t lda, bool pivot, int* ipvt, T* rdiag, T* acnorm, T* wa,
               T* extra = nullptr) {
  if constexpr (std::is_same_v<T, float>)
    qr_factor_float(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
  else
    qr_factor_kernel(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa, extra);
}

// qrsolv on r (leading dimension ldr) with 1-based ipvt; wa has n elements.
template <class T>
void qr_solve_kernel(int n, T* r, std::ptrdiff_t ldr, const int* ipvt, const T* diag, const T* qtb, T* x, T* sdiag,
                     T* wa) {
  constexpr T p5 = T(0.5), p25 = T(0.25);
  auto R = [&](int i, int j) -> T& { return r[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldr]; };

  // R' into the lower triangle; the diagonal of R kept in x.
  for (int j = 1; j <= n; ++j) {
    for (int i = j; i <= n; ++i) R(i, j) = R(j, i);
    x[j - 1] = R(j, j);
    wa[j - 1] = qtb[j - 1];
  }
  // Givens rotations eliminate the diagonal matrix D, row by row.
  for (int j = 1; j <= n; ++j) {
    const int l = ipvt[j - 1];
    if (diag[l - 1] != T(0)) {
      for (int k = j; k <= n; ++k) sdiag[k - 1] = T(0);
      sdiag[j - 1] = diag[l - 1];
      T qtbpj = T(0);
      for (int k = j; k <= n; ++k) {
        if (sdiag[k - 1] == T(0)) continue;
        T sn, cs;
        if (std::fabs(R(k, k)) < std::fabs(sdiag[k - 1])) {
          const T cotan = R(k, k) / sdiag[k - 1];
          sn = p5 / std::sqrt(p25 + p25 * (cotan * cotan));
          cs = sn * cotan;
        } else {
          const T tan = sdiag[k - 1] / R(k, k);
          cs = p5 / std::sqrt(p25 + p25 * (tan * tan));
          sn = cs * tan;
        }
        R(k, k) = cs * R(k, k) + sn * sdiag[k - 1];
        const T t = cs * wa[k - 1] + sn * qtbpj;
        qtbpj = -sn * wa[k - 1] + cs * qtbpj;
        wa[k - 1] = t;
        for (int i = k + 1; i <= n; ++i) {
          const T ti = cs * R(i, k) + sn * sdiag[i - 1];
          sdiag[i - 1] = -sn * R(i, k) + cs * sdiag[i - 1];
          R(i, k) = ti;
        }
      }
    }
    sdiag[j - 1] = R(j, j);
    R(j, j) = x[j - 1];
  }
  // A singular S: the least-squares solution with the components from the
  // first zero diagonal element on set to 0. A subnormal element counts as
  // zero: it has lost its digits, and dividing by it overflows.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    if (std::fabs(sdiag[j - 1]) < Real_Kind<T>::dwarf && nsing == n) nsing = j - 1;
    if (nsing < n) wa[j - 1] = T(0);
  }
  for (int j = nsing; j >= 1; --j) {
    T sum = T(0);
    for (int i = j + 1; i <= nsing; ++i) sum = sum + R(i, j) * wa[i - 1];
    wa[j - 1] = (wa[j - 1] - sum) / sdiag[j - 1];
  }
  for (int j = 1; j <= n; ++j) x[ipvt[j - 1] - 1] = wa[j - 1];
}

// lmpar on r (leading dimension ldr); wa1, wa2 and wa3 (the solver's work
// vector) have n elements each.
template <class T>
void lm_parameter_kernel(int n, T* r, std::ptrdiff_t ldr, const int* ipvt, const T* diag, const T* qtb, T delta,
                         T& par, T* x, T* sdiag, T* wa1, T* wa2, T* wa3) {
  constexpr T p1 = T(0.1), p001 = T(0.001);
  const T dwarf = Real_Kind<T>::dwarf;
  auto R = [&](int i, int j) -> T& { return r[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldr]; };

  // The Gauss-Newton direction; a rank-deficient R gives the least-squares
  // solution with the components from the first zero pivot on set to 0. A
  // subnormal pivot counts as zero: it has lost its digits, and its step
  // would overflow and make every trial point NaN.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    wa1[j - 1] = qtb[j - 1];
    if (std::fabs(R(j, j)) < dwarf && nsing == n) nsing = j - 1;
    if (nsing < n) wa1[j - 1] = T(0);
  }
  for (int j = nsing; j >= 1; --j) {
    wa1[j - 1] = wa1[j - 1] / R(j, j);
    const T t = wa1[j - 1];
    for (int i = 1; i <= j - 1; ++i) wa1[i - 1] = wa1[i - 1] - R(i, j) * t;
  }
  for (int j = 1; j <= n; ++j) x[ipvt[j - 1] - 1] = wa1[j - 1];

  // Accept the Gauss-Newton step when it lies inside the region (by 10 %).
  int iter = 0;
  for (int j = 1; j <= n; ++j) wa2[j - 1] = diag[j - 1] * x[j - 1];
  T dxnorm = norm_of(n, wa2);
  T fp = dxnorm - delta;
  if (!(fp <= p1 * delta)) {
    // Lower bound parl from the Newton step (0 when R is singular).
    T parl = T(0);
    if (nsing >= n) {
      for (int j = 1; j <= n; ++j) {
        const int l = ipvt[j - 1];
        wa1[j - 1] = diag[l - 1] * (wa2[l - 1] / dxnorm);
      }
      for (int j = 1; j <= n; ++j) {
        T sum = T(0);
        for (int i = 1; i <= j - 1; ++i) sum = sum + R(i, j) * wa1[i - 1];
        wa1[j - 1] = (wa1[j - 1] - sum) / R(j, j);
      }
      const T t = norm_of(n, wa1);
      parl = ((fp / delta) / t) / t;
    }
    // Upper bound paru from the scaled gradient.
    for (int j = 1; j <= n; ++j) {
      T sum = T(0);
      for (int i = 1; i <= j; ++i) sum = sum + R(i, j) * qtb[i - 1];
      wa1[j - 1] = sum / diag[ipvt[j - 1] - 1];
    }
    const T gnorm = norm_of(n, wa1);
    T paru = gnorm / delta;
    if (paru == T(0)) paru = dwarf / std::min(delta, p1);
    // par into [parl, paru]; the gradient ratio when it is 0.
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == T(0)) par = gnorm / dxnorm;
    for (;;) {
      ++iter;
      if (par == T(0)) par = std::max(dwarf, p001 * paru);
      const T t = std::sqrt(par);
      for (int j = 1; j <= n; ++j) wa1[j - 1] = t * diag[j - 1];
      qr_solve_kernel(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa3);
      for (int j = 1; j <= n; ++j) wa2[j - 1] = diag[j - 1] * x[j - 1];
      dxnorm = norm_of(n, wa2);
      const T previous = fp;
      fp = dxnorm - delta;
      if (std::fabs(fp) <= p1 * delta || (parl == T(0) && fp <= previous && previous < T(0)) || iter == 10)
        break;
      // The Newton correction.
      for (int j = 1; j <= n; ++j) {
        const int l = ipvt[j - 1];
        wa1[j - 1] = diag[l - 1] * (wa2[l - 1] / dxnorm);
      }
      for (int j = 1; j <= n; ++j) {
        wa1[j - 1] = wa1[j - 1] / sdiag[j - 1];
        const T tj = wa1[j - 1];
        for (int i = j + 1; i <= n; ++i) wa1[i - 1] = wa1[i - 1] - R(i, j) * tj;
      }
      const T tn = norm_of(n, wa1);
      const T parc = ((fp / delta) / tn) / tn;
      if (fp > T(0)) parl = std::max(parl, par);
      if (fp < T(0)) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  if (iter == 0) par = T(0);
}

// A view's elements as a contiguous vector, and back.
template <class T>
std::vector<std::remove_const_t<T>> copy_of(lib::Vector_View<T> v, int n) {
  std::vector<std::remove_const_t<T>> c(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) c[i - 1] = v(i);
  return c;
}
template <class T>
void copy_back(const std::vector<T>& c, lib::Vector_View<T> v) {
  for (int i = 1; i <= static_cast<int>(c.size()); ++i) v(i) = c[i - 1];
}

// A matrix held contiguously (row stride 1) for the kernels: the caller's own
// storage when it already is, else a copy written back by put_back().
template <class T>
struct Contiguous_Matrix {
  lib::Matrix_View<T> view;
  std::vector<T> copy;
  T* data = nullptr;
  std::ptrdiff_t ld = 1;
  explicit Contiguous_Matrix(lib::Matrix_View<T> a) : view(a) {
    if (a.row_stride() == 1 && a.col_stride() >= a.rows()) {
      data = a.data();
      ld = std::max<std::ptrdiff_t>(a.col_stride(), 1);
    } else {
      copy.resize(static_cast<std::size_t>(a.rows()) * a.cols());
      for (int j = 1; j <= a.cols(); ++j)
        for (int i = 1; i <= a.rows(); ++i) copy[(i - 1) + static_cast<std::size_t>(j - 1) * a.rows()] = a(i, j);
      data = copy.data();
      ld = std::max(a.rows(), 1);
    }
  }
  void put_back() {
    if (copy.empty()) return;
    for (int j = 1; j <= view.cols(); ++j)
      for (int i = 1; i <= view.rows(); ++i) view(i, j) = copy[(i - 1) + static_cast<std::size_t>(j - 1) * view.rows()];
  }
};

}  // namespace qv::least_squares::detail

namespace qv::least_squares {

template <class T>
void QR_Factorize(int m, int n, lib::Matrix_View<T> a, bool pivot, lib::Vector_View<int> ipvt,
                  lib::Vector_View<T> rdiag, lib::Vector_View<T> acnorm) {
  if (m < 0 || n < 0 || a.rows() != m || a.cols() != n || rdiag.size() < n || acnorm.size() < n ||
      (pivot && ipvt.size() < n))
    return;
  if (n == 0) return;
  detail::Contiguous_Matrix<T> c(a);
  std::vector<int> p(static_cast<std::size_t>(n));
  if (!pivot) p.clear();
  std::vector<T> rd(static_cast<std::size_t>(n)), an(static_cast<std::size_t>(n)), wa(static_cast<std::size_t>(n));
  detail::qr_factor(m, n, c.data, c.ld, pivot, p.data(), rd.data(), an.data(), wa.data());
  c.put_back();
  if (pivot) detail::copy_back(p, ipvt);
  detail::copy_back(rd, rdiag);
  detail::copy_back(an, acnorm);
}

template <class T>
void QR_Solve(int n, lib::Matrix_View<T> r, lib::Vector_View<const int> ipvt, lib::Vector_View<const T> diag,
              lib::Vector_View<const T> qtb, lib::Vector_View<T> x, lib::Vector_View<T> sdiag) {
  if (n <= 0 || r.rows() < n || r.cols() < n || ipvt.size() < n || diag.size() < n || qtb.size() < n ||
      x.size() < n || sdiag.size() < n)
    return;
  for (int j = 1; j <= n; ++j)
    if (ipvt(j) < 1 || ipvt(j) > n) return;
  detail::Contiguous_Matrix<T> c(r);
  const auto p = detail::copy_of(ipvt, n);
  const auto d = detail::copy_of(diag, n);
  const auto q = detail::copy_of(qtb, n);
  std::vector<T> xs(static_cast<std::size_t>(n)), sd(static_cast<std::size_t>(n)), wa(static_cast<std::size_t>(n));
  detail::qr_solve_kernel(n, c.data, c.ld, p.data(), d.data(), q.data(), xs.data(), sd.data(), wa.data());
  c.put_back();
  detail::copy_back(xs, x);
  detail::copy_back(sd, sdiag);
}

template <class T>
void LM_Parameter(int n, lib::Matrix_View<T> r, lib::Vector_View<const int> ipvt, lib::Vector_View<const T> diag,
                  lib::Vector_View<const T> qtb, T delta, T& par, lib::Vector_View<T> x, lib::Vector_View<T> sdiag) {
  if (n <= 0 || r.rows() < n || r.cols() < n || ipvt.size() < n || diag.size() < n || qtb.size() < n ||
      x.size() < n || sdiag.size() < n)
    return;
  for (int j = 1; j <= n; ++j)
    if (ipvt(j) < 1 || ipvt(j) > n) return;
  detail::Contiguous_Matrix<T> c(r);
  const auto p = detail::copy_of(ipvt, n);
  const auto d = detail::copy_of(diag, n);
  const auto q = detail::copy_of(qtb, n);
  const std::size_t sn = static_cast<std::size_t>(n);
  std::vector<T> xs(sn), sd(sn), wa1(sn), wa2(sn), wa3(sn);
  detail::lm_parameter_kernel(n, c.data, c.ld, p.data(), d.data(), q.data(), delta, par, xs.data(), sd.data(),
                              wa1.data(), wa2.data(), wa3.data());
  c.put_back();
  detail::copy_back(xs, x);
  detail::copy_back(sd, sdiag);
}

}  // namespace qv::least_squares
