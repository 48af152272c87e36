// The bodies of the Levenberg-Marquardt engines and their easy drivers, for
// every real type that has a Real_Kind. Included by the library's
// instantiation for float and by programs that build another instance; not
// part of the interface.
// Uses: array views, the records of a fit, the QR and step kernels.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/core/views.h"
#include "library/least_squares/lm_engine.h"
#include "library/least_squares/qr_factor_impl.h"
#include "library/least_squares/real_kind.h"

namespace qv::least_squares::detail {

// A vector held contiguously for the engines: the caller's storage when its
// stride is 1, else a copy written back by put_back().
template <class T>
struct Contiguous_Vector {
  lib::Vector_View<T> view;
  std::vector<T> copy;
  T* data = nullptr;
  Contiguous_Vector(lib::Vector_View<T> v, int n) : view(v) {
    if (v.stride() == 1 || n <= 1) {
      data = v.data();
    } else {
      copy = copy_of(v, n);
      data = copy.data();
    }
  }
  void put_back() {
    if (!copy.empty()) copy_back(copy, view.section(1, static_cast<int>(copy.size())));
  }
};

template <class T>
bool engine_input_ok(int m, int n, T ftol, T xtol, T gtol, int maxfev, int mode, T factor) {
  return !(n <= 0 || m < n || ftol < T(0) || xtol < T(0) || gtol < T(0) || maxfev <= 0 || factor <= T(0) ||
           mode != 1);
}

template <class T>
bool engine_views_ok(int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec, lib::Matrix_View<T> fjac) {
  return m >= 0 && n >= 0 && x.size() >= n && fvec.size() >= m && fjac.rows() == m && fjac.cols() == n;
}

// The steps both engines share (lmder and lmdif after their input checks).
// x (n), fvec (m) and fjac (m x n, leading dimension ld) are contiguous.
//   eval(xv, fv, iflag): residuals at xv into fv (iflag 1);
//   jacobian(iflag): the Jacobian at x into fjac, counting its calls;
//   print(iflag): the print call (iflag 0).
template <class T, class Eval, class Jacobian, class Print>
void lm_core(int m, int n, T* x, T* fvec, T* fjac, std::ptrdiff_t ld, T ftol, T xtol, T gtol, int maxfev, T factor,
             int nprint, int& status, int& nfev, int* ipvt, bool& factorised, const Eval& eval,
             const Jacobian& jacobian, const Print& print) {
  constexpr T p1 = T(0.1), p5 = T(0.5), p25 = T(0.25), p75 = T(0.75), p0001 = T(1.0e-4);
  const T epsmch = Real_Kind<T>::epsmch;
  auto F = [&](int i, int j) -> T& { return fjac[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld]; };
  const std::size_t sn = static_cast<std::size_t>(n);
  std::vector<T> diag(sn), qtf(sn), wa1(sn), wa2(sn), wa3(sn), wa4(static_cast<std::size_t>(m));
  std::vector<T> lw1(sn), lw2(sn), lw3(sn);  // the step's own work vectors

  int iflag = 1;
  eval(x, fvec, iflag);
  nfev = 1;
  if (iflag < 0) goto done;
  {
    T fnorm = norm_of(m, fvec);
    T par = T(0), delta = T(0), xnorm = T(0);
    int iter = 1;
    for (;;) {  // outer iteration: a new Jacobian
      iflag = 2;
      jacobian(iflag);
      if (iflag < 0) goto done;
      if (nprint > 0) {
        iflag = 0;
        if ((iter - 1) % nprint == 0) print(iflag);
        if (iflag < 0) goto done;
      }
      // The factorisation takes fvec through its reflections as it goes:
      // Q'·fvec, whose first n elements are qtf.
      std::copy_n(fvec, m, wa4.begin());
      qr_factor(m, n, fjac, ld, true, ipvt, wa1.data(), wa2.data(), wa3.data(), wa4.data());
      factorised = true;
      if (iter == 1) {
        // Mode 1: scale by the column norms of the first Jacobian.
        for (int j = 1; j <= n; ++j) {
          diag[j - 1] = wa2[j - 1];
          if (wa2[j - 1] == T(0)) diag[j - 1] = T(1);
        }
        for (int j = 1; j <= n; ++j) wa3[j - 1] = diag[j - 1] * x[j - 1];
        xnorm = norm_of(n, wa3.data());
        delta = factor * xnorm;
        if (delta == T(0)) delta = factor;
      }
      // R's diagonal back into fjac.
      for (int j = 1; j <= n; ++j) {
        F(j, j) = wa1[j - 1];
        qtf[j - 1] = wa4[j - 1];
      }
      // The norm of the scaled gradient.
      T gnorm = T(0);
      if (fnorm != T(0)) {
        for (int j = 1; j <= n; ++j) {
          const int l = ipvt[j - 1];
          if (wa2[l - 1] == T(0)) continue;
          T sum = T(0);
          for (int i = 1; i <= j; ++i) sum = sum + F(i, j) * (qtf[i - 1] / fnorm);
          // max() that keeps a NaN: a model with non-finite values must not
          // pass for one whose gradient vanishes (for finite values this is
          // the plain maximum).
          const T g = std::fabs(sum / wa2[l - 1]);
          if (!std::isnan(gnorm) && (std::isnan(g) || g > gnorm)) gnorm = g;
        }
      }
      if (gnorm <= gtol) status = 4;
      if (status != 0) goto done;
      for (int j = 1; j <= n; ++j) diag[j - 1] = std::max(diag[j - 1], wa2[j - 1]);

      T ratio;
      do {  // inner iteration: steps on this factorisation until one succeeds
        lm_parameter_kernel(n, fjac, ld, ipvt, diag.data(), qtf.data(), delta, par, wa1.data(), wa2.data(),
                            lw1.data(), lw2.data(), lw3.data());
        for (int j = 1; j <= n; ++j) {
          wa1[j - 1] = -wa1[j - 1];
          wa2[j - 1] = x[j - 1] + wa1[j - 1];
          wa3[j - 1] = diag[j - 1] * wa1[j - 1];
        }
        const T pnorm = norm_of(n, wa3.data());
        if (iter == 1) delta = std::min(delta, pnorm);
        iflag = 1;
        eval(wa2.data(), wa4.data(), iflag);
        ++nfev;
        if (iflag < 0) goto done;
        const T fnorm1 = norm_of(m, wa4.data());
        // Actual and predicted reductions, and the directional derivative.
        T actred = -T(1);
        if (p1 * fnorm1 < fnorm) {
          const T q = fnorm1 / fnorm;
          actred = T(1) - q * q;
        }
        for (int j = 1; j <= n; ++j) {
          wa3[j - 1] = T(0);
          const T t = wa1[ipvt[j - 1] - 1];
          for (int i = 1; i <= j; ++i) wa3[i - 1] = wa3[i - 1] + F(i, j) * t;
        }
        const T temp1 = norm_of(n, wa3.data()) / fnorm;
        const T temp2 = (std::sqrt(par) * pnorm) / fnorm;
        const T prered = temp1 * temp1 + (temp2 * temp2) / p5;
        const T dirder = -(temp1 * temp1 + temp2 * temp2);
        ratio = T(0);
        if (prered != T(0)) ratio = actred / prered;
        // The step bound and the parameter follow the ratio.
        if (!(ratio > p25)) {
          T t = T(0);
          if (actred >= T(0)) t = p5;
          if (actred < T(0)) t = p5 * dirder / (dirder + p5 * actred);
          if (p1 * fnorm1 >= fnorm || t < p1) t = p1;
          delta = t * std::min(delta, pnorm / p1);
          par = par / t;
        } else if (!(par != T(0) && ratio < p75)) {
          delta = pnorm / p5;
          par = p5 * par;
        }
        if (ratio >= p0001) {  // a successful step
          for (int j = 1; j <= n; ++j) {
            x[j - 1] = wa2[j - 1];
            wa2[j - 1] = diag[j - 1] * x[j - 1];
          }
          std::copy_n(wa4.begin(), m, fvec);
          xnorm = norm_of(n, wa2.data());
          fnorm = fnorm1;
          ++iter;
        }
        // Convergence, then tolerances too small for the precision.
        const bool reduction = std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= T(1);
        if (reduction) status = 1;
        if (delta <= xtol * xnorm) status = 2;
        if (reduction && status == 2) status = 3;
        if (status != 0) goto done;
        if (nfev >= maxfev) status = 5;
        if (std::fabs(actred) <= epsmch && prered <= epsmch && p5 * ratio <= T(1)) status = 6;
        if (delta <= epsmch * xnorm) status = 7;
        if (gnorm <= epsmch) status = 8;
        if (status != 0) goto done;
      } while (ratio < p0001);
    }
  }
done:
  if (iflag < 0) status = iflag;
  iflag = 0;
  if (nprint > 0) print(iflag);
}

template <class T>
void fdjac_kernel(const Residual_Function_Of<T>& model, int m, int n, T* x, const T* fvec, T* fjac,
                  std::ptrdiff_t ld, int& iflag, T epsfcn, T* wa) {
  const T eps = std::sqrt(std::max(epsfcn, Real_Kind<T>::epsmch));
  const lib::Vector_View<const T> xv(x, n);
  const lib::Vector_View<T> wv(wa, m);
  for (int j = 1; j <= n; ++j) {
    const T t = x[j - 1];
    T h = eps * std::fabs(t);
    if (h == T(0)) h = eps;
    x[j - 1] = t + h;
    model(m, n, xv, wv, iflag);
    x[j - 1] = t;  // also when the model stops here: x leaves as it came
    if (iflag < 0) return;
    T* col = fjac + static_cast<std::ptrdiff_t>(j - 1) * ld;
    for (int i = 1; i <= m; ++i) col[i - 1] = (wa[i - 1] - fvec[i - 1]) / h;
  }
}

template <class T>
void lm_engine(const Model_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec,
               lib::Matrix_View<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor, int nprint,
               int& status, int& nfev, int& njev, lib::Vector_View<int> ipvt, bool& factorised) {
  status = 0;
  nfev = 0;
  njev = 0;
  factorised = false;
  if (!engine_views_ok(m, n, x, fvec, fjac)) return;
  const lib::Vector_View<T> xn = x.section(1, n), fm = fvec.section(1, m);
  if (!engine_input_ok(m, n, ftol, xtol, gtol, maxfev, mode, factor) || ipvt.size() < n) {
    int iflag = 0;
    if (nprint > 0) model(m, n, xn, fm, fjac, iflag);
    return;
  }
  Contiguous_Vector<T> cx(xn, n), cf(fm, m);
  Contiguous_Matrix<T> cj(fjac);
  std::vector<int> p(static_cast<std::size_t>(n));
  const lib::Vector_View<T> xv(cx.data, n), fv(cf.data, m);
  const lib::Matrix_View<T> jv(cj.data, m, n, static_cast<int>(cj.ld));
  auto eval = [&](T* xp, T* fp, int& iflag) {
    model(m, n, lib::Vector_View<const T>(xp, n), lib::Vector_View<T>(fp, m), jv, iflag);
  };
  auto jacobian = [&](int& iflag) {
    model(m, n, xv, fv, jv, iflag);
    ++njev;
  };
  auto print = [&](int& iflag) { model(m, n, xv, fv, jv, iflag); };
  lm_core(m, n, cx.data, cf.data, cj.data, cj.ld, ftol, xtol, gtol, maxfev, factor, nprint, status, nfev, p.data(),
          factorised, eval, jacobian, print);
  cx.put_back();
  cf.put_back();
  cj.put_back();
  if (factorised) copy_back(p, ipvt);
}

template <class T>
void lm_engine_numerical(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                         lib::Vector_View<T> fvec, T ftol, T xtol, T gtol, int maxfev, T epsfcn, int mode, T factor,
                         int nprint, int& status, int& nfev, lib::Matrix_View<T> fjac, lib::Vector_View<int> ipvt,
                         bool& factorised) {
  status = 0;
  nfev = 0;
  factorised = false;
  if (!engine_views_ok(m, n, x, fvec, fjac)) return;
  const lib::Vector_View<T> xn = x.section(1, n), fm = fvec.section(1, m);
  if (!engine_input_ok(m, n, ftol, xtol, gtol, maxfev, mode, factor) || ipvt.size() < n) {
    int iflag = 0;
    if (nprint > 0) model(m, n, xn, fm, iflag);
    return;
  }
  Contiguous_Vector<T> cx(xn, n), cf(fm, m);
  Contiguous_Matrix<T> cj(fjac);
  std::vector<int> p(static_cast<std::size_t>(n));
  std::vector<T> wa(static_cast<std::size_t>(m));
  const lib::Vector_View<T> xv(cx.data, n), fv(cf.data, m);
  auto eval = [&](T* xp, T* fp, int& iflag) {
    model(m, n, lib::Vector_View<const T>(xp, n), lib::Vector_View<T>(fp, m), iflag);
  };
  auto jacobian = [&](int& iflag) {
    fdjac_kernel(model, m, n, cx.data, cf.data, cj.data, cj.ld, iflag, epsfcn, wa.data());
    nfev += n;
  };
  auto print = [&](int& iflag) { model(m, n, xv, fv, iflag); };
  lm_core(m, n, cx.data, cf.data, cj.data, cj.ld, ftol, xtol, gtol, maxfev, factor, nprint, status, nfev, p.data(),
          factorised, eval, jacobian, print);
  cx.put_back();
  cf.put_back();
  cj.put_back();
  if (factorised) copy_back(p, ipvt);
}

}  // namespace qv::least_squares::detail

namespace qv::least_squares {

template <class T>
void LM_Engine(const Model_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec,
               lib::Matrix_View<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor, int nprint,
               int& status, int& nfev, int& njev, lib::Vector_View<int> ipvt) {
  bool factorised = false;
  detail::lm_engine(model, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, status, nfev, njev,
                    ipvt, factorised);
}

template <class T>
void LM_Engine_Numerical(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                         lib::Vector_View<T> fvec, T ftol, T xtol, T gtol, int maxfev, T epsfcn, int mode, T factor,
                         int nprint, int& status, int& nfev, lib::Matrix_View<T> fjac, lib::Vector_View<int> ipvt) {
  bool factorised = false;
  detail::lm_engine_numerical(model, m, n, x, fvec, ftol, xtol, gtol, maxfev, epsfcn, mode, factor, nprint, status,
                              nfev, fjac, ipvt, factorised);
}

template <class T>
void Forward_Difference_Jacobian(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                                 lib::Vector_View<const T> fvec, lib::Matrix_View<T> fjac, int& iflag, T epsfcn) {
  if (n < 1 || m < 1 || x.size() < n || fvec.size() < m || fjac.rows() != m || fjac.cols() != n) return;
  detail::Contiguous_Vector<T> cx(x.section(1, n), n);
  const auto f = detail::copy_of(fvec, m);
  detail::Contiguous_Matrix<T> cj(fjac);
  std::vector<T> wa(static_cast<std::size_t>(m));
  detail::fdjac_kernel(model, m, n, cx.data, f.data(), cj.data, cj.ld, iflag, epsfcn, wa.data());
  cx.put_back();
  cj.put_back();
}

template <class T>
void LM_Fit_Simple(const Model_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec,
                   lib::Matrix_View<T> fjac, T tol, int nprint, int& status, lib::Vector_View<int> ipvt) {
  status = 0;
  if (n <= 0 || m < n || tol < T(0)) return;
  int nfev = 0, njev = 0;
  LM_Engine(model, m, n, x, fvec, fjac, tol, tol, T(0), 100 * (n + 1), 1, T(100), nprint, status, nfev, njev, ipvt);
  if (status == 8) status = 4;
}

template <class T>
void LM_Fit_Simple_Numerical(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                             lib::Vector_View<T> fvec, T tol, int nprint, int& status, lib::Vector_View<int> ipvt) {
  status = 0;
  if (n <= 0 || m < n || tol < T(0)) return;
  int nfev = 0;
  std::vector<T> fjac(static_cast<std::size_t>(m) * n);
  LM_Engine_Numerical(model, m, n, x, fvec, tol, tol, T(0), 200 * (n + 1), T(0), 1, T(100), nprint, status, nfev,
                      lib::Matrix_View<T>(fjac.data(), m, n), ipvt);
  if (status == 8) status = 4;
}

}  // namespace qv::least_squares
