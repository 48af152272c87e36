/*
 * Prints the progress table of a Marquardt cycle and the closing report of a fit, both through a
 * record writer whose status is returned. The two routines check their input before writing a
 * listing, and read names, shifts and matrices from module state that the cycle must have filled
 * beforehand. The report also alters that state, so it belongs after the last cycle.
 */
#include "library/least_squares/marquardt_listings.h"

#include <string>

#include "library/least_squares/lsq_state.h"
#include "library/least_squares/report_common.h"
#include "platform/runtime/edit_format.h"

namespace qv::least_squares {

int Write_Marquardt_Cycle(int icyc, int unit, float chi2, const LSQ_Parameters_Type& params) {
  if (!detail::report_record_ok("Write_Marquardt_Cycle", params)) return Report_Refused;
  runtime::Record_Writer out{unit};
  out.formatted("(/,/,A,I5,A,F14.6)", {" => Cycle No.:", icyc, "  Chi2 =", chi2});
  out.formatted("(/,/,A,/)", {"              Name-Par       No.      Old-Value          Change        New-Value   "
                              "      Sigma        Change/Sigma"});
  // Two indices run here: k is the place in the record, i the rank among free parameters. With
  // codes 0, 5, 0, 7, k = 4 gives i = 2, so the shift comes from element 3 but the name from
  // element 1.
  int i = 0;
  for (int k = 1; k <= params.np; ++k) {
    if (params.codes[k - 1] == 0) continue;
    if (++i > Max_Free_Par) break;
    const float sigma = params.sigmas[k - 1];
    const float shift = Parameter_Shifts[k - 1];
    // A zero or vanishing sigma prints a ratio of 0 instead of dividing by it.
    const float ratio = sigma > 1.0e-36f ? shift / sigma : 0.0f;
    const std::string name = " " + std::string(Free_Parameter_Names[i - 1].trimmed());
    out.formatted("(A25,I6,A,5F16.6)",
                  {name, k, " ", params.values[k - 1], shift, Parameter_Values[k - 1], sigma, ratio});
  }
  return out.status;
}

int Report_Marquardt_Fit(float chi2, float lambda, int n, lib::Vector_View<const float> y,
                         lib::Vector_View<const float> yc, lib::Vector_View<const float> w, int unit,
                         const LSQ_Control_Type& control, const LSQ_Parameters_Type& params) {
  constexpr std::string_view who = "Report_Marquardt_Fit";
  const int npvar = control.free_params;
  if (!detail::report_matrices_ok(who, npvar) || !detail::report_record_ok(who, params)) return Report_Refused;
  // Longer arrays pass; n = 0 is accepted too.
  if (n < 0 || y.size() < n || yc.size() < n || w.size() < n) {
    detail::report_refusal(who, "observation arrays shorter than the number of observations");
    return Report_Refused;
  }
  runtime::Record_Writer out{unit};
  detail::write_r_factors(out, detail::r_factors(n, npvar, y, yc, w));
  out.formatted("(/,A,F16.3)", {"  Final value of Marquardt F-Lambda = ", lambda});
  out.formatted("(/,A,/)", {" => Correlation Matrix: "});
  // S, the inverse of the scaled normal matrix, to covariances with the
  // diagonal of alpha itself, then to percentages.
  detail::covariance_to_percent(npvar, [](int i) { return Curvature_Matrix(i, i); });
  // Needs the percentages just formed in place; a second report without a new cycle would rescale
  // them.
  detail::write_correlations(out, npvar, control.corr_threshold,
                             [](int i) { return Free_Parameter_Names[i - 1].view(); });
  detail::write_final_title(out);
  detail::write_record_list(out, params);
  detail::write_final_chi2(out, chi2);
  return out.status;
}

}  // namespace qv::least_squares
