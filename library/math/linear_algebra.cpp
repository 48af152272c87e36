#include "library/math/linear_algebra.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "library/math/dense_access.h"

namespace qv::math {

namespace {

using detail::Dense;

// The elimination itself; `rec` may be null (no interchange record wanted).
void lu_factorize(Dense<float> a, int n, float& parity, bool& singular, int* rec,
                  std::ptrdiff_t rec_stride) {
  singular = false;
  parity = 1.0f;
  if (rec)
    for (int i = 1; i <= n; ++i) rec[(i - 1) * rec_stride] = i;
  if (n <= 0) return;

  // Row scales, column by column so that the matrix is read in storage order.
  std::vector<float> s(static_cast<std::size_t>(n) + 1, 0.0f);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const float v = std::fabs(a(i, j));
      if (v > s[i]) s[i] = v;
    }
  // Only a row with nothing in it is singular before the elimination: the
  // implicit pivoting below divides every row by its own scale, so a row that
  // is merely small is as good as any other. A scale whose reciprocal
  // overflows (a row of subnormals) cannot be used and counts as zero.
  for (int i = 1; i <= n; ++i) {
    if (!(s[i] > 0.0f) || std::isinf(1.0f / s[i])) {
      singular = true;
      return;
    }
  }
  for (int i = 1; i <= n; ++i) s[i] = 1.0f / s[i];

  for (int j = 1; j <= n; ++j) {
    // Pivot: largest scaled magnitude; on equal values the lowest row wins.
    int p = j;
    float best = s[j] * std::fabs(a(j, j));
    for (int i = j + 1; i <= n; ++i) {
      const float v = s[i] * std::fabs(a(i, j));
      if (v > best) {
        best = v;
        p = i;
      }
    }
    if (p != j) {
      for (int k = 1; k <= n; ++k) {
        const float t = a(p, k);
        a(p, k) = a(j, k);
        a(j, k) = t;
      }
      parity = -parity;
      s[p] = s[j];
    }
    if (rec) rec[(j - 1) * rec_stride] = p;
    // The pivot measured against its own row: scale-free, so that badly
    // scaled but well-conditioned matrices pass. A negligible pivot is
    // replaced by the same fraction of the row scale (a positive value).
    if (!(std::fabs(a(j, j)) * s[j] > LU_Pivot_Tolerance)) {
      a(j, j) = LU_Pivot_Tolerance / s[j];
      singular = true;
    }
    const float piv = a(j, j);
    for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) / piv;
    for (int k = j + 1; k <= n; ++k) {
      const float f = a(j, k);
      for (int i = j + 1; i <= n; ++i) a(i, k) = a(i, k) - a(i, j) * f;
    }
  }
}

// parity * product of signs * exp(sum of logarithms), single precision.
float determinant_from_factors(Dense<float> a, int n, float parity) {
  float sign = parity, logsum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float u = a(i, i);
    if (u < 0.0f) sign = -sign;
    logsum += std::log(std::fabs(u));
  }
  return sign * std::exp(logsum);
}

// Forward and back substitution of x(1..n), given the factors lu(i, j) and
// the interchange record p(i) that lu_factorize leaves. Leading zeros of the
// permuted right-hand side are skipped without arithmetic (a not-a-number
// counts as non-zero).
template <class LU, class P, class X>
void substitute(int n, const LU& lu, const P& p, const X& x) {
  int start = 0;  // none yet
  for (int i = 1; i <= n; ++i) {
    const int k = p(i);
    float s = x(k);
    x(k) = x(i);
    if (start != 0) {
      for (int j = start; j <= i - 1; ++j) s = s - lu(i, j) * x(j);
    } else if (s != 0.0f) {
      start = i;
    }
    x(i) = s;
  }
  for (int i = n; i >= 1; --i) {
    float s = x(i);
    for (int j = i + 1; j <= n; ++j) s = s - lu(i, j) * x(j);
    x(i) = s / lu(i, i);
  }
}

}  // namespace

void LU_Factorize(lib::Matrix_View<float> a, float& parity, bool& singular) {
  assert(a.cols() >= a.rows());
  lu_factorize(Dense<float>(a), a.rows(), parity, singular, nullptr, 0);
}

void LU_Factorize(lib::Matrix_View<float> a, float& parity, bool& singular,
                  lib::Vector_View<int> indx) {
  assert(a.cols() >= a.rows());
  assert(indx.size() >= a.rows());
  lu_factorize(Dense<float>(a), a.rows(), parity, singular, indx.data(), indx.stride());
}

void Determinant_By_LU(lib::Matrix_View<const float> a, int n, float& determinant) {
  if (n <= 0) {
    determinant = 1.0f;
    return;
  }
  assert(a.rows() >= n && a.cols() >= n);
  std::vector<float> w = detail::dense_copy(a, n, n);
  float parity = 1.0f;
  bool singular = false;
  Dense<float> f(w.data(), n);
  lu_factorize(f, n, parity, singular, nullptr, 0);
  determinant = singular ? 0.0f : determinant_from_factors(f, n, parity);
}

namespace {

void invert_by_lu(lib::Matrix_View<const float> a, lib::Matrix_View<float> inv, bool& singular,
                  lib::Vector_View<int>* indx) {
  const int n = a.rows();
  assert(a.cols() >= n && inv.rows() >= n && inv.cols() >= n);
  std::vector<float> w = detail::dense_copy(a, n, n);
  std::vector<int> rec(static_cast<std::size_t>(n) + 1, 0);
  float parity = 1.0f;
  Dense<float> f(w.data(), n);
  lu_factorize(f, n, parity, singular, rec.data() + 1, 1);
  if (indx && n >= 1) {
    assert(indx->size() >= n);
    for (int i = 1; i <= n; ++i) (*indx)(i) = rec[i];
  }
  Dense<float> out(inv);
  if (singular) {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) out(i, j) = f(i, j);
    return;
  }
  // The solves read L and U along rows; a transposed copy keeps those reads
  // in storage order.
  std::vector<float> t(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) t[(j - 1) + static_cast<std::size_t>(i - 1) * n] = f(i, j);
  auto lu = [&](int i, int j) { return t[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * n]; };
  auto p = [&](int i) { return rec[static_cast<std::size_t>(i)]; };

  std::vector<float> x(static_cast<std::size_t>(n) + 1);
  auto xi = [&](int i) -> float& { return x[static_cast<std::size_t>(i)]; };
  for (int j = 1; j <= inv.cols(); ++j)  // the whole output, not only n x n
    for (int i = 1; i <= inv.rows(); ++i) out(i, j) = 0.0f;
  for (int k = 1; k <= n; ++k) {
    std::fill(x.begin(), x.end(), 0.0f);
    x[k] = 1.0f;
    substitute(n, lu, p, xi);
    for (int i = 1; i <= n; ++i) out(i, k) = x[i];
  }
}

}  // namespace

void Invert_By_LU(lib::Matrix_View<const float> a, lib::Matrix_View<float> inv, bool& singular) {
  invert_by_lu(a, inv, singular, nullptr);
}

void Invert_By_LU(lib::Matrix_View<const float> a, lib::Matrix_View<float> inv, bool& singular,
                  lib::Vector_View<int> indx) {
  invert_by_lu(a, inv, singular, &indx);
}

void LU_Back_Substitute(lib::Matrix_View<const float> a, lib::Vector_View<const int> indx,
                        lib::Vector_View<float> b) {
  const int n = a.rows();
  if (n == 0) return;
  assert(a.cols() >= n && indx.size() >= n && b.size() >= n);
  auto p = [&](int i) {
    const int k = indx(i);
    assert(k >= 1 && k <= n);
    return k;
  };
  substitute(n, a, p, b);
}

void Invert_By_Gauss_Jordan(lib::Matrix_View<float> av, int n) {
  if (n <= 0) return;
  assert(av.rows() >= n && av.cols() >= n);
  Dense<float> a(av);
  std::vector<int> prow(static_cast<std::size_t>(n) + 1), pcol(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    // The pivot is the last entry of largest magnitude in row-by-row order
    // over the remaining block; scanned here column by column for storage
    // order, with ties going to the higher row, then the higher column.
    float p = 0.0f, best = -1.0f;
    int bi = k, bj = k;
    for (int j = k; j <= n; ++j)
      for (int i = k; i <= n; ++i) {
        const float v = std::fabs(a(i, j));
        if (v > best || (v == best && i >= bi)) {
          best = v;
          bi = i;
          bj = j;
          p = a(i, j);
        }
      }
    prow[k] = bi;
    pcol[k] = bj;
    if (bi != k)
      for (int j = 1; j <= n; ++j) {
        const float t = a(k, j);
        a(k, j) = a(bi, j);
        a(bi, j) = -t;
      }
    if (bj != k)
      for (int i = 1; i <= n; ++i) {
        const float t = a(i, k);
        a(i, k) = a(i, bj);
        a(i, bj) = -t;
      }
    for (int i = 1; i <= n; ++i)
      if (i != k) a(i, k) = a(i, k) / (-p);
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      const float akj = a(k, j);
      for (int i = 1; i <= n; ++i)
        if (i != k) a(i, j) = a(i, k) * akj + a(i, j);
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) a(k, j) = a(k, j) / p;
    a(k, k) = 1.0f / p;
  }
  for (int k = n; k >= 1; --k) {
    if (prow[k] > k)
      for (int r = 1; r <= n; ++r) {
        const float t = a(r, k);
        a(r, k) = -a(r, prow[k]);
        a(r, prow[k]) = t;
      }
    if (pcol[k] > k)
      for (int c = 1; c <= n; ++c) {
        const float t = a(k, c);
        a(k, c) = -a(pcol[k], c);
        a(pcol[k], c) = t;
      }
  }
}

}  // namespace math
