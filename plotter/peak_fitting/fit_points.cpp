/*
 * Collects the points of a fitting window with their variances, runs the minimiser on them, and
 * turns the result into a chi-square, report lines and a calculated curve. Fit_Points is the
 * shared state: Select_Fit_Points resets and fills it, and the other functions work on its
 * parallel arrays, indexed 0 to m-1. Refining the gain, the chi-square, the report and the stored
 * profile all read Fit_Ycalc, so they need the model evaluated after the selection, which leaves
 * zeros there. Fit_Conditions and Fit_Vector carry the settings and parameters from the minimiser
 * to the report.
 */
#include "plotter/peak_fitting/fit_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lm_reports.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/runtime/edit_format.h"
#include "plotter/peak_detection/background_peaks.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_fitting/fit_state.h"

namespace qv::peak_fitting {

// The window is open, so points exactly at x_lo or x_hi are not taken, while the peak spans
// include their ends. Given a sigma of 3, a point gets variance 9 and weight 1/9; without a sigma
// column, y = 100 gives variance 100, Fit_Sigma 10 and weight 0.01.
void Select_Fit_Points(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float x_lo, float x_hi,
                       const std::vector<Peak_Span>& peaks, bool without_dropouts) {
  auto& FP = Fit_Points;
  // Replaces the whole shared state, so the noise model and left-out counts of an earlier
  // selection cannot leak into this one.
  FP = Fit_Points_Type{};
  const int n = std::min<int>(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  // A sigma column shorter than the points is ignored as a whole, and the observed values then
  // serve as variances.
  const bool has_var = pattern.has_sigma && static_cast<int>(pattern.sigma.size()) >= n;
  // The window's points with finite values and their variances, as given.
  std::vector<float> x, y, var;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!(pattern.x[k] > x_lo && pattern.x[k] < x_hi)) continue;
    float v = has_var ? pattern.sigma[k] : pattern.y[k];
    if (has_var && !pattern.sigma_is_variance) v *= v;
    x.push_back(pattern.x[k]);
    y.push_back(pattern.y[k]);
    var.push_back(v);
  }
  // The variances that are the observed values, not a column of the file:
  // the counts' noise, taken as the scatter says when it says the points
  // are not counts.
  if (!pattern.sigma_given && peak_detection::Variances_Are_Counts(y, var)) {
    std::vector<char> out_of_peaks(y.size(), 1);
    std::size_t free = y.size();
    // The break counts a point lying in two overlapping spans once, keeping free equal to the
    // number of points outside the peaks.
    for (std::size_t j = 0; j < x.size(); ++j)
      for (const Peak_Span& s : peaks)
        if (x[j] >= s.lo && x[j] <= s.hi) {
          out_of_peaks[j] = 0;
          --free;
          break;
        }
    // With fewer than 50 points outside the peaks the mask is dropped, and the noise is measured
    // without one.
    if (free < 50) out_of_peaks.clear();
    const peak_detection::Noise_Model model = peak_detection::Measure_Noise(y, out_of_peaks);
    if (peak_detection::Noise_Rescales(model, y)) {
      FP.noise = model;
      for (std::size_t j = 0; j < y.size(); ++j) var[j] = model.variance(y[j]);
    }
  }
  std::vector<char> dropouts(y.size(), 0);
  // Runs after any rescaling above, so dropouts are judged against the final variances.
  if (without_dropouts) dropouts = peak_detection::Dropout_Points(y, var);
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (dropouts[j]) {
      ++FP.n_dropouts;
      continue;
    }
    // The negated test also catches a NaN variance. Without a sigma column or a rescaling, points
    // with y of zero or below end here, since their weight 1/var would be infinite or negative. A
    // dropout was counted above and is not counted again.
    if (!(var[j] > 0) || !std::isfinite(var[j]) || !std::isfinite(x[j]) || !std::isfinite(y[j])) {
      ++FP.n_zero_variance;
      continue;
    }
    FP.Fit_X.push_back(x[j]);
    FP.Fit_Y.push_back(y[j]);
    FP.Fit_Sigma.push_back(std::sqrt(var[j]));
    FP.w.push_back(1 / var[j]);
  }
  FP.m = static_cast<int>(FP.Fit_X.size());
  FP.Fit_Ycalc.assign(static_cast<std::size_t>(FP.m), 0.0f);
  FP.Fit_Background.assign(static_cast<std::size_t>(FP.m), 0.0f);
}

// Measures the noise again from observed minus calculated values, where the peaks no longer hide
// the scatter, and reweights the points. Returns the old weighted sum of squares over the new one:
// if all variances double, the weights halve and the result is 2. It returns 1 when the model is
// not replaced.
float Refine_Fit_Gain() {
  auto& FP = Fit_Points;
  if (!(FP.noise.gain > 0 || FP.noise.offset > 0) || FP.m < 3) return 1.0f;
  std::vector<float> r(static_cast<std::size_t>(FP.m));
  for (std::size_t j = 0; j < r.size(); ++j) r[j] = FP.Fit_Y[j] - FP.Fit_Ycalc[j];
  const peak_detection::Noise_Model model = peak_detection::Measure_Noise(FP.Fit_Y, {}, &r);
  // Only a model that still rescales, told by more differences than before.
  if (!peak_detection::Noise_Rescales(model, FP.Fit_Y) || model.triples <= FP.noise.triples) return 1.0f;
  // Storing the new model also raises the number of triples to beat, so a repeated call with the
  // same residuals changes nothing.
  FP.noise = model;
  FP.noise_from_residuals = true;
  double before = 0, after = 0;
  for (std::size_t j = 0; j < r.size(); ++j) {
    const float var = model.variance(FP.Fit_Y[j]);
    // Must come before the weight is overwritten below, as it needs the old one.
    before += double(r[j]) * r[j] * FP.w[j];
    FP.Fit_Sigma[j] = std::sqrt(var);
    FP.w[j] = 1 / var;
    after += double(r[j]) * r[j] * FP.w[j];
  }
  return after > 0 ? static_cast<float>(before / after) : 1.0f;
}

void Fit_Left_Out_Lines(std::vector<std::string>& lines) {
  const auto& FP = Fit_Points;
  if (FP.n_zero_variance > 0)
    lines.push_back(runtime::Format_Text("(a,i8)", {" => Points of the window left out (variance <= 0):", FP.n_zero_variance}));
  if (FP.n_dropouts > 0)
    lines.push_back(runtime::Format_Text(
        "(a,i8)", {" => Points of the window left out (far below all around them: dead channels):", FP.n_dropouts}));
}

void Fit_Noise_Lines(std::vector<std::string>& lines) {
  const auto& FP = Fit_Points;
  const peak_detection::Noise_Model& n = FP.noise;
  if (!(n.gain > 0 || n.offset > 0) || n.triples < 1) return;
  // Gain_Deviation is a fraction, turned into percent here.
  const float known = 100.0f * peak_detection::Gain_Deviation(n.triples);
  if (n.offset > 0 || n.correlation > 1)
    lines.push_back(" => No sigma column, and the points are not counts: the variances are k (a + g max(y,0)), at least k g^2");
  else
    lines.push_back(" => No sigma column, and the points are not counts: the variances are g |y| (at least g^2)");
  // The 0p cancels the 1p scale factor, which in a Fortran format would otherwise carry over to
  // f5.1 and print 2.5 % as 25.0.
  lines.push_back(runtime::Format_Text(
      "(a,1p,e12.5,a,0p,f5.1,a)",
      {FP.noise_from_residuals ? " => with the gain g told by the residuals' second differences:"
                               : " => with the gain g told by the points' second differences:",
       n.gain, ", known to", known, " %"}));
  if (n.offset > 0)
    lines.push_back(runtime::Format_Text("(a,1p,e12.5,a)",
                                         {" => the offset a (the values scatter about 0: a background taken off):",
                                          n.offset, ""}));
  if (n.correlation > 1)
    lines.push_back(runtime::Format_Text(
        "(a,f8.2,a)", {" => and k, how much more the means of neighbouring points scatter:", n.correlation,
                       " (points smoothed or interpolated, or lines and shapes the model misses)"}));
}

// Points outside the window keep their observed value as y_calc. Inside it, fitted points take
// Fit_Ycalc and left-out ones are computed by model_at, so the curve has no gaps. The limits must
// be those used for the selection.
void Store_Calculated_Profile(diffraction_patterns::Diffraction_Pattern_Type& pattern, float x_lo, float x_hi,
                              const std::function<float(float)>& model_at) {
  const auto& FP = Fit_Points;
  const int n = std::min<int>(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  pattern.y_calc.assign(pattern.y.begin(), pattern.y.begin() + n);
  pattern.has_y_calc = true;
  // The fitted points are the window's points in pattern order.
  for (int i = 0, j = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Exact comparison works because Fit_X holds copies of pattern.x. With 10.0, 10.1, 10.2 in the
    // window and 10.1 left out, j waits at 10.2 while 10.1 goes to model_at.
    if (j < FP.m && pattern.x[k] == FP.Fit_X[static_cast<std::size_t>(j)])
      pattern.y_calc[k] = FP.Fit_Ycalc[static_cast<std::size_t>(j++)];
    else if (FP.m > 0 && pattern.x[k] > x_lo && pattern.x[k] < x_hi)
      pattern.y_calc[k] = model_at(pattern.x[k]);
  }
}

float Window_Chi2(int n_free) {
  const Fit_Points_Type& FP = Fit_Points;
  double wssr = 0;
  for (int i = 1; i <= FP.m; ++i) {
    const auto j = static_cast<std::size_t>(i - 1);
    const double r = (double(FP.Fit_Y[j]) - FP.Fit_Ycalc[j]) / FP.Fit_Sigma[j];
    wssr += r * r;
  }
  // 103 points, 3 free parameters and a sum of 150 give 1.5. The floor of 1 avoids dividing by
  // zero or a negative number when parameters are as many as the points or more.
  return static_cast<float>(wssr / std::max(1, FP.m - n_free));
}

namespace {
// A file at `path` that the fitted points may replace unasked: none (a
// folder under the name fails the write with its own message), or one
// whose first line is theirs.
bool fit_points_replaceable(const std::string& path) {
  // A file that cannot be read counts as replaceable; one whose first line differs from the header
  // does not.
  std::vector<std::string> head;
  if (!peak_detection::Leading_Lines(path, 1, head)) return true;
  return !head.empty() && head[0] == least_squares::LM_Fit_File_Header;
}
}  // namespace

void Append_LM_Report(std::vector<std::string>& listing, const std::string& fit_file) {
  const auto& FP = Fit_Points;
  int lun = 0;
  text::Get_Free_Unit(lun);
  // Connecting comes last, so a return for lack of points or free parameters leaves no unit open.
  if (FP.m < 1 || Fit_Conditions.free_params < 1 || lun <= 0 || runtime::Connect_Unit_To_Memory(lun) != runtime::Io_Ok)
    return;
  // A file of another kind under the fitted points' name is replaced only
  // when the user says so; No, the default, keeps it (the listing is
  // written all the same).
  std::optional<std::string_view> points_file = fit_file;
  if (!fit_points_replaceable(fit_file) && !Replace_Foreign_Fit_File(fit_file)) points_file = std::nullopt;
  const int status = least_squares::Report_LM_Fit(Fit_Chi2, 0.0f, FP.m, FP.Fit_X, FP.Fit_Y, FP.Fit_Ycalc, FP.w, lun,
                                                  Fit_Conditions, Fit_Vector, points_file);
  const std::string rep = runtime::Memory_Unit_Output(lun);
  runtime::Close_Unit(lun);
  // Splits at newlines, keeping blank lines inside the text but adding none after a final newline.
  for (std::size_t at = 0; at < rep.size();) {
    const std::size_t e = rep.find('\n', at);
    listing.push_back(rep.substr(at, e == std::string::npos ? std::string::npos : e - at));
    if (e == std::string::npos) break;
    at = e + 1;
  }
  // The listing is in memory: a failed status is the fitted-points file's.
  if (status != runtime::Io_Ok && status != least_squares::Report_Refused)
    messages::Show_Error("ERROR writing the file: " + fit_file);
}

// Repeats the minimisation until it converges, chi2 changes by no more than the tolerance between
// two runs, or the user declines.
void Minimise_Asking_To_Go_On(const least_squares::LSQ_Model_Function& model, float& chi2,
                              least_squares::LSQ_Message& msg) {
  auto& C = Fit_Conditions;
  least_squares::LM_Der(model, Fit_Points.m, C, Fit_Vector, chi2, true, msg);
  // Starts far above usual chi2 values so that the first unconverged run leads to the question.
  // With runs giving 5.0, 4.2 and 4.2, the user is asked twice and the loop then ends unasked.
  float previous = 1e8f;
  while (!C.reached) {
    if (std::fabs(previous - chi2) <= C.tolerance) break;
    previous = chi2;
    messages::Ask_Yes_No("Convergence not reached!. Do you want continue?");
    if (guikit::message_box_answer() != 1) break;
    least_squares::LM_Der(model, Fit_Points.m, C, Fit_Vector, chi2, true, msg);
  }
}

}  // namespace qv::peak_fitting
