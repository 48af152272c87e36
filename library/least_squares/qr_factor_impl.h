// The bodies of the QR factorisation and solve, the Levenberg-Marquardt step
// and their kernels on contiguous storage, for every real type that has a
// Real_Kind. Included by the library's instantiation for float and by
// programs that build another instance; not part of the interface.
// Uses: array views, the norm of the real type.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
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
// 1-based column numbers; rdiag, acnorm and wa have n elements.
template <class T>
void qr_factor_kernel(int m, int n, T* a, std::ptrdiff_t lda, bool pivot, int* ipvt, T* rdiag, T* acnorm, T* wa) {
  constexpr T p05 = T(0.05);
  const T epsmch = Real_Kind<T>::epsmch;
  auto col = [&](int j) { return a + static_cast<std::ptrdiff_t>(j - 1) * lda; };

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
      for (int kb = j + 1; kb <= n; kb += B) {
        const int nb = std::min(B, n - kb + 1);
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
          if (!pivot || rdiag[k - 1] == T(0)) continue;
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

// qr_factor_kernel for float, built for processors with AVX2 beside the
// plain build where the compiler can (the loader picks the one the
// processor runs): both take the same operations on every element, with no
// fused multiply-add, so they give the same bits.
void qr_factor_float(int m, int n, float* a, std::ptrdiff_t lda, bool pivot, int* ipvt, float* rdiag, float* acnorm,
                     float* wa);

// qr_factor_kernel, by the float build above for float.
template <class T>
void qr_factor(int m, int n, T* a, std::ptrdiff_t lda, bool pivot, int* ipvt, T* rdiag, T* acnorm, T* wa) {
  if constexpr (std::is_same_v<T, float>)
    qr_factor_float(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa);
  else
    qr_factor_kernel(m, n, a, lda, pivot, ipvt, rdiag, acnorm, wa);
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
