#include "plotter/peak_detection/background_peaks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>

#include "library/math/math_core.h"
#include "library/math/splines.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/plot_state/sort_points.h"

namespace qv::peak_detection {

namespace {

using CView = lib::Vector_View<const float>;
using View = lib::Vector_View<float>;

constexpr const char* Too_Low_Message =
    " The number of determined background points is too low, peak search impossible!";
constexpr const char* No_Peak_Message = " ! No peak detected ! ";
constexpr const char* Constant_Message =
    " The counts are the same at every point of the window: no background or peak can be told!";

void fail(std::string_view message) {
  Detection_Error = true;
  Detection_Message = message;
}

// A text file written under a temporary name beside its target and renamed
// over it only when every record and the close succeeded.
class Result_File {
 public:
  explicit Result_File(std::string path)
      : path_(std::move(path)), temp_(path_ + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp") {}
  ~Result_File() {
    if (unit_ >= 0) runtime::Close_Unit(unit_);
    if (!done_) std::remove(temp_.c_str());
  }
  bool open() {
    int u = -1;
    text::Get_Free_Unit(u);
    if (u < 0) return false;
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    if (runtime::Open_Unit(u, temp_, o) != runtime::Io_Ok) return false;
    unit_ = u;
    return true;
  }
  void line(std::string_view record) {
    if (ok_ && runtime::Write_Record(unit_, record) != runtime::Io_Ok) ok_ = false;
  }
  bool ok() const { return ok_; }
  bool commit() {
    if (ok_ && runtime::Flush_Unit(unit_) != runtime::Io_Ok) ok_ = false;
    if (runtime::Close_Unit(unit_) != runtime::Io_Ok) ok_ = false;
    unit_ = -1;
    if (ok_ && std::rename(temp_.c_str(), path_.c_str()) != 0) ok_ = false;
    done_ = ok_;
    return ok_;
  }

 private:
  std::string path_, temp_;
  int unit_ = -1;
  bool ok_ = true;
  bool done_ = false;
};

struct File_Texts {
  const char* name;
  const char* column_line;
  const char* open_failed;
  const char* write_failed;
};

constexpr File_Texts Background_File{
    "background.xy", "! position      background_value", " Problem opening the 'background.xy' file",
    " Problem writing in the 'background.xy' file: please check file properties ! "};
constexpr File_Texts Peak_File{
    "peak.aps", "! peak_position   peak_intensity   background",
    " Problem opening the 'peak.aps' file: please check the file properties. ",
    " Problem writing in the 'peak.aps' file: please check the file properties ! "};

// The header lines, then one (f15.5) field per column per line.
bool write_result_file(const File_Texts& texts, const diffraction_patterns::Diffraction_Pattern_Type& pattern,
                       int count, std::initializer_list<const std::vector<float>*> columns) {
  Result_File f(texts.name);
  if (!f.open()) {
    fail(texts.open_failed);
    return false;
  }
  f.line(std::string("! Data file: ") + std::string(pattern.file_name.trimmed()));
  f.line(std::string("! Format:    ") + std::string(pattern.instrument.trimmed()));
  f.line(texts.column_line);
  runtime::Edit_Format one;
  runtime::Parse_Edit_Format("(f15.5)", one);
  for (int i = 0; i < count && f.ok(); ++i) {
    std::string rec;
    for (const auto* c : columns) rec += runtime::Format_Text(one, {(*c)[static_cast<std::size_t>(i)]});
    f.line(rec);
  }
  if (!f.commit()) {
    fail(texts.write_failed);
    return false;
  }
  return true;
}

// The spline of (x, y, y2) evaluated at abscissae that never decrease: the
// interval is found by walking instead of bisection. It is the interval
// bisection finds (the last knot k <= n - 1 with x(k) <= v, the first
// interval left of x(1)) and the cubic is evaluated in the same order of
// operations, so the values are the library's bit for bit.
class Walking_Spline {
 public:
  Walking_Spline(const float* x, const float* y, const float* y2, int n) : x_(x), y_(y), y2_(y2), n_(n) {}
  float at(float v) {
    if (n_ < 1) return 0.0f;
    if (n_ == 1) return y_[0];
    if (klo_ > 0 && x_[klo_] > v) klo_ = 0;  // went back: start again
    while (klo_ + 1 < n_ - 1 && x_[klo_ + 1] <= v) ++klo_;
    const int lo = klo_, hi = klo_ + 1;
    const float h = x_[hi] - x_[lo];
    if (h == 0.0f) return y_[lo];
    const float a = (x_[hi] - v) / h;
    const float b = (v - x_[lo]) / h;
    return a * y_[lo] + b * y_[hi] + ((a * a * a - a) * y2_[lo] + (b * b * b - b) * y2_[hi]) * (h * h) / 6.0f;
  }

 private:
  const float *x_, *y_, *y2_;
  int n_;
  int klo_ = 0;  // 0-based
};

bool all_finite(const std::vector<float>& v) {
  return std::all_of(v.begin(), v.end(), [](float a) { return std::isfinite(a); });
}

float median_of(std::vector<float> v) {
  if (v.empty()) return 0.0f;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// The standard deviation of white noise from the second differences
// y(i) - (y(i-1) + y(i+1))/2 (whose variance is 1.5 times the points'), by
// their median absolute value, which a few peaks do not move.
float noise_of_second_differences(const std::vector<float>& d) {
  return 1.4826f * median_of(d) / std::sqrt(1.5f);
}

// Unit-height pseudo-Voigt of mixing 0.5 and FWHM w at the offset d: the
// template of a peak's height.
float unit_peak(float d, float w) {
  const float u = d / w;
  return 0.5f * std::exp(-2.7725887f * u * u) + 0.5f / (1.0f + 4.0f * u * u);
}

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
  // their difference and three deviations: across a wide gap (a peak's
  // extent left without points) a cubic can swing far below the counts.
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
    if (v >= std::min(y0, y1) - slack && v <= std::max(y0, y1) + slack) return v;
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
Background_Line Current_Background;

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

}  // namespace

void Detection_Tables::clear() {
  n_background = 0;
  background_x.clear();
  background_y.clear();
  background_sigma.clear();
  width_x.clear();
  width_w.clear();
  fallback_width = 0;
  peak_x.clear();
  peak_y.clear();
  peak_background.clear();
  peak_height.clear();
  peak_sigma.clear();
}

void Select_Background_Points(CView xw, CView yw, int N, CView dy, int n, int& count,
                              const Background_Options& options) {
  const int nb = count;
  Detection_Tables& T = Detection_Work;
  T.background_x.clear();
  T.background_y.clear();
  T.background_sigma.clear();
  const std::vector<char>* ex = options.excluded && options.excluded->size() >= static_cast<std::size_t>(N)
                                    ? options.excluded
                                    : nullptr;
  const std::vector<float>* var = options.variances && options.variances->size() >= static_cast<std::size_t>(N)
                                      ? options.variances
                                      : nullptr;
  auto free_point = [&](int i) { return ex == nullptr || (*ex)[static_cast<std::size_t>(i - 1)] == 0; };

  // The flatness limit: a fraction of the largest two-step change of the
  // derivative, but never below three times its median, which the noise
  // gives: on a pattern of weak peaks the largest change is the noise's
  // own, and a fraction of it would refuse every point.
  float f = -1.0e30f;
  std::vector<float> changes;
  for (int k = 1; k <= n - 2; ++k) {
    const float c = std::fabs(dy(k) - dy(k + 2));
    f = std::max(f, c);
    changes.push_back(c);
  }
  const float limit = std::max(Detection_Settings.bkg_threshold * f, 3.0f * median_of(changes));
  int found = 0;
  int i = 2;  // next candidate; the end points of the window never are
  std::vector<float> second;
  for (int s = 1; s <= nb; ++s) {
    const float v = xw(1) + static_cast<float>(s) * (xw(N) - xw(1)) / static_cast<float>(nb);
    const int first = i;
    int m = 0;
    for (; i <= N - 1 && xw(i) < v; ++i)
      if (free_point(i) && (m == 0 || yw(i) < yw(m))) m = i;
    if (m == 0) continue;
    const float a = dy(2 * m - 2), b = dy(2 * m - 1), c = dy(2 * m);
    if (!(std::max({a, b, c}) - std::min({a, b, c}) < limit)) continue;
    // The level at the point: the straight line through the segment's free
    // points (their mean when they are few). The lowest point itself, or
    // the mean of it and its two neighbours, lies a couple of deviations
    // below the background on noisy counts.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, svar = 0;
    double u_lo = 0, u_hi = 0;
    float y_min = yw(m), y_max = yw(m);
    int c_free = 0;
    second.clear();
    for (int j = first; j < i; ++j) {
      if (!free_point(j)) continue;
      const double u = xw(j) - xw(m);
      sx += u;
      sy += yw(j);
      sxx += u * u;
      sxy += u * yw(j);
      u_lo = std::min(u_lo, u);
      u_hi = std::max(u_hi, u);
      y_min = std::min(y_min, yw(j));
      y_max = std::max(y_max, yw(j));
      if (var) svar += std::max((*var)[static_cast<std::size_t>(j - 1)], 0.0f);
      ++c_free;
      if (j > first && j + 1 < i && free_point(j - 1) && free_point(j + 1))
        second.push_back(std::fabs(yw(j) - 0.5f * (yw(j - 1) + yw(j + 1))));
    }
    float height = static_cast<float>(sy / c_free);
    const double det = c_free * sxx - sx * sx;
    // The line is read between its points only (free points on both sides
    // of the lowest, each side a quarter of the span at least), never
    // beyond the counts it went through: a segment cut by a peak's extent
    // would otherwise be extrapolated.
    const double span = u_hi - u_lo;
    if (c_free >= 6 && det > 0 && -u_lo > 0.25 * span && u_hi > 0.25 * span)
      height = static_cast<float>((sy * sxx - sx * sxy) / det);
    height = std::clamp(height, y_min, y_max);
    float sigma = 0.0f;
    if (var) {
      sigma = static_cast<float>(std::sqrt(svar / c_free));
    } else if (second.size() >= 5) {
      sigma = noise_of_second_differences(second);
    }
    T.background_x.push_back(xw(m));
    T.background_y.push_back(height);
    T.background_sigma.push_back(sigma);
    ++found;
  }
  // Points whose segment was too short to tell its noise take the others'.
  std::vector<float> known;
  for (float s : T.background_sigma)
    if (s > 0.0f) known.push_back(s);
  const float typical = median_of(known);
  for (float& s : T.background_sigma)
    if (!(s > 0.0f)) s = typical;
  count = found;
  T.n_background = found;
}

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
  T.peak_background.assign(static_cast<std::size_t>(n_peaks), -1.0f);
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

namespace {

// Where the counts (averaged over three points) around the top nearest to p
// cross half its height over the background b: left and right found or
// not, the crossings, the top and its height.
struct Half_Height {
  bool left = false, right = false;
  float xl = 0, xr = 0, top = 0, h = 0;
};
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
  for (int j = top; j > 1; --j)
    if (mean3(j - 1) < half) {
      const float y0 = mean3(j - 1), y1 = mean3(j);
      r.xl = xw(j - 1) + (xw(j) - xw(j - 1)) * (half - y0) / (y1 - y0);
      r.left = true;
      break;
    }
  for (int j = top; j < N; ++j)
    if (mean3(j + 1) < half) {
      const float y0 = mean3(j), y1 = mean3(j + 1);
      r.xr = xw(j) + (xw(j + 1) - xw(j)) * (y0 - half) / (y0 - y1);
      r.right = true;
      break;
    }
  return r;
}

}  // namespace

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
    if (b < 0.0f) continue;
    const Half_Height c = half_height_crossings(xw, yw, N, p, b);
    const float h = c.h;
    if (!(h > 4.0f * s) || !(h > 0.0f)) continue;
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

void Split_Unresolved_Pairs(CView xw, CView yw, int N, int& n_peaks) {
  Detection_Tables& T = Detection_Work;
  const int n0 = n_peaks;
  for (int i = 0; i < n0; ++i) {
    const float p = T.peak_x[i], b = T.peak_background[i], s = T.peak_sigma[i];
    if (b < 0.0f || !(T.peak_height[i] > 10.0f * s)) continue;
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
  std::vector<int> order(static_cast<std::size_t>(n_peaks));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return T.peak_x[a] < T.peak_x[b]; });
  auto permute = [&](std::vector<float>& v) {
    std::vector<float> o(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) o[k] = v[static_cast<std::size_t>(order[k])];
    v.swap(o);
  };
  permute(T.peak_x);
  permute(T.peak_y);
  permute(T.peak_background);
  permute(T.peak_height);
  permute(T.peak_sigma);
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
  return median_of(w);
}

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
  // The least-squares amplitude of the template, with a straight line
  // under it, over the points within 2 FWHM: the height of the top
  // measured over its width, whose noise is that of a point divided by the
  // root of about the points in a FWHM. A top that stands alone is
  // measured on the counts themselves, the line taking the background
  // there: the background line, a spline through noisy points, can bend
  // between two close ones by more than a weak peak stands. A top
  // with a higher one between 0.5 and 2 FWHM away, whose core lies inside
  // those points (a shoulder), is
  // measured above the background line with that neighbour's Gaussian and
  // Lorentzian beside its own template (the neighbour's mixing free), the
  // line taking up what the background line misses there, and counts only
  // above 3 % of the neighbour too: what the neighbour's shape leaves
  // unexplained is no peak.
  auto raw = [&](int k) { return T.peak_y[k] - T.peak_background[k]; };
  std::vector<int> neighbour(static_cast<std::size_t>(n_peaks), -1);
  auto measure = [&](int i) {
    const float p = T.peak_x[i], w = Local_Width(p);
    int nk = -1;
    // The tops are in order of position: the search stops 2 FWHM away.
    auto consider = [&](int k) {
      if (T.peak_background[k] < 0.0f || !(raw(k) > raw(i))) return;
      const float d = std::fabs(T.peak_x[k] - p);
      if (d > 0.5f * w && (nk < 0 || d < std::fabs(T.peak_x[nk] - p))) nk = k;
    };
    for (int k = i - 1; k >= 0 && p - T.peak_x[k] < 2.0f * w; --k) consider(k);
    for (int k = i + 1; k < n_peaks && T.peak_x[k] - p < 2.0f * w; ++k) consider(k);
    neighbour[static_cast<std::size_t>(i)] = nk;
    const int nf = nk >= 0 ? 5 : 3;
    // The template's amplitude beside the neighbour's shape of width wk.
    auto amplitude = [&](float wk) {
      double m[5][6] = {};
      int used = 0;
      if (w > 0.0f && N > 0) {
        const float* first = std::lower_bound(xw.data(), xw.data() + N, p - 2.0f * w);
        for (const float* q = first; q < xw.data() + N && *q <= p + 2.0f * w; ++q) {
          const int j = static_cast<int>(q - xw.data()) + 1;
          double f[5] = {unit_peak(xw(j) - p, w), 1.0, (xw(j) - p) / w, 0.0, 0.0};
          if (nk >= 0) {
            const double u = (xw(j) - T.peak_x[nk]) / wk;
            f[3] = std::exp(-2.7725887 * u * u);
            f[4] = 1.0 / (1.0 + 4.0 * u * u);
          }
          const double v = nk >= 0 ? yw(j) - Current_Background.at(xw(j)) : yw(j);
          for (int a = 0; a < nf; ++a) {
            m[a][nf] += f[a] * v;
            for (int c = 0; c < nf; ++c) m[a][c] += f[a] * f[c];
          }
          ++used;
        }
      }
      if (used < 6) return raw(i);
      // Gauss-Jordan elimination with partial pivoting; the template's
      // amplitude is the first unknown.
      for (int c = 0; c < nf; ++c) {
        int piv = c;
        for (int a = c + 1; a < nf; ++a)
          if (std::fabs(m[a][c]) > std::fabs(m[piv][c])) piv = a;
        if (!(std::fabs(m[piv][c]) > 0.0)) return raw(i);
        for (int e = 0; e <= nf; ++e) std::swap(m[c][e], m[piv][e]);
        for (int a = 0; a < nf; ++a) {
          if (a == c) continue;
          const double g = m[a][c] / m[c][c];
          for (int e = c; e <= nf; ++e) m[a][e] -= g * m[c][e];
        }
      }
      return static_cast<float>(m[0][nf] / m[0][0]);
    };
    if (nk < 0) return amplitude(0.0f);
    // The neighbour's width is the local one, known to a tenth or so (a
    // near-Lorentzian neighbour a tenth narrower than it leaves a tail the
    // template takes for a shoulder): a shoulder is what stands beside the
    // neighbour whichever of those widths it has, the least of the three.
    const float wk = Local_Width(T.peak_x[nk]);
    float least = amplitude(wk);
    for (float f : {0.9f, 1.1f}) least = std::min(least, amplitude(f * wk));
    return least;
  };
  // Every height first: the neighbours are read as they were found.
  std::vector<float> heights(static_cast<std::size_t>(n_peaks), 0.0f);
  for (int i = 0; i < n_peaks; ++i)
    if (T.peak_background[i] >= 0.0f) heights[static_cast<std::size_t>(i)] = measure(i);
  std::vector<char> keep(static_cast<std::size_t>(n_peaks), 0);
  for (int i = 0; i < n_peaks; ++i) {
    if (T.peak_background[i] < 0.0f) continue;
    const float sigma = std::max(T.peak_sigma[i], floor_sigma);
    // A shoulder never more than what it stands over the background: a
    // template beside a neighbour's can take up that neighbour's flank
    // where the counts have no top. A top alone keeps its measure: the
    // smoothed counts at a narrow top stand well below it.
    const int nk = neighbour[static_cast<std::size_t>(i)];
    const float measured = heights[static_cast<std::size_t>(i)];
    const float height = nk >= 0 ? std::min(measured, raw(i)) : measured;
    heights[static_cast<std::size_t>(i)] = height;
    const float floor = nk >= 0 ? 0.03f * raw(nk) : 0.0f;
    keep[static_cast<std::size_t>(i)] = height > k_sigma * sigma && height > floor && height > 0.0f;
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

float Peak_Extent(int i) {
  const Detection_Tables& T = Detection_Work;
  const float p = T.peak_x[static_cast<std::size_t>(i)], w = Local_Width(p);
  const float s = T.peak_sigma[static_cast<std::size_t>(i)], h = T.peak_height[static_cast<std::size_t>(i)];
  // A Lorentzian of height h and FWHM w stands h / (1 + (2d/w)^2) at the
  // distance d: it falls to half a deviation at d = w/2 sqrt(2h/s - 1).
  float reach = 25.0f;
  if (s > 0.0f) reach = 0.5f * std::sqrt(std::max(2.0f * h / s - 1.0f, 0.0f));
  return w * std::clamp(reach, 2.5f, 25.0f);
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

bool Window_Derivatives(const std::vector<float>& xw, const std::vector<float>& yw, std::vector<float>& xg,
                        std::vector<float>& yg, std::vector<float>& d2, std::vector<float>& dy, int passes) {
  const int N = static_cast<int>(std::min(xw.size(), yw.size()));
  if (N < 2) return false;
  const int M = 2 * N - 1;
  std::vector<float> w2(static_cast<std::size_t>(N));
  math::Spline_Second_Derivatives_Auto(CView(xw), CView(yw), N, View(w2));
  const float h = (xw[N - 1] - xw[0]) / static_cast<float>(N - 1) * 0.5f;
  xg.assign(static_cast<std::size_t>(M), 0.0f);
  yg.assign(static_cast<std::size_t>(M), 0.0f);
  Walking_Spline window(xw.data(), yw.data(), w2.data(), N);
  for (int e = 0; e < M - 1; ++e) {
    xg[e] = xw[0] + static_cast<float>(e) * h;
    yg[e] = window.at(xg[e]);
  }
  xg[M - 1] = xw[N - 1];
  yg[M - 1] = yw[N - 1];
  // A step too small for single precision leaves grid points that do not
  // increase; a spline through them has no derivative.
  for (int e = 1; e < M; ++e)
    if (!(xg[e] > xg[e - 1])) return false;
  if (!all_finite(yg)) return false;
  d2.assign(static_cast<std::size_t>(M), 0.0f);
  math::Spline_Second_Derivatives_Auto(CView(xg), CView(yg), M, View(d2));
  const int n = M - 1;
  dy.assign(static_cast<std::size_t>(n), 0.0f);
  // The slope at each knot as the spline's central difference over the
  // knot's interval (the last knot reuses the previous one), the spline
  // being that of the first n grid points.
  Walking_Spline lower(xg.data(), yg.data(), d2.data(), n), upper(xg.data(), yg.data(), d2.data(), n);
  float step = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (i < n - 1) step = xg[i + 1] - xg[i];
    const float hi = upper.at(xg[i] + step / 2.0f);
    const float lo = lower.at(xg[i] - step / 2.0f);
    dy[i] = (hi - lo) / step;
  }
  math::Smooth_Profile_Points(View(dy), n, passes < 0 ? Detection_Settings.Iterations : passes);
  return all_finite(dy);
}

namespace {

// The smoothing passes that spread the derivative over about a fifth of the
// FWHM w (each pass of the seven-point filter adds a variance of 2.44 grid
// steps squared; the grid step is h), and never fewer than asked.
int passes_for_width(float w, float h) {
  const int asked = std::max(Detection_Settings.Iterations, 0);
  if (!(w > 0.0f) || !(h > 0.0f)) return asked;
  const float spread = w / h / 5.0f;
  const float passes = std::min(spread * spread / 2.44f, 400.0f);
  return std::max(asked, static_cast<int>(passes + 0.5f));
}

// The window's tops and shoulders against the background tables: found,
// given their background, measured, judged against the noise, merged and
// cleaned of K-alpha2 companions. Returns their number.
std::vector<char> peak_extents(const std::vector<float>& xw, int n_peaks);

// The extents of the last peaks found, K-alpha2 companions included: the
// background keeps off those lines too.
std::vector<char> Last_Extents;

int find_peaks(const std::vector<float>& xw, const std::vector<float>& yw, const std::vector<float>& xg,
               const std::vector<float>& yg, const std::vector<float>& dy, const std::vector<float>& d2s) {
  const int N = static_cast<int>(xw.size()), n = static_cast<int>(dy.size());
  const int nb = Detection_Work.n_background;
  Current_Background.make();
  int n_peaks = 0;
  Find_Peaks_And_Shoulders(CView(xg), CView(yg), CView(dy), CView(d2s), n, n_peaks, nb);
  Last_Extents.assign(xw.size(), 0);
  if (n_peaks == 0) return 0;
  Background_At_Peaks(n_peaks, nb);
  Keep_Peaks_Above_Background(CView(xw), CView(yw), N, n_peaks);
  Merge_Close_Peaks(n_peaks);
  Split_Unresolved_Pairs(CView(xw), CView(yw), N, n_peaks);
  Last_Extents = peak_extents(xw, n_peaks);
  Remove_Kalpha2_Peaks(n_peaks);
  return n_peaks;
}

// The window points inside the extent of a peak of the work tables.
std::vector<char> peak_extents(const std::vector<float>& xw, int n_peaks) {
  std::vector<char> ex(xw.size(), 0);
  for (int i = 0; i < n_peaks; ++i) {
    const float p = Detection_Work.peak_x[static_cast<std::size_t>(i)], e = Peak_Extent(i);
    auto lo = std::lower_bound(xw.begin(), xw.end(), p - e);
    for (auto it = lo; it != xw.end() && *it <= p + e; ++it) ex[static_cast<std::size_t>(it - xw.begin())] = 1;
  }
  return ex;
}

struct Background_Tables {
  int n = 0;
  std::vector<float> x, y, sigma;
  void save() {
    const Detection_Tables& T = Detection_Work;
    n = T.n_background;
    x = T.background_x;
    y = T.background_y;
    sigma = T.background_sigma;
  }
  void restore() const {
    Detection_Tables& T = Detection_Work;
    T.n_background = n;
    T.background_x = x;
    T.background_y = y;
    T.background_sigma = sigma;
  }
};

}  // namespace

void Detect_Background_Peaks(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float xmin,
                             float xmax, std::string_view mode, Detection_Result& result) {
  Detection_Error = false;
  Detection_Message = "";
  Detection_Work.clear();
  const std::string_view m = runtime::Trim_Right(mode);
  const bool background_mode = m == "background";
  const bool satellites = m == "satellites";

  const int npts = std::min<int>(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  if (satellites && (!pattern.has_y_calc || !pattern.has_y_back ||
                     pattern.y_calc.size() < static_cast<std::size_t>(npts) ||
                     pattern.y_back.size() < static_cast<std::size_t>(npts))) {
    fail(" Satellites search needs a calculated profile and its background ");
    return;
  }

  // The window.
  int first = 0;
  while (first < npts && !(pattern.x[first] >= xmin)) ++first;
  if (first == npts) first = 0;
  int last = first;
  while (last < npts && pattern.x[last] <= xmax) ++last;
  const int N = last - first;
  // Input no detection can work on is refused before anything is written,
  // the message naming the pattern's file.
  const std::string file(pattern.file_name.trimmed());
  const std::string file_note = file.empty() ? std::string() : " File: " + file;
  auto refuse = [&](const char* message) { fail(std::string(message) + file_note); };
  if (N < 10) {  // three segments at most: no background line to speak of
    refuse(Too_Low_Message);
    return;
  }
  std::vector<float> xw(pattern.x.begin() + first, pattern.x.begin() + last);
  std::vector<float> yw(pattern.y.begin() + first, pattern.y.begin() + last);
  if (satellites) {
    for (int i = 0; i < N; ++i) {
      yw[i] = yw[i] - pattern.y_calc[first + i] + pattern.y_back[first + i];
      if (yw[i] < 0.0f) yw[i] = 0.0f;
    }
  }
  // Non-finite values or abscissae that do not increase leave no spline to
  // resample: no background can be told from them.
  bool increasing = true;
  for (int i = 1; i < N && increasing; ++i) increasing = xw[i] > xw[i - 1];
  if (!increasing || !all_finite(xw) || !all_finite(yw)) {
    refuse(Too_Low_Message);
    return;
  }
  if (std::all_of(yw.begin(), yw.end(), [&](float v) { return v == yw[0]; })) {
    refuse(Constant_Message);
    return;
  }
  // The variances of the window's points, when the pattern has them.
  std::vector<float> vw;
  if (pattern.has_sigma && pattern.sigma.size() >= static_cast<std::size_t>(last)) {
    vw.assign(pattern.sigma.begin() + first, pattern.sigma.begin() + last);
    for (float& v : vw) v = pattern.sigma_is_variance ? std::max(v, 0.0f) : v * v;
    if (!all_finite(vw)) vw.clear();
  }
  Background_Options options;
  options.variances = vw.empty() ? nullptr : &vw;

  const int nb_segments = static_cast<int>(std::sqrt(static_cast<double>(N)));
  std::vector<float> xg, yg, d2, dy, d2s;
  auto derivatives = [&](int passes) {
    if (!Window_Derivatives(xw, yw, xg, yg, d2, dy, passes)) return false;
    const int n = static_cast<int>(dy.size());
    d2s.assign(d2.begin(), d2.begin() + n);
    math::Smooth_Profile_Points(View(d2s), n, passes);
    return true;
  };
  auto background = [&](const std::vector<char>* excluded) {
    int count = nb_segments;
    Background_Options o = options;
    o.excluded = excluded;
    Select_Background_Points(CView(xw), CView(yw), N, CView(dy), static_cast<int>(dy.size()), count, o);
    return count;
  };
  auto widths = [&]() {
    Current_Background.make();
    int n_peaks = 0;
    Find_Peaks_And_Shoulders(CView(xg), CView(yg), CView(dy), CView(d2s), static_cast<int>(dy.size()), n_peaks,
                             Detection_Work.n_background);
    Background_At_Peaks(n_peaks, Detection_Work.n_background);
    Measure_Peak_Widths(CView(xw), CView(yw), N, n_peaks);
  };

  // The first background points and the widths of the strong tops on the
  // derivative smoothed as asked; then, when the peaks span many points,
  // the derivative smoothed over a fifth of the narrowest width, so that the
  // counting noise gives no tops on their flanks.
  const int asked = std::max(Detection_Settings.Iterations, 0);
  if (!derivatives(asked) || background(nullptr) < 2) {
    Detection_Work.clear();
    fail(Too_Low_Message);
    return;
  }
  widths();
  float narrowest = 0.0f;
  for (float x : Detection_Work.width_x) {
    const float w = Local_Width(x);
    if (narrowest == 0.0f || w < narrowest) narrowest = w;
  }
  const int passes = passes_for_width(narrowest, (xw[N - 1] - xw[0]) / static_cast<float>(N - 1) * 0.5f);
  if (passes > asked) {
    Background_Tables kept;
    kept.save();
    if (!derivatives(passes)) {
      Detection_Work.clear();
      fail(Too_Low_Message);
      return;
    }
    if (background(nullptr) < 2) kept.restore();
    widths();
  }

  // Peaks on the background points, the background points again off the
  // peaks' extents, until the peaks stay the same (three rounds at most).
  int n_peaks = find_peaks(xw, yw, xg, yg, dy, d2s);
  for (int round = 0; round < 2; ++round) {
    const std::vector<float> before = Detection_Work.peak_x;
    const std::vector<char> excluded = Last_Extents;
    Background_Tables kept;
    kept.save();
    if (background(&excluded) < 2) {
      kept.restore();
      break;
    }
    widths();
    n_peaks = find_peaks(xw, yw, xg, yg, dy, d2s);
    if (Detection_Work.peak_x == before) break;
  }
  // No background point inside the final peaks' extents, while two remain.
  {
    const std::vector<char> excluded = Last_Extents;
    Detection_Tables& T = Detection_Work;
    int kept = 0;
    for (int b = 0; b < T.n_background; ++b) {
      const auto at = std::lower_bound(xw.begin(), xw.end(), T.background_x[b]);
      if (at != xw.end() && excluded[static_cast<std::size_t>(at - xw.begin())]) continue;
      ++kept;
    }
    if (kept >= 2 && kept < T.n_background) {
      int k = 0;
      for (int b = 0; b < T.n_background; ++b) {
        const auto at = std::lower_bound(xw.begin(), xw.end(), T.background_x[b]);
        if (at != xw.end() && excluded[static_cast<std::size_t>(at - xw.begin())]) continue;
        T.background_x[k] = T.background_x[b];
        T.background_y[k] = T.background_y[b];
        T.background_sigma[k] = T.background_sigma[b];
        ++k;
      }
      T.n_background = k;
      T.background_x.resize(k);
      T.background_y.resize(k);
      T.background_sigma.resize(k);
      if (n_peaks > 0) {
        Current_Background.make();
        Background_At_Peaks(n_peaks, k);
      }
    }
  }
  const int n_background = Detection_Work.n_background;

  if (background_mode) {
    if (!write_result_file(Background_File, pattern, n_background,
                           {&Detection_Work.background_x, &Detection_Work.background_y})) {
      Detection_Work.clear();
      return;
    }
    result.count = n_background;
    result.positions = Detection_Work.background_x;
    result.values = Detection_Work.background_y;
    return;
  }

  if (n_peaks == 0) {
    Detection_Work.clear();
    fail(No_Peak_Message);
    return;
  }
  if (!write_result_file(Peak_File, pattern, n_peaks,
                         {&Detection_Work.peak_x, &Detection_Work.peak_y, &Detection_Work.peak_background})) {
    Detection_Work.clear();
    return;
  }
  result.count = n_peaks;
  result.positions = Detection_Work.peak_x;
  result.values = Detection_Work.peak_y;
  result.backgrounds = Detection_Work.peak_background;
  Detection_Work.clear();
}

}  // namespace qv::peak_detection
