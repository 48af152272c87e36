#include "plotter/peak_detection/background_peaks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>

#include "library/math/math_core.h"
#include "library/math/splines.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/plot_state/sort_points.h"

namespace qv::peak_detection {

namespace {

using CView = lib::Vector_View<const float>;
using View = lib::Vector_View<float>;

constexpr const char* Too_Low_Message =
    " The number of determined background points is too low, peak search impossible!";
constexpr const char* No_Peak_Message = " ! No peak detected ! ";
// The background points a job file holds.
constexpr int Max_Background_Points = 120;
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
  const std::string path = Detection_Files_Folder.empty()
                               ? std::string(texts.name)
                               : (std::filesystem::path(Detection_Files_Folder) / texts.name).string();
  // Away from the working directory the message names where it was.
  auto where = [&](const char* text) {
    return Detection_Files_Folder.empty() ? std::string(text)
                                          : std::string(runtime::Trim_Right(text)) + " (" + path + ")";
  };
  Result_File f(path);
  if (!f.open()) {
    fail(where(texts.open_failed));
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
    fail(where(texts.write_failed));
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

// The standard deviation of white noise from the second differences
// y(i) - (y(i-1) + y(i+1))/2 (whose variance is 1.5 times the points'), by
// their median absolute value, which a few peaks do not move.
float noise_of_second_differences(const std::vector<float>& d) {
  return 1.4826f * Upper_Median(d) / std::sqrt(1.5f);
}

// Unit-height pseudo-Voigt of mixing 0.5 and FWHM w at the offset d: the
// template of a peak's height.
float unit_peak(float d, float w) {
  const float u = d / w;
  return 0.5f * std::exp(-2.7725887f * u * u) + 0.5f / (1.0f + 4.0f * u * u);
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

float Detection_Tables::shapes_at(float x, std::initializer_list<float> but) const {
  double sum = 0;
  // The shapes are in order of position; none reaches beyond 25 of its
  // FWHM, the widest shape_reach.
  const auto first = std::lower_bound(shapes.begin(), shapes.end(), x - shape_reach,
                                      [](const Shape& sh, float v) { return sh.p < v; });
  for (auto it = first; it != shapes.end() && it->p <= x + shape_reach; ++it) {
    const Shape& sh = *it;
    if (!(sh.w > 0.0f) || std::fabs(x - sh.p) > 25.0f * sh.w) continue;
    if (std::find(but.begin(), but.end(), sh.p) != but.end()) continue;
    const double u = (x - sh.p) / sh.w;
    const double taper = std::clamp((std::fabs(u) - 3.0) / 2.0, 0.0, 1.0);
    if (taper > 0) sum += taper * (sh.g * std::exp(-2.7725887 * u * u) + sh.l / (1.0 + 4.0 * u * u));
  }
  return static_cast<float>(sum);
}

void Detection_Tables::clear() {
  n_background = 0;
  background_x.clear();
  background_y.clear();
  background_sigma.clear();
  background_use.clear();
  background_window.clear();
  width_x.clear();
  width_w.clear();
  fallback_width = 0;
  peak_x.clear();
  peak_y.clear();
  peak_background.clear();
  peak_height.clear();
  peak_sigma.clear();
  shapes.clear();
  shape_reach = 0;
}

void Select_Background_Points(CView xw, CView yw, int N, CView dy, int n, int& count,
                              const Background_Options& options) {
  const int nb = count;
  Detection_Tables& T = Detection_Work;
  T.background_x.clear();
  T.background_y.clear();
  T.background_sigma.clear();
  T.background_use.assign(static_cast<std::size_t>(std::max(N, 0)), 0);
  T.background_window.clear();
  const std::vector<char>* valleys = options.valleys && options.valleys->size() >= static_cast<std::size_t>(N) &&
                                             options.half_widths &&
                                             options.half_widths->size() >= static_cast<std::size_t>(N)
                                         ? options.valleys
                                         : nullptr;
  const std::vector<char>* ex = options.excluded && options.excluded->size() >= static_cast<std::size_t>(N)
                                    ? options.excluded
                                    : nullptr;
  const std::vector<float>* var = options.variances && options.variances->size() >= static_cast<std::size_t>(N)
                                      ? options.variances
                                      : nullptr;
  const bool with_model = options.peaks_model && options.peaks_model->size() >= static_cast<std::size_t>(N) &&
                          options.cores && options.cores->size() >= static_cast<std::size_t>(N);
  const std::vector<float>* model = with_model ? options.peaks_model : nullptr;
  const std::vector<char>* cores = with_model ? options.cores : nullptr;
  auto free_point = [&](int i) { return ex == nullptr || (*ex)[static_cast<std::size_t>(i - 1)] == 0; };
  auto variance = [&](int i) { return var ? std::max((*var)[static_cast<std::size_t>(i - 1)], 0.0f) : 0.0f; };

  // The flatness limit: a fraction of the largest two-step change of the
  // derivative, but never below three times the change the counting noise
  // gives at the point, nor above six times it: on a pattern of weak peaks
  // the largest change is the noise's own, and a fraction of it would
  // refuse every point; beside a peak a thousand times the background, a
  // fraction of its change takes in the flanks of every peak. The noise's
  // change is the median change at the free points, scaled by the point's
  // deviation over their median deviation.
  float f = -1.0e30f;
  std::vector<float> changes;
  for (int k = 1; k <= n - 2; ++k) {
    const float c = std::fabs(dy(k) - dy(k + 2));
    f = std::max(f, c);
    const int i = (k + 1) / 2 + 1;  // the window point at grid index k + 1
    if (i >= 1 && i <= N && free_point(i)) changes.push_back(c);
  }
  if (changes.empty())
    for (int k = 1; k <= n - 2; ++k) changes.push_back(std::fabs(dy(k) - dy(k + 2)));
  const float noise_change = Upper_Median(changes);
  float median_sd = 0.0f;
  if (var) {
    std::vector<float> sd;
    for (int i = 1; i <= N; ++i)
      if (free_point(i)) sd.push_back(std::sqrt(variance(i)));
    median_sd = Upper_Median(sd);
  }
  auto limit_at = [&](int i) {
    const float scale = var && median_sd > 0.0f ? std::sqrt(variance(i)) / median_sd : 1.0f;
    const float lo = 3.0f * noise_change * scale, hi = 6.0f * noise_change * scale;
    const float asked = Detection_Settings.bkg_threshold * f;
    return hi > 0.0f ? std::clamp(asked, lo, hi) : std::max(asked, lo);
  };
  auto flat = [&](int m) {
    const float a = dy(2 * m - 2), b = dy(2 * m - 1), c = dy(2 * m);
    return std::max({a, b, c}) - std::min({a, b, c}) < limit_at(m);
  };

  int found = 0;
  int i = 2;  // next candidate; the end points of the window never are
  std::vector<int> pts, kept;
  std::vector<char> use;
  std::vector<float> second;
  for (int s = 1; s <= nb; ++s) {
    const float v = xw(1) + static_cast<float>(s) * (xw(N) - xw(1)) / static_cast<float>(nb);
    const int first = i;
    while (i <= N - 1 && xw(i) < v) ++i;
    pts.clear();
    for (int j = first; j < i; ++j)
      if (free_point(j)) pts.push_back(j);
    // The first and the last segment bound the fitting window. When every
    // point of theirs lies inside a peak's extent (the window ends on a
    // peak's tail), their point is the one nearest the window's end, and its
    // level that of the counts less the peaks' modelled profiles, over the
    // segment's points outside every peak's core (the three nearest the end
    // when none is): the tail of a strong peak stands there several
    // deviations above the background. Without the model they take their
    // points all the same, the clipping below keeping out what stands on a
    // peak.
    const bool end_segment = s == 1 || s == nb;
    const bool on_tail = pts.empty() && end_segment && model && first < i;
    if (on_tail) {
      for (int j = first; j < i; ++j)
        if (!(*cores)[static_cast<std::size_t>(j - 1)]) pts.push_back(j);
      if (pts.size() < 3) {
        pts.clear();
        if (s == 1)
          for (int j = first; j < std::min(i, first + 3); ++j) pts.push_back(j);
        else
          for (int j = std::max(first, i - 3); j < i; ++j) pts.push_back(j);
      }
    } else if (pts.empty() && end_segment) {
      for (int j = first; j < i; ++j) pts.push_back(j);
    }
    // The counts, less the modelled peaks on a tail.
    auto level_of = [&](int j) { return on_tail ? yw(j) - (*model)[static_cast<std::size_t>(j - 1)] : yw(j); };
    if (pts.empty() && valleys && first < i) {
      // A dense stretch: the valley, the lowest mean where two peaks' tails meet.
      int best = 0;
      double best_mean = 0, best_var = 0;
      for (int j = first; j < i; ++j) {
        if (!(*valleys)[static_cast<std::size_t>(j - 1)]) continue;
        const int h = std::max(1, (*options.half_widths)[static_cast<std::size_t>(j - 1)]);
        const int lo = std::max(1, j - h), hi = std::min(N, j + h);
        double sum = 0, sv = 0;
        for (int q = lo; q <= hi; ++q) {
          sum += yw(q);
          sv += variance(q);
        }
        const double mean = sum / (hi - lo + 1);
        if (best == 0 || mean < best_mean) {
          best = j;
          best_mean = mean;
          best_var = sv / (hi - lo + 1);
        }
      }
      if (best > 0) {
        T.background_x.push_back(xw(best));
        T.background_y.push_back(static_cast<float>(best_mean));
        T.background_sigma.push_back(static_cast<float>(std::sqrt(best_var)));
        T.background_window.resize(T.background_x.size() - 1, 0);
        T.background_window.push_back(std::max(1, (*options.half_widths)[static_cast<std::size_t>(best - 1)]));
        ++found;
      }
      continue;
    }
    if (pts.empty()) continue;
    const int np = static_cast<int>(pts.size());

    // The noise of a point: its variance's root or, without variances, the
    // scatter of the segment's second differences.
    float scatter = 0.0f;
    if (!var) {
      second.clear();
      for (int k = 1; k + 1 < np; ++k)
        if (pts[k - 1] == pts[k] - 1 && pts[k + 1] == pts[k] + 1)
          second.push_back(std::fabs(yw(pts[k]) - 0.5f * (yw(pts[k] - 1) + yw(pts[k] + 1))));
      if (second.size() >= 5) scatter = noise_of_second_differences(second);
    }
    auto deviation = [&](int j) { return var ? std::sqrt(variance(j)) : scatter; };

    // The segment's background: the straight line through its points,
    // fitted again without those that stand more than 2.5 deviations above
    // it (a peak, its flanks) until none is left out anew, started on the
    // lower half of the points. The lowest point alone, or the mean of it
    // and its neighbours, lies a couple of deviations below the background
    // on noisy counts; a line through every point of a segment that holds
    // part of a peak lies on the peak.
    use.assign(static_cast<std::size_t>(np), 0);
    {
      std::vector<float> ys;
      for (int j : pts) ys.push_back(level_of(j));
      const float half = Upper_Median(ys);
      for (int k = 0; k < np; ++k) use[static_cast<std::size_t>(k)] = level_of(pts[k]) <= half;
    }
    const double xm = xw(pts[np / 2]);
    double a = 0, b = 0;  // the line a + b (x - xm)
    auto fit = [&]() {
      double s0 = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (int k = 0; k < np; ++k) {
        if (!use[static_cast<std::size_t>(k)]) continue;
        const double u = xw(pts[k]) - xm, y = level_of(pts[k]);
        s0 += 1;
        sx += u;
        sy += y;
        sxx += u * u;
        sxy += u * y;
      }
      if (s0 < 1) return;
      const double det = s0 * sxx - sx * sx;
      if (s0 >= 3 && det > 1e-12 * s0 * sxx) {
        b = (s0 * sxy - sx * sy) / det;
        a = (sy - b * sx) / s0;
      } else {
        b = 0;
        a = sy / s0;
      }
    };
    fit();
    for (int round = 0; round < 30; ++round) {
      bool changed = false;
      for (int k = 0; k < np; ++k) {
        const int j = pts[k];
        const double line = a + b * (xw(j) - xm);
        const char u = level_of(j) <= line + 2.5 * deviation(j) ? 1 : 0;
        if (u != use[static_cast<std::size_t>(k)]) changed = true;
        use[static_cast<std::size_t>(k)] = u;
      }
      if (!changed) break;
      fit();
    }
    kept.clear();
    for (int k = 0; k < np; ++k)
      if (use[static_cast<std::size_t>(k)]) kept.push_back(pts[k]);
    if (kept.empty()) continue;

    // The point: the lowest kept one, when its derivative is flat. The
    // first and the last segment take the kept point nearest the window's
    // end whose derivative is flat, so that the window reaches as far as
    // the background can be told.
    std::vector<int> order = kept;
    if (s == 1) {
      // kept is ascending already
    } else if (s == nb) {
      std::reverse(order.begin(), order.end());
    } else {
      std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return level_of(p) < level_of(q); });
    }
    int m = 0;
    for (int j : order) {
      if (flat(j)) {
        m = j;
        break;
      }
      if (!end_segment) break;
    }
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
      svar += variance(j);
      T.background_use[static_cast<std::size_t>(j - 1)] = 1;
    }
    const int c_kept = static_cast<int>(kept.size());
    float height = static_cast<float>(sy / c_kept);
    const float width = (xw(N) - xw(1)) / static_cast<float>(nb);
    if (c_kept >= 6 && xw(kept.back()) - xw(kept.front()) >= width / 3.0f)
      height = static_cast<float>(a + b * (xw(m) - xm));
    height = std::clamp(height, y_min, y_max);
    float sigma = 0.0f;
    if (var) {
      sigma = static_cast<float>(std::sqrt(svar / c_kept));
    } else {
      second.clear();
      for (std::size_t k = 1; k + 1 < kept.size(); ++k)
        if (kept[k - 1] == kept[k] - 1 && kept[k + 1] == kept[k] + 1)
          second.push_back(std::fabs(yw(kept[k]) - 0.5f * (yw(kept[k] - 1) + yw(kept[k] + 1))));
      if (second.size() >= 5) sigma = noise_of_second_differences(second);
    }
    T.background_x.push_back(xw(m));
    T.background_y.push_back(height);
    T.background_sigma.push_back(sigma);
    ++found;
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
  sort_peaks_by_position(T, n_peaks);
}

void Find_Hidden_Shoulders(CView xw, CView yw, int N, int& n_peaks, const std::vector<float>* variances) {
  const bool with_var = variances && variances->size() >= static_cast<std::size_t>(N);
  Detection_Tables& T = Detection_Work;
  const int n0 = n_peaks;
  const float k_sigma = Detection_Settings.peak_threshold;
  for (int i = 0; i < n0; ++i) {
    const float p = T.peak_x[i], s = T.peak_sigma[i], h = T.peak_height[i];
    if (T.peak_background[i] < 0.0f || !(s > 0.0f) || !(h > 20.0f * s)) continue;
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
    if (!(best_gain > 25.0 && best_a > k_sigma * s && best_a > 0.1 * h)) continue;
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
  // those points (a shoulder), is measured above the background line with that neighbour's Gaussian and
  // Lorentzian beside its own template (the neighbour's mixing free), the
  // line taking up what the background line misses there, and counts only
  // above 3 % of the neighbour too: what the neighbour's shape leaves
  // unexplained is no peak.
  auto raw = [&](int k) { return T.peak_y[k] - T.peak_background[k]; };
  std::vector<int> neighbour(static_cast<std::size_t>(n_peaks), -1);
  // The shape of each strong top that stands alone (a raw height of 30
  // deviations or more, no top a tenth as high within 3 FWHM):
  // the amplitudes of a Gaussian and a Lorentzian of a common FWHM at its
  // position, fitted to the counts less the background line within 1.5
  // FWHM. Every other top is measured on the counts less these shapes:
  // far out on the Lorentzian tail of a strong peak, where the tail bends
  // more over a weak top's width than the line under its template can
  // follow, the tail is the strong peak's and what stands on it the weak
  // one's.
  struct Shape {
    float p = 0, w = 0, g = 0, l = 0, reach = 0;
  };
  std::vector<Shape> shapes(static_cast<std::size_t>(n_peaks));
  std::vector<int> strong;
  // The shapes at x of the strong tops fitted so far but a, b and c; the
  // fitted ones in order of position (strong), none reaching beyond reach.
  float reach = 0.0f;
  auto shapes_at = [&](float x, int a, int b, int c) {
    double sum = 0;
    const auto first = std::lower_bound(strong.begin(), strong.end(), x - reach,
                                        [&](int k, float v) { return shapes[static_cast<std::size_t>(k)].p < v; });
    for (auto it = first; it != strong.end() && shapes[static_cast<std::size_t>(*it)].p <= x + reach; ++it) {
      const int k = *it;
      const Shape& sh = shapes[static_cast<std::size_t>(k)];
      if (k == a || k == b || k == c || !(sh.w > 0.0f) || std::fabs(x - sh.p) > sh.reach) continue;
      const double u = (x - sh.p) / sh.w;
      // The tail only, from 3 FWHM out, in full from 5: nearer, a shape's
      // small misfit of a top thousands of deviations high is many
      // deviations of the noise.
      const double taper = std::clamp((std::fabs(u) - 3.0) / 2.0, 0.0, 1.0);
      if (taper > 0) sum += taper * (sh.g * std::exp(-2.7725887 * u * u) + sh.l / (1.0 + 4.0 * u * u));
    }
    return sum;
  };
  // Highest first, each on the counts less the shapes of the higher ones:
  // a weak peak on a strong one's tail takes no tail for its own.
  std::vector<int> by_height;
  for (int k = 0; k < n_peaks; ++k)
    if (T.peak_background[k] >= 0.0f && raw(k) > 30.0f * std::max(T.peak_sigma[k], floor_sigma)) by_height.push_back(k);
  std::stable_sort(by_height.begin(), by_height.end(), [&](int a, int b) { return raw(a) > raw(b); });
  std::vector<double> px, pv, pd;
  for (int k : by_height) {
    const float pk = T.peak_x[k], w0 = Own_Width(pk);
    if (!(w0 > 0.0f)) continue;
    // Only a top that stands alone: the shape of one of a close group takes
    // in its neighbours' flanks, and subtracted leaves holes and bumps.
    bool grouped = false;
    for (int q = k - 1; q >= 0 && !grouped && pk - T.peak_x[q] < 3.0f * w0; --q)
      grouped = raw(q) > 0.1f * raw(k) && raw(q) > k_sigma * T.peak_sigma[q];
    for (int q = k + 1; q < n_peaks && !grouped && T.peak_x[q] - pk < 3.0f * w0; ++q)
      grouped = raw(q) > 0.1f * raw(k) && raw(q) > k_sigma * T.peak_sigma[q];
    if (grouped) continue;
    // The width too, among 0.75 to 1.2 times the measured one (in steps of
    // 0.05, then of 0.01 about the best), by the least weighted sum of
    // squares: the half-height width of a narrow top over a few points
    // comes out wide, and a Lorentzian fraction fitted at too wide a width
    // comes out near 0, its tail lost. The points are weighted as counting
    // noise grows with the counts: the flanks, where the tail starts, count
    // as much as the top.
    const double bk = std::max(double(T.peak_background[k]), 1.0e-30);
    const double sk = std::max(double(T.peak_sigma[k]), double(floor_sigma));
    px.clear();
    pv.clear();
    pd.clear();
    for (const float* q = std::lower_bound(xw.data(), xw.data() + N, pk - 1.5f * w0);
         q < xw.data() + N && *q <= pk + 1.5f * w0; ++q) {
      const double y = yw(static_cast<int>(q - xw.data()) + 1);
      px.push_back(*q - pk);
      pv.push_back(y - Current_Background.at(*q) - shapes_at(*q, k, -1, -1));
      pd.push_back(sk * std::sqrt(std::max(1.0, y / bk)));
    }
    if (px.size() < 5) continue;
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
    if (best < 0) continue;
    Shape& sh = shapes[static_cast<std::size_t>(k)];
    sh = {pk, best_w, static_cast<float>(std::max(best_g, 0.0)), static_cast<float>(std::max(best_l, 0.0)),
          25.0f * best_w};
    strong.insert(std::lower_bound(strong.begin(), strong.end(), k), k);  // the tops are in order of position
    reach = std::max(reach, sh.reach);
  }
  T.shapes.clear();
  T.shape_reach = reach;
  for (int k : strong) {
    const Shape& sh = shapes[static_cast<std::size_t>(k)];
    T.shapes.push_back({sh.p, sh.w, sh.g, sh.l});
  }
  // The amplitude of a measure and the factor of its variance: the
  // deviation of the amplitude is a point's deviation times the root of the
  // factor (the first diagonal element of the inverse normal matrix), large
  // when the template trades with its neighbours' shapes.
  struct Measure {
    float h = 0, factor = 0;
    double squares = -1;  // the sum of squares the fit leaves, -1 without a fit
  };
  std::vector<float> spread(static_cast<std::size_t>(n_peaks), 0.0f);
  std::vector<std::pair<float, int>> higher;
  auto measure = [&](int i) {
    const float p = T.peak_x[i], w = Local_Width(p);
    // The higher tops near it, in order of distance: the nearest within 2
    // FWHM makes it a shoulder, and another within 3 FWHM is modelled
    // beside it too; a top alone stops its points a FWHM short of a peak
    // twice as high within 3 FWHM, whose core the template and line would
    // otherwise take in.
    int nk = -1, nk2 = -1;
    float lo_x = p - 2.0f * w, hi_x = p + 2.0f * w;
    higher.clear();
    auto consider = [&](int k) {
      if (T.peak_background[k] < 0.0f || !(raw(k) > raw(i))) return;
      const float d = std::fabs(T.peak_x[k] - p);
      if (d > 0.5f * w) higher.emplace_back(d, k);
    };
    for (int k = i - 1; k >= 0 && p - T.peak_x[k] < 3.0f * w; --k) consider(k);
    for (int k = i + 1; k < n_peaks && T.peak_x[k] - p < 3.0f * w; ++k) consider(k);
    std::sort(higher.begin(), higher.end());
    if (!higher.empty() && higher[0].first < 2.0f * w) {
      nk = higher[0].second;
      if (higher.size() > 1) nk2 = higher[1].second;
    } else {
      for (const auto& [d, k] : higher) {
        // Only a peak that stands well above this top and the noise: the
        // noise's own tops beside a weak one cut nothing.
        if (!(raw(k) > 2.0f * raw(i) && raw(k) > 5.0f * T.peak_sigma[k])) continue;
        const float edge = Own_Width(T.peak_x[k]);
        if (T.peak_x[k] > p) hi_x = std::min(hi_x, T.peak_x[k] - edge);
        else lo_x = std::max(lo_x, T.peak_x[k] + edge);
      }
    }
    neighbour[static_cast<std::size_t>(i)] = nk;
    const int nf = nk < 0 ? 3 : nk2 < 0 ? 5 : 7;
    const float wk2 = nk2 >= 0 ? Own_Width(T.peak_x[nk2]) : 0.0f;
    // The template's amplitude beside the neighbours' shapes, the nearest
    // of width wk, on the counts less the shapes of the strong tops other
    // than these.
    auto amplitude = [&](float wk) {
      Small_Fit fit(nf);
      if (w > 0.0f && N > 0) {
        const float* first = std::lower_bound(xw.data(), xw.data() + N, lo_x);
        for (const float* q = first; q < xw.data() + N && *q <= hi_x; ++q) {
          const int j = static_cast<int>(q - xw.data()) + 1;
          double f[7] = {unit_peak(xw(j) - p, w), 1.0, (xw(j) - p) / w, 0.0, 0.0, 0.0, 0.0};
          if (nk >= 0) {
            const double u = (xw(j) - T.peak_x[nk]) / wk;
            f[3] = std::exp(-2.7725887 * u * u);
            f[4] = 1.0 / (1.0 + 4.0 * u * u);
          }
          if (nk2 >= 0) {
            const double u = (xw(j) - T.peak_x[nk2]) / wk2;
            f[5] = std::exp(-2.7725887 * u * u);
            f[6] = 1.0 / (1.0 + 4.0 * u * u);
          }
          double v = nk >= 0 ? yw(j) - Current_Background.at(xw(j)) : yw(j);
          v -= shapes_at(xw(j), i, nk, nk2);
          fit.add(f, v);
        }
      }
      Measure r{raw(i), 0.0f};
      if (fit.used() < nf + 3) return r;
      double x[7] = {}, factor = 0;
      if (!fit.solve(x, 0, &factor)) return r;
      r.h = static_cast<float>(x[0]);
      r.factor = static_cast<float>(factor);
      r.squares = fit.squares(x);
      return r;
    };
    if (nk < 0) return amplitude(0.0f);
    // The neighbour's width is its own when it was measured, else the
    // local one (the median of the nearest: a peak 40 % narrower than its
    // neighbours leaves a flank the template takes for a shoulder), known
    // to a tenth or so (a near-Lorentzian neighbour a tenth narrower than
    // it leaves a tail the template takes for a shoulder): a shoulder is
    // what stands beside the neighbour whichever of those widths it has,
    // the least of the three, among the widths the counts allow. A width
    // that leaves nine variances of the neighbour's top more in the sum of
    // squares than the best does not fit the neighbour, and its template
    // only fills the misfit: beside a peak 13 times higher 1.7 FWHM away, a
    // width 6 % narrow of its own read a clear shoulder as -540 counts.
    const float wk = Own_Width(T.peak_x[nk]);
    const Measure m[3] = {amplitude(wk), amplitude(0.9f * wk), amplitude(1.1f * wk)};
    double best = -1;
    for (const Measure& o : m)
      if (o.squares >= 0 && (best < 0 || o.squares < best)) best = o.squares;
    const double top_variance = double(T.peak_sigma[nk]) * T.peak_sigma[nk] *
                                std::max(1.0, double(T.peak_y[nk]) / std::max(double(T.peak_background[nk]), 1.0e-30));
    Measure least = m[0];
    bool any = false;
    for (const Measure& o : m) {
      if (best >= 0 && (o.squares < 0 || o.squares > best + 9.0 * top_variance)) continue;
      if (!any || o.h < least.h) least = o;
      any = true;
    }
    return least;
  };
  // Every height first: the neighbours are read as they were found.
  std::vector<float> heights(static_cast<std::size_t>(n_peaks), 0.0f);
  for (int i = 0; i < n_peaks; ++i) {
    if (!(T.peak_background[i] >= 0.0f)) continue;
    const Measure r = measure(i);
    heights[static_cast<std::size_t>(i)] = r.h;
    spread[static_cast<std::size_t>(i)] = std::sqrt(r.factor);
  }
  std::vector<char> keep(static_cast<std::size_t>(n_peaks), 0);
  for (int i = 0; i < n_peaks; ++i) {
    if (T.peak_background[i] < 0.0f) continue;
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
    const float over_tails = raw(i) - static_cast<float>(shapes_at(T.peak_x[i], i, -1, -1));
    const float height = nk >= 0 ? std::min(measured, over_tails) : measured;
    heights[static_cast<std::size_t>(i)] = height;
    const float floor = nk >= 0 ? 0.03f * raw(nk) : 0.0f;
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

// The window points inside the extent of a peak of the work tables.
std::vector<char> peak_extents(const std::vector<float>& xw, const std::vector<float>& yw, int n_peaks) {
  std::vector<char> ex(xw.size(), 0);
  const int N = static_cast<int>(xw.size());
  const std::vector<Peak_Reach> reach = Peak_Extents(CView(xw), CView(yw), N, n_peaks);
  for (int i = 0; i < n_peaks; ++i) {
    const float p = Detection_Work.peak_x[static_cast<std::size_t>(i)];
    const Peak_Reach& r = reach[static_cast<std::size_t>(i)];
    auto lo = std::lower_bound(xw.begin(), xw.end(), p - r.left);
    for (auto it = lo; it != xw.end() && *it <= p + r.right; ++it) ex[static_cast<std::size_t>(it - xw.begin())] = 1;
  }
  return ex;
}

// The extents of the last peaks found, K-alpha2 companions included: the
// background keeps off those lines too.
std::vector<char> Last_Extents;

// The window's tops and shoulders against the background tables: found,
// given their background, measured, judged against the noise, merged and
// cleaned of K-alpha2 companions. Returns their number.
int find_peaks(const std::vector<float>& xw, const std::vector<float>& yw, const std::vector<float>* variances,
               const std::vector<float>& xg, const std::vector<float>& yg, const std::vector<float>& dy,
               const std::vector<float>& d2s) {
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
  Find_Hidden_Shoulders(CView(xw), CView(yw), N, n_peaks, variances);
  Last_Extents = peak_extents(xw, yw, n_peaks);
  Remove_Kalpha2_Peaks(n_peaks);
  return n_peaks;
}

struct Background_Tables {
  int n = 0;
  std::vector<float> x, y, sigma;
  std::vector<int> window;
  void save() {
    const Detection_Tables& T = Detection_Work;
    n = T.n_background;
    x = T.background_x;
    y = T.background_y;
    sigma = T.background_sigma;
    window = T.background_window;
  }
  void restore() const {
    Detection_Tables& T = Detection_Work;
    T.n_background = n;
    T.background_x = x;
    T.background_y = y;
    T.background_sigma = sigma;
    T.background_window = window;
  }
};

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
  const std::vector<float> observed = yw;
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
  // The variances of the window's points, when the pattern has them. The
  // readers give the counts themselves when a file has no sigma column:
  // variances that are the observed counts are the counting noise of a
  // pattern in counts, and when the points' own scatter says otherwise (a
  // pattern in other units: normalised, per second, a ratio) the noise is
  // the scatter's, the variances g |y| with the gain g measured from the
  // second differences (and at least g times one count in those units).
  std::vector<float> vw, given;
  bool counting = false;
  if (pattern.has_sigma && pattern.sigma.size() >= static_cast<std::size_t>(last)) {
    vw.assign(pattern.sigma.begin() + first, pattern.sigma.begin() + last);
    for (float& v : vw) v = pattern.sigma_is_variance ? std::max(v, 0.0f) : v * v;
    if (!all_finite(vw)) vw.clear();
    counting = Variances_Are_Counts(observed, vw);
    given = vw;
  }
  // The gain outside 0.5 to 2 rescales the variances; within, the counts
  // are taken as counts.
  auto apply_gain = [&](float g) {
    if (!Gain_Rescales(g)) {
      vw = given;
      return;
    }
    for (int i = 0; i < N; ++i) vw[i] = Counting_Variance(observed[i], g);
  };
  if (counting) apply_gain(Counting_Gain(observed, {}));
  Background_Options options;
  options.variances = vw.empty() ? nullptr : &vw;

  // One segment in the square root of the points, as many as a job file
  // holds (120 background points).
  const int nb_segments = std::min(static_cast<int>(std::sqrt(static_cast<double>(N))), Max_Background_Points);
  const float segment = (xw[N - 1] - xw[0]) / static_cast<float>(nb_segments);
  std::vector<float> xg, yg, d2, dy, d2s;
  auto derivatives = [&](int passes) {
    if (!Window_Derivatives(xw, yw, xg, yg, d2, dy, passes)) return false;
    const int n = static_cast<int>(dy.size());
    d2s.assign(d2.begin(), d2.begin() + n);
    math::Smooth_Profile_Points(View(d2s), n, passes);
    return true;
  };
  std::vector<char> valleys, cores;
  std::vector<int> half_widths;
  std::vector<float> model;
  auto background = [&](const std::vector<char>* excluded) {
    int count = nb_segments;
    Background_Options o = options;
    o.excluded = excluded;
    if (!excluded) {
      Select_Background_Points(CView(xw), CView(yw), N, CView(dy), static_cast<int>(dy.size()), count, o);
      return count;
    }
    // The peaks' reach, measured once for the valleys and the model.
    const int n_peaks = static_cast<int>(Detection_Work.peak_x.size());
    const std::vector<Peak_Reach> reach = Peak_Extents(CView(xw), CView(yw), N, n_peaks);
    valleys = peak_valleys(xw, reach, n_peaks);
    half_widths = half_fwhm_points(xw, valleys);
    peaks_profile(xw, reach, n_peaks, model, cores);
    o.valleys = &valleys;
    o.half_widths = &half_widths;
    o.peaks_model = &model;
    o.cores = &cores;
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
  const std::vector<float>* variances = vw.empty() ? nullptr : &vw;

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
  // The gain measured again on the points the background kept: on a dense
  // pattern the curvature of the many tops raises it.
  if (counting) {
    const std::vector<float> before = vw;
    apply_gain(Counting_Gain(observed, Detection_Work.background_use));
    if (vw != before && background(nullptr) < 2) {
      Detection_Work.clear();
      fail(Too_Low_Message);
      return;
    }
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
  int n_peaks = find_peaks(xw, yw, variances, xg, yg, dy, d2s);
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
    n_peaks = find_peaks(xw, yw, variances, xg, yg, dy, d2s);
    if (Detection_Work.peak_x == before) break;
  }
  // No background point inside the final peaks' extents, while two remain,
  // but those of the first and the last segment, which bound the window.
  {
    const std::vector<char>& excluded = Last_Extents;
    Detection_Tables& T = Detection_Work;
    T.background_window.resize(static_cast<std::size_t>(T.n_background), 0);
    auto inside = [&](int b) {
      if (T.background_window[static_cast<std::size_t>(b)] > 0) return false;  // a valley point
      const float x = T.background_x[b];
      if (x < xw[0] + segment || x >= xw[N - 1] - segment) return false;
      const auto at = std::lower_bound(xw.begin(), xw.end(), x);
      return at != xw.end() && excluded[static_cast<std::size_t>(at - xw.begin())] != 0;
    };
    int kept = 0;
    for (int b = 0; b < T.n_background; ++b) kept += inside(b) ? 0 : 1;
    if (kept >= 2 && kept < T.n_background) {
      std::vector<char> keep(static_cast<std::size_t>(T.n_background));
      for (int b = 0; b < T.n_background; ++b) keep[static_cast<std::size_t>(b)] = inside(b) ? 0 : 1;
      keep_background_points(T, keep);
    }
  }
  // The points the counts call for; then the background under each peak
  // once more. A peak outside the background points has no background
  // known under it, and one less than a FWHM inside the first or the last
  // (a top where the window cuts a flank) cannot be fitted whole: both are
  // dropped.
  keep_background_points_that_count(xw, yw, variances, Last_Extents);
  if (n_peaks > 0) {
    Current_Background.make();
    const Detection_Tables& T = Detection_Work;
    Background_At_Peaks(n_peaks, T.n_background);
    const float x_first = T.background_x.front(), x_last = T.background_x[static_cast<std::size_t>(T.n_background - 1)];
    keep_peaks_where(n_peaks, [&](int i) {
      const float p = T.peak_x[static_cast<std::size_t>(i)], w = Local_Width(p);
      return T.peak_background[static_cast<std::size_t>(i)] >= 0.0f && p - x_first >= w && x_last - p >= w;
    });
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
