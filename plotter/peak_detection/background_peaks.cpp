#include "plotter/peak_detection/background_peaks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/math/splines.h"
#include "library/text/precise_field.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/peak_detection/background_points.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/peak_detection/detection_support.h"
#include "plotter/peak_detection/peak_search.h"
#include "plotter/peak_detection/peak_widths.h"

namespace qv::peak_detection {

namespace {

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
    if (ok_ && !os::replace_file_with(path_, temp_)) ok_ = false;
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

// The header lines, then one (f15.5) field per column per line (more
// decimals or the exponent form for a value it holds under four figures
// of); nothing for a file the user kept.
bool write_result_file(const File_Texts& texts, const diffraction_patterns::Diffraction_Pattern_Type& pattern,
                       int count, std::initializer_list<const std::vector<float>*> columns) {
  if (Detection_File_Kept) return true;
  const std::string path = Detection_File_Path(texts.name);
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
  for (int i = 0; i < count && f.ok(); ++i) {
    std::string rec;
    for (const auto* c : columns) rec += text::Data_Field((*c)[static_cast<std::size_t>(i)], 15, 5);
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

}  // namespace

std::string Detection_File_Path(std::string_view name) {
  return Detection_Files_Folder.empty() ? std::string(name)
                                        : (std::filesystem::path(Detection_Files_Folder) / name).string();
}

bool Leading_Lines(const std::string& path, int n, std::vector<std::string>& lines) {
  lines.clear();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path);
  std::string line;
  while (static_cast<int>(lines.size()) < n && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.emplace_back(runtime::Trim_Right(line));
  }
  return true;
}

bool Detection_File_Replaceable(const std::string& path, std::string_view name) {
  // Only a file holds anything to lose (a folder under the name fails the
  // write with its own message).
  std::vector<std::string> head;
  if (!Leading_Lines(path, 3, head)) return true;
  const File_Texts& texts = name == Peak_File.name ? Peak_File : Background_File;
  return head.size() == 3 && head[0].rfind("! Data file:", 0) == 0 && head[2] == texts.column_line;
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

// One run of the detection on the window of a pattern: its points, their
// variances, the derivatives of the resampled grid, and the stages that
// find the background points and the peaks on them.
class Detection_Run {
 public:
  // The window's points; false, with the message naming the pattern's
  // file, when no detection can work on them (nothing is written then).
  bool take_window(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float xmin, float xmax,
                   bool satellites);
  // The variances of the window's points, when the pattern has them. The
  // readers give the counts themselves when a file has no sigma column:
  // variances that are the observed counts are the counting noise of a
  // pattern in counts, and when the points' own scatter says otherwise (a
  // pattern in other units, a background taken off, points smoothed or
  // interpolated) the noise is the scatter's (Measure_Noise). A column of
  // the file is always taken as it is.
  void take_variances(const diffraction_patterns::Diffraction_Pattern_Type& pattern);
  // The first background points and the widths of the strong tops on the
  // derivative smoothed as asked; then, when the peaks span many points,
  // the derivative smoothed over a fifth of the narrowest width, so that
  // the counting noise gives no tops on their flanks. False when too few
  // background points are found.
  bool first_background();
  // Peaks on the background points, the background points again off the
  // peaks' extents, until the peaks stay the same (three rounds at most).
  int peaks_and_background();
  // No background point inside the final peaks' extents, while two remain,
  // but those of the first and the last segment, which bound the window;
  // then the points the counts call for; the first or the last moved to the
  // pattern's end where a peak stands beyond it; and the background under
  // each peak once more. A peak with no background known under it is
  // dropped.
  void final_background(int& n_peaks);
  // The noise told again on the residuals of the peaks found, outside their
  // cores (the counts less the background line and the peaks' modelled
  // profiles): there a pattern smoothed or interpolated by its program
  // shows how its points share their counts, which the background's
  // scatter alone hides (its flat stretches are short beside the peaks).
  // True, with the variances taken from it and kept for the rest of the
  // run, when it asks for variances half as large again.
  bool noise_from_residuals();

 private:
  const std::vector<float>* variances() const { return vw_.empty() ? nullptr : &vw_; }
  // A model that rescales the variances gives them; otherwise the counts
  // are taken as counts.
  void apply_noise(const Noise_Model& model) {
    if (!Noise_Rescales(model, observed_)) {
      vw_ = given_;
      return;
    }
    for (int i = 0; i < N_; ++i) vw_[i] = model.variance(observed_[i]);
  }
  bool derivatives(int passes);
  // The values at the dropouts (`dropouts_`, as many flags as the window's
  // points) made the straight line between the nearest points either side
  // that are none; at an end, the value of the nearest point that is none.
  void bridge_dropouts(std::vector<float>& values) const {
    const int n = static_cast<int>(values.size());
    if (static_cast<int>(dropouts_.size()) != n) return;
    for (int i = 0; i < n; ++i) {
      if (!dropouts_[static_cast<std::size_t>(i)]) continue;
      int l = i - 1, r = i + 1;
      while (r < n && dropouts_[static_cast<std::size_t>(r)]) ++r;
      if (l < 0 && r >= n) return;  // no point is measured
      const auto L = static_cast<std::size_t>(l < 0 ? r : l), R = static_cast<std::size_t>(r >= n ? l : r);
      for (int j = i; j < r; ++j) {
        const float f = xw_[R] > xw_[L] ? (xw_[static_cast<std::size_t>(j)] - xw_[L]) / (xw_[R] - xw_[L]) : 0.5f;
        values[static_cast<std::size_t>(j)] = values[L] + f * (values[R] - values[L]);
      }
      i = r - 1;
    }
  }
  // The background points of the segments, off the extents of the peaks
  // found when `excluded` is given; their number.
  int background(const std::vector<char>* excluded);
  // The widths of the strong tops on the current background.
  void widths();

  std::vector<float> xw_, yw_, observed_, vw_, given_;
  std::vector<char> dropouts_;  // the window's points no count can give
  int first_ = 0, N_ = 0;  // the window: N_ points of the pattern from first_
  bool counting_ = false;
  bool noise_fixed_ = false;  // told on the residuals: not measured again
  int nb_segments_ = 0;
  float segment_ = 0;
  std::vector<float> xg_, yg_, d2_, dy_, d2s_;
  std::vector<char> valleys_, cores_;
  std::vector<int> half_widths_;
  std::vector<float> model_;
};

bool Detection_Run::take_window(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float xmin,
                                float xmax, bool satellites) {
  const int npts = std::min<int>(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  int first = 0;
  while (first < npts && !(pattern.x[first] >= xmin)) ++first;
  if (first == npts) first = 0;
  int last = first;
  while (last < npts && pattern.x[last] <= xmax) ++last;
  N_ = last - first;
  const std::string file(pattern.file_name.trimmed());
  const std::string file_note = file.empty() ? std::string() : " File: " + file;
  auto refuse = [&](const char* message) {
    fail(std::string(message) + file_note);
    return false;
  };
  if (N_ < 10) return refuse(Too_Low_Message);  // three segments at most: no background line to speak of
  xw_.assign(pattern.x.begin() + first, pattern.x.begin() + last);
  yw_.assign(pattern.y.begin() + first, pattern.y.begin() + last);
  observed_ = yw_;
  // Values about zero with many below: a background taken off.
  Detection_Work.values_below_zero =
      std::count_if(observed_.begin(), observed_.end(), [](float v) { return v < 0.0f; }) * 20 >= N_;
  if (satellites) {
    for (int i = 0; i < N_; ++i) {
      yw_[i] = yw_[i] - pattern.y_calc[first + i] + pattern.y_back[first + i];
      if (yw_[i] < 0.0f) yw_[i] = 0.0f;
    }
  }
  // Non-finite values or abscissae that do not increase leave no spline to
  // resample: no background can be told from them.
  bool increasing = true;
  for (int i = 1; i < N_ && increasing; ++i) increasing = xw_[i] > xw_[i - 1];
  if (!increasing || !all_finite(xw_) || !all_finite(yw_)) return refuse(Too_Low_Message);
  if (std::all_of(yw_.begin(), yw_.end(), [&](float v) { return v == yw_[0]; })) return refuse(Constant_Message);
  first_ = first;
  // One segment in the square root of the points, as many as a job file
  // holds (120 background points).
  nb_segments_ = std::min(static_cast<int>(std::sqrt(static_cast<double>(N_))), Max_Background_Points);
  segment_ = (xw_[N_ - 1] - xw_[0]) / static_cast<float>(nb_segments_);
  return true;
}

void Detection_Run::take_variances(const diffraction_patterns::Diffraction_Pattern_Type& pattern) {
  const int last = first_ + N_;
  if (pattern.has_sigma && pattern.sigma.size() >= static_cast<std::size_t>(last)) {
    vw_.assign(pattern.sigma.begin() + first_, pattern.sigma.begin() + last);
    for (float& v : vw_) v = pattern.sigma_is_variance ? std::max(v, 0.0f) : v * v;
    if (!all_finite(vw_)) vw_.clear();
    counting_ = !pattern.sigma_given && Variances_Are_Counts(observed_, vw_);
    given_ = vw_;
  }
  if (counting_) apply_noise(Measure_Noise(observed_, {}));
  // Points no count can give (a dead channel, a dropout) would pull the
  // background line down to them: the detection takes them, and their
  // variances, as the straight line between the points either side.
  dropouts_ = Dropout_Points(observed_, vw_);
  if (std::find(dropouts_.begin(), dropouts_.end(), 1) == dropouts_.end()) return;
  bridge_dropouts(observed_);
  bridge_dropouts(yw_);
  bridge_dropouts(vw_);
  bridge_dropouts(given_);
}

bool Detection_Run::derivatives(int passes) {
  if (!Window_Derivatives(xw_, yw_, xg_, yg_, d2_, dy_, passes)) return false;
  const int n = static_cast<int>(dy_.size());
  d2s_.assign(d2_.begin(), d2_.begin() + n);
  math::Smooth_Profile_Points(View(d2s_), n, passes);
  return true;
}

int Detection_Run::background(const std::vector<char>* excluded) {
  int count = nb_segments_;
  Background_Options o;
  o.variances = variances();
  o.excluded = excluded;
  if (excluded) {
    // The peaks' reach, measured once for the valleys and the model.
    const int n_peaks = static_cast<int>(Detection_Work.peak_x.size());
    const std::vector<Peak_Reach> reach = Peak_Extents(CView(xw_), CView(yw_), N_, n_peaks);
    valleys_ = peak_valleys(xw_, reach, n_peaks);
    half_widths_ = half_fwhm_points(xw_, valleys_);
    peaks_profile(xw_, reach, n_peaks, model_, cores_);
    o.valleys = &valleys_;
    o.half_widths = &half_widths_;
    o.peaks_model = &model_;
    o.cores = &cores_;
  }
  Select_Background_Points(CView(xw_), CView(yw_), N_, CView(dy_), static_cast<int>(dy_.size()), count, o);
  return count;
}

void Detection_Run::widths() {
  Current_Background.make();
  int n_peaks = 0;
  Find_Peaks_And_Shoulders(CView(xg_), CView(yg_), CView(dy_), CView(d2s_), static_cast<int>(dy_.size()), n_peaks,
                           Detection_Work.n_background);
  Background_At_Peaks(n_peaks, Detection_Work.n_background);
  Measure_Peak_Widths(CView(xw_), CView(yw_), N_, n_peaks);
}

bool Detection_Run::first_background() {
  const int asked = std::max(Detection_Settings.Iterations, 0);
  if (!derivatives(asked) || background(nullptr) < 2) return false;
  // The gain measured again on the points the background kept: on a dense
  // pattern the curvature of the many tops raises it.
  if (counting_ && !noise_fixed_) {
    const std::vector<float> before = vw_;
    apply_noise(Measure_Noise(observed_, Detection_Work.background_use));
    if (vw_ != before && background(nullptr) < 2) return false;
  }
  widths();
  float narrowest = 0.0f;
  for (float x : Detection_Work.width_x) {
    const float w = Local_Width(x);
    if (narrowest == 0.0f || w < narrowest) narrowest = w;
  }
  const int passes = passes_for_width(narrowest, (xw_[N_ - 1] - xw_[0]) / static_cast<float>(N_ - 1) * 0.5f);
  if (passes > asked) {
    Background_Tables kept;
    kept.save();
    if (!derivatives(passes)) return false;
    if (background(nullptr) < 2) kept.restore();
    widths();
  }
  return true;
}

int Detection_Run::peaks_and_background() {
  int n_peaks = find_peaks(xw_, yw_, variances(), xg_, yg_, dy_, d2s_);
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
    n_peaks = find_peaks(xw_, yw_, variances(), xg_, yg_, dy_, d2s_);
    if (Detection_Work.peak_x == before) break;
  }
  return n_peaks;
}

bool Detection_Run::noise_from_residuals() {
  if (!counting_ || noise_fixed_ || model_.size() != xw_.size() || cores_.size() != xw_.size()) return false;
  Current_Background.make();
  std::vector<float> r(xw_.size());
  std::vector<char> use(xw_.size());
  for (int i = 0; i < N_; ++i) {
    r[i] = observed_[i] - Current_Background.at(xw_[i]) - model_[i];
    use[i] = cores_[i] ? 0 : 1;
  }
  const Noise_Model model = Measure_Noise(observed_, use, &r);
  if (!Noise_Rescales(model, observed_)) return false;
  double now = 0, told = 0;
  for (int i = 0; i < N_; ++i) {
    now += vw_.empty() ? std::fabs(observed_[i]) : vw_[i];
    told += model.variance(observed_[i]);
  }
  if (!(told > 1.5 * now)) return false;
  vw_.resize(static_cast<std::size_t>(N_));
  for (int i = 0; i < N_; ++i) vw_[i] = model.variance(observed_[i]);
  noise_fixed_ = true;
  return true;
}

void Detection_Run::final_background(int& n_peaks) {
  const std::vector<char>& excluded = Last_Extents;
  Detection_Tables& T = Detection_Work;
  T.background_window.resize(static_cast<std::size_t>(T.n_background), 0);
  auto inside = [&](int b) {
    if (T.background_window[static_cast<std::size_t>(b)] > 0) return false;  // a valley point
    const float x = T.background_x[b];
    if (x < xw_[0] + segment_ || x >= xw_[N_ - 1] - segment_) return false;
    const auto at = std::lower_bound(xw_.begin(), xw_.end(), x);
    return at != xw_.end() && excluded[static_cast<std::size_t>(at - xw_.begin())] != 0;
  };
  int kept = 0;
  for (int b = 0; b < T.n_background; ++b) kept += inside(b) ? 0 : 1;
  if (kept >= 2 && kept < T.n_background) {
    std::vector<char> keep(static_cast<std::size_t>(T.n_background));
    for (int b = 0; b < T.n_background; ++b) keep[static_cast<std::size_t>(b)] = inside(b) ? 0 : 1;
    keep_background_points(T, keep);
  }
  keep_background_points_that_count(xw_, yw_, variances(), Last_Extents);
  // A peak whose top stands beyond the first or the last background point,
  // the pattern ending on its flank, lies inside the pattern all the same:
  // that point moves to the pattern's end at its own level (the background
  // held flat beyond it), so that the window holds the peak and the fit
  // takes it.
  if (n_peaks > 0 && T.n_background >= 2) {
    const auto last = static_cast<std::size_t>(T.n_background - 1);
    if (T.peak_x.front() < T.background_x.front() && T.peak_x.front() > xw_[0]) T.background_x.front() = xw_[0];
    if (T.peak_x[static_cast<std::size_t>(n_peaks - 1)] > T.background_x[last] &&
        T.peak_x[static_cast<std::size_t>(n_peaks - 1)] < xw_[N_ - 1])
      T.background_x[last] = xw_[N_ - 1];
  }
  if (n_peaks > 0) {
    Current_Background.make();
    Background_At_Peaks(n_peaks, T.n_background);
    keep_peaks_where(n_peaks, [&](int i) { return T.background_known(T.peak_background[static_cast<std::size_t>(i)]); });
  }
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

  Detection_Run run;
  if (!run.take_window(pattern, xmin, xmax, satellites)) return;
  run.take_variances(pattern);
  if (!run.first_background()) {
    Detection_Work.clear();
    fail(Too_Low_Message);
    return;
  }
  int n_peaks = run.peaks_and_background();
  if (run.noise_from_residuals()) {
    if (!run.first_background()) {
      Detection_Work.clear();
      fail(Too_Low_Message);
      return;
    }
    n_peaks = run.peaks_and_background();
  }
  run.final_background(n_peaks);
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
