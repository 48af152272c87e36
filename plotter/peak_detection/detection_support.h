// The detection's own helpers, shared by its stages and not meant for
// callers: 1-based views, the small linear fits of the peak measures, the
// background line of the background tables, the peak tables' filter, the
// half-height crossings of a top, and the background points' selection
// after the peaks.
// Uses: the detection's tables, library/math's splines, the noise model.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/core/views.h"
#include "library/math/splines.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/detection_tables.h"
#include "plotter/peak_detection/peak_widths.h"

namespace qv::peak_detection {

using CView = lib::Vector_View<const float>;
using View = lib::Vector_View<float>;

// The standard deviation of white noise from the second differences
// y(i) - (y(i-1) + y(i+1))/2 (whose variance is 1.5 times the points'), by
// their median absolute value, which a few peaks do not move.
inline float noise_of_second_differences(const std::vector<float>& d) {
  return 1.4826f * Upper_Median(d) / std::sqrt(1.5f);
}

// Linear least squares of a few unknowns: the normal equations summed a
// point at a time, solved by Gauss-Jordan elimination with partial
// pivoting. `factor` is the diagonal element of the inverse normal matrix
// of one unknown: its deviation is a point's deviation times its root.
class Small_Fit {
 public:
  static constexpr int Most = 8;
  explicit Small_Fit(int n) : n_(std::clamp(n, 1, Most)) {}
  void add(const double* f, double v) {
    for (int a = 0; a < n_; ++a) {
      r_[a] += f[a] * v;
      for (int c = 0; c < n_; ++c) m_[a][c] += f[a] * f[c];
    }
    vv_ += v * v;
    ++used_;
  }
  // The sum of squares left by the solution x.
  double squares(const double* x) const {
    double s = vv_;
    for (int a = 0; a < n_; ++a) s -= x[a] * r_[a];
    return std::max(s, 0.0);
  }
  int used() const { return used_; }
  // False when the equations are singular; x takes n values.
  bool solve(double* x, int k = 0, double* factor = nullptr) const {
    double m[Most][Most + 2] = {};
    for (int a = 0; a < n_; ++a) {
      for (int c = 0; c < n_; ++c) m[a][c] = m_[a][c];
      m[a][n_] = r_[a];
      m[a][n_ + 1] = a == k ? 1.0 : 0.0;
    }
    for (int c = 0; c < n_; ++c) {
      int piv = c;
      for (int a = c + 1; a < n_; ++a)
        if (std::fabs(m[a][c]) > std::fabs(m[piv][c])) piv = a;
      if (!(std::fabs(m[piv][c]) > 0.0)) return false;
      for (int e = 0; e <= n_ + 1; ++e) std::swap(m[c][e], m[piv][e]);
      for (int a = 0; a < n_; ++a) {
        if (a == c) continue;
        const double g = m[a][c] / m[c][c];
        for (int e = c; e <= n_ + 1; ++e) m[a][e] -= g * m[c][e];
      }
    }
    for (int a = 0; a < n_; ++a) x[a] = m[a][n_] / m[a][a];
    if (factor) *factor = std::max(m[k][n_ + 1] / m[k][k], 0.0);
    return true;
  }

 private:
  int n_;
  double m_[Most][Most] = {}, r_[Most] = {}, vv_ = 0;
  int used_ = 0;
};

// The background line of the background tables (the spline through the
// points, flat beyond the first and the last) and its noise (straight
// between the points).
struct Background_Line {
  std::vector<float> y2;
  void make() {
    const Detection_Tables& T = Detection_Work;
    const int nb = T.n_background;
    y2.assign(static_cast<std::size_t>(std::max(nb, 1)), 0.0f);
    if (nb >= 2)
      math::Spline_Second_Derivatives_Auto(CView(T.background_x.data(), nb), CView(T.background_y.data(), nb), nb,
                                           View(y2.data(), nb));
  }
  float at(float x) const {
    const Detection_Tables& T = Detection_Work;
    const int nb = T.n_background;
    if (nb < 1) return 0.0f;
    if (x <= T.background_x.front()) return T.background_y.front();
    if (x >= T.background_x[static_cast<std::size_t>(nb - 1)]) return T.background_y[static_cast<std::size_t>(nb - 1)];
    float v = 0.0f;
    math::Spline_Interpolate(CView(T.background_x.data(), nb), CView(T.background_y.data(), nb), CView(y2.data(), nb),
                             nb, x, v);
    return guarded(x, v);
  }
  // The spline's value v at x, or the straight line between the two points
  // around x when the spline leaves their levels by more than the larger of
  // their difference and three deviations, or goes below 0 between two
  // points three deviations above it (on values not about 0): across a wide
  // gap (a peak's extent left without points) a cubic can swing far below
  // the counts, and below 0 the peaks standing on it would be dropped.
  static float guarded(float x, float v) {
    const Detection_Tables& T = Detection_Work;
    const int nb = T.n_background;
    if (nb < 2) return v;
    const auto first = T.background_x.begin(), last = T.background_x.begin() + nb;
    const auto it = std::upper_bound(first, last, x);
    if (it == first || it == last) return v;
    const auto j = static_cast<std::size_t>(it - first);
    const float y0 = T.background_y[j - 1], y1 = T.background_y[j];
    const float s = T.background_sigma.size() >= static_cast<std::size_t>(nb)
                        ? std::max(T.background_sigma[j - 1], T.background_sigma[j])
                        : 0.0f;
    const float slack = std::max(std::fabs(y1 - y0), 3.0f * s);
    const bool below_zero = v < 0.0f && !T.values_below_zero && std::min(y0, y1) > 3.0f * s;
    if (!below_zero && v >= std::min(y0, y1) - slack && v <= std::max(y0, y1) + slack) return v;
    const float f = (x - T.background_x[j - 1]) / (T.background_x[j] - T.background_x[j - 1]);
    return y0 + f * (y1 - y0);
  }
  static float sigma_at(float x) {
    const Detection_Tables& T = Detection_Work;
    const int nb = T.n_background;
    if (nb < 1 || T.background_sigma.size() < static_cast<std::size_t>(nb)) return 0.0f;
    const auto first = T.background_x.begin(), last = T.background_x.begin() + nb;
    const auto it = std::upper_bound(first, last, x);
    if (it == first) return T.background_sigma.front();
    if (it == last) return T.background_sigma[static_cast<std::size_t>(nb - 1)];
    const auto j = static_cast<std::size_t>(it - first);
    const float f = (x - T.background_x[j - 1]) / (T.background_x[j] - T.background_x[j - 1]);
    return T.background_sigma[j - 1] + f * (T.background_sigma[j] - T.background_sigma[j - 1]);
  }
};
inline Background_Line Current_Background;

// Keeps, in their order, the peaks i of the work tables for which keep(i)
// holds (keep sees peak i before any later one moves), and sets n_peaks to
// their number.
template <class Keep>
void keep_peaks_where(int& n_peaks, Keep keep) {
  Detection_Tables& T = Detection_Work;
  T.peak_background.resize(static_cast<std::size_t>(n_peaks), -1.0f);
  T.peak_height.resize(static_cast<std::size_t>(n_peaks), 0.0f);
  T.peak_sigma.resize(static_cast<std::size_t>(n_peaks), 0.0f);
  int kept = 0;
  for (int i = 0; i < n_peaks; ++i) {
    if (!keep(i)) continue;
    T.peak_x[kept] = T.peak_x[i];
    T.peak_y[kept] = T.peak_y[i];
    T.peak_background[kept] = T.peak_background[i];
    T.peak_height[kept] = T.peak_height[i];
    T.peak_sigma[kept] = T.peak_sigma[i];
    ++kept;
  }
  n_peaks = kept;
  T.peak_x.resize(kept);
  T.peak_y.resize(kept);
  T.peak_background.resize(kept);
  T.peak_height.resize(kept);
  T.peak_sigma.resize(kept);
}

// Where the counts (averaged over three points) around the top nearest to p
// cross half its height over the background b: left and right found or
// not, the crossings, the top and its height.
struct Half_Height {
  bool left = false, right = false;
  float xl = 0, xr = 0, top = 0, h = 0;
};
Half_Height half_height_crossings(CView xw, CView yw, int N, float p, float b);

// The sum of the peaks' modelled profiles at each window point (each
// pseudo-Voigt of their reach, Peak_Extents, out to 25 of its FWHM), and the
// points inside a peak's core.
void peaks_profile(const std::vector<float>& xw, const std::vector<Peak_Reach>& reach, int n_peaks,
                   std::vector<float>& model, std::vector<char>& cores);

// The window points where the extent of a peak on the left and that of one
// on the right meet, outside the core of every peak (where it stands three
// deviations of the noise), from the peaks' reach (Peak_Extents), and the
// half window in points of a mean over a local FWHM at each point.
std::vector<char> peak_valleys(const std::vector<float>& xw, const std::vector<Peak_Reach>& reach, int n_peaks);
// Only at the points flagged in `at` (the valleys'), the others 1.
std::vector<int> half_fwhm_points(const std::vector<float>& xw, const std::vector<char>& at);

// The background points b with keep[b] set, in their order; the others
// dropped from the tables.
void keep_background_points(Detection_Tables& T, const std::vector<char>& keep);

// The background points the counts call for, from those found: the first
// and the last, then one at a time the point that lowers most the weighted
// sum of squares of the free window points (outside every peak's extent)
// about the straight lines between the points taken, while it lowers it by
// more than 16 (four deviations of a one-parameter change). A straight
// background keeps its two ends; each bend the counts show keeps a point.
// Every point the fit's background refines widens the errors of the
// areas beside it: on a weak peak by half as much again at one point in
// each segment. The weights are 1 / variance, or the background's noise
// when there are no variances.
void keep_background_points_that_count(const std::vector<float>& xw, const std::vector<float>& yw,
                                       const std::vector<float>* variances, const std::vector<char>& excluded);

}  // namespace qv::peak_detection
