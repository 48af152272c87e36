// What the reports of the Levenberg-Marquardt fits and of the Marquardt
// fits share: the checks of their arguments, the R-factors, the
// correlation lines and the table of refined parameters. Private to the
// module.
// Uses: array views, the run time's edit formats and units, the records and
// module state.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "platform/runtime/edit_format.h"

namespace qv::least_squares::detail {

// True when n free parameters fit the module matrices and names; else sets
// LSQ_Error_State with `who` and says why.
bool report_matrices_ok(std::string_view who, int n);
// True when the record holds np (<= Max_Free_Par) parameters in its arrays.
bool report_record_ok(std::string_view who, const LSQ_Parameters_Type& params);
// Sets LSQ_Error_State: "<who>: <what>".
void report_refusal(std::string_view who, std::string_view what);

struct R_Factors {
  float rfact = 0, rwfact = 0, rex = 0;
  bool defined = true;  // false when the sum of the observed values is 0
};
// Sums over n points of y, |y - yc| and w (y - yc)^2, each term in single
// precision and summed in double; every factor over the sum of y.
R_Factors r_factors(int n, int npvar, lib::Vector_View<const float> y, lib::Vector_View<const float> yc,
                    lib::Vector_View<const float> w);
// The R-factor line, and the line that says they are undefined.
void write_r_factors(runtime::Record_Writer& out, const R_Factors& r);

// The text right-justified in its own length (trailing blanks to the front).
std::string adjust_right(std::string_view s);

// The lines of the pairs i < j with Correlation_Matrix(i, j) above the
// threshold (already correlations in percent), then the summary line.
void write_correlations(runtime::Record_Writer& out, int n, int threshold,
                        const std::function<std::string_view(int)>& name);

// Correlation_Matrix from the covariance held with the scaling of d, V(i,j)
// = C(i,j)/sqrt(d_i d_j), to correlations in percent, in place.
void covariance_to_percent(int n, const std::function<float(int)>& d);

// The title of the final list, its dashed line and the blank lines around.
void write_final_title(runtime::Record_Writer& out);
// The final list of a record: the header and, for every parameter with a
// non-zero code, its free index, name, position, value and sigma.
void write_record_list(runtime::Record_Writer& out, const LSQ_Parameters_Type& params);
// " => Final value of Chi2: " with its blank line.
void write_final_chi2(runtime::Record_Writer& out, float chi2);

}  // namespace qv::least_squares::detail
