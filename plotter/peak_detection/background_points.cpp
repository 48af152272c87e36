#include "plotter/peak_detection/background_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/peak_detection/detection_support.h"

namespace qv::peak_detection {

namespace {

// The options of one selection, each taken only when it covers the window,
// and what the segments read of them.
struct Segment_Inputs {
  CView xw, yw;
  int N = 0;
  const std::vector<char>* valleys = nullptr;
  const std::vector<int>* half_widths = nullptr;
  const std::vector<char>* excluded = nullptr;
  const std::vector<float>* variances = nullptr;
  const std::vector<float>* model = nullptr;  // with `cores`, or neither
  const std::vector<char>* cores = nullptr;

  Segment_Inputs(CView x, CView y, int n, const Background_Options& o) : xw(x), yw(y), N(n) {
    const auto covers = [&](const auto* v) { return v && v->size() >= static_cast<std::size_t>(N); };
    if (covers(o.valleys) && covers(o.half_widths)) {
      valleys = o.valleys;
      half_widths = o.half_widths;
    }
    if (covers(o.excluded)) excluded = o.excluded;
    if (covers(o.variances)) variances = o.variances;
    if (covers(o.peaks_model) && covers(o.cores)) {
      model = o.peaks_model;
      cores = o.cores;
    }
  }
  bool free_point(int i) const { return excluded == nullptr || (*excluded)[static_cast<std::size_t>(i - 1)] == 0; }
  float variance(int i) const {
    return variances ? std::max((*variances)[static_cast<std::size_t>(i - 1)], 0.0f) : 0.0f;
  }
};

// When a segment's derivative counts as flat: it spreads, over the three
// grid points of a window point, less than a fraction of the largest
// two-step change of the derivative, but never less than three times the
// change the counting noise gives at the point, nor more than six times
// it: on a pattern of weak peaks the largest change is the noise's own,
// and a fraction of it would refuse every point; beside a peak a thousand
// times the background, a fraction of its change takes in the flanks of
// every peak. The noise's change is the median change at the free points,
// scaled by the point's deviation over their median deviation.
class Flatness {
 public:
  Flatness(const Segment_Inputs& in, CView dy, int n) : in_(in), dy_(dy) {
    std::vector<float> changes;
    for (int k = 1; k <= n - 2; ++k) {
      const float c = std::fabs(dy(k) - dy(k + 2));
      largest_ = std::max(largest_, c);
      const int i = (k + 1) / 2 + 1;  // the window point at grid index k + 1
      if (i >= 1 && i <= in.N && in.free_point(i)) changes.push_back(c);
    }
    if (changes.empty())
      for (int k = 1; k <= n - 2; ++k) changes.push_back(std::fabs(dy(k) - dy(k + 2)));
    noise_change_ = Upper_Median(changes);
    if (in.variances) {
      std::vector<float> sd;
      for (int i = 1; i <= in.N; ++i)
        if (in.free_point(i)) sd.push_back(std::sqrt(in.variance(i)));
      median_sd_ = Upper_Median(sd);
    }
  }
  bool flat(int m) const {
    const float a = dy_(2 * m - 2), b = dy_(2 * m - 1), c = dy_(2 * m);
    return std::max({a, b, c}) - std::min({a, b, c}) < limit_at(m);
  }

 private:
  float limit_at(int i) const {
    const float scale = in_.variances && median_sd_ > 0.0f ? std::sqrt(in_.variance(i)) / median_sd_ : 1.0f;
    const float lo = 3.0f * noise_change_ * scale, hi = 6.0f * noise_change_ * scale;
    const float asked = Detection_Settings.bkg_threshold * largest_;
    return hi > 0.0f ? std::clamp(asked, lo, hi) : std::max(asked, lo);
  }
  const Segment_Inputs& in_;
  CView dy_;
  float largest_ = -1.0e30f, noise_change_ = 0.0f, median_sd_ = 0.0f;
};

// The points of one segment, window points first to last - 1, that may
// give it a background point, and whether the segment is an end one on a
// peak's tail. The first and the last segment bound the fitting window.
// When every point of theirs lies inside a peak's extent (the window ends
// on a peak's tail), their point is the one nearest the window's end, and
// its level that of the counts less the peaks' modelled profiles, over the
// segment's points outside every peak's core (the three nearest the end
// when none is): the tail of a strong peak stands there several deviations
// above the background. Without the model they take their points all the
// same, the clipping of the line keeping out what stands on a peak.
bool segment_points(const Segment_Inputs& in, int first, int last, bool first_segment, bool end_segment,
                    std::vector<int>& pts) {
  pts.clear();
  for (int j = first; j < last; ++j)
    if (in.free_point(j)) pts.push_back(j);
  const bool on_tail = pts.empty() && end_segment && in.model && first < last;
  if (on_tail) {
    for (int j = first; j < last; ++j)
      if (!(*in.cores)[static_cast<std::size_t>(j - 1)]) pts.push_back(j);
    if (pts.size() < 3) {
      pts.clear();
      if (first_segment)
        for (int j = first; j < std::min(last, first + 3); ++j) pts.push_back(j);
      else
        for (int j = std::max(first, last - 3); j < last; ++j) pts.push_back(j);
    }
  } else if (pts.empty() && end_segment) {
    for (int j = first; j < last; ++j) pts.push_back(j);
  }
  return on_tail;
}

// A dense stretch (no point outside the extents): its valley, the point
// where two peaks' tails meet with the lowest mean of the counts over a
// local FWHM, at that mean. False when the segment holds no valley point.
bool valley_point(const Segment_Inputs& in, int first, int last, Detection_Tables& T) {
  int best = 0;
  double best_mean = 0, best_var = 0;
  for (int j = first; j < last; ++j) {
    if (!(*in.valleys)[static_cast<std::size_t>(j - 1)]) continue;
    const int h = std::max(1, (*in.half_widths)[static_cast<std::size_t>(j - 1)]);
    const int lo = std::max(1, j - h), hi = std::min(in.N, j + h);
    double sum = 0, sv = 0;
    for (int q = lo; q <= hi; ++q) {
      sum += in.yw(q);
      sv += in.variance(q);
    }
    const double mean = sum / (hi - lo + 1);
    if (best == 0 || mean < best_mean) {
      best = j;
      best_mean = mean;
      best_var = sv / (hi - lo + 1);
    }
  }
  if (best == 0) return false;
  T.background_x.push_back(in.xw(best));
  T.background_y.push_back(static_cast<float>(best_mean));
  T.background_sigma.push_back(static_cast<float>(std::sqrt(best_var)));
  T.background_window.resize(T.background_x.size() - 1, 0);
  T.background_window.push_back(std::max(1, (*in.half_widths)[static_cast<std::size_t>(best - 1)]));
  return true;
}

// The white noise of the points `pts` (ascending window indices) from the
// second differences of their runs of three neighbours; 0 when fewer than
// five tell it.
float scatter_of(const Segment_Inputs& in, const std::vector<int>& pts) {
  std::vector<float> second;
  for (std::size_t k = 1; k + 1 < pts.size(); ++k)
    if (pts[k - 1] == pts[k] - 1 && pts[k + 1] == pts[k] + 1)
      second.push_back(std::fabs(in.yw(pts[k]) - 0.5f * (in.yw(pts[k] - 1) + in.yw(pts[k] + 1))));
  return second.size() >= 5 ? noise_of_second_differences(second) : 0.0f;
}

// The background line a + b (x - xm) of a segment's points: the straight
// line through them, fitted again without those that stand more than 2.5
// deviations above it (a peak, its flanks) until none is left out anew,
// started on the lower half of the points. The lowest point alone, or the
// mean of it and its neighbours, lies a couple of deviations below the
// background on noisy counts; a line through every point of a segment that
// holds part of a peak lies on the peak. `kept` gets the points it went
// through.
struct Segment_Line {
  double xm = 0, a = 0, b = 0;
  std::vector<int> kept;
};
template <class Level, class Deviation>
Segment_Line clipped_line(const Segment_Inputs& in, const std::vector<int>& pts, Level level_of, Deviation deviation) {
  const int np = static_cast<int>(pts.size());
  std::vector<char> use(static_cast<std::size_t>(np), 0);
  {
    std::vector<float> ys;
    for (int j : pts) ys.push_back(level_of(j));
    const float half = Upper_Median(ys);
    for (int k = 0; k < np; ++k) use[static_cast<std::size_t>(k)] = level_of(pts[k]) <= half;
  }
  Segment_Line L;
  L.xm = in.xw(pts[np / 2]);
  auto fit = [&]() {
    double s0 = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int k = 0; k < np; ++k) {
      if (!use[static_cast<std::size_t>(k)]) continue;
      const double u = in.xw(pts[k]) - L.xm, y = level_of(pts[k]);
      s0 += 1;
      sx += u;
      sy += y;
      sxx += u * u;
      sxy += u * y;
    }
    if (s0 < 1) return;
    const double det = s0 * sxx - sx * sx;
    if (s0 >= 3 && det > 1e-12 * s0 * sxx) {
      L.b = (s0 * sxy - sx * sy) / det;
      L.a = (sy - L.b * sx) / s0;
    } else {
      L.b = 0;
      L.a = sy / s0;
    }
  };
  fit();
  for (int round = 0; round < 30; ++round) {
    bool changed = false;
    for (int k = 0; k < np; ++k) {
      const int j = pts[k];
      const double line = L.a + L.b * (in.xw(j) - L.xm);
      const char u = level_of(j) <= line + 2.5 * deviation(j) ? 1 : 0;
      if (u != use[static_cast<std::size_t>(k)]) changed = true;
      use[static_cast<std::size_t>(k)] = u;
    }
    if (!changed) break;
    fit();
  }
  for (int k = 0; k < np; ++k)
    if (use[static_cast<std::size_t>(k)]) L.kept.push_back(pts[k]);
  return L;
}

// The segment's point among the kept ones: the lowest, when its derivative
// is flat. The first and the last segment take the kept point nearest the
// window's end whose derivative is flat, so that the window reaches as far
// as the background can be told. 0 when there is none.
template <class Level>
int segment_point(const std::vector<int>& kept, int segment, int n_segments, const Flatness& flatness,
                  Level level_of) {
  std::vector<int> order = kept;  // ascending, as the first segment takes them
  if (segment != 1 && segment == n_segments)
    std::reverse(order.begin(), order.end());
  else if (segment != 1)
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return level_of(p) < level_of(q); });
  const bool end_segment = segment == 1 || segment == n_segments;
  for (int j : order) {
    if (flatness.flat(j)) return j;
    if (!end_segment) break;
  }
  return 0;
}

}  // namespace

void Select_Background_Points(CView xw, CView yw, int N, CView dy, int n, int& count,
                              const Background_Options& options) {
  const int nb = count;
  Detection_Tables& T = Detection_Work;
  T.background_x.clear();
  T.background_y.clear();
  T.background_sigma.clear();
  T.background_use.assign(static_cast<std::size_t>(std::max(N, 0)), 0);
  T.background_window.clear();
  const Segment_Inputs in(xw, yw, N, options);
  const Flatness flatness(in, dy, n);

  int found = 0;
  int i = 2;  // next candidate; the end points of the window never are
  std::vector<int> pts;
  for (int s = 1; s <= nb; ++s) {
    const float v = xw(1) + static_cast<float>(s) * (xw(N) - xw(1)) / static_cast<float>(nb);
    const int first = i;
    while (i <= N - 1 && xw(i) < v) ++i;
    const bool end_segment = s == 1 || s == nb;
    const bool on_tail = segment_points(in, first, i, s == 1, end_segment, pts);
    // The counts, less the modelled peaks on a tail.
    auto level_of = [&](int j) { return on_tail ? yw(j) - (*in.model)[static_cast<std::size_t>(j - 1)] : yw(j); };
    if (pts.empty() && in.valleys && first < i) {
      if (valley_point(in, first, i, T)) ++found;
      continue;
    }
    if (pts.empty()) continue;

    // The noise of a point: its variance's root or, without variances, the
    // scatter of the segment's second differences.
    const float scatter = in.variances ? 0.0f : scatter_of(in, pts);
    auto deviation = [&](int j) { return in.variances ? std::sqrt(in.variance(j)) : scatter; };
    const Segment_Line line = clipped_line(in, pts, level_of, deviation);
    const std::vector<int>& kept = line.kept;
    if (kept.empty()) continue;
    int m = segment_point(kept, s, nb, flatness, level_of);
    // On a tail the derivative is nowhere flat: the point nearest the end.
    if (on_tail) m = s == 1 ? first : i - 1;
    if (m == 0) continue;

    // Its level: the line, when at least six points kept it over a third of
    // the segment at least, never beyond the counts it went through; the
    // mean of the kept points when they are few.
    double sy = 0, svar = 0;
    float y_min = level_of(m), y_max = level_of(m);
    for (int j : kept) {
      sy += level_of(j);
      y_min = std::min(y_min, level_of(j));
      y_max = std::max(y_max, level_of(j));
      svar += in.variance(j);
      T.background_use[static_cast<std::size_t>(j - 1)] = 1;
    }
    const int c_kept = static_cast<int>(kept.size());
    float height = static_cast<float>(sy / c_kept);
    const float width = (xw(N) - xw(1)) / static_cast<float>(nb);
    if (c_kept >= 6 && xw(kept.back()) - xw(kept.front()) >= width / 3.0f)
      height = static_cast<float>(line.a + line.b * (xw(m) - line.xm));
    height = std::clamp(height, y_min, y_max);
    const float sigma = in.variances ? static_cast<float>(std::sqrt(svar / c_kept)) : scatter_of(in, kept);
    // The first and the last point bound the window, which holds the whole
    // pattern: they stand at its ends, at the level found (the background
    // held flat beyond the point where it shows), so that a peak the
    // pattern cuts on its flank still lies inside.
    T.background_x.push_back(s == 1 ? xw(1) : s == nb ? xw(N) : xw(m));
    T.background_y.push_back(height);
    T.background_sigma.push_back(sigma);
    ++found;
  }
  // An end segment that gives no point (the pattern ends on a strong
  // peak, whose flanks fill it) leaves the window at the pattern's end all
  // the same, at the level of the point nearest it: the background held
  // flat beyond where it shows, so that the peak lies inside.
  if (found > 0 && N >= 2) {
    if (T.background_x.front() > xw(1)) {
      T.background_x.insert(T.background_x.begin(), xw(1));
      T.background_y.insert(T.background_y.begin(), T.background_y.front());
      T.background_sigma.insert(T.background_sigma.begin(), T.background_sigma.front());
      ++found;
    }
    if (T.background_x.back() < xw(N)) {
      T.background_x.push_back(xw(N));
      T.background_y.push_back(T.background_y.back());
      T.background_sigma.push_back(T.background_sigma.back());
      ++found;
    }
  }
  T.background_window.resize(T.background_x.size(), 0);
  // Points whose segment was too short to tell its noise take the others'.
  std::vector<float> known;
  for (float s : T.background_sigma)
    if (s > 0.0f) known.push_back(s);
  const float typical = Upper_Median(known);
  for (float& s : T.background_sigma)
    if (!(s > 0.0f)) s = typical;
  count = found;
  T.n_background = found;
}

// The window points where the extent of a peak on the left and that of one
// on the right meet, outside the core of every peak (where it stands three
// deviations of the noise), from the peaks' reach (Peak_Extents), and the
// half window in points of a mean over a local FWHM at each point.
std::vector<char> peak_valleys(const std::vector<float>& xw, const std::vector<Peak_Reach>& reach, int n_peaks) {
  const int N = static_cast<int>(xw.size());
  std::vector<char> left(xw.size(), 0), right(xw.size(), 0), core(xw.size(), 0), valley(xw.size(), 0);
  for (int i = 0; i < n_peaks; ++i) {
    const float p = Detection_Work.peak_x[static_cast<std::size_t>(i)];
    const Peak_Reach& r = reach[static_cast<std::size_t>(i)];
    for (auto it = std::lower_bound(xw.begin(), xw.end(), p - r.left); it != xw.end() && *it <= p + r.right; ++it) {
      const auto j = static_cast<std::size_t>(it - xw.begin());
      if (*it > p) left[j] = 1;
      if (*it < p) right[j] = 1;
      if (std::fabs(*it - p) <= r.core) core[j] = 1;
    }
  }
  for (int j = 0; j < N; ++j)
    valley[static_cast<std::size_t>(j)] = left[static_cast<std::size_t>(j)] && right[static_cast<std::size_t>(j)] &&
                                         !core[static_cast<std::size_t>(j)];
  return valley;
}
// Only at the points flagged in `at` (the valleys'), the others 1.
std::vector<int> half_fwhm_points(const std::vector<float>& xw, const std::vector<char>& at) {
  const int N = static_cast<int>(xw.size());
  std::vector<int> h(xw.size(), 1);
  if (N < 2) return h;
  const float step = (xw[N - 1] - xw[0]) / static_cast<float>(N - 1);
  for (int j = 0; j < N; ++j)
    if (at[static_cast<std::size_t>(j)])
      h[static_cast<std::size_t>(j)] = std::max(1, static_cast<int>(std::lround(0.5f * Local_Width(xw[j]) / step)));
  return h;
}

// The background points b with keep[b] set, in their order; the others
// dropped from the tables.
void keep_background_points(Detection_Tables& T, const std::vector<char>& keep) {
  int k = 0;
  for (int b = 0; b < T.n_background; ++b) {
    if (!keep[static_cast<std::size_t>(b)]) continue;
    T.background_x[k] = T.background_x[b];
    T.background_y[k] = T.background_y[b];
    T.background_sigma[k] = T.background_sigma[b];
    T.background_window[k] = T.background_window[b];
    ++k;
  }
  T.n_background = k;
  T.background_x.resize(k);
  T.background_y.resize(k);
  T.background_sigma.resize(k);
  T.background_window.resize(k);
}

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
                                       const std::vector<float>* variances, const std::vector<char>& excluded) {
  Detection_Tables& T = Detection_Work;
  const int K = T.n_background, N = static_cast<int>(xw.size());
  if (K <= 2 || N < 2) return;
  const bool with_var = variances && variances->size() >= static_cast<std::size_t>(N);
  std::vector<float> sd_known(T.background_sigma.begin(), T.background_sigma.begin() + K);
  const double typical_var = std::max(double(Upper_Median(sd_known)) * Upper_Median(sd_known), 1e-30);
  // The points the sums run over: those outside every extent, and those of
  // the means that gave the valley points their heights.
  T.background_window.resize(static_cast<std::size_t>(K), 0);
  std::vector<char> evaluated(static_cast<std::size_t>(N), 1);
  if (excluded.size() >= static_cast<std::size_t>(N))
    for (int j = 0; j < N; ++j) evaluated[static_cast<std::size_t>(j)] = !excluded[static_cast<std::size_t>(j)];
  for (int b = 0; b < K; ++b) {
    const int h = T.background_window[static_cast<std::size_t>(b)];
    if (h <= 0) continue;
    const int at = static_cast<int>(std::lower_bound(xw.begin(), xw.end(), T.background_x[b]) - xw.begin());
    for (int j = std::max(0, at - h); j <= std::min(N - 1, at + h); ++j) evaluated[static_cast<std::size_t>(j)] = 1;
  }
  // Running weighted sums over those points of 1, x, x^2, y, x y, y^2,
  // x taken from the window's first point.
  struct Sums {
    double w = 0, x = 0, xx = 0, y = 0, xy = 0, yy = 0;
  };
  std::vector<Sums> run(static_cast<std::size_t>(N + 1));
  const double x0 = xw[0];
  for (int j = 0; j < N; ++j) {
    Sums s = run[static_cast<std::size_t>(j)];
    if (evaluated[static_cast<std::size_t>(j)]) {
      const double v = with_var ? double((*variances)[static_cast<std::size_t>(j)]) : typical_var;
      if (v > 0) {
        const double w = 1.0 / v, x = xw[j] - x0, y = yw[j];
        s.w += w, s.x += w * x, s.xx += w * x * x, s.y += w * y, s.xy += w * x * y, s.yy += w * y * y;
      }
    }
    run[static_cast<std::size_t>(j + 1)] = s;
  }
  // The sum of squares about the line through background points a and b
  // over the window points strictly between them.
  auto index_after = [&](float x) { return static_cast<int>(std::upper_bound(xw.begin(), xw.end(), x) - xw.begin()); };
  auto index_before = [&](float x) { return static_cast<int>(std::lower_bound(xw.begin(), xw.end(), x) - xw.begin()); };
  auto squares = [&](int a, int b) {
    const double xa = T.background_x[a] - x0, xb = T.background_x[b] - x0;
    const double ya = T.background_y[a], yb = T.background_y[b];
    const double beta = xb > xa ? (yb - ya) / (xb - xa) : 0.0, alpha = ya - beta * xa;
    const int lo = index_after(T.background_x[a]), hi = index_before(T.background_x[b]);
    if (hi <= lo) return 0.0;
    const Sums& p = run[static_cast<std::size_t>(lo)];
    const Sums& q = run[static_cast<std::size_t>(hi)];
    const double w = q.w - p.w, sx = q.x - p.x, sxx = q.xx - p.xx, sy = q.y - p.y, sxy = q.xy - p.xy,
                 syy = q.yy - p.yy;
    return std::max(syy - 2 * alpha * sy - 2 * beta * sxy + alpha * alpha * w + 2 * alpha * beta * sx +
                        beta * beta * sxx,
                    0.0);
  };
  std::vector<char> taken(static_cast<std::size_t>(K), 0);
  taken.front() = taken.back() = 1;
  for (;;) {
    int best = -1;
    double gain = 16.0;
    int a = 0;
    for (int c = 1; c < K; ++c) {
      if (taken[static_cast<std::size_t>(c)]) {
        a = c;
        continue;
      }
      int b = c + 1;
      while (!taken[static_cast<std::size_t>(b)]) ++b;
      const double g = squares(a, b) - squares(a, c) - squares(c, b);
      if (g > gain) {
        gain = g;
        best = c;
      }
    }
    if (best < 0) break;
    taken[static_cast<std::size_t>(best)] = 1;
  }
  // And no two points farther apart than half the window while a point
  // found lies between them (the one nearest the middle): three points at
  // least, which the fitting dialog takes as they are (two it would rebuild
  // from the window and the peaks).
  const float most = 0.5f * (T.background_x[K - 1] - T.background_x[0]);
  for (bool added = true; added;) {
    added = false;
    int a = 0;
    for (int b = 1; b < K; ++b) {
      if (!taken[static_cast<std::size_t>(b)]) continue;
      if (T.background_x[b] - T.background_x[a] > most) {
        const float mid = 0.5f * (T.background_x[a] + T.background_x[b]);
        int pick = -1;
        for (int c = a + 1; c < b; ++c)
          if (pick < 0 || std::fabs(T.background_x[c] - mid) < std::fabs(T.background_x[pick] - mid)) pick = c;
        if (pick >= 0) {
          taken[static_cast<std::size_t>(pick)] = 1;
          added = true;
        }
      }
      a = b;
    }
  }
  keep_background_points(T, taken);
}


}  // namespace qv::peak_detection
