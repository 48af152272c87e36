/*
 * Prints the inverse least-squares matrix and the parameter arrays at the end of a run, changing
 * none of them. The correlation entry bounds the parameter count by the size of RJAC, then picks
 * one of two private writers by Mat. The parameter table works apart from it, with its own bound
 * taken from VALX, so it is printed even when there is no matrix.
 */
#include "refinement/results/correlation_listing.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"

namespace qv::results {
namespace {

constexpr int Out = 7;

// An unallocated matrix counts as zero parameters, and the clamp keeps the RJAC indices of both
// writers inside the array.
int parameter_count() {
  const auto& R = dimensions::Refinement_Arrays;
  const int n = tables::Job_Controls.Number_Of_Refined_Parameters;
  if (!R.RJAC.allocated()) return 0;
  return std::clamp(n, 0, R.RJAC.extent(1));
}

runtime::Edit_Format parsed(const std::string& text) {
  runtime::Edit_Format f;
  runtime::Parse_Edit_Format(text, f);
  return f;
}

void write_correlations(int N) {
  const auto& R = dimensions::Refinement_Arrays;
  runtime::Write_Formatted(Out, "(/,/,A)", {" => Parameters with Correlation greater that 50% ==>"});
  const runtime::Edit_Format line = parsed("(A,A,A,A,I4,A)");
  for (int i = 1; i < N; ++i) {
    for (int j = i + 1; j <= N; ++j) {
      const double p = static_cast<double>(R.RJAC(i, i)) * static_cast<double>(R.RJAC(j, j));
      // Keeps the square root real when one variance is negative: diagonals 4 and -9 with an
      // off-diagonal 4.5 give p = -36 and c = 100 * 4.5 * -1 / 6 = -75, so the sign of the term is
      // turned.
      const double s = p < 0.0 ? -1.0 : 1.0;
      if (p == 0.0) continue;  // a parameter without variance has no correlation
      const double c = 100.0 * static_cast<double>(R.RJAC(i, j)) * s / std::sqrt(std::fabs(p));
      // lround has no defined result for NaN or infinity, so such pairs are dropped before
      // rounding.
      if (!std::isfinite(c)) continue;
      // The threshold applies to the rounded percentage: 50.4 becomes 50 and is dropped, 50.5
      // becomes 51 and is listed.
      const long n = std::lround(c);
      // Strong anticorrelations are as telling as strong correlations.
      if (std::labs(n) <= 50) continue;
      const std::string with = Right_Adjusted_Name(j) + "  -> ";
      runtime::Write_Formatted(Out, line,
                               {" -> Correlation of parameter: ", Right_Adjusted_Name(i), "      with: ", with,
                                static_cast<int>(n), "%"});
    }
  }
}

void write_inverse_matrix(int N) {
  const auto& R = dimensions::Refinement_Arrays;
  // One I4 field, N G11.3 fields and one G14.3 field; the repeat count goes
  // to the format as a number, so that any N gives a valid format.
  const runtime::Edit_Format row = parsed("(i4," + std::to_string(N) + "g11.3,g14.3)");
  runtime::Write_Formatted(Out, "(/,A,/)", {" ==> Inverse of the LSQ matrix and final list of shifts:"});
  std::vector<runtime::Out_Item> items;
  for (int j = 1; j <= N; ++j) items.emplace_back(j);
  // Four blanks and fields of 11 match the I4 row number and the G11.3 columns below, so a heading
  // stands over its column.
  runtime::Write_Formatted(Out, parsed("(4X,50I11)"), items);
  for (int i = 1; i <= N; ++i) {
    items.clear();
    items.emplace_back(i);
    for (int j = 1; j <= N; ++j) items.emplace_back(R.RJAC(i, j));
    items.emplace_back(R.VX(i));
    runtime::Write_Formatted(Out, row, items);
  }
}

}  // namespace

std::string Right_Adjusted_Name(int k) {
  const std::string_view s = runtime::Trim_Right(dimensions::Refinement_Arrays.NAMPAR(k).view());
  // The min keeps the unsigned subtraction from wrapping when a name is longer than 20 characters;
  // such a name is cut.
  return std::string(20 - std::min<std::size_t>(s.size(), 20), ' ') + std::string(s.substr(0, 20));
}

void Write_Correlation_Listing() {
  const int N = parameter_count();
  if (N < 2 || tables::Job_Controls.Mat == 0) return;
  if (tables::Job_Controls.Mat == 3)
    write_inverse_matrix(N);
  else
    write_correlations(N);
}

void Write_Parameter_Table() {
  const auto& R = dimensions::Refinement_Arrays;
  const bool sa = tables::Job_Controls.Cry == 3;
  // The rule is as long as the title it frames, 87 or 65 characters.
  const std::string rule(sa ? 87 : 65, '-');
  runtime::Write_Formatted(Out, "(/,5X,A)", {rule});
  runtime::Write_Formatted(Out, "(5X,A)",
                           {sa ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
                               : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"});
  runtime::Write_Formatted(Out, "(5X,A,/)", {rule});
  // Without VALX the count is 0 and just the heading is printed; the last element of VALX is left
  // out of the bound.
  const int N = std::min(tables::Job_Controls.Number_Of_Refined_Parameters,
                         R.VALX.allocated() ? R.VALX.extent(1) - 1 : 0);
  const runtime::Edit_Format line = parsed("(5X,A,I4,A,A,G18.8,A,G18.8,A)");
  for (int k = 1; k <= N; ++k)
    runtime::Write_Formatted(Out, line,
                             {" ->  Parameter number ", k, " : ", Right_Adjusted_Name(k), R.VALX(k), "( +/-",
                              R.SVALX(k), " )"});
}

}  // namespace qv::results
