// The Levenberg-Marquardt engines: with the caller's Jacobian (MINPACK's
// lmder) and with a forward-difference Jacobian (lmdif, fdjac2), and their
// easy drivers (lmder1, lmdif1); More's trust-region form of the method
// (J. J. More, The Levenberg-Marquardt algorithm: implementation and
// theory, Lecture Notes in Mathematics 630, 1978).
// Uses: array views, the records of a fit (model shapes), the QR
// factorisation, the Levenberg-Marquardt step and the norm of the real type.
//
// Termination codes (status):
//   negative  the model set iflag to this value
//   0  improper input: n <= 0, m < n, ftol, xtol or gtol < 0, maxfev <= 0,
//      factor <= 0, mode other than 1, or views of the wrong extent
//   1  actual and predicted relative reductions of the sum of squares <= ftol
//   2  relative error between two consecutive iterates <= xtol
//   3  1 and 2 both
//   4  the cosine between fvec and every Jacobian column <= gtol
//   5  the model calls with iflag 1 (lmdif: 1 or 2) have reached maxfev
//   6  ftol too small: no further reduction of the sum of squares possible
//   7  xtol too small: no further improvement of x possible
//   8  gtol too small: fvec orthogonal to the Jacobian to machine precision
// Mode 1 alone exists: the scale factors come from the column norms of the
// Jacobian. x has at least n elements, fvec at least m, ipvt at least n, and
// fjac is exactly m x n; the model receives views of exactly n, m and m x n.
// On return the upper triangle of the leading n x n block of fjac holds R
// and ipvt the permutation of the last factorised Jacobian (P'J'JP = R'R),
// the Householder vectors below it. The engines write nothing; on improper
// input the model is called only for the final print call (nprint > 0).
#pragma once
#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"

namespace qv::least_squares {

template <class T>
void LM_Engine(const Model_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec,
               lib::Matrix_View<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor, int nprint,
               int& status, int& nfev, int& njev, lib::Vector_View<int> ipvt);

// As LM_Engine with the Jacobian formed by Forward_Difference_Jacobian;
// nfev counts every model call with iflag 1 or 2, the n calls of each
// difference Jacobian included. epsfcn is the relative error of the model's
// values (0: machine precision).
template <class T>
void LM_Engine_Numerical(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                         lib::Vector_View<T> fvec, T ftol, T xtol, T gtol, int maxfev, T epsfcn, int mode, T factor,
                         int nprint, int& status, int& nfev, lib::Matrix_View<T> fjac, lib::Vector_View<int> ipvt);

// fjac(i, j) = (f_i(x + h e_j) - fvec(i)) / h, h = eps |x(j)| (eps when x(j)
// is 0), eps = sqrt(max(epsfcn, epsmch)); the model is called with the
// caller's iflag (normally 2) at each displaced point. A model that sets
// iflag negative stops it at once; x(j) is put back first, so x is always
// returned as it came. n < 1, m < 1 or views of the wrong extent (x shorter
// than n, fvec than m, fjac not m x n) leave everything as it was.
template <class T>
void Forward_Difference_Jacobian(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                                 lib::Vector_View<const T> fvec, lib::Matrix_View<T> fjac, int& iflag, T epsfcn);

// LM_Engine with ftol = xtol = tol, gtol = 0, maxfev = 100(n + 1), mode 1,
// factor 100; status 8 is reported as 4. n <= 0, m < n or tol < 0 give
// status 0 without any model call.
template <class T>
void LM_Fit_Simple(const Model_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec,
                   lib::Matrix_View<T> fjac, T tol, int nprint, int& status, lib::Vector_View<int> ipvt);

// LM_Engine_Numerical with ftol = xtol = tol, gtol = 0, maxfev = 200(n + 1),
// epsfcn = 0, mode 1, factor 100 and a Jacobian of its own; 8 becomes 4.
template <class T>
void LM_Fit_Simple_Numerical(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                             lib::Vector_View<T> fvec, T tol, int nprint, int& status, lib::Vector_View<int> ipvt);

namespace detail {
// The engines as the fit drivers call them: `factorised` tells whether a
// Jacobian was factorised before the return, so that fjac and ipvt hold a
// factorisation to take the curvature from.
template <class T>
void lm_engine(const Model_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x, lib::Vector_View<T> fvec,
               lib::Matrix_View<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor, int nprint,
               int& status, int& nfev, int& njev, lib::Vector_View<int> ipvt, bool& factorised);
template <class T>
void lm_engine_numerical(const Residual_Function_Of<T>& model, int m, int n, lib::Vector_View<T> x,
                         lib::Vector_View<T> fvec, T ftol, T xtol, T gtol, int maxfev, T epsfcn, int mode, T factor,
                         int nprint, int& status, int& nfev, lib::Matrix_View<T> fjac, lib::Vector_View<int> ipvt,
                         bool& factorised);
}  // namespace detail

#define QV_LSQ_ENGINE_DECLARATIONS(T, EXTERN)                                                                   \
  EXTERN template void LM_Engine<T>(const Model_Function_Of<T>&, int, int, lib::Vector_View<T>,                 \
                                    lib::Vector_View<T>, lib::Matrix_View<T>, T, T, T, int, int, T, int, int&,   \
                                    int&, int&, lib::Vector_View<int>);                                         \
  EXTERN template void LM_Engine_Numerical<T>(const Residual_Function_Of<T>&, int, int, lib::Vector_View<T>,    \
                                              lib::Vector_View<T>, T, T, T, int, T, int, T, int, int&, int&,     \
                                              lib::Matrix_View<T>, lib::Vector_View<int>);                      \
  EXTERN template void Forward_Difference_Jacobian<T>(const Residual_Function_Of<T>&, int, int,                 \
                                                      lib::Vector_View<T>, lib::Vector_View<const T>,           \
                                                      lib::Matrix_View<T>, int&, T);                            \
  EXTERN template void LM_Fit_Simple<T>(const Model_Function_Of<T>&, int, int, lib::Vector_View<T>,             \
                                        lib::Vector_View<T>, lib::Matrix_View<T>, T, int, int&,                 \
                                        lib::Vector_View<int>);                                                 \
  EXTERN template void LM_Fit_Simple_Numerical<T>(const Residual_Function_Of<T>&, int, int, lib::Vector_View<T>, \
                                                  lib::Vector_View<T>, T, int, int&, lib::Vector_View<int>);    \
  EXTERN template void detail::lm_engine<T>(const Model_Function_Of<T>&, int, int, lib::Vector_View<T>,         \
                                            lib::Vector_View<T>, lib::Matrix_View<T>, T, T, T, int, int, T, int, \
                                            int&, int&, int&, lib::Vector_View<int>, bool&);                    \
  EXTERN template void detail::lm_engine_numerical<T>(const Residual_Function_Of<T>&, int, int,                 \
                                                      lib::Vector_View<T>, lib::Vector_View<T>, T, T, T, int, T, \
                                                      int, T, int, int&, int&, lib::Matrix_View<T>,             \
                                                      lib::Vector_View<int>, bool&);

QV_LSQ_ENGINE_DECLARATIONS(float, extern)

}  // namespace qv::least_squares
