/*
 * Runs a least-squares fit from start to finish around an engine call. The three public drivers
 * check their input, copy the start values into a Work buffer, let the engine overwrite that
 * buffer, and turn the factor left in fjac into J'J, its inverse and the standard deviations.
 * Curvature_Matrix, Correlation_Matrix, Free_Parameter_Names and LSQ_Error_State are module state
 * that outlives the call, so a later fit can replace what an earlier one left for the reports.
 * Order matters: curvature first, then scaling or regularising, then inversion and deviations, and
 * the ending message after them, because write_ending overwrites the message for statuses 1 to 8.
 */
#include "library/least_squares/lm_fits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/least_squares/lm_engine.h"
#include "library/least_squares/lm_fit_steps.h"
#include "library/least_squares/lsq_state.h"
#include "library/math/array_utilities.h"
#include "library/math/linear_algebra.h"
#include "library/math/svd.h"
#include "platform/runtime/edit_format.h"

namespace qv::least_squares {

namespace {

// Assigned to chi2 before the input checks, so the early return for improper input carries it.
constexpr float Chi2_Not_Fitted = 1.0e35f;
// LM_Der does not use this marker: after a singular inversion its deviations stay 0, and the error
// state is what tells them from those of fixed parameters.
constexpr float No_Deviation = 99999.9f;
constexpr const char* No_Factorisation = " => No Jacobian was factorised: no standard deviations";

void write_improper(runtime::Text_Ref message, int n, int m, float tol) {
  runtime::Write_Internal(message, "(2A,I5,A,I5,A,F10.7)",
                          {"Improper input parameters in LM-optimization (n,m,tol):",
                           " nb of free (refined) parameters: ", n, ", number of observations: ", m,
                           ", tolerance: ", tol});
}

// The record holds np parameters (1..Max_Free_Par, arrays that long) whose
// codes define exactly the n free parameters: n non-zero codes, or, when
// codes are free-parameter numbers, every k in 1..n and nothing outside 0..n.
bool record_defines(const LSQ_Parameters_Type& p, int n) {
  // The drivers test n < 1 before they call this, so n + 1 below is a valid size. np is tested
  // before the cast, since a negative np would turn into a huge unsigned size.
  if (p.np < 1 || p.np > Max_Free_Par) return false;
  const std::size_t np = static_cast<std::size_t>(p.np);
  if (p.codes.size() < np || p.values.size() < np || p.sigmas.size() < np || p.names.size() < np ||
      (p.code_is_index && p.multipliers.size() < np))
    return false;
  // Here a code is a mere flag: codes 1, 0, 7 define two free parameters, whatever the non-zero
  // values are.
  if (!p.code_is_index) {
    int k = 0;
    for (std::size_t i = 0; i < np; ++i)
      if (p.codes[i] != 0) ++k;
    return k == n;
  }
  // Slot 0 stands for fixed parameters and is skipped in the final test. With n = 2, codes 1, 0,
  // 2, 1 pass, since several parameters may share a number; codes 1, 1 fail because 2 is never
  // seen, and 1, 3 fail at the range test, which also keeps the index inside the vector.
  std::vector<bool> seen(static_cast<std::size_t>(n) + 1, false);
  for (std::size_t i = 0; i < np; ++i) {
    const int c = p.codes[i];
    if (c < 0 || c > n) return false;
    seen[static_cast<std::size_t>(c)] = true;
  }
  return std::all_of(seen.begin() + 1, seen.end(), [](bool b) { return b; });
}

// |f|^2 / max(1, m - n), or |f| itself when |f| >= 1e15.
float chi_square(float fnorm, int m, int n) {
  // With |f| = 6, m = 10 and n = 4 this gives 36 / 6 = 6. When m equals n the divisor is 1 instead
  // of 0. The bound keeps the square near 1e30 at most, well inside the range of float.
  if (fnorm < 1.0e15f) return fnorm * fnorm / std::max(1.0f, static_cast<float>(m - n));
  return fnorm;
}

// Curvature_Matrix(1..n, 1..n) = P R'R P' from the factor R in the upper
// triangle of fjac's leading n x n block: J'J of the last factorised
// Jacobian, in the order of the free parameters.
void curvature_from_factor(lib::Matrix_View<float> fjac, int n, const std::vector<int>& ipvt) {
  std::vector<float> r(static_cast<std::size_t>(n) * n);
  const lib::Matrix_View<float> R(r, n, n);
  // R is copied out because the part of fjac below the diagonal does not belong to the factor; in
  // r it is zero, so the sum over k can run to n without picking up anything foreign.
  math::Upper_Triangle_Part(fjac, n, R);
  Curvature_Matrix.ensure_order(n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= n; ++k) s += R(k, i) * R(k, j);
      // Row i of R'R belongs to the parameter the pivoting moved to place i. With ipvt = {2, 1},
      // the element for i = 1, j = 1 goes to (2, 2). Writing both (a, b) and (b, a) is needed
      // because a may be larger than b even though i <= j.
      const int a = ipvt[i - 1], b = ipvt[j - 1];
      Curvature_Matrix(a, b) = s;
      Curvature_Matrix(b, a) = s;
    }
}

// Correlation_Matrix(1..n, 1..n) = C(i,j) / sqrt(d_i d_j) with the diagonal
// set to `ridge`; d_i = C(i,i), or 1 where that is not positive.
std::vector<float> scale_curvature(int n, float ridge) {
  // The scale factors are returned because the inverse has to be unscaled with the same ones: the
  // inverse of C has the diagonal Inverse(i,i) / d_i. For C = (4, 2; 2, 9), d is 4 and 9 and the
  // off-diagonal element becomes 2 / 6 = 0.333.
  std::vector<float> d(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) d[i - 1] = Curvature_Matrix(i, i) > 0.0f ? Curvature_Matrix(i, i) : 1.0f;
  Correlation_Matrix.ensure_order(n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) Correlation_Matrix(i, j) = Curvature_Matrix(i, j) / std::sqrt(d[i - 1] * d[j - 1]);
  // A ridge just above 1 keeps two fully correlated parameters invertible: (1, 1; 1, 1) has
  // determinant 0, while 1.0001 on the diagonal gives about 0.0002.
  for (int i = 1; i <= n; ++i) Correlation_Matrix(i, i) = ridge;
  return d;
}

// Source and destination are one block, so the normalised matrix is gone after the call. Whatever
// is needed from it, such as the extremes LM_Der_Numerical lists, must be read before.
void invert_in_place(LSQ_Matrix& a, int n, bool& singular) {
  const lib::Matrix_View<float> b = a.block(n);
  math::Invert_By_LU(b, b, singular);
}

// The message of the engine's status (left as it is for 0, negative and any
// other value). `prefix` and `value` lead the convergence texts ("Initial
// Chi2:" and chi2_0, or "Tikhonov regularization:" and tau); `gap34` is the
// run of blanks before the texts of status 3 and 4/8, `seems` gives the
// status 7 text of the fit on plain arrays. Returns `reached`.
struct Ending {
  const char* prefix;
  float value;
  // LM_Der and LM_Der_Arrays pass five blanks, LM_Der_Numerical four; the texts of status 1 and 2
  // use five in either case.
  const char* gap34;
  bool seems;
};

bool write_ending(runtime::Text_Ref message, int status, float tol, int cycles, const Ending& e) {
  const std::string g5 = "     ";
  const std::string g34 = e.gap34;
  switch (status) {
    case 1:
      runtime::Write_Internal(message, "(A,G12.5,A,E12.5)",
                              {e.prefix, e.value,
                               g5 + "Convergence reached: The relative error in the sum of squares is at most ",
                               tol});
      return true;
    case 2:
      runtime::Write_Internal(
          message, "(A,G12.5,A,E12.5)",
          {e.prefix, e.value, g5 + "Convergence reached: The relative error between x and the solution is at most ",
           tol});
      return true;
    case 3:
      runtime::Write_Internal(message, "(A,G12.5,A,E12.5)",
                              {e.prefix, e.value,
                               g34 + "Convergence reached: The relative error in the sum of squares and the "
                                     "difference between x and the solution are both at most ",
                               tol});
      return true;
    case 4:
    case 8:
      runtime::Write_Internal(message, "(A,G12.5,A)",
                              {e.prefix, e.value,
                               g34 + "Convergence reached: Residuals vector is orthogonal to the columns of the "
                                     "Jacobian to machine precision"});
      return true;
    case 5:
      runtime::Write_Internal(message, "(A,I6)",
                              {"Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                               cycles});
      return false;
    case 6:
      runtime::Write_Internal(message, "(A,E12.5,A)",
                              {"Convergence NOT reached: Provided tolerance ", tol,
                               " is too small! No further reduction in the sum of squares is possible"});
      return false;
    case 7:
      runtime::Write_Internal(message, "(A,E12.5,A)",
                              {"Convergence NOT reached: Provided tolerance ", tol,
                               e.seems ? " is too small! No further improvement in the approximate solution x seems "
                                         "to be possible"
                                       : " is too small! No further improvement in the approximate solution x is "
                                         "possible"});
      return false;
    // The message is deliberately not touched here. The drivers blank it at the start, so it stays
    // blank, unless LM_Der has put its singular-matrix text there and set the status to 0 to keep
    // it.
    default:
      return false;
  }
}

// The free parameters of the record, their names into Free_Parameter_Names;
// vstart and xstart keep the start values when codes are free-parameter
// numbers.
void gather(const LSQ_Parameters_Type& p, int n, std::vector<float>& x, std::vector<float>& vstart,
            std::vector<float>& xstart) {
  const int np = p.np;
  // Free parameter k is the k-th non-zero code in record order. scatter counts the same way, so
  // the codes must not change between the two calls. vstart and xstart stay empty in this mode.
  if (!p.code_is_index) {
    int k = 0;
    for (int i = 1; i <= np; ++i) {
      if (p.codes[i - 1] == 0) continue;
      ++k;
      x[k - 1] = p.values[i - 1];
      Free_Parameter_Names[k - 1] = p.names[i - 1];
    }
    return;
  }
  vstart.assign(p.values.begin(), p.values.begin() + np);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= np; ++i)
      if (p.codes[i - 1] == k) {
        // The first parameter that carries code k supplies the start value and the name, and the
        // break ignores later ones. Codes 2, 1, 2 with values 5, 7, 9 give x = (7, 5).
        x[k - 1] = p.values[i - 1];
        Free_Parameter_Names[k - 1] = p.names[i - 1];
        break;
      }
  // Copied before the engine runs, because it overwrites x and scatter needs the shift from the
  // start.
  xstart = x;
}

// Refined values and deviations back into the record.
void scatter(LSQ_Parameters_Type& p, const std::vector<float>& x, const std::vector<float>& s,
             const std::vector<float>& vstart, const std::vector<float>& xstart) {
  const int np = p.np;
  if (!p.code_is_index) {
    int k = 0;
    for (int i = 1; i <= np; ++i) {
      if (p.codes[i - 1] == 0) {
        p.sigmas[i - 1] = 0.0f;
        continue;
      }
      ++k;
      p.values[i - 1] = x[k - 1];
      p.sigmas[i - 1] = s[k - 1];
    }
    return;
  }
  for (int i = 1; i <= np; ++i) {
    const int c = p.codes[i - 1];
    if (c == 0) {
      p.sigmas[i - 1] = 0.0f;
      continue;
    }
    // The shift is applied, not the fitted value, so parameters sharing a code keep their own
    // starts. With start 5, multiplier 2 and a free parameter moving from 1 to 1.5, the result is
    // 5 + 2 * 0.5 = 6.
    p.values[i - 1] = vstart[i - 1] + p.multipliers[i - 1] * (x[c - 1] - xstart[c - 1]);
    p.sigmas[i - 1] = p.multipliers[i - 1] * s[c - 1];
  }
}

// An absent view passes. A view that is too short is refused before the fit, so copy_residuals can
// write m elements without a check of its own.
bool residuals_fit(const std::optional<lib::Vector_View<float>>& residuals, int m) {
  return !residuals || residuals->size() >= m;
}

void copy_residuals(std::optional<lib::Vector_View<float>>& residuals, const std::vector<float>& fvec, int m) {
  if (!residuals || m < 1) return;
  for (int i = 1; i <= m; ++i) (*residuals)(i) = fvec[i - 1];
}

// Owns the buffers of one fit. The views from jac point into fjac, so they are valid only while
// the object lives and the vector is not resized. Construct it after the input checks: a negative
// m or n would be cast to an enormous size.
struct Work {
  std::vector<float> x, fvec, fjac;
  std::vector<int> ipvt;
  Work(int m, int n)
      : x(static_cast<std::size_t>(n)),
        fvec(static_cast<std::size_t>(m)),
        fjac(static_cast<std::size_t>(m) * n),
        ipvt(static_cast<std::size_t>(n)) {}
  lib::Matrix_View<float> jac(int m, int n) { return lib::Matrix_View<float>(fjac.data(), m, n); }
};

}  // namespace

namespace detail {

void normalise_inverse(int n, bool inverted) {
  LSQ_Matrix& ci = Correlation_Matrix;
  std::vector<float> d(static_cast<std::size_t>(n));
  // The diagonal is saved first because the loops overwrite it: once (1, 1) has become 1, the rest
  // of row 1 would be divided by the wrong root. With diagonal 4 and 9, an element 3 becomes 3 / 6
  // = 0.5.
  for (int i = 1; i <= n; ++i) d[i - 1] = ci(i, i);
  if (inverted) {
    // A parameter whose inverse diagonal is not positive has no correlation
    // to give: 0 with the others, 1 with itself.
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        if (d[i - 1] > 0.0f && d[j - 1] > 0.0f)
          ci(i, j) = ci(i, j) / std::sqrt(d[i - 1] * d[j - 1]);
        else
          ci(i, j) = i == j ? 1.0f : 0.0f;
      }
    return;
  }
  // The negated comparison also replaces a NaN by 1, which e <= 0 would let through.
  for (float& e : d)
    if (!(e > 0.0f)) e = 1.0f;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) ci(i, j) = ci(i, j) / std::sqrt(d[i - 1] * d[j - 1]);
}

}  // namespace detail

void LM_Der(const LSQ_Model_Function& model, int m, LSQ_Control_Type& control, LSQ_Parameters_Type& params,
            float& chi2, bool /*flag*/, runtime::Text_Ref message, std::optional<lib::Vector_View<float>> residuals) {
  const int n = control.free_params;
  control.reached = false;
  chi2 = Chi2_Not_Fitted;
  message.blank();
  // The order of the tests counts: record_defines relies on n >= 1, and nothing is allocated or
  // called until every test has passed.
  if (n < 1 || m < n || control.tolerance < 0.0f || n > Max_Free_Par || !record_defines(params, n) ||
      !residuals_fit(residuals, m)) {
    write_improper(message, n, m, control.tolerance);
    return;
  }
  Work w(m, n);
  std::vector<float> vstart, xstart;
  gather(params, n, w.x, vstart, xstart);

  int iflag = 1;  // the initial chi-square; the model's iflag is not looked at here
  model(m, n, w.x, w.fvec, w.jac(m, n), iflag);
  const float chi2_0 = chi_square(math::Scaled_Norm(m, w.fvec), m, n);

  const float tol = control.tolerance;
  int status = 0, nfev = 0, njev = 0;
  bool factorised = false;
  detail::lm_engine<float>(model, m, n, w.x, w.fvec, w.jac(m, n), tol, tol, 0.0f, control.cycles, 1, 100.0f,
                           control.print_every, status, nfev, njev, w.ipvt, factorised);
  chi2 = chi_square(math::Scaled_Norm(m, w.fvec), m, n);

  std::vector<float> s(static_cast<std::size_t>(n), 0.0f);
  if (factorised) {
    curvature_from_factor(w.jac(m, n), n, w.ipvt);
    const std::vector<float> d = scale_curvature(n, 1.00001f);
    bool singular = false;
    invert_in_place(Correlation_Matrix, n, singular);
    if (!singular) {
      // Dividing by d undoes the scaling: an inverse diagonal of 1.5 with d = 6 gives sqrt(0.25) =
      // 0.5. The absolute value keeps rounding below zero from producing a NaN.
      for (int i = 1; i <= n; ++i) s[i - 1] = std::sqrt(std::fabs(Correlation_Matrix(i, i) / d[i - 1]));
    } else {
      // The block now holds what the failed inversion left. The first non-positive diagonal
      // element names the parameter; if there is none, the engine's status and its message stand,
      // and only the error state reports the singularity.
      for (int i = 1; i <= n; ++i)
        if (Correlation_Matrix(i, i) <= 0.0f) {
          runtime::Write_Internal(message, "(A,I3)", {"Final Singular Matrix!, problem with parameter #", i});
          status = 0;
          break;
        }
      lib::Set_Error(LSQ_Error_State, " Singular Matrix at the end of LM_Der for calculating std deviations ...");
    }
  } else {
    lib::Set_Error(LSQ_Error_State, No_Factorisation);
  }
  scatter(params, w.x, s, vstart, xstart);
  const bool reached =
      write_ending(message, status, tol, control.cycles, Ending{"Initial Chi2:", chi2_0, "     ", false});
  // An engine status that means convergence does not suffice: without a factorisation there are no
  // deviations, and the fit is not reported as reached.
  control.reached = reached && factorised;
  copy_residuals(residuals, w.fvec, m);
}

void LM_Der_Arrays(const LSQ_Model_Function& model, int m, LSQ_Control_Type& control, lib::Vector_View<float> x,
                   lib::Vector_View<float> sx, float& chi2, bool /*flag*/, runtime::Text_Ref message,
                   std::optional<lib::Vector_View<float>> residuals) {
  const int n = control.free_params;
  control.reached = false;
  chi2 = Chi2_Not_Fitted;
  message.blank();
  if (n < 1 || n > m || control.tolerance < 0.0f || n > Max_Free_Par || x.size() < n || sx.size() < n ||
      !residuals_fit(residuals, m)) {
    write_improper(message, n, m, control.tolerance);
    return;
  }
  Work w(m, n);
  for (int i = 1; i <= n; ++i) w.x[i - 1] = x(i);
  int iflag = 1;  // not used further: the engine evaluates the start again
  model(m, n, w.x, w.fvec, w.jac(m, n), iflag);
  // For n = 3 a limit of 10 is below 15 and becomes 400. The engine and the text of status 5 both
  // use the raised limit.
  if (control.cycles < 5 * n) control.cycles = 100 * (n + 1);

  const float tol = control.tolerance;
  int status = 0, nfev = 0, njev = 0;
  bool factorised = false;
  detail::lm_engine<float>(model, m, n, w.x, w.fvec, w.jac(m, n), tol, tol, 0.0f, control.cycles, 1, 100.0f,
                           control.print_every, status, nfev, njev, w.ipvt, factorised);
  for (int i = 1; i <= n; ++i) x(i) = w.x[i - 1];
  chi2 = chi_square(math::Scaled_Norm(m, w.fvec), m, n);
  // Clears the whole view, including elements past n that the fit does not otherwise write.
  for (int i = 1; i <= sx.size(); ++i) sx(i) = 0.0f;

  float tau = 0.0f;
  if (factorised) {
    curvature_from_factor(w.jac(m, n), n, w.ipvt);
    Correlation_Matrix.ensure_order(n);
    const lib::Matrix_View<float> curv = Curvature_Matrix.block(n), ci = Correlation_Matrix.block(n);
    bool singular = false;
    // J'J is inverted unscaled and into a second matrix, because the passes below need the
    // curvature intact if this fails.
    math::Invert_By_LU(curv, ci, singular);
    if (singular) {
      // Set in advance as the outcome of failure; the text after the loop replaces it once a pass
      // succeeds.
      lib::Set_Error(LSQ_Error_State,
                     "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard "
                     "deviations) ...");
      const std::size_t nn = static_cast<std::size_t>(n) * n;
      std::vector<float> u(nn), v(nn), sv(static_cast<std::size_t>(n));
      const lib::Matrix_View<float> U(u, n, n), V(v, n, n);
      // Each pass starts from the matrix the previous one raised, so the shifts add up, while tau
      // keeps the value of the last pass. With a largest singular value of 20000, the first shift
      // is 0.02.
      for (int pass = 1; pass <= 4 && singular; ++pass) {
        for (int j = 1; j <= n; ++j)
          for (int i = 1; i <= n; ++i) U(i, j) = curv(i, j);
        math::SVDcmp_sp(U, sv, V);  // its error state is not consulted
        tau = 1.0e-6f * *std::max_element(sv.begin(), sv.end());
        for (float& e : sv) e += tau;
        for (int j = 1; j <= n; ++j)
          for (int i = 1; i <= n; ++i) {
            float s = 0.0f;
            for (int k = 1; k <= n; ++k) s += U(i, k) * sv[k - 1] * V(j, k);
            // This writes through the view into Curvature_Matrix, which therefore holds the
            // regularised matrix, not the plain J'J, after the fit.
            curv(i, j) = s;
          }
        math::Invert_By_LU(curv, ci, singular);
      }
      if (!singular)
        lib::Set_Error(LSQ_Error_State,
                       "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard "
                       "Deviations");
    }
    if (!singular) {
      // A chi2 of 4 doubles the deviations; one of 0.5 leaves them unscaled. Report_LM_Arrays
      // words its closing line by the same limit.
      const float scale = std::max(chi2, 1.0f);
      for (int i = 1; i <= n; ++i) sx(i) = std::sqrt(std::fabs(ci(i, i)) * scale);
    } else {
      for (int i = 1; i <= n; ++i) sx(i) = No_Deviation;
    }
    // Must follow the deviations, which need the raw diagonal of the inverse; afterwards that
    // diagonal is 1 wherever it was positive.
    detail::normalise_inverse(n, !singular);
  } else {
    lib::Set_Error(LSQ_Error_State, No_Factorisation);
  }
  const bool reached =
      write_ending(message, status, tol, control.cycles, Ending{"Tikhonov regularization:", tau, "     ", true});
  control.reached = reached && factorised;
  copy_residuals(residuals, w.fvec, m);
}

int LM_Der_Numerical(const LSQ_Residual_Function& model, int m, LSQ_Control_Type& control,
                     LSQ_Parameters_Type& params, float& chi2, runtime::Text_Ref message,
                     std::optional<lib::Vector_View<float>> residuals, std::optional<int> unit) {
  const int n = control.free_params;
  control.reached = false;
  chi2 = Chi2_Not_Fitted;
  message.blank();
  if (n < 1 || n > m || control.tolerance < 0.0f || n > Max_Free_Par || !record_defines(params, n) ||
      !residuals_fit(residuals, m)) {
    write_improper(message, n, m, control.tolerance);
    // Nothing has been written to the unit at this point, so there is no I/O failure to return.
    return runtime::Io_Ok;
  }
  Work w(m, n);
  std::vector<float> vstart, xstart;
  gather(params, n, w.x, vstart, xstart);
  int iflag = 1;
  model(m, n, w.x, w.fvec, iflag);
  const float chi2_0 = chi_square(math::Scaled_Norm(m, w.fvec), m, n);
  if (control.cycles < 5 * n) control.cycles = 200 * (n + 1);

  const float tol = control.tolerance;
  int status = 0, nfev = 0;
  bool factorised = false;
  detail::lm_engine_numerical<float>(model, m, n, w.x, w.fvec, tol, tol, 0.0f, control.cycles, 0.0f, 1, 100.0f,
                                     control.print_every, status, nfev, w.jac(m, n), w.ipvt, factorised);
  chi2 = chi_square(math::Scaled_Norm(m, w.fvec), m, n);

  // Unit 0 is a mere placeholder when no unit is given: each write below is guarded by `unit`, so
  // nothing goes there.
  runtime::Record_Writer out{unit.value_or(0)};
  std::vector<float> s(static_cast<std::size_t>(n), 0.0f);
  if (factorised) {
    const lib::Matrix_View<float> fjac = w.jac(m, n);
    curvature_from_factor(fjac, n, w.ipvt);
    const std::vector<float> d = scale_curvature(n, 1.0001f);
    runtime::Edit_Format g103;
    runtime::Parse_Edit_Format("(100G10.3)", g103);
    // Writes one value per free parameter with the format parsed once above, whichever matrix
    // value_of reads from.
    auto values_line = [&](auto value_of) {
      std::vector<runtime::Out_Item> items;
      for (int i = 1; i <= n; ++i) items.emplace_back(value_of(i));
      out.formatted(g103, items);
    };
    if (unit) {
      out.formatted("(A,I5,A,/)", {"  Output pseudo-Jacobian for ", n, " free parameters"});
      // These are the first n rows of fjac as the engine left them, the block from which the
      // curvature was just rebuilt, and not the m rows of derivatives.
      for (int i = 1; i <= n; ++i) values_line([&](int j) { return fjac(i, j); });
      out.formatted("(/,A,I5,A,/)", {"  Diagonal of the calculated Curvature matrix for ", n, " free parameters"});
      values_line([&](int i) { return Curvature_Matrix(i, i); });
      // Taken before the inversion, which overwrites the matrix. The search starts from the raised
      // diagonal, so the maximum is at least 1.0001.
      float hi = Correlation_Matrix(1, 1), lo = hi;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          hi = std::max(hi, Correlation_Matrix(i, j));
          lo = std::min(lo, Correlation_Matrix(i, j));
        }
      out.formatted("(A,G14.4)", {"  Maxvalue of Correl before inversion: ", hi});
      out.formatted("(A,G14.4)", {"  Minvalue of Correl before inversion: ", lo});
    }
    bool singular = false;
    invert_in_place(Correlation_Matrix, n, singular);
    if (unit) {
      out.formatted("(/,A,I5,A,/)", {"  Diagonal of the Inverse Correlation matrix for ", n, " free parameters"});
      values_line([&](int i) { return Correlation_Matrix(i, i); });
      out.formatted("(/,A,I5,A,/)", {"  Variances for ", n, " free parameters"});
      values_line([&](int i) { return Correlation_Matrix(i, i) / Curvature_Matrix(i, i); });
    }
    if (!singular) {
      for (int i = 1; i <= n; ++i) s[i - 1] = std::sqrt(std::fabs(Correlation_Matrix(i, i) / d[i - 1]));
    } else {
      // Unlike LM_Der, a singular inversion still yields deviations here, computed from what the
      // inversion left. A non-positive curvature diagonal is caught first, as it cannot serve as a
      // divisor.
      for (int i = 1; i <= n; ++i) {
        const float a = Curvature_Matrix(i, i);
        s[i - 1] = a <= 0.0f ? No_Deviation : std::sqrt(std::fabs(Correlation_Matrix(i, i) / a));
      }
      lib::Set_Error(LSQ_Error_State,
                     " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas "
                     "are dubious!");
    }
  } else {
    lib::Set_Error(LSQ_Error_State, No_Factorisation);
  }
  scatter(params, w.x, s, vstart, xstart);
  const bool reached =
      write_ending(message, status, tol, control.cycles, Ending{"Initial Chi2:", chi2_0, "    ", false});
  control.reached = reached && factorised;
  copy_residuals(residuals, w.fvec, m);
  return out.status;
}

}  // namespace qv::least_squares
