#include "plotter/peak_detection/background_peaks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

}  // namespace

void Detection_Tables::clear() {
  n_background = 0;
  background_x.clear();
  background_y.clear();
  peak_x.clear();
  peak_y.clear();
  peak_background.clear();
}

void Select_Background_Points(CView xw, CView yw, int N, CView dy, int n, int& count) {
  const int nb = count;
  Detection_Tables& T = Detection_Work;
  T.background_x.clear();
  T.background_y.clear();
  float f = -1.0e30f;
  for (int k = 1; k <= n - 2; ++k) f = std::max(f, std::fabs(dy(k) - dy(k + 2)));
  const float limit = Detection_Settings.bkg_threshold * f;
  int found = 0;
  int i = 2;  // next candidate; the end points of the window never are
  for (int s = 1; s <= nb; ++s) {
    const float v = xw(1) + static_cast<float>(s) * (xw(N) - xw(1)) / static_cast<float>(nb);
    int m = 0;
    for (; i <= N - 1 && xw(i) < v; ++i)
      if (m == 0 || yw(i) < yw(m)) m = i;
    if (m == 0) continue;
    const float a = dy(2 * m - 2), b = dy(2 * m - 1), c = dy(2 * m);
    if (std::max({a, b, c}) - std::min({a, b, c}) < limit) {
      T.background_x.push_back(xw(m));
      T.background_y.push_back((yw(m - 1) + yw(m) + yw(m + 1)) / 3.0f);
      ++found;
    }
  }
  count = found;
  T.n_background = found;
}

void Find_Peaks_And_Shoulders(CView x, CView y, CView dy, CView d2, int n, int& n_peaks, int n_background) {
  Detection_Tables& T = Detection_Work;
  T.peak_x.clear();
  T.peak_y.clear();
  const float pt = Detection_Settings.peak_threshold;

  // Swing of each zero crossing: from the derivative's top climbing back to
  // its bottom descending forward.
  std::vector<int> crossing;
  std::vector<float> swing;
  float S = -1.0e30f;
  // A derivative that reaches exactly 0 on a grid point (a noise-free peak
  // centred on one) crosses there: dy(i) > 0 >= dy(i + 1).
  for (int i = 2; i <= n - 2; ++i) {
    if (!(dy(i) > 0.0f && dy(i + 1) <= 0.0f)) continue;
    int k = i;
    while (k - 1 >= 2 && dy(k - 1) > dy(k)) --k;
    const float A = dy(k);
    k = i + 1;
    while (k + 1 <= n - 2 && dy(k + 1) < dy(k)) ++k;
    const float B = dy(k);
    crossing.push_back(i);
    swing.push_back(A - B);
    S = std::max(S, A - B);
  }
  for (std::size_t c = 0; c < crossing.size(); ++c) {
    if (!(swing[c] > S * pt)) continue;
    const int i = crossing[c];
    const float dx = x(i + 1) - x(i);
    const float g = (dy(i + 1) - dy(i)) / dx;
    const float x0 = x(i) - dy(i) / g;
    T.peak_x.push_back(x0);
    T.peak_y.push_back(y(i) + (y(i + 1) - y(i)) / dx * (x0 - x(i)));
  }

  // Derivative noise at the background points (ascending, so the grid index
  // only moves forward).
  float D = -1.0e30f;
  int k = 4;
  for (int b = 0; b < n_background; ++b) {
    const float bx = Detection_Work.background_x[static_cast<std::size_t>(b)];
    while (k <= n - 3 && !(x(k) > bx)) ++k;
    const int kk = std::min(k, n - 3);
    float lo = dy(kk - 3), hi = dy(kk - 3);
    for (int j = kk - 2; j <= kk + 3; ++j) {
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
  for (int i = 0; i < n_peaks; ++i) {
    const float p = T.peak_x[static_cast<std::size_t>(i)];
    if (p > bx(1)) math::Spline_Interpolate(bx, by, CView(b2), n_background, p, T.peak_background[i]);
  }
}

namespace {

// The first grid index from 4 to n - 2 beyond the peak at p (n - 1 when
// none; 4 when n - 2 < 4).
int grid_index_beyond(CView xg, int n, float p) {
  if (n - 2 < 4) return 4;
  const float* first = xg.data() + 3;
  const float* last = xg.data() + (n - 2);
  const float* it = std::upper_bound(first, last, p);
  return it != last ? static_cast<int>(it - xg.data()) + 1 : n - 1;
}

// The standard deviation of every window point: the pattern's own, or, when
// it has none, the noise of the second differences (1.4826 times their
// median absolute value over sqrt(1.5), the median keeping the peaks out).
std::vector<float> window_noise(const diffraction_patterns::Diffraction_Pattern_Type& pattern, int first,
                                const std::vector<float>& yw) {
  const int N = static_cast<int>(yw.size());
  std::vector<float> s(static_cast<std::size_t>(N), 0.0f);
  if (pattern.has_sigma && pattern.sigma.size() >= static_cast<std::size_t>(first + N)) {
    for (int i = 0; i < N; ++i) {
      const float v = pattern.sigma[static_cast<std::size_t>(first + i)];
      s[static_cast<std::size_t>(i)] = pattern.sigma_is_variance ? std::sqrt(std::max(v, 0.0f)) : std::fabs(v);
    }
    return s;
  }
  std::vector<float> d;
  for (int i = 1; i + 1 < N; ++i) d.push_back(std::fabs(yw[i] - 0.5f * (yw[i - 1] + yw[i + 1])));
  float sigma = 0.0f;
  if (!d.empty()) {
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
    sigma = 1.4826f * d[d.size() / 2] / std::sqrt(1.5f);
  }
  std::fill(s.begin(), s.end(), sigma);
  return s;
}

// Keeps, in their order, the peaks i of the work tables for which keep(i)
// holds (keep sees peak i before any later one moves), and sets n_peaks to
// their number.
template <class Keep>
void keep_peaks_where(int& n_peaks, Keep keep) {
  Detection_Tables& T = Detection_Work;
  int kept = 0;
  for (int i = 0; i < n_peaks; ++i) {
    if (!keep(i)) continue;
    T.peak_x[kept] = T.peak_x[i];
    T.peak_y[kept] = T.peak_y[i];
    T.peak_background[kept] = T.peak_background[i];
    ++kept;
  }
  n_peaks = kept;
  T.peak_x.resize(kept);
  T.peak_y.resize(kept);
  T.peak_background.resize(kept);
}

}  // namespace

void Keep_Significant_Peaks(CView xg, CView yg, int n, CView xw, CView yw, CView noise, int n_background,
                            int& n_peaks) {
  const Detection_Tables& T = Detection_Work;
  const float k_sigma = Detection_Settings.noise_sigmas;
  const int N = std::min({xw.size(), yw.size(), noise.size()});
  keep_peaks_where(n_peaks, [&](int i) {
    const float p = T.peak_x[i], b = T.peak_background[i];
    const int t = grid_index_beyond(xg, n, p);
    float mean = 0.0f;
    for (int k = t - 3; k <= t + 1; ++k) mean += yg(k);
    mean /= 5.0f;
    int w = 1;
    if (N > 1) {
      const float* it = std::lower_bound(xw.data(), xw.data() + N, p);
      w = std::clamp(static_cast<int>(it - xw.data()) + 1, 1, N);
      if (w > 1 && std::fabs(xw(w - 1) - p) < std::fabs(xw(w) - p)) --w;
    }
    // The level the peak stands on: the lower quartile of the window points
    // within 50 points of it, which peaks reach only where they crowd
    // wider than that. The background line will not do: it runs through
    // segment minima, below the mean level by a couple of deviations, and a
    // spline through them swings away where its points are few.
    std::vector<float> near;
    for (int q = std::max(1, w - 50); q <= std::min(N, w + 50); ++q) near.push_back(yw(q));
    float level = b;
    if (!near.empty()) {
      std::nth_element(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(near.size() / 4), near.end());
      level = near[near.size() / 4];
    }
    return N < 1 || mean - level > k_sigma * noise(w);
  });
}

void Keep_Peaks_Above_Background(CView xg, CView yg, int n, int& n_peaks) {
  const Detection_Tables& T = Detection_Work;
  const float margin = 1.0f + Detection_Settings.peak_threshold;
  keep_peaks_where(n_peaks, [&](int i) {
    const float p = T.peak_x[i], b = T.peak_background[i];
    if (b < 0.0f) return false;
    const int t = grid_index_beyond(xg, n, p);
    bool above = true;
    for (int k = t - 3; k <= t + 1; ++k) above = above && yg(k) > margin * b;
    return above;
  });
}

void Remove_Kalpha2_Peaks(int& n_peaks) {
  const int type = Detection_Settings.peak_type;
  if (type == 1 || n_peaks < 2) return;
  const float r = type == 2 ? 1.0025f : type == 3 ? 1.006f : type == 4 ? 1.0022f : 0.0f;
  Detection_Tables& T = Detection_Work;
  std::vector<char> drop(static_cast<std::size_t>(n_peaks), 0);
  for (int i = 0; i + 1 < n_peaks; ++i) {
    const float ratio = math::Sin_Degrees(T.peak_x[i + 1] / 2.0f) / math::Sin_Degrees(T.peak_x[i] / 2.0f);
    const float net = (T.peak_y[i + 1] - T.peak_background[i + 1]) / (T.peak_y[i] - T.peak_background[i]);
    if (std::fabs(ratio - r) < 0.005f && std::fabs(net - 0.5f) < 0.2f) drop[i + 1] = 1;
  }
  keep_peaks_where(n_peaks, [&](int i) { return !drop[static_cast<std::size_t>(i)]; });
}

bool Window_Derivatives(const std::vector<float>& xw, const std::vector<float>& yw, std::vector<float>& xg,
                        std::vector<float>& yg, std::vector<float>& d2, std::vector<float>& dy) {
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
  math::Smooth_Profile_Points(View(dy), n, Detection_Settings.Iterations);
  return all_finite(dy);
}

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
  if (N < 4) {  // at most one segment: never two background points
    fail(Too_Low_Message);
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
    fail(Too_Low_Message);
    return;
  }

  std::vector<float> xg, yg, d2, dy;
  if (!Window_Derivatives(xw, yw, xg, yg, d2, dy)) {
    fail(Too_Low_Message);
    return;
  }
  const int n = static_cast<int>(dy.size());

  int n_background = static_cast<int>(std::sqrt(static_cast<double>(N)));
  Select_Background_Points(CView(xw), CView(yw), N, CView(dy), n, n_background);
  if (n_background < 2) {
    Detection_Work.clear();
    fail(Too_Low_Message);
    return;
  }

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

  math::Smooth_Profile_Points(View(d2.data(), n), n, Detection_Settings.Iterations);
  int n_peaks = 0;
  Find_Peaks_And_Shoulders(CView(xg), CView(yg), CView(dy), CView(d2), n, n_peaks, n_background);
  if (n_peaks == 0) {
    Detection_Work.clear();
    fail(No_Peak_Message);
    return;
  }
  Background_At_Peaks(n_peaks, n_background);
  Keep_Peaks_Above_Background(CView(xg), CView(yg), n, n_peaks);
  if (Detection_Settings.noise_sigmas > 0.0f) {
    const std::vector<float> noise = window_noise(pattern, first, yw);
    Keep_Significant_Peaks(CView(xg), CView(yg), n, CView(xw), CView(yw), CView(noise), n_background, n_peaks);
  }
  Remove_Kalpha2_Peaks(n_peaks);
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
