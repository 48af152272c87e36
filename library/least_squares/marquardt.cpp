/*
 * Fits a model to observations by Marquardt's damped least squares, with the model called either
 * on plain arrays or on the parameter record. Both public fits check their arguments, wrap their
 * own kind of cycle in a Fit_Form and hand it to marquardt_fit, which repeats the cycle until chi2
 * settles, the cycles run out or one fails, and then lists the result. A cycle goes through
 * cycle_core, which builds the normal equations once and tries damped steps until one is accepted
 * or it gives up. Matrices, names, values and shifts pass between these stages in the thread-local
 * module state.
 */
#include "library/least_squares/marquardt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/least_squares/lm_reports.h"
#include "library/least_squares/lsq_state.h"
#include "library/least_squares/marquardt_listings.h"
#include "library/math/linear_algebra.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::least_squares {

namespace {

constexpr const char* Refused_Observations =
    " => Marquardt fit refused: number of observations not above the number of free parameters";

// j counts free parameters, not entries of the record: with codes 0, 1, 1 the third entry is
// reported as no. 2.
void set_singular(int j) {
  const std::string name(Free_Parameter_Names[j - 1].trimmed());
  LSQ_Error_State.flag = true;
  runtime::Write_Internal(LSQ_Error_State.message, "(A,I5,A,A)",
                          {" => Singular matrix!!, problem with parameter no.:", j, " -> ", name});
}

// The steps of a cycle that both forms share. The callbacks:
//   point(i, yc_i, dyda)  model value and derivatives at point i (the
//                         derivative pass);
//   base(a)               the free vector at the start of a trial;
//   pass(b)               model values at every point for the trial b;
//   rejected()            after a trial that raised chi2.
// `accepted` tells whether b was taken; b is the trial (a itself in the
// final covariance call).
template <class Point, class Base, class Pass, class Rejected>
void cycle_core(int n, int npvar, int weighting, lib::Vector_View<const float> y, lib::Vector_View<float> w,
                lib::Vector_View<float> yc, std::vector<float>& a, std::vector<float>& b, std::vector<float>& sa,
                float& lambda, float& chi2, int& ifail, int& ntrials, bool& accepted, const Point& point,
                const Base& base, const Pass& pass, const Rejected& rejected) {
  ntrials = 0;
  ifail = 0;
  accepted = false;
  const int limit = n <= 2000 ? 40 : 20;
  const std::size_t sn = static_cast<std::size_t>(npvar);
  std::vector<float> beta(sn, 0.0f), dyda(sn, 0.0f);
  // The cycle works directly in the module matrices, so its last results stay there for the
  // listings.
  LSQ_Matrix& alpha = Curvature_Matrix;
  LSQ_Matrix& s = Correlation_Matrix;
  alpha.ensure_order(npvar);
  s.ensure_order(npvar);
  alpha.fill(0.0f);

  // The weighted normal equations at the current parameters.
  for (int i = 1; i <= n; ++i) {
    // dyda is not cleared between points, so the model must set the derivative of every free
    // parameter at each point, zeros included.
    point(i, yc(i), dyda);
    // Weights change only in this derivative pass. The trials below keep them, so chi2old and
    // chi2new are sums with the same weights. A point with yc = 0 keeps the weight it had.
    if (weighting == 1 && yc(i) != 0.0f) w(i) = 1.0f / yc(i);
    const float d = y(i) - yc(i);
    for (int j = 1; j <= npvar; ++j) {
      beta[j - 1] += d * w(i) * dyda[j - 1];
      // Only the lower triangle is summed; the loop after the diagonal test mirrors it.
      for (int k = 1; k <= j; ++k) alpha(j, k) += w(i) * dyda[j - 1] * dyda[k - 1];
    }
  }
  // So small a diagonal element means that the parameter hardly changes the model at the weighted
  // points. Stopping here also keeps it out of the divisors of the scaling below.
  for (int j = 1; j <= npvar; ++j)
    if (alpha(j, j) < 1.0e-30f) {
      set_singular(j);
      ifail = 2;
      return;
    }
  for (int j = 2; j <= npvar; ++j)
    for (int k = 1; k < j; ++k) alpha(k, j) = alpha(j, k);
  // The callers refuse n <= npvar, so the divisor n - npvar is at least 1.
  const float chi2old = Weighted_Chi2(n - npvar, n, y, w, yc);

  int t = 1;
  for (;; ++t) {
    base(a);
    // Scaling by the diagonal removes the units of the parameters: alpha(1, 1) = 4, alpha(2, 2) =
    // 9 and alpha(2, 1) = 3 give s(2, 1) = 3 / 6 = 0.5. The matrix is rebuilt for each trial
    // because the inversion overwrites it and lambda may have changed.
    for (int k = 1; k <= npvar; ++k)
      for (int j = 1; j <= npvar; ++j) s(j, k) = alpha(j, k) / std::sqrt(alpha(j, j) * alpha(k, k));
    for (int j = 1; j <= npvar; ++j) s(j, j) = 1.0f + lambda;
    bool singular = false;
    const lib::Matrix_View<float> sv = s.block(npvar);
    math::Invert_By_LU(sv, sv, singular);
    if (singular) {
      // The first diagonal element below 1e-20 names the parameter; without
      // one, the smallest.
      int j = 0;
      for (int k = 1; k <= npvar && j == 0; ++k)
        if (s(k, k) < 1.0e-20f) j = k;
      if (j == 0) {
        j = 1;
        for (int k = 2; k <= npvar; ++k)
          if (s(k, k) < s(j, j)) j = k;
      }
      set_singular(j);
      ifail = 2;
      ntrials = 0;
      return;
    }
    // Leaves with accepted still false, so a stays as it is and the deviations below come from the
    // inverse without damping.
    if (lambda < 1.0e-20f) {  // the final covariance: no step
      chi2 = chi2old;
      b = a;
      break;
    }
    // The division undoes the scaling. With one parameter, alpha = 4, beta = 2 and negligible
    // lambda, s is 1 and the step is 2 / sqrt(4 * 4) = 0.5, which is beta / alpha.
    for (int k = 1; k <= npvar; ++k) {
      float sum = 0.0f;
      for (int j = 1; j <= npvar; ++j) sum += s(k, j) * beta[j - 1] / std::sqrt(alpha(k, k) * alpha(j, j));
      b[k - 1] = a[k - 1] + sum;
    }
    pass(b);
    const float chi2new = Weighted_Chi2(n - npvar, n, y, w, yc);
    chi2 = chi2new;
    // Tested before acceptance, so a trial that reaches the limit ends the cycle whatever its
    // chi2. Starting from lambda = 0.001, a fit of up to 2000 points meets the bound on lambda
    // first, after some two dozen rejections; with more points the 20th trial ends it, at a lambda
    // near 1e16.
    if (t == limit || lambda > 1.0e20f) {
      ifail = 1;
      break;
    }
    // An equal chi2 is accepted. A higher one raises the damping tenfold, which shortens the next
    // step from the same starting point.
    if (chi2old - chi2new < 0.0f) {
      lambda *= 10.0f;
      rejected();
      continue;
    }
    accepted = true;
    break;
  }
  ntrials = t;
  // Dividing the inverse of the scaled matrix by alpha(j, j) gives the diagonal of the inverse of
  // alpha itself: s = 1 and alpha = 4 give a deviation of 0.5. No factor of chi2 enters here.
  for (int j = 1; j <= npvar; ++j) sa[j - 1] = std::sqrt(std::fabs(s(j, j) / alpha(j, j)));
  if (accepted) a = b;
  // The next cycle starts with less damping than the trial that ended this one: success at 0.001
  // hands on 0.0001. The returns for a singular matrix skip this.
  lambda /= 10.0f;
}

int count_free(const LSQ_Parameters_Type& p) {
  int k = 0;
  for (int i = 0; i < p.np; ++i)
    if (p.codes[static_cast<std::size_t>(i)] != 0) ++k;
  return k;
}

// The code that follows indexes these arrays up to np without further checks. A negative np is
// raised to 0 before the conversion, which would otherwise turn it into a huge size.
bool record_ok(const LSQ_Parameters_Type& p) {
  const std::size_t np = static_cast<std::size_t>(std::max(p.np, 0));
  return p.np >= 0 && p.np <= Max_Free_Par && p.codes.size() >= np && p.values.size() >= np &&
         p.sigmas.size() >= np && p.names.size() >= np && p.derivatives.size() >= np;
}

// A refusal shares ifail 2 with a singular matrix, so the message is what tells them apart.
void refuse_cycle(int& ifail, int& ntrials, const char* what) {
  lib::Set_Error(LSQ_Error_State, std::string(" => Marquardt fit refused: ") + what);
  ifail = 2;
  ntrials = 0;
}

}  // namespace

void Marquardt_Cycle_Arrays(const Marquardt_Model_Function& model, lib::Vector_View<const float> x,
                            lib::Vector_View<const float> y, lib::Vector_View<float> w, int n,
                            const LSQ_Control_Type& control, lib::Vector_View<float> a, lib::Vector_View<float> sa,
                            float& lambda, lib::Vector_View<float> yc, float& chi2, int& ifail, int& ntrials) {
  const int npvar = control.free_params;
  if (npvar < 1 || npvar > Max_Free_Par || n <= npvar) {
    refuse_cycle(ifail, ntrials, "number of observations not above the number of free parameters");
    return;
  }
  if (x.size() < n || y.size() < n || w.size() < n || yc.size() < n || a.size() < npvar || sa.size() < npvar) {
    refuse_cycle(ifail, ntrials, "arrays shorter than the observations or the free parameters");
    return;
  }
  std::vector<float> av(static_cast<std::size_t>(npvar)), b(av.size()), s(av.size());
  for (int j = 1; j <= npvar; ++j) av[j - 1] = a(j);
  // These views follow later changes of av and b because cycle_core assigns only between vectors
  // of equal size, which keeps their storage. The derivative pass reads cur, the trial passes read
  // trial.
  const lib::Vector_View<const float> cur(av), trial(b);
  bool accepted = false;
  cycle_core(
      n, npvar, control.weighting, y, w, yc, av, b, s, lambda, chi2, ifail, ntrials, accepted,
      [&](int i, float& v, std::vector<float>& dyda) {
        const lib::Vector_View<float> d(dyda);
        model(i, x(i), v, cur, &d);
      },
      [](std::vector<float>&) {},
      [&](std::vector<float>&) {
        for (int i = 1; i <= n; ++i) model(i, x(i), yc(i), trial, nullptr);
      },
      [] {});
  // With ifail 2 the caller's a and sa stay untouched. With ifail 1 av still holds the start
  // values, so only the deviations change.
  if (ifail == 2) return;
  for (int j = 1; j <= npvar; ++j) {
    a(j) = av[j - 1];
    sa(j) = s[j - 1];
  }
}

void Marquardt_Cycle(const Marquardt_Record_Model_Function& model, LSQ_Data_Type& data,
                     const LSQ_Control_Type& control, LSQ_Parameters_Type& params, float& lambda, float& chi2,
                     int& ifail, int& ntrials) {
  const int npvar = control.free_params, n = data.nobs;
  if (npvar < 1 || npvar > Max_Free_Par || n <= npvar) {
    refuse_cycle(ifail, ntrials, "number of observations not above the number of free parameters");
    return;
  }
  const std::size_t sn = static_cast<std::size_t>(n);
  if (!record_ok(params) || count_free(params) != npvar || data.x.size() < sn || data.y_obs.size() < sn ||
      data.weights.size() < sn || data.y_calc.size() < sn) {
    refuse_cycle(ifail, ntrials, "arrays shorter than the observations or codes other than the free parameters");
    return;
  }
  std::vector<int> free;  // the free parameters, in record order
  for (int k = 1; k <= params.np; ++k)
    if (params.codes[k - 1] != 0) free.push_back(k);
  const lib::Vector_View<const float> x(data.x), y(data.y_obs);
  const lib::Vector_View<float> w(data.weights), yc(data.y_calc);
  std::vector<float> a(free.size()), b(free.size()), sa(free.size());
  for (std::size_t j = 0; j < free.size(); ++j) a[j] = params.values[free[j] - 1];

  // The model works on this copy, so a trial that fails leaves the values in the caller's record
  // alone.
  Trial_Parameters = params;
  bool accepted = false;
  cycle_core(
      n, npvar, control.weighting, y, w, yc, a, b, sa, lambda, chi2, ifail, ntrials, accepted,
      [&](int i, float& v, std::vector<float>& dyda) {
        model(i, x(i), v, Trial_Parameters, true);
        for (std::size_t j = 0; j < free.size(); ++j) dyda[j] = Trial_Parameters.derivatives[free[j] - 1];
      },
      [&](std::vector<float>& av) {
        // The rejected callback resets the copy before the next trial, so a is read from the
        // starting values and not from the failed trial.
        for (std::size_t j = 0; j < free.size(); ++j) av[j] = Trial_Parameters.values[free[j] - 1];
      },
      [&](std::vector<float>& bv) {
        for (std::size_t j = 0; j < free.size(); ++j) Trial_Parameters.values[free[j] - 1] = bv[j];
        for (int i = 1; i <= n; ++i) model(i, x(i), yc(i), Trial_Parameters, false);
      },
      [&] { Trial_Parameters = params; });
  if (ifail == 2) return;
  // i runs over the free parameters and k over the record. New values go to Parameter_Values only;
  // params.values keeps the start of the cycle, which marquardt_fit needs for the box rule.
  int i = 0;
  for (int k = 1; k <= params.np; ++k) {
    if (params.codes[k - 1] == 0) {
      params.sigmas[k - 1] = 0.0f;
      Parameter_Values[k - 1] = params.values[k - 1];
      Parameter_Shifts[k - 1] = 0.0f;
      continue;
    }
    ++i;
    Parameter_Values[k - 1] = b[i - 1];
    Parameter_Shifts[k - 1] = b[i - 1] - params.values[k - 1];
    if (accepted) params.sigmas[k - 1] = sa[i - 1];
  }
}

namespace {

// The fit by cycles, in either form. The form supplies its cycle, the
// observations for the report, and what happens to the record between
// cycles and at the end.
struct Fit_Form {
  // Decides who stores the results of a cycle: marquardt_fit when true, Marquardt_Cycle itself
  // when false. The recompute callback is filled only when this is false.
  bool arrays;  // Marquardt_Fit_Arrays
  std::function<void(float& lambda, float& chi2, int& ifail, int& ntrials)> cycle;
  lib::Vector_View<const float> x, y, yc, w;
  // Marquardt_Fit_Arrays: the free vector and its deviations.
  std::vector<float> a, sa;
  // Marquardt_Fit, on a failed fit: y_calc and chi2 at the current values.
  std::function<float()> recompute;
};

// Sends the short messages of a fit to the caller's text array or, without one, to standard
// output. The array is blanked first, so no lines of an earlier fit remain after the last message.
class Progress {
 public:
  explicit Progress(const text::Text_Array* text) : text_(text) {
    if (text_)
      for (int i = 1; i <= text_->size(); ++i) (*text_)(i).blank();
  }
  // A line of the 180-character buffer: to the next element of the text
  // array (lines past its end are dropped), else to standard output.
  void line(std::string_view s, bool to_screen = true) {
    // to_screen has no effect when there is a text array.
    runtime::Fixed_Text<180> buf(s);
    if (text_) {
      if (used_ < text_->size()) (*text_)(++used_).assign(buf.view());
    } else if (to_screen) {
      runtime::Write_Record(6, buf.trimmed());
    }
  }

 private:
  const text::Text_Array* text_;
  int used_ = 0;
};

// The result is the status of writing the message, so it can be Io_Ok for a refused fit; the
// refusal itself is recorded in LSQ_Error_State.
int refuse_fit(int unit, const char* message) {
  lib::Set_Error(LSQ_Error_State, message);
  runtime::Record_Writer out{unit};
  out.line(message);
  return out.status;
}

int marquardt_fit(Fit_Form& form, int n, LSQ_Control_Type& control, LSQ_Parameters_Type& params, int unit,
                  float& chi2, const text::Text_Array* text) {
  runtime::Record_Writer out{unit};
  Progress progress(text);
  control.reached = false;
  // So large a chi2old keeps the first cycle from passing the convergence test: with chi2 = 4 the
  // change comes to 2.5e31 percent.
  float lambda = 0.001f, chi2old = 1.0e30f;
  const char* dashes = " -------------------------------------------------";
  out.formatted("(/,A)", {dashes});
  out.formatted("(A,I3,A)", {" => Marquardt Least Squares Fitting for ", control.cycles, " cycles"});
  out.formatted("(A,/)", {dashes});
  out.formatted("(A,I6)", {" => Number of observations   : ", n});

  std::vector<int> free;
  for (int k = 1; k <= params.np; ++k)
    if (params.codes[k - 1] != 0) free.push_back(k);
  const int npvar = static_cast<int>(free.size());
  // Set before the first cycle, because the cycles take their number of free parameters from this
  // field; what the caller had there is replaced.
  control.free_params = npvar;
  for (int i = 1; i <= npvar; ++i) {
    const int k = free[static_cast<std::size_t>(i - 1)];
    // By code value in the form on arrays (the same table when the codes
    // number the free parameters 1, 2, ...); a code outside the table names
    // nothing.
    const int at = form.arrays ? params.codes[k - 1] : i;
    if (at >= 1 && at <= Max_Free_Par) Free_Parameter_Names[at - 1] = params.names[k - 1];
  }
  // Needed here as well as in cycle_core: with control.cycles below 1 no cycle runs, and the
  // report still follows.
  Curvature_Matrix.ensure_order(npvar);
  Correlation_Matrix.ensure_order(npvar);
  out.formatted("(A,I6)", {" => Number of free parameters: ", npvar});
  out.formatted("(2(A,F12.4),A)", {" => Range of variable X      : (", form.x(1), ",", form.x(n), ")"});

  bool final_call = false;
  int ifail = 0, ntrials = 0, icyc = 0;
  runtime::Fixed_Text<180> buf;
  for (icyc = 1; icyc <= control.cycles; ++icyc) {
    // Reloaded for each cycle because the box rule may have put some of the last results back to
    // their earlier values.
    if (form.arrays)
      for (int i = 1; i <= npvar; ++i) form.a[i - 1] = params.values[free[i - 1] - 1];
    form.cycle(lambda, chi2, ifail, ntrials);
    if (ifail != 0) break;
    // With chi2 = 2.0, a chi2old of 2.000001 is a change of 0.00005 percent and ends the loop,
    // while 2.00001 gives 0.0005 and goes on. The break skips the box rule, the cycle listing and
    // the copy into params.values.
    if (100.0f * std::fabs(chi2 - chi2old) / chi2 < 1.0e-4f) {
      const char* line = " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
      progress.line(line);
      out.formatted("(/,A,/)", {line});
      control.reached = true;
      final_call = true;
      break;
    }
    chi2old = chi2;
    control.reached = false;
    // Does for the form on arrays what Marquardt_Cycle has already done in the other form. The
    // shift is right only because params.values still holds the start of the cycle.
    if (form.arrays) {
      int i = 0;
      for (int k = 1; k <= params.np; ++k) {
        if (params.codes[k - 1] == 0) {
          params.sigmas[k - 1] = 0.0f;
          Parameter_Values[k - 1] = params.values[k - 1];
          Parameter_Shifts[k - 1] = 0.0f;
          continue;
        }
        ++i;
        Parameter_Values[k - 1] = form.a[i - 1];
        params.sigmas[k - 1] = form.sa[i - 1];
        Parameter_Shifts[k - 1] = form.a[i - 1] - params.values[k - 1];
      }
    }
    if (control.constrained) {
      bool restored = false;
      // p0 is the value at the start of this cycle, so the limit applies per cycle. At 10 % a step
      // from 5.0 to 5.6 is put back, while one to 5.4 stands and the next is measured from 5.4.
      for (int i = 1; i <= npvar; ++i) {
        const int k = free[i - 1];
        const float p0 = params.values[k - 1];
        if (Beyond_Box(Parameter_Values[k - 1], p0, control.percent)) {
          Parameter_Values[k - 1] = p0;
          Parameter_Shifts[k - 1] = 0.0f;
          Mark_Restored_Name(Free_Parameter_Names[i - 1]);
          restored = true;
        }
      }
      if (restored) {
        out.formatted("(/,A,/,A,I2,A)", {" => Some parameters have been restored to their initial value ",
                                         "    because of local divergence (change > ",
                                         static_cast<int>(std::lround(control.percent)), "%)"});
        out.formatted("(A,/)", {"    Look at the above list for parameters having a '*'"});
      }
    }
    runtime::Write_Internal(buf, "(A,I5,2(A,F14.6),A,I3)",
                            {" => Cycle No.:", icyc, "  Chi2 =", chi2, "  Marquardt-Lambda: ", lambda,
                             "  Ntrials: ", ntrials});
    progress.line(buf.view());
    if (control.cycles <= 50) {
      // The first error met is the one returned; a later status does not replace it.
      const int s = Write_Marquardt_Cycle(icyc, unit, chi2, params);
      if (out.status == runtime::Io_Ok) out.status = s;
    }
    // Must stay last in the cycle: the shifts and the box rule compare with the old values, and
    // after this copy they would find no change.
    for (int k = 1; k <= params.np; ++k) params.values[k - 1] = Parameter_Values[k - 1];
  }

  if (ifail != 0) {
    runtime::Write_Internal(buf, "(A,I3,A)",
                            {" => IFAIL /= 0 : ", ifail, " " + std::string(LSQ_Error_State.message.trimmed())});
    progress.line(buf.view(), ifail != 1);
    // A cycle that gives up with chi2 this close to the previous one counts as converged, at a
    // limit ten times wider than in the loop: chi2old = 3.0 and chi2 = 3.00002 differ by about
    // 0.00067 percent and pass.
    if (100.0f * std::fabs(chi2 - chi2old) / chi2 <= 0.001f && ifail == 1) {
      control.reached = true;
      const char* line = " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";
      progress.line(line);
      out.formatted("(/,A,/)", {line});
      final_call = true;
    } else {
      if (form.arrays) {
        progress.line(" => Marquardt convergence not reached (F-lambda increased too much, see output file).");
        out.formatted("(/,A)", {" => Marquardt convergence not reached (F-lambda increased too much)."});
      } else {
        // A failed cycle can leave y_calc and chi2 at a rejected trial. The record still holds the
        // values from before that cycle, and both are computed again from them.
        chi2 = form.recompute();
        runtime::Write_Internal(buf, "(A,I5,2(A,F14.6),A,I3)",
                                {" => Marquardt convergence not reached! Cycle No.:", icyc, "  Last Chi2 =", chi2,
                                 "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials});
        progress.line(buf.view());
        out.formatted("(/,A)", {buf.trimmed()});
      }
      out.line("    If Chi2 is reasonably low, you may have reached the minimum");
      out.line("    within the precision of the machine.                       ");
      out.line("    Otherwise, look at the output file to search for the reason ");
      out.formatted("(A,/)", {"    of anomalous behaviour and try to start from new parameters"});
      out.formatted("(/,A,/)", {" =>  Diagonal elements of LSQ-matrix before inversion"});
      // These are the sums of w * dyda * dyda from the failed cycle, before scaling, so a value
      // near zero points to a parameter with little effect on the model.
      for (int m = 1; m <= npvar; ++m) {
        const std::string label = "    " + std::string(Free_Parameter_Names[m - 1].trimmed()) + "  (";
        out.formatted("(A30,I3,A,I3,A,F16.6)", {label, m, ",", m, ")", Curvature_Matrix(m, m)});
      }
    }
  }

  if (final_call) {
    // Both values lie below the 1e-20 that cycle_core tests, so the call takes no step and only
    // renews the matrices and calculated values. After its division by 10 the report receives 0 or
    // 5e-22.
    lambda = lambda <= 10.0f ? 0.0f : 5.0e-21f;
    int final_ifail = 0;
    form.cycle(lambda, chi2, final_ifail, ntrials);
    if (form.arrays) {
      int i = 0;
      for (int k = 1; k <= params.np; ++k) {
        if (params.codes[k - 1] == 0) {
          params.sigmas[k - 1] = 0.0f;
          Parameter_Values[k - 1] = params.values[k - 1];
          Parameter_Shifts[k - 1] = 0.0f;
          continue;
        }
        ++i;
        // Names return to the order of the free parameters, without the marks of the box rule.
        Free_Parameter_Names[i - 1] = params.names[k - 1];
        Parameter_Values[k - 1] = form.a[i - 1];
        params.sigmas[k - 1] = form.sa[i - 1];
        // The shift is taken before the next line overwrites the value it is measured from. After
        // convergence in the loop, form.a holds the last accepted step, which enters the record
        // here.
        Parameter_Shifts[k - 1] = form.a[i - 1] - params.values[k - 1];
        params.values[k - 1] = form.a[i - 1];
      }
    }
  }
  // The views in form look at the storage the cycles wrote to, so with weighting 1 the report gets
  // the recalculated weights.
  const int s = Report_Marquardt_Fit(chi2, lambda, n, form.y, form.yc, form.w, unit, control, params);
  if (out.status == runtime::Io_Ok) out.status = s;
  return out.status;
}

}  // namespace

int Marquardt_Fit_Arrays(const Marquardt_Model_Function& model, lib::Vector_View<const float> x,
                         lib::Vector_View<const float> y, lib::Vector_View<float> w, lib::Vector_View<float> yc, int n,
                         LSQ_Control_Type& control, LSQ_Parameters_Type& params, int unit, float& chi2,
                         const text::Text_Array* text) {
  // Comes first because count_free reads the codes up to np without checking their size.
  if (!record_ok(params)) return refuse_fit(unit, " => Marquardt fit refused: parameter record with np outside its arrays");
  const int npvar = count_free(params);
  if (n < 1 || n <= npvar) return refuse_fit(unit, Refused_Observations);
  if (npvar < 1) return refuse_fit(unit, " => Marquardt fit refused: no free parameters");
  if (x.size() < n || y.size() < n || w.size() < n || yc.size() < n)
    return refuse_fit(unit, " => Marquardt fit refused: arrays shorter than the number of observations");
  Fit_Form form;
  form.arrays = true;
  form.x = x;
  form.y = y;
  form.yc = yc;
  form.w = w;
  form.a.assign(static_cast<std::size_t>(npvar), 0.0f);
  form.sa.assign(static_cast<std::size_t>(npvar), 0.0f);
  // form.a and form.sa carry the free vector and its deviations in and out of each cycle. The
  // captured references stay valid because marquardt_fit runs entirely within this call.
  form.cycle = [&](float& lambda, float& c2, int& ifail, int& ntrials) {
    Marquardt_Cycle_Arrays(model, x, y, w, n, control, form.a, form.sa, lambda, yc, c2, ifail, ntrials);
  };
  return marquardt_fit(form, n, control, params, unit, chi2, text);
}

int Marquardt_Fit(const Marquardt_Record_Model_Function& model, LSQ_Data_Type& data, LSQ_Control_Type& control,
                  LSQ_Parameters_Type& params, int unit, float& chi2, const text::Text_Array* text) {
  if (!record_ok(params)) return refuse_fit(unit, " => Marquardt fit refused: parameter record with np outside its arrays");
  const int n = data.nobs;
  const int npvar = count_free(params);
  if (n < 1 || n <= npvar) return refuse_fit(unit, Refused_Observations);
  if (npvar < 1) return refuse_fit(unit, " => Marquardt fit refused: no free parameters");
  const std::size_t sn = static_cast<std::size_t>(n);
  if (data.x.size() < sn || data.y_obs.size() < sn || data.weights.size() < sn || data.y_calc.size() < sn)
    return refuse_fit(unit, " => Marquardt fit refused: arrays shorter than the number of observations");
  Fit_Form form;
  form.arrays = false;
  form.x = lib::Vector_View<const float>(data.x);
  form.y = lib::Vector_View<const float>(data.y_obs);
  form.yc = lib::Vector_View<const float>(data.y_calc);
  form.w = lib::Vector_View<const float>(data.weights);
  // No vector is passed here: Marquardt_Cycle takes the start values from params and leaves its
  // results in the module arrays, params.sigmas and data.
  form.cycle = [&](float& lambda, float& c2, int& ifail, int& ntrials) {
    Marquardt_Cycle(model, data, control, params, lambda, c2, ifail, ntrials);
  };
  form.recompute = [&] {
    // Only model values are needed, not derivatives. The weights stay as the last derivative pass
    // left them.
    for (int i = 1; i <= n; ++i) model(i, data.x[i - 1], data.y_calc[i - 1], params, false);
    return Weighted_Chi2(n - npvar, n, data.y_obs, data.weights, data.y_calc);
  };
  return marquardt_fit(form, n, control, params, unit, chi2, text);
}

}  // namespace qv::least_squares
