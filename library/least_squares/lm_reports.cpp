/*
 * Prints the outcome of a finished fit to a unit and, on request, writes the observed and
 * calculated profile to a file. Each public report first checks the module matrices and its own
 * input, then turns Correlation_Matrix into percentages, and only then lists correlations,
 * parameters and chi2. The fit must have run before, because the matrices and, for the record
 * reports, the free parameter names come from module state. The reports for parameter records
 * start from the inverse that LM_Der leaves, the one for plain arrays from the finished
 * coefficients of LM_Der_Arrays, so they are not interchangeable.
 */
#include "library/least_squares/lm_reports.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/least_squares/lsq_state.h"
#include "library/least_squares/report_common.h"
#include "library/text/precise_field.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::least_squares {

namespace {

// Covariances and then percentages from the inverse of the normalised
// curvature matrix that LM_Der left, with its d.
void lm_correlations(int n) {
  // The divisor must follow the rule of scale_curvature, 1 for a non-positive diagonal, or the
  // covariances would be unscaled by other factors than those the fit applied.
  detail::covariance_to_percent(n, [](int i) {
    const float d = Curvature_Matrix(i, i);
    return d <= 0.0f ? 1.0f : d;
  });
}

// Expects Correlation_Matrix in percent already, so lm_correlations has to run first.
void write_lm_listing(runtime::Record_Writer& out, float chi2, const LSQ_Control_Type& control,
                      const LSQ_Parameters_Type& params) {
  const int n = control.free_params;
  out.formatted("(/,A,/)", {" => Correlation Matrix: "});
  detail::write_correlations(out, n, control.corr_threshold,
                             [](int i) { return Free_Parameter_Names[i - 1].view(); });
  detail::write_final_title(out);
  detail::write_record_list(out, params);
  detail::write_final_chi2(out, chi2);
}

// LM_fit.xy, written under a name of its own and renamed over the old file
// when every line is out, so that a failed write leaves the old file as it
// was.
int write_fit_file(std::string_view path, int m, lib::Vector_View<const float> x, lib::Vector_View<const float> yobs,
                   lib::Vector_View<const float> ycalc, lib::Vector_View<const float> w) {
  const std::string target = path.empty() ? std::string("LM_fit.xy") : std::string(path);
  int unit = -1;
  text::Get_Free_Unit(unit);
  if (unit < 0) return runtime::Io_Bad_Unit;
  std::string temp;
  int status = runtime::Io_File_Exists;
  // Status New refuses an existing file, so leftovers named .new1, .new2 and so on are skipped,
  // not overwritten. Any other result ends the search; if all 99 names are taken, Io_File_Exists
  // is returned.
  for (int k = 1; k <= 99 && status == runtime::Io_File_Exists; ++k) {
    temp = target + ".new" + std::to_string(k);
    runtime::Open_Options options;
    options.status = runtime::File_Status::New;
    options.action = runtime::File_Action::Write;
    status = runtime::Open_Unit(unit, temp, options);
  }
  if (status != runtime::Io_Ok) return status;
  runtime::Record_Writer out{unit};
  out.line(LM_Fit_File_Header);
  // Each value in F16.4 while that keeps four figures of it (a pattern in
  // small units keeps its values and deviations).
  for (int i = 1; i <= m && out.status == runtime::Io_Ok; ++i) {
    // A weight is read as 1 / sigma squared: 0.04 gives 5. A weight of 0 or less gives 0 instead
    // of a division by zero.
    const float sigma = w(i) > 0.0f ? std::sqrt(1.0f / w(i)) : 0.0f;
    out.line(text::Data_Field(x(i), 16, 4) + text::Data_Field(yobs(i), 16, 4) + text::Data_Field(ycalc(i), 16, 4) +
             text::Data_Field(sigma, 16, 4));
  }
  if (out.status != runtime::Io_Ok) {
    runtime::Close_Unit(unit, true);
    return out.status;
  }
  // Closing can fail too, for instance when buffered lines are flushed, so its status is tested
  // before the old file is replaced.
  const int closed = runtime::Close_Unit(unit);
  if (closed != runtime::Io_Ok) {
    os::delete_file(temp);
    return closed;
  }
  return os::replace_file_with(target, temp) ? runtime::Io_Ok : runtime::Io_Write_Failed;
}

}  // namespace

int Report_LM_Fit(float chi2, float f_lambda, int m, lib::Vector_View<const float> x,
                  lib::Vector_View<const float> yobs, lib::Vector_View<const float> ycalc,
                  lib::Vector_View<const float> w, int lun, const LSQ_Control_Type& control,
                  const LSQ_Parameters_Type& params, std::optional<std::string_view> write_file) {
  constexpr std::string_view who = "Report_LM_Fit";
  const int n = control.free_params;
  // Refusals come before the first line of output and before the matrix is converted, so a refused
  // call leaves both alone.
  if (!detail::report_matrices_ok(who, n) || !detail::report_record_ok(who, params)) return Report_Refused;
  if (m < 0 || x.size() < m || yobs.size() < m || ycalc.size() < m || w.size() < m) {
    detail::report_refusal(who, "profile arrays shorter than the number of points");
    return Report_Refused;
  }
  runtime::Record_Writer out{lun};
  detail::write_r_factors(out, detail::r_factors(m, n, yobs, ycalc, w));
  out.formatted("(/,A,F16.3)", {"  Final value of Marquardt F-Lambda = ", f_lambda});
  // The conversion must precede the listing; the R factors above do not depend on it.
  lm_correlations(n);
  write_lm_listing(out, chi2, control, params);
  if (write_file) {
    const int s = write_fit_file(*write_file, m, x, yobs, ycalc, w);
    // The file is attempted even after the listing has failed, but an earlier listing error is
    // kept, and the file's status counts only when the listing went well.
    if (out.status == runtime::Io_Ok) out.status = s;
  }
  return out.status;
}

int Report_LM_Summary(float chi2, int lun, const LSQ_Control_Type& control, const LSQ_Parameters_Type& params) {
  constexpr std::string_view who = "Report_LM_Summary";
  if (!detail::report_matrices_ok(who, control.free_params) || !detail::report_record_ok(who, params))
    return Report_Refused;
  runtime::Record_Writer out{lun};
  // Needs the matrices of the fit just finished, as in Report_LM_Fit, but no profile arrays.
  lm_correlations(control.free_params);
  write_lm_listing(out, chi2, control, params);
  return out.status;
}

int Report_LM_Arrays(float chi2, int lun, const LSQ_Control_Type& control, lib::Vector_View<const float> x,
                     lib::Vector_View<const float> sx, text::Const_Text_Array names) {
  constexpr std::string_view who = "Report_LM_Arrays";
  const int n = control.free_params;
  if (!detail::report_matrices_ok(who, n)) return Report_Refused;
  if (x.size() < n || sx.size() < n || names.size() < n) {
    detail::report_refusal(who, "values, deviations or names shorter than the free parameters");
    return Report_Refused;
  }
  LSQ_Matrix& c = Correlation_Matrix;
  // The inner loop starts at i, so each pair is scaled once and then mirrored: 0.5 becomes 50.
  // Running over the full square would scale mirrored elements twice. The change is made in the
  // shared matrix, so a second report without a new fit would start from values that are already
  // percentages.
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      c(i, j) = 100.0f * c(i, j);
      c(j, i) = c(i, j);
    }
  runtime::Record_Writer out{lun};
  out.formatted("(/,A,/)", {" => Correlation Matrix: "});
  detail::write_correlations(out, n, control.corr_threshold, [&](int i) { return names(i); });
  detail::write_final_title(out);
  out.formatted("(/,A,/)", {"    Parameter name     No.(LSQ)         Final-Value   Standard Deviation"});
  for (int i = 1; i <= n; ++i) {
    const std::string name = "    " + std::string(names(i));
    out.formatted("(A,I6,2F20.5)", {name, i, x(i), sx(i)});
  }
  detail::write_final_chi2(out, chi2);
  out.line(" => Well-behaved LSQ-problems give Tikhonov regularization equal to zero (convergence status above)");
  out.line(" => In ill-behaved LSQ-problems Tikhonov regularization is selected equal to "
           "10^-6*Maximum(Singular Value) in SVDecomposition");
  // LM_Der_Arrays scales the deviations by sqrt(chi2) only when chi2 exceeds
  // 1: below, a line saying they were scaled would be untrue.
  if (chi2 > 1.0f) {
    out.line(" => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)");
  } else {
    out.line(" => The LSQ-standard deviations have been left unscaled (Chi2 <= 1: not multiplied by SQRT(Chi2))");
  }
  return out.status;
}

}  // namespace qv::least_squares
