/*
 * Checks the arguments of a fit report, computes the agreement factors and writes the report's
 * text to a record writer. The check functions return false after recording a message in
 * LSQ_Error_State, so a caller can stop before any matrix or record is indexed. Correlation_Matrix
 * is shared module state: covariance_to_percent rewrites it in place, and write_correlations then
 * only reads it, so the conversion has to come first. The remaining writers take all they print
 * from their arguments.
 */
#include "library/least_squares/report_common.h"

#include <algorithm>
#include <cmath>

#include "library/least_squares/lsq_state.h"

namespace qv::least_squares::detail {

void report_refusal(std::string_view who, std::string_view what) {
  lib::Set_Error(LSQ_Error_State, " => " + std::string(who) + ": " + std::string(what));
}

bool report_matrices_ok(std::string_view who, int n) {
  if (n < 0 || n > Max_Free_Par) {
    report_refusal(who, "number of free parameters outside 0.." + std::to_string(Max_Free_Par));
    return false;
  }
  // Both matrices must reach order n because the correlation code indexes 1..n directly; n = 0
  // passes and leaves those loops empty.
  if (Curvature_Matrix.order() < n || Correlation_Matrix.order() < n) {
    report_refusal(who, "no fit of " + std::to_string(n) + " free parameters has left its matrices");
    return false;
  }
  return true;
}

bool report_record_ok(std::string_view who, const LSQ_Parameters_Type& p) {
  // Clamping at zero keeps a negative np from turning into a huge unsigned size; the negative
  // value itself is refused by the first test below.
  const std::size_t np = static_cast<std::size_t>(std::max(p.np, 0));
  if (p.np < 0 || p.np > Max_Free_Par || p.codes.size() < np || p.values.size() < np || p.sigmas.size() < np ||
      p.names.size() < np) {
    report_refusal(who, "parameter record with np outside its arrays");
    return false;
  }
  return true;
}

R_Factors r_factors(int n, int npvar, lib::Vector_View<const float> y, lib::Vector_View<const float> yc,
                    lib::Vector_View<const float> w) {
  double sy = 0, sd = 0, sw = 0;
  for (int i = 1; i <= n; ++i) {
    const float d = y(i) - yc(i);
    sy += y(i);
    sd += std::fabs(d);
    sw += w(i) * (d * d);
  }
  R_Factors r;
  // Every factor divides by sy, so a zero sum returns early with the factors at 0 and defined
  // cleared.
  if (sy == 0.0) {
    r.defined = false;
    return r;
  }
  r.rfact = static_cast<float>(100.0 * sd / sy);
  r.rwfact = static_cast<float>(100.0 * std::sqrt(sw / sy));
  // With n = 110, npvar = 10 and sy = 10000 this gives 100 * sqrt(100 / 10000) = 10.
  r.rex = static_cast<float>(100.0 * std::sqrt(static_cast<double>(n - npvar) / sy));
  return r;
}

void write_r_factors(runtime::Record_Writer& out, const R_Factors& r) {
  out.formatted("(/,3(A,F8.3))", {"  Rfact= ", r.rfact, "   Rwfact= ", r.rwfact, "   Rex= ", r.rex});
  if (!r.defined) out.line(" => R-factors undefined: sum of observed values is zero");
}

std::string adjust_right(std::string_view s) {
  const std::string_view t = runtime::Trim_Right(s);
  // The length is kept, so columns still line up: "ab  " becomes "  ab".
  return std::string(s.size() - t.size(), ' ') + std::string(t);
}

void write_correlations(runtime::Record_Writer& out, int n, int threshold,
                        const std::function<std::string_view(int)>& name) {
  const float t = static_cast<float>(threshold);
  int lines = 0;
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float c = Correlation_Matrix(i, j);
      // Written as a negated comparison so that a NaN is skipped too, as is a value equal to the
      // threshold.
      if (!(c > t)) continue;
      // Rounding in the conversion can leave a value slightly above 100; the cap keeps the printed
      // percentage at 100 or less.
      const int shown = static_cast<int>(std::lround(std::min(c, 100.0f)));
      const std::string left = adjust_right(name(i));
      out.formatted("(A,I4,A,I2,4A)",
                    {"    Correlation:", shown, " > ", threshold, "% for parameters:   ", left, " & ", name(j)});
      ++lines;
    }
  if (lines == 0)
    out.formatted("(/,A,I2,A)", {" => There is no correlations greater than ", threshold, "% "});
  else
    out.formatted("(/,A,I3,A,I2,A)", {" => There are ", lines, " values of Correlation > ", threshold, "%"});
}

void covariance_to_percent(int n, const std::function<float(int)>& d) {
  LSQ_Matrix& c = Correlation_Matrix;
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      // Only the upper triangle is read, and each pair is visited once, so writing both halves
      // here cannot disturb a later step.
      const float v = c(i, j) / std::sqrt(d(i) * d(j));
      c(i, j) = v;
      c(j, i) = v;
    }
  for (int i = 1; i <= n; ++i) {
    // Taken before the inner loop, whose first pass (j = i) overwrites c(i, i) with 100. The
    // diagonals c(j, j) with j > i are still unscaled at this point, because each is replaced only
    // when its own row is reached.
    const float s = std::sqrt(c(i, i));
    for (int j = i; j <= n; ++j) {
      const float v = 100.0f * c(i, j) / (s * std::sqrt(c(j, j)));
      c(i, j) = v;
      c(j, i) = v;
    }
  }
}

void write_final_title(runtime::Record_Writer& out) {
  out.formatted("(/,/,A,/,A,/)", {"      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
                                  "      --------------------------------------------------------"});
}

void write_record_list(runtime::Record_Writer& out, const LSQ_Parameters_Type& params) {
  out.formatted("(/,A,/)", {"    #   Parameter name                       No.(Model)         Final-Value   "
                            "Standard Deviation"});
  int k = 0;
  for (int i = 1; i <= params.np; ++i) {
    // Fixed parameters are skipped but still count in i: codes 1, 0, 1 print rows with k = 1, i =
    // 1 and k = 2, i = 3.
    if (params.codes[i - 1] == 0) continue;
    ++k;
    const std::string name = "    " + std::string(params.names[i - 1].view());
    out.formatted("(I5,A,I6,2F20.5)", {k, name, i, params.values[i - 1], params.sigmas[i - 1]});
  }
}

void write_final_chi2(runtime::Record_Writer& out, float chi2) {
  out.formatted("(/,A,G13.5)", {" => Final value of Chi2: ", chi2});
}

}  // namespace qv::least_squares::detail
