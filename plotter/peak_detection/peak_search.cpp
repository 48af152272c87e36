#include "plotter/peak_detection/peak_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

#include "library/math/math_core.h"
#include "library/math/splines.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/peak_detection/detection_support.h"
#include "plotter/peak_detection/peak_widths.h"
#include "plotter/plot_state/sort_points.h"

namespace qv::peak_detection {

namespace {

// Unit-height pseudo-Voigt of mixing 0.5 and FWHM w at the offset d: the
// template of a peak's height.
float unit_peak(float d, float w) {
  const float u = d / w;
  return 0.5f * std::exp(-2.7725887f * u * u) + 0.5f / (1.0f + 4.0f * u * u);
}

// The first n_peaks entries of the peak tables in order of position, peaks
// of one position keeping their order.
void sort_peaks_by_position(Detection_Tables& T, int n_peaks) {
  std::vector<int> order(static_cast<std::size_t>(n_peaks));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return T.peak_x[a] < T.peak_x[b]; });
  auto permute = [&](std::vector<float>& vals) {
    std::vector<float> o(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) o[k] = vals[static_cast<std::size_t>(order[k])];
    vals.swap(o);
  };
  permute(T.peak_x);
  permute(T.peak_y);
  permute(T.peak_background);
  permute(T.peak_height);
  permute(T.peak_sigma);
}

}  // namespace

void Find_Peaks_And_Shoulders(CView x, CView y, CView dy, CView d2, int n, int& n_peaks, int n_background) {
  Detection_Tables& T = Detection_Work;
  T.peak_x.clear();
  T.peak_y.clear();

  // Every top: a downward zero crossing of the derivative. Whether it is a
  // peak is told by its height over the background in units of the noise
  // (Keep_Peaks_Above_Background), not by the depth of its derivative
  // against the largest in the window, which a strong peak makes so deep
  // that it hides the weak ones. A derivative that reaches exactly 0 on a
  // grid point (a noise-free peak centred on one) crosses there.
  for (int i = 2; i <= n - 2; ++i) {
    if (!(dy(i) > 0.0f && dy(i + 1) <= 0.0f)) continue;
    const float dx = x(i + 1) - x(i);
    const float g = (dy(i + 1) - dy(i)) / dx;
    const float x0 = x(i) - dy(i) / g;
    T.peak_x.push_back(x0);
    T.peak_y.push_back(y(i) + (y(i + 1) - y(i)) / dx * (x0 - x(i)));
  }

  // Derivative noise at the background points (ascending, so the grid index
  // only moves forward): the spread of the derivative over seven grid
  // points, or over half the local width when the derivative was smoothed
  // over more than that, so that the spread still spans the noise.
  const float grid_step = n >= 2 ? x(2) - x(1) : 0.0f;
  float D = -1.0e30f;
  int k = 4;
  for (int b = 0; b < n_background; ++b) {
    const float bx = Detection_Work.background_x[static_cast<std::size_t>(b)];
    while (k <= n - 3 && !(x(k) > bx)) ++k;
    const int kk = std::min(k, n - 3);
    int span = 3;
    if (grid_step > 0.0f) span = std::max(3, static_cast<int>(0.5f * Local_Width(bx) / grid_step));
    const int lo_k = std::max(1, kk - span), hi_k = std::min(n, kk + span);
    float lo = dy(lo_k), hi = dy(lo_k);
    for (int j = lo_k + 1; j <= hi_k; ++j) {
      lo = std::min(lo, dy(j));
      hi = std::max(hi, dy(j));
    }
    D = std::max(D, hi - lo);
  }
  const float C = Detection_Settings.shoulder_threshold * D;

  // The first index from j on (up to n - 3) where dy or d2 rises, n - 2 when
  // none; the first index from j down (to 4) where it fell into j, 3 when
  // none. Tabled once so the flank scans stay linear.
  std::vector<int> dy_rise(static_cast<std::size_t>(n + 1), n - 2), d2_rise(static_cast<std::size_t>(n + 1), n - 2);
  for (int j = n - 3; j >= 1; --j) {
    dy_rise[j] = dy(j + 1) > dy(j) ? j : dy_rise[j + 1];
    d2_rise[j] = d2(j + 1) > d2(j) ? j : d2_rise[j + 1];
  }
  std::vector<int> dy_fall(static_cast<std::size_t>(n + 1), 3), d2_fall(static_cast<std::size_t>(n + 1), 3);
  for (int j = 4; j <= n; ++j) {
    dy_fall[j] = dy(j) > dy(j - 1) ? j : dy_fall[j - 1];
    d2_fall[j] = d2(j - 1) > d2(j) ? j : d2_fall[j - 1];
  }

  for (int j = 4; j <= n - 3; ++j) {
    if (!(dy(j) < 0.0f)) continue;
    if (!(dy(j - 3) < dy(j - 2) && dy(j - 2) < dy(j - 1) && dy(j - 1) < dy(j) && dy(j) > dy(j + 1) &&
          dy(j + 1) > dy(j + 2) && dy(j + 2) > dy(j + 3)))
      continue;
    const int kf = dy_rise[j];
    if (std::fabs(dy(kf) - dy(j)) > C) {
      const int l = d2_rise[j];
      T.peak_x.push_back(x(l));
      T.peak_y.push_back(y(l));
    }
  }
  for (int j = 4; j <= n - 3; ++j) {
    if (!(dy(j) > 0.0f)) continue;
    if (!(dy(j - 3) > dy(j - 2) && dy(j - 2) > dy(j - 1) && dy(j - 1) > dy(j) && dy(j) < dy(j + 1) &&
          dy(j + 1) < dy(j + 2) && dy(j + 2) < dy(j + 3)))
      continue;
    const int kr = dy_fall[j];
    if (std::fabs(dy(kr) - dy(j)) > C) {
      const int m = d2_fall[j];
      T.peak_x.push_back(x(m));
      T.peak_y.push_back(y(m));
    }
  }

  n_peaks = static_cast<int>(T.peak_x.size());
  // Sorted by position as the exchange sort would: with distinct positions
  // every sort gives the same order, so a stable sort is used and the
  // exchange sort only when two positions are equal.
  std::vector<int> order(static_cast<std::size_t>(n_peaks));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return T.peak_x[a] < T.peak_x[b]; });
  bool repeated = false;
  for (int i = 1; i < n_peaks && !repeated; ++i) repeated = T.peak_x[order[i]] == T.peak_x[order[i - 1]];
  if (repeated) {
    plot_state::Sort_Points(View(T.peak_x), View(T.peak_y), n_peaks);
  } else {
    std::vector<float> px(order.size()), py(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      px[i] = T.peak_x[order[i]];
      py[i] = T.peak_y[order[i]];
    }
    T.peak_x.swap(px);
    T.peak_y.swap(py);
  }
}

void Background_At_Peaks(int n_peaks, int n_background) {
  Detection_Tables& T = Detection_Work;
  std::vector<float> b2(static_cast<std::size_t>(n_background));
  CView bx(T.background_x.data(), n_background), by(T.background_y.data(), n_background);
  math::Spline_Second_Derivatives_Auto(bx, by, n_background, View(b2));
  T.peak_background.assign(static_cast<std::size_t>(n_peaks), std::numeric_limits<float>::quiet_NaN());
  T.peak_sigma.assign(static_cast<std::size_t>(n_peaks), 0.0f);
  T.peak_height.assign(static_cast<std::size_t>(n_peaks), 0.0f);
  for (int i = 0; i < n_peaks; ++i) {
    const float p = T.peak_x[static_cast<std::size_t>(i)];
    // Beyond the last background point no background is known, as before
    // the first: the spline's last cubic, continued, may go anywhere.
    if (p > bx(1) && p < bx(n_background))
    {
      math::Spline_Interpolate(bx, by, CView(b2), n_background, p, T.peak_background[i]);
      if (n_background == T.n_background)
        T.peak_background[i] = Background_Line::guarded(p, T.peak_background[i]);
    }
    T.peak_sigma[static_cast<std::size_t>(i)] = Background_Line::sigma_at(p);
  }
}

void Split_Unresolved_Pairs(CView xw, CView yw, int N, int& n_peaks) {
  Detection_Tables& T = Detection_Work;
  const int n0 = n_peaks;
  for (int i = 0; i < n0; ++i) {
    const float p = T.peak_x[i], b = T.peak_background[i], s = T.peak_sigma[i];
    if (!T.background_known(b) || !(T.peak_height[i] > 10.0f * s)) continue;
    const Half_Height c = half_height_crossings(xw, yw, N, p, b);
    // A top whose height over the background line is well above its
    // height over its local line stands on something broader (a hump the
    // background line missed): its half height says nothing of a pair.
    if (!c.left || !c.right || c.h > 1.25f * T.peak_height[i]) continue;
    const float w = Local_Width(p), W = c.xr - c.xl;
    if (!(w > 0.0f) || !(W > 1.45f * w)) continue;
    // A peak found inside the half-height span already makes the pair.
    bool paired = false;
    for (int k = 0; k < n_peaks && !paired; ++k) paired = k != i && T.peak_x[k] > c.xl && T.peak_x[k] < c.xr;
    if (paired) continue;
    // The second peak lies on the wider side of the top, by the width the
    // pair adds to a single peak's.
    const float L = c.top - c.xl, R = c.xr - c.top;
    const float d = std::min(W - w, 2.0f * w);
    const float q = R >= L ? c.top + d : c.top - d;
    // Not where a peak already stands.
    bool taken = false;
    for (int k = 0; k < n_peaks && !taken; ++k) taken = std::fabs(T.peak_x[k] - q) < 0.5f * w;
    if (taken) continue;
    const float* it = std::lower_bound(xw.data(), xw.data() + N, q);
    const int j = std::clamp(static_cast<int>(it - xw.data()) + 1, 1, N);
    T.peak_x.push_back(q);
    T.peak_y.push_back(yw(j));
    T.peak_background.push_back(Current_Background.at(q));
    T.peak_height.push_back(yw(j) - Current_Background.at(q));
    T.peak_sigma.push_back(s);
    ++n_peaks;
  }
  if (n_peaks == n0) return;
  sort_peaks_by_position(T, n_peaks);
}

void Find_Hidden_Shoulders(CView xw, CView yw, int N, int& n_peaks, const std::vector<float>* variances) {
  const bool with_var = variances && variances->size() >= static_cast<std::size_t>(N);
  Detection_Tables& T = Detection_Work;
  const int n0 = n_peaks;
  const float k_sigma = Detection_Settings.peak_threshold;
  for (int i = 0; i < n0; ++i) {
    const float p = T.peak_x[i], s = T.peak_sigma[i], h = T.peak_height[i];
    if (!T.background_known(T.peak_background[i]) || !(s > 0.0f) || !(h > 20.0f * s)) continue;
    const auto shape = std::lower_bound(T.shapes.begin(), T.shapes.end(), p,
                                        [](const Detection_Tables::Shape& sh, float v) { return sh.p < v; });
    if (shape == T.shapes.end() || shape->p != p) continue;
    const float w = shape->w;
    // Not beside a top found already: a pair the tops resolve (the tops
    // are in order of position).
    if ((i > 0 && p - T.peak_x[i - 1] < 1.5f * w) || (i + 1 < n0 && T.peak_x[i + 1] - p < 1.5f * w)) continue;
    // The points within 2.5 FWHM, but none within 2 FWHM of another top a
    // tenth as high or more (its flank is no shoulder of this one), less the
    // background line and the other strong tops' shapes, with their
    // deviations: the pattern's, or the background's grown with the counts
    // as counting noise grows.
    float lo_x = p - 2.5f * w, hi_x = p + 2.5f * w;
    for (int k = i - 1; k >= 0 && T.peak_x[k] > lo_x - 4.0f * w; --k)
      if (T.peak_height[k] > 0.1f * h) lo_x = std::max(lo_x, T.peak_x[k] + 2.0f * Local_Width(T.peak_x[k]));
    for (int k = i + 1; k < n0 && T.peak_x[k] < hi_x + 4.0f * w; ++k)
      if (T.peak_height[k] > 0.1f * h) hi_x = std::min(hi_x, T.peak_x[k] - 2.0f * Local_Width(T.peak_x[k]));
    std::vector<float> x, v, dev;
    const float b = std::max(T.peak_background[i], 1.0e-30f);
    for (const float* q = std::lower_bound(xw.data(), xw.data() + N, lo_x); q < xw.data() + N && *q <= hi_x; ++q) {
      const int j = static_cast<int>(q - xw.data()) + 1;
      x.push_back(*q);
      v.push_back(yw(j) - Current_Background.at(*q) - T.shapes_at(*q, {p}));
      const float var = with_var ? (*variances)[static_cast<std::size_t>(j - 1)]
                                 : s * s * std::max(1.0f, yw(j) / b);
      dev.push_back(std::sqrt(std::max(var, s * s * 1.0e-6f)));
    }
    if (x.size() < 12) continue;
    const double g0 = shape->g, l0 = shape->l;
    // The top's Gaussian and Lorentzian of the FWHM wt, a shift of its
    // position and a level, with or without a template at q of that FWHM,
    // each point weighted by its deviation; the weighted sum of squares
    // left.
    auto fit = [&](float wt, bool with, float q, double* sol) {
      Small_Fit f(with ? 5 : 4);
      for (std::size_t j = 0; j < x.size(); ++j) {
        const double u = (x[j] - p) / wt, G = std::exp(-2.7725887 * u * u), L = 1.0 / (1.0 + 4.0 * u * u);
        const double shift = g0 * G * 5.5451774 * u / wt + l0 * L * L * 8.0 * u / wt;
        const double d = dev[j];
        double row[5] = {G / d, L / d, shift / d, 1.0 / d, with ? unit_peak(x[j] - q, wt) / d : 0.0};
        f.add(row, v[j] / d);
      }
      if (!f.solve(sol)) return -1.0;
      return f.squares(sol);
    };
    // The top alone and the top with a shoulder, each at its best width:
    // fitted alone, a top widens over a shoulder; fitted with one, a top
    // narrowed and a template beside it make a single peak too. A top that
    // fits alone within 20 of the points' number (the sum of squares a
    // shoulder must take is 25) is left as it is.
    double sol[5] = {};
    double base = -1, best = -1, best_a = 0;
    float best_q = 0, best_c = 1, best_d = 0;
    for (float c = 0.8f; c <= 1.1001f; c += 0.025f) {
      const double alone = fit(c * w, false, 0.0f, sol);
      if (alone >= 0 && (base < 0 || alone < base)) base = alone;
    }
    if (base < 0 || base < static_cast<double>(x.size()) - 4.0 + 20.0) continue;
    auto try_shoulder = [&](float c, float d) {
      const float wt = c * w;
      const float q = p + d * wt;
      if (q - 0.5f * wt < lo_x || q + 0.5f * wt > hi_x) return;  // its core inside the points
      const double sq = fit(wt, true, q, sol);
      if (sq < 0 || !(sol[4] > 0)) return;
      if (best < 0 || sq < best) {
        best = sq;
        best_a = sol[4];
        best_q = q;
        best_c = c;
        best_d = d;
      }
    };
    // Offsets of 0.5 to 1.3 FWHM either side, widths of 0.8 to 1.1 times,
    // in coarse steps, then finer about the best.
    for (float c = 0.8f; c <= 1.1001f; c += 0.05f)
      for (int side : {-1, 1})
        for (float d = 0.5f; d <= 1.3001f; d += 0.1f) try_shoulder(c, static_cast<float>(side) * d);
    if (best < 0) continue;
    const float c0 = best_c, d0 = best_d;
    for (float dc = -0.025f; dc <= 0.0251f; dc += 0.025f)
      for (float dd = -0.05f; dd <= 0.0501f; dd += 0.025f) {
        const float d = d0 + dd;
        if (std::fabs(d) >= 0.5f - 1e-4f && std::fabs(d) <= 1.3f + 1e-4f) try_shoulder(c0 + dc, d);
      }
    if (base < 0 || best < 0) continue;
    const double best_gain = base - best;
    // A shoulder takes 25 or more from the weighted sum of squares (five
    // deviations), stands above the threshold and a tenth of the top at
    // least (a profile's asymmetry is no peak).
    if (!(best_gain > 25.0 && best_a > k_sigma * s && best_a > 0.1 * h && best_a <= h / 3)) continue;
    const float* at = std::lower_bound(xw.data(), xw.data() + N, best_q);
    const int j = std::clamp(static_cast<int>(at - xw.data()) + 1, 1, N);
    T.peak_x.push_back(best_q);
    T.peak_y.push_back(yw(j));
    T.peak_background.push_back(Current_Background.at(best_q));
    T.peak_height.push_back(static_cast<float>(best_a));
    T.peak_sigma.push_back(s);
    ++n_peaks;
  }
  if (n_peaks == n0) return;
  sort_peaks_by_position(T, n_peaks);
}

namespace {

// A peak's height above the background: its raw one, the top's counts less
// the background under it.
float raw_height(const Detection_Tables& T, int k) { return T.peak_y[k] - T.peak_background[k]; }

// The shape of each strong top that stands alone (a raw height of 30
// deviations or more, no top a tenth as high within 3 FWHM): the
// amplitudes of a Gaussian and a Lorentzian of a common FWHM at its
// position, fitted to the counts less the background line within 1.5
// FWHM. Every other top is measured on the counts less these shapes: far
// out on the Lorentzian tail of a strong peak, where the tail bends more
// over a weak top's width than the line under its template can follow,
// the tail is the strong peak's and what stands on it the weak one's.
class Strong_Shapes {
 public:
  struct Shape {
    float p = 0, w = 0, g = 0, l = 0, reach = 0;
  };
  explicit Strong_Shapes(int n_peaks) : shapes_(static_cast<std::size_t>(n_peaks)) {}

  // The shapes at x of the strong tops fitted so far but a, b and c: the
  // tail only, from 3 FWHM out, in full from 5 (nearer, a shape's small
  // misfit of a top thousands of deviations high is many deviations of the
  // noise).
  double at(float x, int a, int b, int c) const {
    double sum = 0;
    const auto first = std::lower_bound(strong_.begin(), strong_.end(), x - reach_,
                                        [&](int k, float v) { return shapes_[static_cast<std::size_t>(k)].p < v; });
    for (auto it = first; it != strong_.end() && shapes_[static_cast<std::size_t>(*it)].p <= x + reach_; ++it) {
      const int k = *it;
      const Shape& sh = shapes_[static_cast<std::size_t>(k)];
      if (k == a || k == b || k == c || !(sh.w > 0.0f) || std::fabs(x - sh.p) > sh.reach) continue;
      const double u = (x - sh.p) / sh.w;
      const double taper = std::clamp((std::fabs(u) - 3.0) / 2.0, 0.0, 1.0);
      if (taper > 0) sum += taper * (sh.g * std::exp(-2.7725887 * u * u) + sh.l / (1.0 + 4.0 * u * u));
    }
    return sum;
  }

  // Highest first, each on the counts less the shapes of the higher ones:
  // a weak peak on a strong one's tail takes no tail for its own.
  void fit(CView xw, CView yw, int N, int n_peaks, float floor_sigma) {
    const Detection_Tables& T = Detection_Work;
    const float k_sigma = Detection_Settings.peak_threshold;
    std::vector<int> by_height;
    for (int k = 0; k < n_peaks; ++k)
      if (T.background_known(T.peak_background[k]) && raw_height(T, k) > 30.0f * std::max(T.peak_sigma[k], floor_sigma))
        by_height.push_back(k);
    std::stable_sort(by_height.begin(), by_height.end(),
                     [&](int a, int b) { return raw_height(T, a) > raw_height(T, b); });
    for (int k : by_height) {
      const float pk = T.peak_x[k], w0 = Own_Width(pk);
      if (!(w0 > 0.0f)) continue;
      // Only a top that stands alone: the shape of one of a close group
      // takes in its neighbours' flanks, and subtracted leaves holes and
      // bumps.
      auto groups = [&](int q) {
        return raw_height(T, q) > 0.1f * raw_height(T, k) && raw_height(T, q) > k_sigma * T.peak_sigma[q];
      };
      bool grouped = false;
      for (int q = k - 1; q >= 0 && !grouped && pk - T.peak_x[q] < 3.0f * w0; --q) grouped = groups(q);
      for (int q = k + 1; q < n_peaks && !grouped && T.peak_x[q] - pk < 3.0f * w0; ++q) grouped = groups(q);
      if (grouped) continue;
      fit_one(xw, yw, N, k, w0, floor_sigma);
    }
  }

  // Into the detection's tables, in order of position.
  void publish() const {
    Detection_Tables& T = Detection_Work;
    T.shapes.clear();
    T.shape_reach = reach_;
    for (int k : strong_) {
      const Shape& sh = shapes_[static_cast<std::size_t>(k)];
      T.shapes.push_back({sh.p, sh.w, sh.g, sh.l});
    }
  }

 private:
  // The width too, among 0.75 to 1.2 times the measured one (in steps of
  // 0.05, then of 0.01 about the best), by the least weighted sum of
  // squares: the half-height width of a narrow top over a few points comes
  // out wide, and a Lorentzian fraction fitted at too wide a width comes
  // out near 0, its tail lost. The points are weighted as counting noise
  // grows with the counts: the flanks, where the tail starts, count as
  // much as the top.
  void fit_one(CView xw, CView yw, int N, int k, float w0, float floor_sigma) {
    const Detection_Tables& T = Detection_Work;
    const float pk = T.peak_x[k];
    const double bk = std::max(double(T.peak_background[k]), 1.0e-30);
    const double sk = std::max(double(T.peak_sigma[k]), double(floor_sigma));
    std::vector<double> px, pv, pd;
    for (const float* q = std::lower_bound(xw.data(), xw.data() + N, pk - 1.5f * w0);
         q < xw.data() + N && *q <= pk + 1.5f * w0; ++q) {
      const double y = yw(static_cast<int>(q - xw.data()) + 1);
      px.push_back(*q - pk);
      pv.push_back(y - Current_Background.at(*q) - at(*q, k, -1, -1));
      pd.push_back(sk * std::sqrt(std::max(1.0, y / bk)));
    }
    if (px.size() < 5) return;
    double best = -1, best_g = 0, best_l = 0;
    float best_w = w0;
    auto try_width = [&](float wk) {
      Small_Fit fit(2);
      for (std::size_t q = 0; q < px.size(); ++q) {
        const double u = px[q] / wk, d = pd[q];
        const double f[2] = {std::exp(-2.7725887 * u * u) / d, 1.0 / (1.0 + 4.0 * u * u) / d};
        fit.add(f, pv[q] / d);
      }
      double x[2] = {};
      if (!fit.solve(x)) return;
      const double sum = fit.squares(x);
      if (best < 0 || sum < best) {
        best = sum;
        best_g = x[0];
        best_l = x[1];
        best_w = wk;
      }
    };
    for (int step = 0; step <= 9; ++step) try_width(w0 * (0.75f + 0.05f * static_cast<float>(step)));
    const float coarse = best_w;
    for (int step = -4; step <= 4; ++step)
      if (step != 0) try_width(coarse + w0 * 0.01f * static_cast<float>(step));
    if (best < 0) return;
    Shape& sh = shapes_[static_cast<std::size_t>(k)];
    sh = {pk, best_w, static_cast<float>(std::max(best_g, 0.0)), static_cast<float>(std::max(best_l, 0.0)),
          25.0f * best_w};
    strong_.insert(std::lower_bound(strong_.begin(), strong_.end(), k), k);  // the tops are in order of position
    reach_ = std::max(reach_, sh.reach);
  }

  std::vector<Shape> shapes_;  // per peak
  std::vector<int> strong_;    // the fitted ones, in order of position
  float reach_ = 0.0f;         // none reaches beyond it
};

// The least-squares amplitude of the template, with a straight line under
// it, over the points within 2 FWHM: the height of the top measured over
// its width, whose noise is that of a point divided by the root of about
// the points in a FWHM. A top that stands alone is measured on the counts
// themselves, the line taking the background there: the background line,
// a spline through noisy points, can bend between two close ones by more
// than a weak peak stands. A top with a higher one between 0.5 and 2 FWHM
// away, whose core lies inside those points (a shoulder), is measured above
// the background line with that neighbour's Gaussian and Lorentzian beside
// its own template (the neighbour's mixing free), the line taking up what
// the background line misses there, and counts only above 3 % of the
// neighbour too: what the neighbour's shape leaves unexplained is no peak.
// The amplitude comes with the factor of its variance: its deviation is a
// point's deviation times the root of the factor (the first diagonal
// element of the inverse normal matrix), large when the template trades
// with its neighbours' shapes.
struct Height_Measure {
  float h = 0, factor = 0;
  double squares = -1;  // the sum of squares the fit leaves, -1 without a fit
  int neighbour = -1;   // the higher top it is a shoulder of, or -1
};

class Height_Meter {
 public:
  Height_Meter(CView xw, CView yw, int N, int n_peaks, const Strong_Shapes& shapes)
      : xw_(xw), yw_(yw), N_(N), n_peaks_(n_peaks), shapes_(shapes) {}

  Height_Measure measure(int i) {
    const Detection_Tables& T = Detection_Work;
    const float p = T.peak_x[i], w = Local_Width(p);
    // The higher tops near it, in order of distance: the nearest within 2
    // FWHM makes it a shoulder, and another within 3 FWHM is modelled
    // beside it too; a top alone stops its points a FWHM short of a peak
    // twice as high within 3 FWHM, whose core the template and line would
    // otherwise take in.
    Span span{-1, -1, p - 2.0f * w, p + 2.0f * w};
    higher_.clear();
    auto consider = [&](int k) {
      if (!T.background_known(T.peak_background[k]) || !(raw_height(T, k) > raw_height(T, i))) return;
      const float d = std::fabs(T.peak_x[k] - p);
      if (d > 0.5f * w) higher_.emplace_back(d, k);
    };
    for (int k = i - 1; k >= 0 && p - T.peak_x[k] < 3.0f * w; --k) consider(k);
    for (int k = i + 1; k < n_peaks_ && T.peak_x[k] - p < 3.0f * w; ++k) consider(k);
    std::sort(higher_.begin(), higher_.end());
    if (!higher_.empty() && higher_[0].first < 2.0f * w) {
      span.nk = higher_[0].second;
      if (higher_.size() > 1) span.nk2 = higher_[1].second;
    } else {
      for (const auto& [d, k] : higher_) {
        // Only a peak that stands well above this top and the noise: the
        // noise's own tops beside a weak one cut nothing.
        if (!(raw_height(T, k) > 2.0f * raw_height(T, i) && raw_height(T, k) > 5.0f * T.peak_sigma[k])) continue;
        const float edge = Own_Width(T.peak_x[k]);
        if (T.peak_x[k] > p) span.hi_x = std::min(span.hi_x, T.peak_x[k] - edge);
        else span.lo_x = std::max(span.lo_x, T.peak_x[k] + edge);
      }
    }
    Height_Measure r = span.nk < 0 ? amplitude(i, w, span, 0.0f) : shoulder(i, w, span);
    r.neighbour = span.nk;
    return r;
  }

 private:
  // The points a measure runs over and the higher tops modelled beside it.
  struct Span {
    int nk, nk2;
    float lo_x, hi_x;
  };

  // The template's amplitude beside the neighbours' shapes, the nearest of
  // width wk, on the counts less the shapes of the strong tops other than
  // these.
  Height_Measure amplitude(int i, float w, const Span& span, float wk) const {
    const Detection_Tables& T = Detection_Work;
    const float p = T.peak_x[i];
    const int nk = span.nk, nk2 = span.nk2;
    const int nf = nk < 0 ? 3 : nk2 < 0 ? 5 : 7;
    const float wk2 = nk2 >= 0 ? Own_Width(T.peak_x[nk2]) : 0.0f;
    Small_Fit fit(nf);
    if (w > 0.0f && N_ > 0) {
      const float* first = std::lower_bound(xw_.data(), xw_.data() + N_, span.lo_x);
      for (const float* q = first; q < xw_.data() + N_ && *q <= span.hi_x; ++q) {
        const int j = static_cast<int>(q - xw_.data()) + 1;
        double f[7] = {unit_peak(xw_(j) - p, w), 1.0, (xw_(j) - p) / w, 0.0, 0.0, 0.0, 0.0};
        if (nk >= 0) {
          const double u = (xw_(j) - T.peak_x[nk]) / wk;
          f[3] = std::exp(-2.7725887 * u * u);
          f[4] = 1.0 / (1.0 + 4.0 * u * u);
        }
        if (nk2 >= 0) {
          const double u = (xw_(j) - T.peak_x[nk2]) / wk2;
          f[5] = std::exp(-2.7725887 * u * u);
          f[6] = 1.0 / (1.0 + 4.0 * u * u);
        }
        double v = nk >= 0 ? yw_(j) - Current_Background.at(xw_(j)) : yw_(j);
        v -= shapes_.at(xw_(j), i, nk, nk2);
        fit.add(f, v);
      }
    }
    Height_Measure r{raw_height(T, i), 0.0f};
    if (fit.used() < nf + 3) return r;
    double x[7] = {}, factor = 0;
    if (!fit.solve(x, 0, &factor)) return r;
    r.h = static_cast<float>(x[0]);
    r.factor = static_cast<float>(factor);
    r.squares = fit.squares(x);
    return r;
  }

  // The neighbour's width is its own when it was measured, else the local
  // one (the median of the nearest: a peak 40 % narrower than its
  // neighbours leaves a flank the template takes for a shoulder), known to
  // a tenth or so (a near-Lorentzian neighbour a tenth narrower than it
  // leaves a tail the template takes for a shoulder): a shoulder is what
  // stands beside the neighbour whichever of those widths it has, the least
  // of the three, among the widths the counts allow. A width that leaves
  // nine variances of the neighbour's top more in the sum of squares than
  // the best does not fit the neighbour, and its template only fills the
  // misfit: beside a peak 13 times higher 1.7 FWHM away, a width 6 % narrow
  // of its own read a clear shoulder as -540 counts.
  Height_Measure shoulder(int i, float w, const Span& span) const {
    const Detection_Tables& T = Detection_Work;
    const int nk = span.nk;
    const float wk = Own_Width(T.peak_x[nk]);
    const Height_Measure m[3] = {amplitude(i, w, span, wk), amplitude(i, w, span, 0.9f * wk),
                                 amplitude(i, w, span, 1.1f * wk)};
    double best = -1;
    for (const Height_Measure& o : m)
      if (o.squares >= 0 && (best < 0 || o.squares < best)) best = o.squares;
    const double top_variance = double(T.peak_sigma[nk]) * T.peak_sigma[nk] *
                                std::max(1.0, double(T.peak_y[nk]) / std::max(double(T.peak_background[nk]), 1.0e-30));
    Height_Measure least = m[0];
    bool any = false;
    for (const Height_Measure& o : m) {
      if (best >= 0 && (o.squares < 0 || o.squares > best + 9.0 * top_variance)) continue;
      if (!any || o.h < least.h) least = o;
      any = true;
    }
    return least;
  }

  CView xw_, yw_;
  int N_, n_peaks_;
  const Strong_Shapes& shapes_;
  std::vector<std::pair<float, int>> higher_;
};

}  // namespace

void Keep_Peaks_Above_Background(CView xw, CView yw, int N, int& n_peaks) {
  Detection_Tables& T = Detection_Work;
  Current_Background.make();
  const float k_sigma = Detection_Settings.peak_threshold;
  // A noise-free pattern has no noise to judge by: the floor keeps out only
  // what rounding leaves.
  float y_lo = 0, y_hi = 0;
  if (N > 0) {
    const auto [a, b] = std::minmax_element(yw.data(), yw.data() + N);
    y_lo = *a;
    y_hi = *b;
  }
  const float floor_sigma = 1.0e-5f * (y_hi - y_lo);
  Strong_Shapes shapes(n_peaks);
  shapes.fit(xw, yw, N, n_peaks, floor_sigma);
  shapes.publish();

  // Every height first: the neighbours are read as they were found.
  Height_Meter meter(xw, yw, N, n_peaks, shapes);
  std::vector<float> heights(static_cast<std::size_t>(n_peaks), 0.0f);
  std::vector<float> spread(static_cast<std::size_t>(n_peaks), 0.0f);
  std::vector<int> neighbour(static_cast<std::size_t>(n_peaks), -1);
  for (int i = 0; i < n_peaks; ++i) {
    if (!T.background_known(T.peak_background[i])) continue;
    const Height_Measure r = meter.measure(i);
    heights[static_cast<std::size_t>(i)] = r.h;
    spread[static_cast<std::size_t>(i)] = std::sqrt(r.factor);
    neighbour[static_cast<std::size_t>(i)] = r.neighbour;
  }
  std::vector<char> keep(static_cast<std::size_t>(n_peaks), 0);
  for (int i = 0; i < n_peaks; ++i) {
    if (!T.background_known(T.peak_background[i])) continue;
    const float sigma = std::max(T.peak_sigma[i], floor_sigma);
    // A shoulder never more than what it stands over the background and
    // the tails of the strong tops: a template beside a neighbour's can
    // take up that neighbour's flank where the counts have no top, and
    // between two strong peaks their tails' sum with a noise top beside it
    // made a shoulder of 3.5 deviations where they leave 0.5. A top alone
    // keeps its measure (taken on the counts less those tails): the
    // smoothed counts at a narrow top stand well below it.
    const int nk = neighbour[static_cast<std::size_t>(i)];
    const float measured = heights[static_cast<std::size_t>(i)];
    const float over_tails = raw_height(T, i) - static_cast<float>(shapes.at(T.peak_x[i], i, -1, -1));
    const float height = nk >= 0 ? std::min(measured, over_tails) : measured;
    heights[static_cast<std::size_t>(i)] = height;
    const float floor = nk >= 0 ? 0.03f * raw_height(T, nk) : 0.0f;
    // A shoulder's template trades with its neighbours' shapes: it counts
    // only when its amplitude also stands four of its own deviations out.
    const float own = sigma * spread[static_cast<std::size_t>(i)];  // the amplitude's own deviation
    const bool significant = nk < 0 || height > 4.0f * own;
    // A top alone may also stand out as a whole: a broad peak spread over
    // many points, each a couple of deviations high, has an amplitude many
    // of its own deviations out (that deviation is a point's over about the
    // root of the points under the template). At the 5 to 10 points a FWHM
    // of a laboratory pattern, threshold deviations of a point are about 1.5
    // to 2 times as many of the amplitude's; 2.5 times as many keep the noise
    // and the weak peaks of such patterns out and take a peak of 40 points a
    // FWHM from 2 deviations of a point.
    const bool as_a_whole = nk < 0 && own > 0.0f && height > 2.5f * k_sigma * own;
    keep[static_cast<std::size_t>(i)] =
        (height > k_sigma * sigma || as_a_whole) && height > floor && height > 0.0f && significant;
  }
  for (int i = 0; i < n_peaks; ++i) T.peak_height[i] = heights[static_cast<std::size_t>(i)];
  keep_peaks_where(n_peaks, [&](int i) { return keep[static_cast<std::size_t>(i)] != 0; });
}

void Merge_Close_Peaks(int& n_peaks) {
  const Detection_Tables& T = Detection_Work;
  std::vector<int> order(static_cast<std::size_t>(n_peaks));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return T.peak_height[a] > T.peak_height[b]; });
  std::vector<char> keep(static_cast<std::size_t>(n_peaks), 0);
  // The kept tops by position, with their widths: a top is compared with
  // the two nearest on each side only, so that a pattern of many tops
  // merges in n log n.
  std::map<float, float> kept;
  for (int i : order) {
    const float p = T.peak_x[i], w = Local_Width(p);
    bool near = false;
    auto it = kept.lower_bound(p);
    auto close = [&](std::map<float, float>::const_iterator k) {
      return std::fabs(k->first - p) < 0.5f * std::max(w, k->second);
    };
    auto up = it;
    for (int s = 0; s < 2 && up != kept.end() && !near; ++s, ++up) near = close(up);
    auto down = it;
    for (int s = 0; s < 2 && down != kept.begin() && !near; ++s) near = close(--down);
    if (near) continue;
    kept.emplace(p, w);
    keep[static_cast<std::size_t>(i)] = 1;
  }
  keep_peaks_where(n_peaks, [&](int i) { return keep[static_cast<std::size_t>(i)] != 0; });
}

void Remove_Kalpha2_Peaks(int& n_peaks) {
  const int type = Detection_Settings.peak_type;
  if (type == 1 || n_peaks < 2) return;
  const float r = type == 2 ? 1.0025f : type == 3 ? 1.006f : type == 4 ? 1.0022f : 0.0f;
  Detection_Tables& T = Detection_Work;
  std::vector<char> drop(static_cast<std::size_t>(n_peaks), 0);
  // The companion is looked for among the following peaks whose sine
  // ratio is within reach, not only the next one: where lines lie close, a
  // K-alpha1 line can stand between a line and its K-alpha2.
  for (int i = 0; i + 1 < n_peaks; ++i) {
    for (int j = i + 1; j < n_peaks; ++j) {
      const float ratio = math::Sin_Degrees(T.peak_x[j] / 2.0f) / math::Sin_Degrees(T.peak_x[i] / 2.0f);
      if (!(ratio < r + 0.005f)) break;
      const float net = (T.peak_y[j] - T.peak_background[j]) / (T.peak_y[i] - T.peak_background[i]);
      if (std::fabs(ratio - r) < 0.005f && std::fabs(net - 0.5f) < 0.2f) {
        drop[j] = 1;
        break;
      }
    }
  }
  keep_peaks_where(n_peaks, [&](int i) { return !drop[static_cast<std::size_t>(i)]; });
}

}  // namespace qv::peak_detection
