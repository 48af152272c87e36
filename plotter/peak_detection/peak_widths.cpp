#include "plotter/peak_detection/peak_widths.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/detection_support.h"

namespace qv::peak_detection {

namespace {

// The Lorentzian fraction of a strong top: the amplitudes of a Gaussian
// and a Lorentzian of one FWHM at p, with a straight line under them,
// fitted to the window points within 2.5 FWHM of the estimate w. The
// fraction hangs on the FWHM: a Gaussian 10 % too wide takes the tails of a
// mixing of 0.15 for its own, and the straight line the rest. `at_w` gets
// the fraction at the FWHM w; the one returned is that of the FWHM, from
// 0.7 to 1.4 times w, that leaves the least sum of squares. -1 (both) when
// the points do not tell it (too few points, or no positive amplitude).
float lorentzian_fraction(CView xw, CView yw, int N, float p, float w, float& at_w) {
  at_w = -1.0f;
  if (!(w > 0.0f) || N < 1) return -1.0f;
  const float* first = std::lower_bound(xw.data(), xw.data() + N, p - 2.5f * w);
  const float* last = first;
  while (last < xw.data() + N && *last <= p + 2.5f * w) ++last;
  if (last - first < 8) return -1.0f;
  double best_ssr = 0.0, best = -1.0;
  bool any = false;
  for (int k = 0; k <= 35; ++k) {
    const double width = k == 15 ? w : w * (0.7 + 0.02 * k);
    Small_Fit fit(4);
    for (const float* q = first; q < last; ++q) {
      const int j = static_cast<int>(q - xw.data()) + 1;
      const double u = (xw(j) - p) / width;
      const double f[4] = {std::exp(-2.7725887 * u * u), 1.0 / (1.0 + 4.0 * u * u), 1.0, (xw(j) - p) / w};
      fit.add(f, yw(j));
    }
    double x[4];
    if (!fit.solve(x)) continue;
    const double ssr = fit.squares(x), g = x[0], l = x[1];
    if (!(std::max(g, 0.0) + std::max(l, 0.0) > 0.0)) continue;
    if (k == 15) at_w = static_cast<float>(std::max(l, 0.0) / (std::max(g, 0.0) + std::max(l, 0.0)));
    if (!any || ssr < best_ssr) {
      any = true;
      best_ssr = ssr;
      best = std::max(l, 0.0) / (std::max(g, 0.0) + std::max(l, 0.0));
    }
  }
  return any ? static_cast<float>(best) : -1.0f;
}

}  // namespace

Half_Height half_height_crossings(CView xw, CView yw, int N, float p, float b) {
  Half_Height r;
  if (N < 3) return r;
  auto mean3 = [&](int j) {
    if (j <= 1 || j >= N) return yw(std::clamp(j, 1, N));
    return (yw(j - 1) + yw(j) + yw(j + 1)) / 3.0f;
  };
  const float* it = std::lower_bound(xw.data(), xw.data() + N, p);
  int i0 = std::clamp(static_cast<int>(it - xw.data()) + 1, 1, N);
  if (i0 > 1 && std::fabs(xw(i0 - 1) - p) < std::fabs(xw(i0) - p)) --i0;
  int top = i0;
  for (int j = std::max(1, i0 - 2); j <= std::min(N, i0 + 2); ++j)
    if (mean3(j) > mean3(top)) top = j;
  r.top = xw(top);
  r.h = mean3(top) - b;
  const float half = b + 0.5f * r.h;
  // No half width beyond four times the points of a segment (the square
  // root of the points): a top that does not come down to half its height
  // there is no peak to measure, and the walk stays short on a pattern of
  // a million points.
  const int most = std::max(64, static_cast<int>(4.0 * std::sqrt(static_cast<double>(N))));
  for (int j = top; j > 1 && top - j < most; --j)
    if (mean3(j - 1) < half) {
      const float y0 = mean3(j - 1), y1 = mean3(j);
      r.xl = xw(j - 1) + (xw(j) - xw(j - 1)) * (half - y0) / (y1 - y0);
      r.left = true;
      break;
    }
  for (int j = top; j < N && j - top < most; ++j)
    if (mean3(j + 1) < half) {
      const float y0 = mean3(j), y1 = mean3(j + 1);
      r.xr = xw(j) + (xw(j + 1) - xw(j)) * (y0 - half) / (y0 - y1);
      r.right = true;
      break;
    }
  return r;
}

void Measure_Peak_Widths(CView xw, CView yw, int N, int n_peaks) {
  Detection_Tables& T = Detection_Work;
  T.width_x.clear();
  T.width_w.clear();
  T.fallback_width = 0;
  if (N < 3) return;
  float best_height = 0.0f, best_width = 0.0f;
  for (int i = 0; i < n_peaks; ++i) {
    const float p = T.peak_x[static_cast<std::size_t>(i)], b = T.peak_background[static_cast<std::size_t>(i)];
    const float s = T.peak_sigma[static_cast<std::size_t>(i)];
    if (!T.background_known(b)) continue;
    const Half_Height c = half_height_crossings(xw, yw, N, p, b);
    const float h = c.h;
    if (!(h > 4.0f * s) || !(h > 0.0f)) continue;
    // A top whose half height reaches past a higher top stands on that
    // top's flank or tail: its width is not a peak's. The tops are in
    // order of position.
    bool on_flank = false;
    for (int k = i - 1; k >= 0 && !on_flank && c.left && T.peak_x[static_cast<std::size_t>(k)] > c.xl; --k)
      on_flank = T.peak_y[static_cast<std::size_t>(k)] > T.peak_y[static_cast<std::size_t>(i)];
    for (int k = i + 1; k < n_peaks && !on_flank && c.right && T.peak_x[static_cast<std::size_t>(k)] < c.xr; ++k)
      on_flank = T.peak_y[static_cast<std::size_t>(k)] > T.peak_y[static_cast<std::size_t>(i)];
    if (on_flank) continue;
    // Twice the narrower half: a neighbour the top does not resolve, or
    // its tail, widens only the side it stands on (a pair one FWHM apart,
    // about twice as wide at half height, gives 1.15 FWHM so).
    float w = 0.0f;
    if (c.left && c.right) w = 2.0f * std::min(c.top - c.xl, c.xr - c.top);
    else if (c.left) w = 2.0f * (c.top - c.xl);
    else if (c.right) w = 2.0f * (c.xr - c.top);
    if (!(w > 0.0f)) continue;
    if (h > 10.0f * s) {
      T.width_x.push_back(p);
      T.width_w.push_back(w);
    }
    if (h > best_height) {
      best_height = h;
      best_width = w;
    }
  }
  // Without a strong top, the width of the highest one there is; without
  // any, four steps.
  T.fallback_width = best_width > 0.0f ? best_width : 4.0f * (xw(N) - xw(1)) / static_cast<float>(N - 1);
}

float Own_Width(float x) {
  const Detection_Tables& T = Detection_Work;
  const float w = Local_Width(x);
  const auto it = std::lower_bound(T.width_x.begin(), T.width_x.end(), x - 0.25f * w);
  if (it != T.width_x.end() && *it <= x + 0.25f * w) return T.width_w[static_cast<std::size_t>(it - T.width_x.begin())];
  return w;
}

float Local_Width(float x) {
  const Detection_Tables& T = Detection_Work;
  const int m = static_cast<int>(T.width_x.size());
  if (m == 0) return T.fallback_width;
  // The 7 samples nearest to x (the samples are ascending).
  int hi = static_cast<int>(std::lower_bound(T.width_x.begin(), T.width_x.end(), x) - T.width_x.begin());
  int lo = hi - 1;
  std::vector<float> w;
  while (static_cast<int>(w.size()) < 7 && (lo >= 0 || hi < m)) {
    if (hi >= m || (lo >= 0 && x - T.width_x[lo] <= T.width_x[hi] - x)) w.push_back(T.width_w[lo--]);
    else w.push_back(T.width_w[hi++]);
  }
  return Upper_Median(w);
}

std::vector<Peak_Reach> Peak_Extents(CView xw, CView yw, int N, int n_peaks) {
  const Detection_Tables& T = Detection_Work;
  std::vector<Peak_Reach> out(static_cast<std::size_t>(std::max(n_peaks, 0)));
  if (N < 2 || n_peaks < 1) return out;
  // The Lorentzian fraction of each top 20 deviations high or more, at the
  // local FWHM and at the FWHM that fits it best, and the medians of those
  // for the others (0.5 when there is none).
  std::vector<float> eta(static_cast<std::size_t>(n_peaks), -1.0f), fitted(eta), strong, strong_fitted;
  for (int i = 0; i < n_peaks; ++i) {
    const float s = T.peak_sigma[static_cast<std::size_t>(i)], h = T.peak_height[static_cast<std::size_t>(i)];
    if (!(h > 20.0f * s)) continue;
    const float p = T.peak_x[static_cast<std::size_t>(i)];
    fitted[static_cast<std::size_t>(i)] = lorentzian_fraction(xw, yw, N, p, Local_Width(p), eta[static_cast<std::size_t>(i)]);
    if (eta[static_cast<std::size_t>(i)] >= 0.0f) strong.push_back(eta[static_cast<std::size_t>(i)]);
    if (fitted[static_cast<std::size_t>(i)] >= 0.0f) strong_fitted.push_back(fitted[static_cast<std::size_t>(i)]);
  }
  const float typical = strong.empty() ? 0.5f : Upper_Median(strong);
  const float typical_fitted = strong_fitted.empty() ? 0.5f : Upper_Median(strong_fitted);
  for (int i = 0; i < n_peaks; ++i) {
    const float p = T.peak_x[static_cast<std::size_t>(i)], w = Local_Width(p);
    const float s = T.peak_sigma[static_cast<std::size_t>(i)], h = T.peak_height[static_cast<std::size_t>(i)];
    const float e = eta[static_cast<std::size_t>(i)] >= 0.0f ? eta[static_cast<std::size_t>(i)] : typical;
    // A top a thousand deviations high or more has its core measured with
    // the mixing of its best FWHM: its tail still stands 3 deviations high
    // several FWHM out, where the mixing at the local FWHM, a little off,
    // reads 0.15 as none. The others keep the mixing at the local FWHM.
    const float ef = !(h >= 1000.0f * s)                    ? e
                     : fitted[static_cast<std::size_t>(i)] >= 0.0f ? fitted[static_cast<std::size_t>(i)]
                                                                   : typical_fitted;
    // The distance in FWHM at which a pseudo-Voigt of this height and
    // mixing falls to k deviations of the background's noise: its
    // Lorentzian part h e / (1 + 4 u^2) and its Gaussian part h (1 - e)
    // exp(-4 ln2 u^2) each to half of them, the larger distance.
    auto reach_at = [&](float k, float mixing) {
      if (!(s > 0.0f)) return 25.0f;
      const float l = 0.5f * std::sqrt(std::max(2.0f * h * mixing / (k * s) - 1.0f, 0.0f));
      const float g =
          std::sqrt(std::max(std::log(std::max(2.0f * h * (1.0f - mixing) / (k * s), 1.0f)), 0.0f) / 2.7725887f);
      return std::max(l, g);
    };
    // The reach is at least the core.
    const float core = w * std::clamp(reach_at(3.0f, ef), 2.25f, 8.0f);
    const float reach = std::max(w * std::clamp(reach_at(1.0f, e), 2.5f, 25.0f), core);
    out[static_cast<std::size_t>(i)] = {reach, reach, core, h, w, e};
  }
  return out;
}

// The sum of the peaks' modelled profiles at each window point (each
// pseudo-Voigt of their reach, Peak_Extents, out to 25 of its FWHM), and the
// points inside a peak's core.
void peaks_profile(const std::vector<float>& xw, const std::vector<Peak_Reach>& reach, int n_peaks,
                   std::vector<float>& model, std::vector<char>& cores) {
  model.assign(xw.size(), 0.0f);
  cores.assign(xw.size(), 0);
  for (int i = 0; i < n_peaks; ++i) {
    const float p = Detection_Work.peak_x[static_cast<std::size_t>(i)];
    const Peak_Reach& r = reach[static_cast<std::size_t>(i)];
    if (!(r.fwhm > 0.0f) || !(r.height > 0.0f)) continue;
    for (auto it = std::lower_bound(xw.begin(), xw.end(), p - 25.0f * r.fwhm);
         it != xw.end() && *it <= p + 25.0f * r.fwhm; ++it) {
      const auto j = static_cast<std::size_t>(it - xw.begin());
      const float u = (*it - p) / r.fwhm;
      model[j] += r.height * (r.eta / (1.0f + 4.0f * u * u) + (1.0f - r.eta) * std::exp(-2.7725887f * u * u));
      if (std::fabs(*it - p) <= r.core) cores[j] = 1;
    }
  }
}

}  // namespace qv::peak_detection
