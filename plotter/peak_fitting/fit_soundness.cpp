/*
 * Judges a peak fit on both sides of the minimiser. Before it, Refuse_Start turns a hopeless start
 * into a message, an empty string meaning go ahead. After it, Unsound_Values tests the fitted
 * numbers and Residual_Runs tests the curve, both returning finished lines of text that
 * Show_Fit_Result can put in its box and the listing. The observations come from the shared
 * Fit_Points, so these must be filled first, and Fit_Ycalc must hold the fitted curve before
 * Residual_Runs. The text helpers at the top give the messages one form for positions and
 * deviations.
 */
#include "plotter/peak_fitting/fit_soundness.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/messages/message_windows.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::peak_fitting {

using runtime::Format_Text;

std::string Value_Sigma(float value, float sigma) {
  runtime::Fixed_Text<18> t;
  text::Value_Sigma_Text(value, sigma, t);
  return std::string(t.trimmed());
}

// The length is tested first because 18 - size is unsigned and would wrap round for a longer text.
std::string Right_Adjusted_18(const std::string& text) {
  return text.size() >= 18 ? text : std::string(18 - text.size(), ' ') + text;
}

std::string Position_Text(float x) {
  // A number too wide for the field comes back as asterisks. 12345.5 just fills the ten columns
  // and gets its blank at the return; 123456.5 needs eleven, so it is written again in twenty
  // columns and stripped of its leading blanks.
  std::string s = Format_Text("(f10.4)", {x});
  if (s.find('*') != std::string::npos) {
    s = Format_Text("(f20.4)", {x});
    s = s.substr(std::min(s.find_first_not_of(' '), s.size()));
  }
  return s.empty() || s.front() != ' ' ? " " + s : s;
}

Window_End_Hold Hold_At_Window_End(int rank, float position, float first, float last) {
  // The negated test sends a NaN position to the first point. The last point is not tested, so a
  // position inside the window would be reported as past the last: call this only for one already
  // found outside.
  const bool before = !(position >= first);
  const float at = before ? first : last;
  return {at, Format_Text("(a,i4,a)", {" Peak", rank, " at"}) + Position_Text(position) + ", past the window's " +
                  (before ? "first" : "last") + " point, where the data fix no position: held at" + Position_Text(at) +
                  " and fitted again"};
}

std::vector<float> Clicked_Peaks() {
  const auto& T = plot_state::Peak_Mark_Table;
  std::vector<float> out;
  for (int k = 0; k < std::clamp(T.count, 0, plot_state::Max_Table_Points); ++k) {
    const auto& r = T.record[static_cast<std::size_t>(k)];
    if (r.Active != 0 && r.clicked) out.push_back(r.Position);
  }
  return out;
}

std::vector<std::string> Clicked_Peaks_Taken_Out(const std::vector<float>& at_start) {
  // Each clicked peak still in the job strikes out the nearest starting position not yet struck
  // out, and what remains has gone. From 20, 30 and 40 with 20.1 and 39.8 left, 20 and 40 are
  // struck out and 30 is reported.
  std::vector<float> left = at_start;
  for (const float now : Clicked_Peaks()) {
    if (left.empty()) break;
    auto nearest = std::min_element(left.begin(), left.end(),
                                    [now](float a, float b) { return std::fabs(a - now) < std::fabs(b - now); });
    left.erase(nearest);
  }
  std::vector<std::string> out;
  for (const float x : left)
    out.push_back(" The peak clicked in at" + Position_Text(x) + " is not in the fit: the data do not show it");
  return out;
}

std::string Refuse_Start(const std::vector<Start_Peak>& peaks, const std::function<float(int)>& peaks_at,
                         const std::string& width_hint) {
  const auto& FP = Fit_Points;
  const auto& R = plot_state::Peak_Mark_Table.Fitting_Range;
  if (peaks.empty()) return "ERROR: No peak has been selected!";
  // Must come before front() and back() below, which are undefined on an empty vector.
  if (FP.m < 1)
    return Format_Text("(a,f10.4,a,f10.4,a)", {"No point of the pattern lies inside the fitting window (", R.x_lo,
                                               " to ", R.x_hi, "): the fit is not started"});
  const float x_first = FP.Fit_X.front(), x_last = FP.Fit_X.back();
  bool any_area = false;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const Start_Peak& p = peaks[i];
    const int k = static_cast<int>(i) + 1;
    // Written as a negated range, so that a NaN position is refused too; the width test below does
    // the same.
    if (!(p.position >= x_first && p.position <= x_last))
      return Format_Text("(a,i4,a,f10.4,a,f10.4,a,f10.4,a)",
                         {"Peak", k, " at", p.position, " lies outside the points of the fitting window (", x_first,
                          " to ", x_last, "): the fit is not started"});
    if (!(p.fwhm > 0))
      return Format_Text("(a,i4,a,f10.4,a,g12.4,a)", {"Peak", k, " at", p.position, " starts with a FWHM of", p.fwhm,
                                                      ": give it a positive width (" + width_hint + ") before fitting"});
    // One peak with an area other than 0 is enough, and a negative one counts.
    if (p.area != 0) any_area = true;
  }
  if (!any_area) return "Every peak starts with an intensity of 0: the fit is not started";
  // Absolute values let a negative peak count as intensity. std::max keeps its first argument when
  // the second is NaN, so a model that gives only NaN leaves 0 here and is refused.
  float most = 0;
  for (int i = 1; i <= FP.m; ++i) most = std::max(most, std::fabs(peaks_at(i)));
  if (!(most > 0)) return "The starting peaks give no intensity at any point of the window: the fit is not started";
  return "";
}

std::vector<std::string> Unsound_Values(const std::vector<Fitted_Background>& background,
                                        const std::vector<Fitted_Peak>& peaks) {
  std::vector<std::string> out;
  // Values about 0 have had a background taken off, and what is left of it
  // goes below 0 as often as above: only counts have no negative background.
  const bool about_zero = peak_detection::Values_About_Zero(Fit_Points.Fit_Y);
  for (const Fitted_Background& b : background)
    if (b.height < 0.0f && !about_zero)
      out.push_back(" Background point at" + Position_Text(b.x) + ": negative background " +
                    Value_Sigma(b.height, b.sigma));
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const Fitted_Peak& p = peaks[i];
    std::string why;
    // Gathers the faults of one peak, parted by "; ", so that a peak yields a single line however
    // many tests it fails.
    auto add = [&](const std::string& w) { why += (why.empty() ? "" : "; ") + w; };
    // A negative area is reported once, without the deviation test, which it would nearly always
    // fail as well. An area of 5 with a deviation of 6 is a fault; 0 with 0 is not.
    if (p.area < 0.0f) add("negative area " + Value_Sigma(p.area, p.area_sigma));
    else if (p.area_sigma > p.area) add("area " + Value_Sigma(p.area, p.area_sigma) + ", deviation larger than the value");
    // The width is taken without its sign, so a negative FWHM still serves as a measure here and
    // is reported on its own below.
    if (p.position_sigma > std::fabs(p.fwhm))
      add("position deviation " + Value_Sigma(p.position, p.position_sigma) + " wider than the peak");
    if (!(p.fwhm > 0.0f)) add("FWHM not positive");
    for (const Fitted_Peak::Shape& s : p.shapes)
      if (s.bound > 0.0f && s.sigma > s.bound)
        add(s.what + " " + Value_Sigma(s.value, s.sigma) + ", deviation larger than " + s.bound_text);
    if (!why.empty())
      out.push_back(Format_Text("(a,i4,a)", {" Peak", static_cast<int>(i) + 1, " at"}) + Position_Text(p.position) + ": " +
                    why);
  }
  return out;
}

std::vector<std::string> Residual_Runs(const std::vector<float>& fwhms) {
  const auto& FP = Fit_Points;
  const int m = FP.m;
  std::vector<std::string> out;
  std::vector<float> widths;
  for (float w : fwhms)
    if (w > 0 && std::isfinite(w)) widths.push_back(w);
  // The 40 points also guarantee that the second differences below are not empty when their median
  // is taken.
  if (m < 40 || widths.empty()) return out;
  std::vector<double> z(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    z[k] = (double(FP.Fit_Y[k]) - FP.Fit_Ycalc[k]) / FP.Fit_Sigma[k];
  }
  std::vector<double> d;
  for (int i = 1; i + 1 < m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A point less the mean of its neighbours: a straight slope in the residual cancels, leaving
    // the point-to-point noise.
    d.push_back(std::fabs(z[k] - 0.5 * (z[k - 1] + z[k + 1])));
  }
  std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
  // 1.4826 turns the median absolute value of normal noise into its standard deviation. The
  // difference has variance 1 + 1/4 + 1/4 = 1.5, hence the root. A median of 0.826 thus gives a
  // scale of about 1, meaning the sigmas fit the scatter.
  double scale = 1.4826 * d[d.size() / 2] / std::sqrt(1.5);
  // A scale of 0 arises when over half of the differences vanish; the sigmas are then used as they
  // are, which avoids a division by 0.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  for (double& v : z) v /= scale;
  const float fwhm = peak_detection::Upper_Median(widths);
  const float step = (FP.Fit_X.back() - FP.Fit_X.front()) / static_cast<float>(m - 1);
  if (!(step > 0)) return out;
  // The window in points, from the mean spacing: a FWHM of 0.1 at steps of 0.02 gives 50, while a
  // FWHM of 0.02 gives 10, raised to 20. It never exceeds m, so at least one window fits.
  const int W = std::min(m, std::max(20, static_cast<int>(std::lround(10.0f * fwhm / step))));
  // run[i] is the sum of the first i residuals, so the mean over points a to b - 1 takes one
  // subtraction whatever the window's length.
  std::vector<double> run(static_cast<std::size_t>(m + 1), 0.0);
  for (int i = 0; i < m; ++i) run[static_cast<std::size_t>(i + 1)] = run[static_cast<std::size_t>(i)] + z[static_cast<std::size_t>(i)];
  auto mean = [&](int a, int b) { return (run[static_cast<std::size_t>(b)] - run[static_cast<std::size_t>(a)]) / (b - a); };
  // The stretches of windows on one side, those of one side that overlap
  // taken as one; each reported over its windows' middle halves, with the
  // largest of their means.
  struct Stretch {
    int lo, hi, side;  // window starts lo .. hi
    double most;
  };
  std::vector<Stretch> found;
  for (int j = 0; j + W <= m; ++j) {
    const double v = mean(j, j + W);
    const int side = v > 1.0 ? 1 : v < -1.0 ? -1 : 0;
    if (side == 0) continue;
    // Windows between that lean to neither side do not end a stretch, but one of the opposite side
    // does. With W = 50 and hi = 100, a window starting at 140 extends the stretch and one at 151
    // opens another.
    if (!found.empty() && found.back().side == side && j <= found.back().hi + W) {
      found.back().hi = j;
      // Multiplying by side keeps the largest mean as a positive size for both sides; the sign is
      // put back when the line is written.
      found.back().most = std::max(found.back().most, side * v);
    } else {
      found.push_back({j, j, side, side * v});
    }
  }
  // The five shown are the first along the abscissa, not the largest.
  for (std::size_t k = 0; k < found.size() && k < 5; ++k) {
    const Stretch& r = found[k];
    // Window starts become points here: with W = 50, lo = 100 and hi = 140 the range runs from
    // point 112 to point 177, leaving out the outer quarters, which may only border the misfit.
    const int from = r.lo + W / 4, to = std::min(m - 1, r.hi + (3 * W) / 4);
    out.push_back(std::string(r.side > 0 ? " The model lies under the data from" : " The model lies over the data from") +
                  Position_Text(FP.Fit_X[static_cast<std::size_t>(from)]) + " to" +
                  Position_Text(FP.Fit_X[static_cast<std::size_t>(to)]) +
                  Format_Text("(a,f6.1,a)", {" (means over ten FWHM up to", static_cast<float>(r.side * r.most),
                                             " deviations of the noise)"}));
  }
  if (found.size() > 5)
    out.push_back(Format_Text("(a,i4,a)", {" and", static_cast<int>(found.size() - 5), " more stretches so"}));
  return out;
}

void Show_Fit_Result(const std::string& result, const std::vector<std::string>& faults, const std::string& notes,
                     const std::string& chi_line, const std::string& eol, std::vector<std::string>& listing) {
  // A sound fit leaves the listing untouched; only the faults are written there.
  if (faults.empty()) {
    messages::Show_Information(result + notes + eol + chi_line);
    return;
  }
  std::string text = "The fit ended, but its result is not sound:";
  for (const auto& u : faults) text += eol + u;
  text += eol + " (the minimiser: " + result + ")" + notes + eol + chi_line;
  messages::Show_Warning(text);
  listing.push_back(" => The fit ended, but its result is not sound:");
  for (const auto& u : faults) {
    listing.push_back(" =>" + u);
    runtime::Write_Record(6, " =>" + u);
  }
}

}  // namespace qv::peak_fitting
