#include "plotter/peak_fitting/model_growth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/peaks/cw_peak_shapes.h"
#include "plotter/peak_detection/counting_noise.h"

namespace qv::peak_fitting {

namespace {

// A pseudo-Voigt of unit height, mixing 0.5 and FWHM w at the offset d.
double unit_peak(double d, double w) {
  const double u = d / w;
  return 0.5 * std::exp(-2.7725887 * u * u) + 0.5 / (1.0 + 4.0 * u * u);
}

// Whether x lies inside a fitted peak's core: within 2 of its FWHM.
bool in_a_core(const std::vector<Growth_Peak>& peaks, double x) {
  for (const Growth_Peak& p : peaks)
    if (p.fwhm > 0 && std::fabs(x - p.position) < 2.0 * p.fwhm) return true;
  return false;
}

// The window point nearest x, 0-based.
std::size_t nearest_point(const Fit_Points_Type& FP, float x) {
  const auto it = std::lower_bound(FP.Fit_X.begin(), FP.Fit_X.end(), x);
  std::size_t j = static_cast<std::size_t>(it - FP.Fit_X.begin());
  if (j >= FP.Fit_X.size()) return FP.Fit_X.size() - 1;
  if (j > 0 && x - FP.Fit_X[j - 1] < FP.Fit_X[j] - x) --j;
  return j;
}

// The window point outside every core nearest x within `reach` of it, or
// none (-1).
long free_point_near(const Fit_Points_Type& FP, const std::vector<Growth_Peak>& peaks, float x, float reach) {
  const std::size_t j0 = nearest_point(FP, x);
  long best = -1;
  float best_d = 0;
  for (long dj = 0;; ++dj) {
    bool inside = false;
    for (long j : {static_cast<long>(j0) - dj, static_cast<long>(j0) + dj}) {
      if (j < 0 || j >= FP.m) continue;
      const float d = std::fabs(FP.Fit_X[static_cast<std::size_t>(j)] - x);
      if (d > reach) continue;
      inside = true;
      if (in_a_core(peaks, FP.Fit_X[static_cast<std::size_t>(j)])) continue;
      if (best < 0 || d < best_d) {
        best = j;
        best_d = d;
      }
    }
    if (!inside || best >= 0) break;
  }
  return best;
}

// The window point within `reach` of x outside every core nearest x, or,
// when none is, the lowest one there.
std::size_t knot_point(const Fit_Points_Type& FP, const std::vector<Growth_Peak>& peaks, float x, float reach) {
  const long at = free_point_near(FP, peaks, x, reach);
  if (at >= 0) return static_cast<std::size_t>(at);
  std::size_t best = nearest_point(FP, x);
  for (auto it = std::lower_bound(FP.Fit_X.begin(), FP.Fit_X.end(), x - reach);
       it != FP.Fit_X.end() && *it <= x + reach; ++it) {
    const auto j = static_cast<std::size_t>(it - FP.Fit_X.begin());
    if (FP.Fit_Y[j] < FP.Fit_Y[best]) best = j;
  }
  return best;
}

// The (upper) median FWHM of the five peaks nearest x among those `keep`
// takes, 0 when it takes none.
template <class Keep>
float median_width_near(const std::vector<Growth_Peak>& peaks, float x, Keep keep) {
  std::vector<std::pair<float, float>> by_distance;  // distance, FWHM
  for (const Growth_Peak& p : peaks)
    if (keep(p)) by_distance.emplace_back(std::fabs(p.position - x), p.fwhm);
  if (by_distance.empty()) return 0;
  const std::size_t n = std::min<std::size_t>(5, by_distance.size());
  std::partial_sort(by_distance.begin(), by_distance.begin() + static_cast<std::ptrdiff_t>(n), by_distance.end());
  std::vector<float> w;
  for (std::size_t k = 0; k < n; ++k) w.push_back(by_distance[k].second);
  return peak_detection::Upper_Median(w);
}

// The fitted pseudo-Voigt of a peak at x (the fitter's shape, of unit area).
float peak_at(const Growth_Peak& p, float x) {
  float d_pos = 0, d_fwhm = 0, d_eta = 0, pv = 0;
  peaks::PV_Value_Derivs(x, p.position, std::clamp(p.eta, 0.0f, 1.0f), p.fwhm, d_pos, d_fwhm, d_eta, pv);
  return p.area * pv;
}

// Whether the sum of two fitted peaks has a dip between their positions
// (two tops to the eye), looked for on a grid of a hundredth of the gap.
bool dip_between(const Growth_Peak& a, const Growth_Peak& b) {
  auto sum = [&](float x) { return peak_at(a, x) + peak_at(b, x); };
  const float ends = std::min(sum(a.position), sum(b.position));
  for (int i = 1; i < 100; ++i)
    if (sum(a.position + (b.position - a.position) * static_cast<float>(i) / 100.0f) < ends) return true;
  return false;
}

}  // namespace

float Peak_Height(const Growth_Peak& p) {
  if (!(p.fwhm > 0)) return 0;
  const float eta = std::clamp(p.eta, 0.0f, 1.0f);
  return p.area / (p.fwhm * (eta * 1.5707963f + (1 - eta) * 1.0644670f));
}

namespace {

// Whether a peak's top stands `deviations` of the noise at it (the window's
// deviation at the nearest point).
bool stands_out(const Growth_Peak& p, const Fit_Points_Type& FP, float deviations) {
  return Peak_Height(p) >= deviations * FP.Fit_Sigma[nearest_point(FP, p.position)];
}

// Whether a peak is narrower than the spacing of the window's points either
// side of its position: one or two points' noise make such a peak, and no
// line's shape is told by fewer points than that.
bool narrower_than_points(const Growth_Peak& p, const Fit_Points_Type& FP) {
  const auto it = std::lower_bound(FP.Fit_X.begin(), FP.Fit_X.end(), p.position);
  return it != FP.Fit_X.end() && it != FP.Fit_X.begin() && p.fwhm < *it - *(it - 1);
}

}  // namespace

std::vector<int> Peaks_Not_Shown(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP) {
  std::vector<int> out;
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    const Growth_Peak& p = peaks[k];
    bool shown = p.area > 0 && p.fwhm > 0;
    if (shown && FP.m > 0)
      shown = stands_out(p, FP, 3) && !narrower_than_points(p, FP);
    if (!shown) out.push_back(static_cast<int>(k));
  }
  return out;
}

float Width_Near(const std::vector<Growth_Peak>& peaks, float x) {
  const float w = median_width_near(peaks, x, [](const Growth_Peak& p) { return p.fwhm > 0 && p.area > 10 * p.area_sigma; });
  return w > 0 ? w : median_width_near(peaks, x, [](const Growth_Peak& p) { return p.fwhm > 0; });
}

Residual_Measure Measure_Residual(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP) {
  const auto m = static_cast<std::size_t>(std::max(FP.m, 0));
  Residual_Measure r{std::vector<double>(m, 0.0), std::vector<double>(m, 0.0), std::vector<double>(m, 0.0)};
  std::vector<float> width(m);
  for (std::size_t k = 0; k < m; ++k) width[k] = Width_Near(peaks, FP.Fit_X[k]);
  // The shape's value between two points of one FWHM is the same from
  // either (their offsets differ in sign only): each point keeps those it
  // works out for the points after it (up to a bound), and a later point of
  // the same FWHM takes them from there. A point's are let go once no later
  // point can reach back to it.
  constexpr std::size_t most_ahead = 2048;
  std::vector<std::vector<double>> ahead(m);  // ahead[j][q]: the value between j and j + 1 + q
  std::size_t longest = 0, released = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const float x0 = FP.Fit_X[k];
    const float w = width[k];
    if (!(w > 0)) continue;
    const auto first = std::lower_bound(FP.Fit_X.begin(), FP.Fit_X.end(), x0 - 2 * w);
    double s_tr = 0, s_tt = 0;
    std::vector<double>& kept = ahead[k];
    for (auto it = first; it != FP.Fit_X.end() && *it <= x0 + 2 * w; ++it) {
      const auto j = static_cast<std::size_t>(it - FP.Fit_X.begin());
      double t;
      if (j < k && width[j] == w && k - j - 1 < ahead[j].size()) {
        t = ahead[j][k - j - 1];
      } else {
        t = unit_peak(*it - x0, w);
        if (j > k && j - k - 1 == kept.size() && kept.size() < most_ahead) kept.push_back(t);
      }
      s_tr += t * (double(FP.Fit_Y[j]) - FP.Fit_Ycalc[j]) * FP.w[j];
      s_tt += t * t * FP.w[j];
    }
    longest = std::max(longest, kept.size());
    for (; released + longest + 1 < k; ++released) std::vector<double>().swap(ahead[released]);
    if (!(s_tt > 0)) continue;
    r.z[k] = s_tr / std::sqrt(s_tt);
    r.amp[k] = s_tr / s_tt;
    r.width[k] = w;
  }
  return r;
}

namespace {

// The points where the significance is at least `least`, of a positive
// amplitude and at a local maximum, the most significant first.
std::vector<std::size_t> residual_tops(const Residual_Measure& r, double least) {
  std::vector<std::size_t> found;
  const std::vector<double>& z = r.z;
  for (std::size_t k = 0; k < z.size(); ++k) {
    if (!(z[k] >= least) || !(r.amp[k] > 0)) continue;
    if ((k > 0 && z[k - 1] > z[k]) || (k + 1 < z.size() && z[k + 1] > z[k])) continue;
    found.push_back(k);
  }
  std::stable_sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) { return z[a] > z[b]; });
  return found;
}

// Whether x lies within 0.3 of its FWHM w (or of a fitted peak's, the
// larger) of a fitted peak, or within w of a place in `avoid`.
bool at_a_peak_or_avoided(const std::vector<Growth_Peak>& peaks, const std::vector<float>& avoid, float x, float w) {
  for (float a : avoid)
    if (std::fabs(a - x) < w) return true;
  for (const Growth_Peak& p : peaks)
    if (std::fabs(p.position - x) < 0.3f * std::max(w, p.fwhm)) return true;
  return false;
}

}  // namespace

std::vector<Model_Addition> Peaks_In_Residual(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP,
                                              const Residual_Measure& r, int most, const std::vector<float>& avoid) {
  std::vector<Model_Addition> out;
  if (FP.m < 5 || most < 1) return out;
  for (std::size_t k : residual_tops(r, 5.0)) {
    if (static_cast<int>(out.size()) >= most) break;
    const float x = FP.Fit_X[k], w = static_cast<float>(r.width[k]);
    bool taken = at_a_peak_or_avoided(peaks, avoid, x, w);
    for (const Model_Addition& a : out) taken = taken || std::fabs(a.x - x) < 1.5f * std::max(w, a.fwhm);
    if (taken) continue;
    out.push_back({x, static_cast<float>(r.amp[k]), w});
  }
  std::sort(out.begin(), out.end(), [](const Model_Addition& a, const Model_Addition& b) { return a.x < b.x; });
  return out;
}

std::vector<Model_Addition> Shoulders_In_Residual(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP,
                                                  const Residual_Measure& r, const std::vector<float>& avoid) {
  std::vector<Model_Addition> out;
  if (FP.m < 5) return out;
  for (std::size_t k : residual_tops(r, 3.0)) {
    const float x = FP.Fit_X[k], w = static_cast<float>(r.width[k]);
    if (at_a_peak_or_avoided(peaks, avoid, x, w)) continue;
    bool beside = false;
    for (const Growth_Peak& p : peaks)
      beside = beside || (p.fwhm > 0 && p.area > 10 * p.area_sigma && std::fabs(p.position - x) < 1.5f * p.fwhm);
    if (beside) out.push_back({x, static_cast<float>(r.amp[k]), w});
  }
  return out;
}

std::vector<int> Peaks_Too_Broad(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP,
                                 const std::vector<float>& tried) {
  auto shown = [](const Growth_Peak& p) { return p.fwhm > 0 && p.area > 5 * p.area_sigma; };
  // A broad peak fitted over two lines shares its area with theirs, and the
  // fit ties it loosely: its top standing out of the noise shows it too.
  auto standing = [&](const Growth_Peak& p) { return p.fwhm > 0 && p.area > 0 && FP.m > 0 && stands_out(p, FP, 5); };
  std::vector<std::pair<float, int>> found;  // FWHM against its neighbours', index
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    const Growth_Peak& p = peaks[k];
    if (!shown(p) && !standing(p)) continue;
    const float near = median_width_near(peaks, p.position, [&](const Growth_Peak& q) { return &q != &p && shown(q); });
    if (!(near > 0) || !(p.fwhm > 2 * near)) continue;
    bool seen = false;
    for (float t : tried) seen = seen || std::fabs(t - p.position) < near;
    if (!seen) found.emplace_back(p.fwhm / near, static_cast<int>(k));
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

std::vector<int> Peaks_Unresolved(const std::vector<Growth_Peak>& peaks, const std::vector<float>& tried) {
  std::vector<std::pair<float, int>> found;  // separation against the FWHM near, first index
  for (std::size_t k = 0; k + 1 < peaks.size(); ++k) {
    const Growth_Peak &a = peaks[k], &b = peaks[k + 1];
    if (!(a.area > 0) || !(b.area > 0) || !(a.fwhm > 0) || !(b.fwhm > 0)) continue;
    if (dip_between(a, b)) continue;
    const float mid = 0.5f * (a.position + b.position);
    const float near = Width_Near(peaks, mid);
    if (!(near > 0)) continue;
    const float gap = std::fabs(b.position - a.position);
    bool seen = false;
    for (float t : tried) seen = seen || std::fabs(t - mid) < near;
    if (!seen) found.emplace_back(gap / near, static_cast<int>(k));
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

std::vector<Model_Addition> Background_In_Residual(const std::vector<float>& knots,
                                                   const std::vector<Growth_Peak>& peaks,
                                                   const Fit_Points_Type& FP) {
  std::vector<Model_Addition> out;
  if (FP.m < 5 || knots.size() < 2) return out;
  // A point the stretch calls for lowers the weighted sum of squares by
  // the square of the hat's significance: worth a parameter when that
  // passes ln m (the information criterion the growth keeps its steps by).
  const double zmin = std::sqrt(std::log(double(FP.m)));
  struct Hat {
    float mid, half;
  };
  for (std::size_t s = 0; s + 1 < knots.size(); ++s) {
    const float xa = knots[s], xb = knots[s + 1];
    const float w = Width_Near(peaks, 0.5f * (xa + xb));
    if (!(xb > xa) || (w > 0 && xb - xa < 8 * w)) continue;
    // The hat over the stretch and those over the middles of its halves:
    // a bend near one end shows in the half's.
    const Hat hats[3] = {{0.5f * (xa + xb), 0.5f * (xb - xa)},
                         {xa + 0.25f * (xb - xa), 0.25f * (xb - xa)},
                         {xa + 0.75f * (xb - xa), 0.25f * (xb - xa)}};
    double best_z = 0, best_b = 0;
    Hat best{0, 0};
    for (const Hat& hat : hats) {
      double s_hr = 0, s_hh = 0;
      int used = 0;
      for (std::size_t j = nearest_point(FP, hat.mid - hat.half);
           j < static_cast<std::size_t>(FP.m) && FP.Fit_X[j] < hat.mid + hat.half; ++j) {
        const float x = FP.Fit_X[j];
        if (x <= hat.mid - hat.half || in_a_core(peaks, x)) continue;
        const double h = 1.0 - std::fabs(x - hat.mid) / hat.half;
        s_hr += h * (double(FP.Fit_Y[j]) - FP.Fit_Ycalc[j]) * FP.w[j];
        s_hh += h * h * FP.w[j];
        ++used;
      }
      if (used < 10 || !(s_hh > 0)) continue;
      const double z = std::fabs(s_hr) / std::sqrt(s_hh);
      if (z > best_z) best_z = z, best_b = s_hr / s_hh, best = hat;
    }
    if (!(best_z >= zmin)) continue;
    const std::size_t j = knot_point(FP, peaks, best.mid, 0.5f * best.half);
    const float x = FP.Fit_X[j];
    const double h = std::max(0.0, 1.0 - std::fabs(x - best.mid) / best.half);
    out.push_back({x, static_cast<float>(FP.Fit_Background[j] + best_b * h), 0.0f});
  }
  return out;
}

std::vector<Model_Addition> Background_For_Gaps(const std::vector<float>& knot_x, const std::vector<float>& knot_y,
                                                const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP,
                                                float gap) {
  std::vector<Model_Addition> out;
  if (FP.m < 5 || knot_x.size() < 2 || !(gap > 0)) return out;
  for (std::size_t s = 0; s + 1 < knot_x.size(); ++s) {
    const float xa = knot_x[s], xb = knot_x[s + 1];
    if (!(xb - xa > gap)) continue;
    const int n = static_cast<int>(std::ceil((xb - xa) / gap)) - 1;
    const float spacing = (xb - xa) / static_cast<float>(n + 1);
    for (int k = 1; k <= n; ++k) {
      const float place = xa + spacing * static_cast<float>(k);
      const long at = free_point_near(FP, peaks, place, 0.25f * spacing);
      const std::size_t j = at >= 0 ? static_cast<std::size_t>(at) : knot_point(FP, peaks, place, 0.25f * spacing);
      if (at < 0) {
        // Among the peaks only a valley takes a point: the lowest of the
        // counts over a FWHM either side, where the background shows.
        const float w = Width_Near(peaks, FP.Fit_X[j]);
        bool valley = w > 0;
        for (auto it = std::lower_bound(FP.Fit_X.begin(), FP.Fit_X.end(), FP.Fit_X[j] - w);
             valley && it != FP.Fit_X.end() && *it <= FP.Fit_X[j] + w; ++it)
          valley = FP.Fit_Y[static_cast<std::size_t>(it - FP.Fit_X.begin())] >= FP.Fit_Y[j];
        if (!valley) continue;
      }
      const float x = FP.Fit_X[j];
      const float f = (x - xa) / (xb - xa);
      out.push_back({x, knot_y[s] + f * (knot_y[s + 1] - knot_y[s]), 0.0f});
    }
  }
  return out;
}

double Weighted_Squares(const Fit_Points_Type& points, const std::vector<float>& ycalc) {
  double sum = 0;
  for (int i = 0; i < points.m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    sum += std::pow(double(points.Fit_Y[k]) - ycalc[k], 2) * points.w[k];
  }
  return sum;
}

}  // namespace qv::peak_fitting
