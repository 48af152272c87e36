#include "library/math/eigen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/dense_access.h"

namespace qv::math {

namespace {

using detail::Dense;
using detail::Strip;

// One threshold for every smallness test of the reduction and the QL sweeps.
constexpr float eig_tiny = 1.0e-12f;
constexpr int max_sweeps = 200;

void tridiagonalize(Dense<float> a, int n, Strip<float> d, Strip<float> e, bool vectors) {
  if (n < 1) return;
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f;
    if (l == 1) {
      e(i) = a(i, 1);
    } else {
      float scale = 0.0f;
      for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
      if (scale <= eig_tiny) {
        e(i) = a(i, l);  // the row counts as already reduced
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) = a(i, k) / scale;
          h += a(i, k) * a(i, k);
        }
        float f = a(i, l);
        float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        e(i) = scale * g;
        h = h - f * g;
        a(i, l) = f - g;
        f = 0.0f;
        for (int j = 1; j <= l; ++j) {
          if (vectors) a(j, i) = a(i, j) / h;
          g = 0.0f;
          for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
          for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
          e(j) = g / h;
          f += e(j) * a(i, j);
        }
        const float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = a(i, j);
          g = e(j) - hh * f;
          e(j) = g;
          for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - (f * e(k) + g * a(i, k));
        }
      }
    }
    d(i) = h;
  }
  e(1) = 0.0f;
  if (!vectors) {
    for (int i = 1; i <= n; ++i) d(i) = a(i, i);
    return;
  }
  d(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (i > 1 && std::fabs(d(i)) > eig_tiny) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) = a(k, j) - g * a(k, i);
      }
    }
    d(i) = a(i, i);
    a(i, i) = 1.0f;
    for (int k = 1; k <= l; ++k) {
      a(i, k) = 0.0f;
      a(k, i) = 0.0f;
    }
  }
}

// z is null for TQLI1.
void tqli(Strip<float> d, Strip<float> e, int n, const Dense<float>* z, const char* name) {
  Reset_Math_Error();
  if (n < 1) return;
  for (int i = 1; i <= n - 1; ++i) e(i) = e(i + 1);
  e(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int sweeps = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; ++m) {
        // e(m) is negligible when adding it to the sum of its two diagonal
        // neighbours changes nothing. The sum is formed first: adding e(m)
        // to d(m) and then d(m+1) would leave the rounding error of
        // |d(m)| + |d(m+1)| in the difference, so that even e(m) = 0 could
        // fail the test (diag(1, 1e-8) would never converge).
        const float dd = std::fabs(d(m)) + std::fabs(d(m + 1));
        if (std::fabs((std::fabs(e(m)) + dd) - dd) <= eig_tiny) break;
      }
      if (m == l) break;
      if (sweeps == max_sweeps) {
        lib::Set_Error(Math_Error_State, std::string(" Too many iterations in ") + name);
        break;
      }
      ++sweeps;
      float g = (d(l + 1) - d(l)) / (2.0f * e(l));
      float r = std::sqrt(g * g + 1.0f);
      g = d(m) - d(l) + e(l) / (g >= 0.0f ? g + r : g - r);
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool early = false;
      for (int i = m - 1; i >= l; --i) {
        const float f = s * e(i);
        const float b = c * e(i);
        r = std::sqrt(f * f + g * g);
        e(i + 1) = r;
        if (std::fabs(r) <= eig_tiny) {
          d(i + 1) = d(i + 1) - p;
          e(m) = 0.0f;
          early = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0f * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        if (z) {
          const Dense<float>& zz = *z;
          for (int k = 1; k <= n; ++k) {
            const float t = zz(k, i + 1);
            zz(k, i + 1) = s * zz(k, i) + c * t;
            zz(k, i) = c * zz(k, i) - s * t;
          }
        }
      }
      if (!early) {
        d(l) = d(l) - p;
        e(l) = g;
        e(m) = 0.0f;
      }
    }
  }
}

void sort_descending(Strip<float> d, const Dense<float>* v, int n) {
  if (n < 2) return;
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    float p = d(i);
    for (int j = i + 1; j <= n; ++j)
      if (d(j) >= p) {
        k = j;
        p = d(j);
      }
    if (k != i) {
      d(k) = d(i);
      d(i) = p;
      if (v)
        for (int r = 1; r <= n; ++r) std::swap((*v)(r, i), (*v)(r, k));
    }
  }
}

void check_vectors(lib::Vector_View<float> d, lib::Vector_View<float> e, int n) {
  assert(d.size() >= n && e.size() >= n);
  (void)d, (void)e, (void)n;
}

// Common path of the two drivers on the real symmetric work matrix w of
// order nw: eigenvalues into d (descending), w replaced by the eigenvectors.
void solve_symmetric(std::vector<float>& w, int nw, std::vector<float>& d, bool vectors) {
  std::vector<float> e(static_cast<std::size_t>(nw));
  Dense<float> a(w.data(), nw);
  Strip<float> dd(lib::Vector_View<float>(d.data(), nw)), ee(lib::Vector_View<float>(e.data(), nw));
  const Dense<float>* z = vectors ? &a : nullptr;
  tridiagonalize(a, nw, dd, ee, vectors);
  tqli(dd, ee, nw, z, vectors ? "TQLI2" : "TQLI1");
  sort_descending(dd, z, nw);
}

bool start_driver(int rows, int cols, int n, lib::Vector_View<float> e_val, const char* message) {
  for (int i = 1; i <= e_val.size(); ++i) e_val(i) = 0.0f;
  Reset_Math_Error();
  if (rows < n || cols < n) {
    lib::Set_Error(Math_Error_State, message);
    return false;
  }
  if (n < 1) return false;
  assert(e_val.size() >= n);
  return true;
}

void diagonalize_symm(lib::Matrix_View<const float> a, int n, lib::Vector_View<float> e_val,
                      lib::Matrix_View<float>* e_vect) {
  if (!start_driver(a.rows(), a.cols(), n, e_val,
                    " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n "))
    return;
  std::vector<float> w = detail::dense_copy(a, n, n), d(static_cast<std::size_t>(n));
  solve_symmetric(w, n, d, e_vect != nullptr);
  for (int i = 1; i <= n; ++i) e_val(i) = d[i - 1];
  if (e_vect) {
    assert(e_vect->rows() >= n && e_vect->cols() >= n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) (*e_vect)(i, j) = w[(i - 1) + static_cast<std::size_t>(j - 1) * n];
  }
}

// Eigenvectors of a Hermitian matrix from the real eigenvectors of its real
// form W (order 2n, columns sorted with the eigenvalues d). A simple eigenvalue
// takes column 2k-1 as it is. The 2m real columns of a group of m equal
// eigenvalues span the group's complex eigenspace but their odd columns alone
// need not (for the identity of order 2 they give (0, i) and (0, 1)), so the
// group's vectors are chosen from all 2m columns by complex modified
// Gram-Schmidt, odd columns first, each step taking the first candidate whose
// remainder is at least half the largest remainder (one always exceeds
// 1/sqrt(m), so the choice is well away from rounding noise).
void hermitian_vectors(const std::vector<float>& w, const std::vector<float>& d, int n,
                       lib::Matrix_View<std::complex<float>> out) {
  const int nw = 2 * n;
  auto col = [&](int c, int i) { return w[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(c - 1) * nw]; };
  // Equal within what single-precision QL can tell apart. Merging two close
  // but distinct eigenvalues does no harm: their vectors are orthogonal
  // already and the Gram-Schmidt step keeps them.
  const float scale = std::max(std::fabs(d[0]), std::fabs(d[static_cast<std::size_t>(nw) - 1]));
  const float tol = scale * std::max(1.0e-4f, 2.0e-6f * static_cast<float>(n));
  int k = 1;
  while (k <= n) {
    int k1 = k;
    while (k1 < n && std::fabs(d[static_cast<std::size_t>(2 * k1 - 2)] - d[static_cast<std::size_t>(2 * k1)]) <= tol) ++k1;
    const int m = k1 - k + 1;
    if (m == 1) {
      for (int i = 1; i <= n; ++i) out(i, k) = {col(2 * k - 1, i), col(2 * k - 1, n + i)};
      k = k1 + 1;
      continue;
    }
    std::vector<std::vector<std::complex<double>>> cand;
    for (int parity = 1; parity >= 0; --parity)
      for (int kk = k; kk <= k1; ++kk) {
        const int c = parity ? 2 * kk - 1 : 2 * kk;
        std::vector<std::complex<double>> z(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) z[i - 1] = {col(c, i), col(c, n + i)};
        cand.push_back(std::move(z));
      }
    std::vector<bool> used(cand.size(), false);
    for (int r = 0; r < m; ++r) {
      std::vector<double> nrm(cand.size(), 0.0);
      double big = 0.0;
      for (std::size_t c = 0; c < cand.size(); ++c) {
        if (used[c]) continue;
        for (const auto& x : cand[c]) nrm[c] += std::norm(x);
        big = std::max(big, nrm[c]);
      }
      std::size_t pick = 0;
      for (std::size_t c = 0; c < cand.size(); ++c)
        if (!used[c] && nrm[c] >= 0.5 * big) {
          pick = c;
          break;
        }
      used[pick] = true;
      std::vector<std::complex<double>>& q = cand[pick];
      const double inv = nrm[pick] > 0.0 ? 1.0 / std::sqrt(nrm[pick]) : 0.0;
      for (auto& x : q) x *= inv;
      for (int i = 1; i <= n; ++i) {
        const std::complex<double> x = q[static_cast<std::size_t>(i - 1)];
        out(i, k + r) = {static_cast<float>(x.real()), static_cast<float>(x.imag())};
      }
      for (std::size_t c = 0; c < cand.size(); ++c) {
        if (used[c]) continue;
        std::complex<double> dot = 0.0;
        for (int i = 0; i < n; ++i) dot += std::conj(q[static_cast<std::size_t>(i)]) * cand[c][static_cast<std::size_t>(i)];
        for (int i = 0; i < n; ++i) cand[c][static_cast<std::size_t>(i)] -= dot * q[static_cast<std::size_t>(i)];
      }
    }
    k = k1 + 1;
  }
}

void diagonalize_herm(lib::Matrix_View<const std::complex<float>> a, int n,
                      lib::Vector_View<float> e_val, lib::Matrix_View<std::complex<float>>* e_vect) {
  if (!start_driver(a.rows(), a.cols(), n, e_val,
                    " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n "))
    return;
  const int nw = 2 * n;
  std::vector<float> w = detail::real_form(a, n), d(static_cast<std::size_t>(nw));
  solve_symmetric(w, nw, d, e_vect != nullptr);
  for (int k = 1; k <= n; ++k) e_val(k) = d[static_cast<std::size_t>(2 * k - 2)];
  if (e_vect) {
    assert(e_vect->rows() >= n && e_vect->cols() >= n);
    hermitian_vectors(w, d, n, *e_vect);
  }
}

}  // namespace

void Tridiagonalize(lib::Matrix_View<float> a, int n, lib::Vector_View<float> d,
                    lib::Vector_View<float> e) {
  if (n < 1) return;
  assert(a.rows() >= n && a.cols() >= n);
  check_vectors(d, e, n);
  tridiagonalize(Dense<float>(a), n, Strip<float>(d), Strip<float>(e), false);
}

void Tridiagonalize_With_Vectors(lib::Matrix_View<float> a, int n, lib::Vector_View<float> d,
                                 lib::Vector_View<float> e) {
  if (n < 1) return;
  assert(a.rows() >= n && a.cols() >= n);
  check_vectors(d, e, n);
  tridiagonalize(Dense<float>(a), n, Strip<float>(d), Strip<float>(e), true);
}

void TQLI1(lib::Vector_View<float> d, lib::Vector_View<float> e, int n) {
  if (n >= 1) check_vectors(d, e, n);
  tqli(Strip<float>(d), Strip<float>(e), n, nullptr, "TQLI1");
}

void TQLI2(lib::Vector_View<float> d, lib::Vector_View<float> e, int n, lib::Matrix_View<float> z) {
  if (n >= 1) {
    check_vectors(d, e, n);
    assert(z.rows() >= n && z.cols() >= n);
  }
  const Dense<float> zz(z);
  tqli(Strip<float>(d), Strip<float>(e), n, &zz, "TQLI2");
}

void Sort_Eigenvalues_Descending(lib::Vector_View<float> d, lib::Matrix_View<float> v, int n,
                                 int flag) {
  if (n < 2) return;
  assert(d.size() >= n);
  if (flag == 1) {
    assert(v.rows() >= n && v.cols() >= n);
    const Dense<float> vv(v);
    sort_descending(Strip<float>(d), &vv, n);
  } else {
    sort_descending(Strip<float>(d), nullptr, n);
  }
}

void Diagonalize_SYMM(lib::Matrix_View<const float> a, int n, lib::Vector_View<float> e_val) {
  diagonalize_symm(a, n, e_val, nullptr);
}
void Diagonalize_SYMM(lib::Matrix_View<const float> a, int n, lib::Vector_View<float> e_val,
                      lib::Matrix_View<float> e_vect) {
  diagonalize_symm(a, n, e_val, &e_vect);
}
void Diagonalize_HERM(lib::Matrix_View<const std::complex<float>> a, int n,
                      lib::Vector_View<float> e_val) {
  diagonalize_herm(a, n, e_val, nullptr);
}
void Diagonalize_HERM(lib::Matrix_View<const std::complex<float>> a, int n,
                      lib::Vector_View<float> e_val, lib::Matrix_View<std::complex<float>> e_vect) {
  diagonalize_herm(a, n, e_val, &e_vect);
}

}  // namespace math
