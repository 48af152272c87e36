#include "plotter/peak_fitting/fit_dialogs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "plotter/datafiles/irf_for_fitting.h"
#include "plotter/peak_detection/counting_noise.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "plotter/peak_fitting/cw_fitter.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/peak_fitting/tof_fitter.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/sort_points.h"

namespace qv::peak_fitting {

namespace ps = plot_state;
using runtime::Format_Text;

namespace {

constexpr int Button_Vary_Bkg = 1718, Button_Fix_Bkg = 1719;
constexpr int Button_Vary_Pos = 1727, Button_Fix_Pos = 1728;
constexpr int Button_Vary_FWHM = 1729, Button_Fix_FWHM = 1730;
constexpr int Button_Vary_Eta = 1731, Button_Fix_Eta = 1732;
constexpr int Button_Fix_Shifts = 1733, Button_Nullify_Shifts = 1726;

// A number with as many digits as it has.
std::string numbered(std::string_view stem, int k) { return std::string(stem) + std::to_string(k); }

bool get_real(int grid, int col, int row, float& v) {
  double d = 0;
  if (!guikit::grid_get_real(grid, col, row, d) || !std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
  v = static_cast<float>(d);
  return true;
}
int get_box(int grid, int col, int row) {
  bool on = false;
  guikit::grid_get_check(grid, col, row, on);
  return on ? 1 : 0;
}
void put_box(int grid, int col, int row, int flag) { guikit::grid_put_check(grid, col, row, flag != 0); }

void set_column_checks(int grid, int col, int rows, bool on) {
  for (int r = 1; r <= rows; ++r) guikit::grid_put_check(grid, col, r, on);
}
void set_column_reals(int grid, int col, int rows, double v) {
  for (int r = 1; r <= rows; ++r) guikit::grid_put_real(grid, col, r, v);
}

void put_wave_grid() {
  const auto& T = ps::Peak_Mark_Table;
  guikit::grid_put_real(Grid_Wave, 1, 1, T.Lambda1);
  guikit::grid_put_real(Grid_Wave, 2, 1, T.Lambda2);
  guikit::grid_put_real(Grid_Wave, 3, 1, T.Ka2_Ratio);
  put_box(Grid_Wave, 4, 1, T.Ka2_Ratio_Flag);
}
void put_profile_grid() {
  const auto& T = ps::Peak_Mark_Table;
  for (int k = 1; k <= 6; ++k) {
    guikit::grid_put_real(Grid_Profile, 2 * k - 1, 1, T.Profile_Globals[static_cast<std::size_t>(k - 1)]);
    put_box(Grid_Profile, 2 * k, 1, T.Profile_Global_Flags[static_cast<std::size_t>(k - 1)]);
  }
}
void put_asym_grid() {
  const auto& T = ps::Peak_Mark_Table;
  guikit::grid_put_real(Grid_Asym, 1, 1, T.Asym_SL);
  put_box(Grid_Asym, 2, 1, T.Asym_SL_Flag);
  guikit::grid_put_real(Grid_Asym, 3, 1, T.Asym_DL);
  put_box(Grid_Asym, 4, 1, T.Asym_DL_Flag);
}

// Whether a peak of this opening of the dialog started from a mark.
bool started_from_marks = false;

// A mark with its width estimate (the mouse or the detection) becomes the
// start of its peak, whatever the global law: the whole FWHM is the
// estimate (the width shift is what the law leaves of it), the mixing 0.5
// refined, and the area the height above the background line times the
// FWHM times 1.3176317, the area of a pseudo-Voigt of unit height and FWHM
// at that mixing ((π/2 + sqrt(π/ln 2)/2)/2).
void start_from_mark(ps::Fit_Peak_Record& r) {
  started_from_marks = true;
  const auto& T = ps::Peak_Mark_Table;
  const auto& g = T.Profile_Globals;
  constexpr float eta = 0.5f, area_factor = 1.3176317f;
  const float fwhm = r.width;
  const float bkg = ps::Background_Point_List.count >= 2 ? ps::Background_Line_At(r.Position) : 2 * r.hm_y - r.Intensity;
  const float height = std::max(r.Intensity - bkg, 0.0f);
  r.Shift_Width = fwhm - CW_Width_Law(r.Position, g[0], g[1], g[2], g[3]);
  r.Shift_Eta = eta - (g[4] + g[5] * r.Position);
  r.Intensity = height * fwhm * area_factor;
  r.Flags[3] = 1;
  r.width_flag = false;
  r.start_is_area = true;
}

// Whether the dialog has a background line to work on: more than two
// points, or at least one point and a fitting window (of a prepared job, a
// peak file or the fitting tool) to rebuild the list from. One point with
// no window would become two points at the window's zero corners and a fit
// over nothing.
bool background_line_selected() {
  const int c = ps::Background_Point_List.count;
  const auto& R = ps::Peak_Mark_Table.Fitting_Range;
  return c > 2 || (c >= 1 && R.x_hi > R.x_lo);
}

// The lowest level of profile 1 between a and b (a < b): the mean of three
// points about each point strictly between them, the lowest; false when
// no point lies between.
bool valley_between(float a, float b, ps::Background_Point& at) {
  const auto& p = ps::Profile_Pattern.read(1);
  const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  bool found = false;
  for (int i = 0; i < n; ++i) {
    const float x = p.x[static_cast<std::size_t>(i)];
    if (!(x > a && x < b)) continue;
    float sum = 0;
    int used = 0;
    for (int j = std::max(0, i - 1); j <= std::min(n - 1, i + 1); ++j) {
      sum += p.y[static_cast<std::size_t>(j)];
      ++used;
    }
    const float level = sum / static_cast<float>(used);
    if (!std::isfinite(level)) continue;
    if (!found || level < at.y) at = {x, level};
    found = true;
  }
  return found;
}

// The background list from the window and the marks when it has two
// points or fewer: the window's corners and one point for each two marks,
// in the valley of profile 1 between marks 2q - 1 and 2q (its lowest
// level), never under a peak, where a background height refined beside the
// peak's intensity trades with it. Marks with no point between them give
// the point midway at the mean of their backgrounds; a valley outside the
// window gives none.
void prepare_background() {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  const auto& M = ps::Selected_Peak_List;
  const int c = B.count;
  if (c > 2) {
    T.Fitting_Range.x_lo = B.point[0].x;
    T.Fitting_Range.y_lo = B.point[0].y;
    T.Fitting_Range.x_hi = B.point[static_cast<std::size_t>(c - 1)].x;
    T.Fitting_Range.y_hi = B.point[static_cast<std::size_t>(c - 1)].y;
    T.N_Background = c;
    return;
  }
  const int n_marks = std::clamp(M.count, 0, ps::Max_Table_Points);
  const int h = std::min(n_marks / 2, ps::Max_Table_Points - 2);
  int k = 0;
  B.point[static_cast<std::size_t>(k++)] = {T.Fitting_Range.x_lo, T.Fitting_Range.y_lo};
  for (int q = 1; q <= h; ++q) {
    const auto& m1 = M.peak[static_cast<std::size_t>(2 * q - 2)];
    const auto& m2 = M.peak[static_cast<std::size_t>(2 * q - 1)];
    const float a = std::min(m1.position, m2.position), b = std::max(m1.position, m2.position);
    ps::Background_Point v{0.5f * (a + b), 0.5f * (m1.background + m2.background)};
    valley_between(a, b, v);
    const float last = B.point[static_cast<std::size_t>(k - 1)].x;
    if (v.x > last && v.x < T.Fitting_Range.x_hi) B.point[static_cast<std::size_t>(k++)] = v;
  }
  B.point[static_cast<std::size_t>(k++)] = {T.Fitting_Range.x_hi, T.Fitting_Range.y_hi};
  T.N_Background = B.count = k;
}

void fill_grids() {
  auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = T.N_Background;
  guikit::grid_set_rows(Grid_Background, std::max(nb, 2));
  for (int i = 1; i <= nb; ++i) {
    guikit::grid_put_real(Grid_Background, 1, i, B.point[static_cast<std::size_t>(i - 1)].x);
    guikit::grid_put_real(Grid_Background, 2, i, B.point[static_cast<std::size_t>(i - 1)].y);
    put_box(Grid_Background, 3, i, T.Background_Flags[static_cast<std::size_t>(i - 1)]);
  }
  put_wave_grid();
  put_profile_grid();
  put_asym_grid();
  const int n = T.count;
  guikit::grid_set_rows(Grid_Peaks, std::max(n, 5));
  const bool stored = T.Pik_Loaded || T.Report_Done;
  for (int j = 1; j <= n; ++j) {
    auto& r = T.record[static_cast<std::size_t>(j - 1)];
    if (r.width_flag) start_from_mark(r);
    put_box(Grid_Peaks, 1, j, r.Active);
    guikit::grid_put_real(Grid_Peaks, 2, j, r.Position);
    put_box(Grid_Peaks, 3, j, r.Flags[0]);
    // A peak without a width estimate of its own: the stored intensity
    // after a peak file or a fit, else the top times 1.6064467 times the
    // width shift.
    guikit::grid_put_real(Grid_Peaks, 4, j, stored || r.start_is_area ? r.Intensity : r.Intensity * 1.6064467f * r.Shift_Width);
    put_box(Grid_Peaks, 5, j, r.Flags[1]);
    guikit::grid_put_real(Grid_Peaks, 6, j, r.Shift_Width);
    put_box(Grid_Peaks, 7, j, r.Flags[2]);
    guikit::grid_put_real(Grid_Peaks, 8, j, r.Shift_Eta);
    put_box(Grid_Peaks, 9, j, r.Flags[3]);
  }
  for (int j = n + 1; j <= 5; ++j)
    for (int col = 1; col <= 9; ++col) guikit::grid_set_cell_state(Grid_Peaks, col, j, guikit::Field_State::Read_Only);
}

void load_irf_file() {
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Instrumental Resolution Files|*.irf|",
                           "Serapont: TOF Fitting Procedure", "", path)) {
    guikit::field_put_text(Field_IRF_File, " ");
    return;
  }
  guikit::field_put_text(Field_IRF_File, path);
  if (path.find_first_not_of(' ') == std::string::npos) return;
  int status = 1;
  datafiles::Read_IRF_For_Fitting(path, status);
  if (status != 0) return;
  const auto& R = datafiles::irf_fit_data;
  auto& T = ps::Peak_Mark_Table;
  if (R.flags[datafiles::Irf_WAVE] == 1) {
    T.Lambda1 = R.wave[0];
    T.Lambda2 = R.wave[1];
    T.Ka2_Ratio = R.wave[2];
    put_wave_grid();
  }
  if (R.flags[datafiles::Irf_ASYM] == 1) {
    T.Asym_SL = R.asym[0];
    T.Asym_DL = R.asym[1];
    put_asym_grid();
  }
  if (R.flags[datafiles::Irf_Six_Rows] == 1) {
    // The row holds U, V, W, X, Eta0, Z; the globals are U, V, W, Z, Eta0, X.
    const auto& r = R.six[0];
    T.Profile_Globals = {r[0], r[1], r[2], r[5], r[4], r[3]};
    put_profile_grid();
  }
}

// The dialog's fields and grids taken into the fit; false when the rest of
// the confirmation was skipped.
bool confirm() {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  int cycles = T.fit_cycles;
  if (guikit::field_get_int(Field_Cycles, cycles)) T.fit_cycles = cycles;
  Fit_Conditions.cycles = T.fit_cycles;
  bool irf = false, ipc = false, on = false;
  guikit::field_get_check(Radio_IRF, irf);
  guikit::field_get_check(Radio_IPC, ipc);
  T.Write_IRF = irf;
  T.Write_IPC = !irf && ipc;
  guikit::field_get_check(Box_Plot_Peaks, on);
  T.Show_Peak_Profiles = on;
  on = false;
  guikit::field_get_check(Box_Save_Pattern, on);
  T.Save_Calculated_Pattern = on;

  const int nb = T.N_Background;
  for (int i = 1; i <= nb; ++i) {
    auto& p = B.point[static_cast<std::size_t>(i - 1)];
    float x = 0, y = 0;
    if (!get_real(Grid_Background, 1, i, x) || !get_real(Grid_Background, 2, i, y)) {
      messages::Show_Error(Format_Text("(a,i4,a)", {" Error in the Background parameters on line: ", i, "!"}));
      T.Background_Flags[static_cast<std::size_t>(i - 1)] = 0;
      continue;
    }
    p = {x, y};
    T.Background_Flags[static_cast<std::size_t>(i - 1)] = get_box(Grid_Background, 3, i);
  }
  float l1 = 0, l2 = 0, ratio = 0;
  if (!get_real(Grid_Wave, 1, 1, l1) || !get_real(Grid_Wave, 2, 1, l2) || !get_real(Grid_Wave, 3, 1, ratio)) {
    messages::Show_Error(" Error in the wavelength fields!");
    return false;
  }
  T.Lambda1 = l1;
  T.Lambda2 = l2;
  T.Ka2_Ratio = ratio;
  T.Ka2_Ratio_Flag = get_box(Grid_Wave, 4, 1);
  if (std::fabs(l1 - l2) < 1e-6f || l1 == 0.0f) {
    T.Pik_Inst = 0;
    T.Lambda_Ratio = 1.0f;
  } else {
    T.Pik_Inst = 1;
    T.Lambda_Ratio = l2 / l1;
  }
  float g[6];
  for (int k = 1; k <= 6; ++k) {
    if (!get_real(Grid_Profile, 2 * k - 1, 1, g[k - 1])) {
      messages::Show_Error(" Errors in the Profiles parameters!");
      return false;
    }
  }
  for (int k = 1; k <= 6; ++k) {
    T.Profile_Globals[static_cast<std::size_t>(k - 1)] = g[k - 1];
    T.Profile_Global_Flags[static_cast<std::size_t>(k - 1)] = get_box(Grid_Profile, 2 * k, 1);
  }
  float sl = 0, dl = 0;
  if (!get_real(Grid_Asym, 1, 1, sl) || !get_real(Grid_Asym, 3, 1, dl)) {
    messages::Show_Error(" Errors in the Asymmetry parameters!");
    return false;
  }
  T.Asym_SL = sl;
  T.Asym_DL = dl;
  T.Asym_SL_Flag = get_box(Grid_Asym, 2, 1);
  T.Asym_DL_Flag = get_box(Grid_Asym, 4, 1);
  for (int j = 1; j <= T.count; ++j) {
    auto& r = T.record[static_cast<std::size_t>(j - 1)];
    float v[4];
    if (!get_real(Grid_Peaks, 2, j, v[0]) || !get_real(Grid_Peaks, 4, j, v[1]) || !get_real(Grid_Peaks, 6, j, v[2]) ||
        !get_real(Grid_Peaks, 8, j, v[3])) {
      messages::Show_Error(Format_Text("(a,i4,a)", {" Error in the Peak parameters on line: ", j, "!"}));
      r.Active = 0;
      r.Flags.fill(0);
      continue;
    }
    r.Position = v[0];
    r.Intensity = v[1];
    r.Shift_Width = v[2];
    r.Shift_Eta = v[3];
    r.Active = get_box(Grid_Peaks, 1, j);
    for (int q = 0; q < 4; ++q) r.Flags[static_cast<std::size_t>(q)] = get_box(Grid_Peaks, 3 + 2 * q, j);
  }
  // The kernel takes each point's background from the segment that holds
  // it, so the points go in ascending order with their flags.
  lib::Vector_View<float> xs(&B.point[0].x, nb, 2), ys(&B.point[0].y, nb, 2);
  lib::Vector_View<int> fl(T.Background_Flags.data(), nb);
  ps::Sort_Points(xs, ys, nb, fl);
  T.Fitting_Range.x_lo = std::min(T.Fitting_Range.x_lo, B.point[0].x);
  T.Fitting_Range.x_hi = std::max(T.Fitting_Range.x_hi, B.point[static_cast<std::size_t>(nb - 1)].x);
  Fill_CW_Fit_Vector();
  return true;
}

// The d-spacing to time-of-flight coefficient the dialog confirms with.
float confirmed_d2tof() {
  const float d2tof = ps::Peak_Mark_Table.D2tof;
  return d2tof < 10 ? 6000.0f : d2tof;
}

// The Gaussian FWHM that gives a peak of rise a, decay b and mixing eta the
// whole FWHM w (the root below w: the whole width grows with it); 0 when
// the exponentials alone are as wide.
float gaussian_fwhm_for(float w, float a, float b, float eta) {
  float lo = 1e-3f * w, hi = w;
  if (!(TOF_Peak_Shape(a, b, lo, eta).fwhm < w)) return 0;
  for (int it = 0; it < 24; ++it) {
    const float mid = 0.5f * (lo + hi);
    (TOF_Peak_Shape(a, b, mid, eta).fwhm < w ? lo : hi) = mid;
  }
  return 0.5f * (lo + hi);
}

// Sig-1 of detected peaks: each peak's FWHM as the detection measured it
// (its width) is the whole width of its shape at the global rise, decay
// and mixing; the Gaussian variance that leaves, less the Sig-2 and Sig-0
// terms of the law, over d^2, and the median of that over the peaks, which
// a width measured across two overlapping peaks does not move. Without a
// measured width, v x v x the mean of the width shifts, v = 10000 / (X_Fin
// - X_Init) / 2.35482.
float detected_sig1() {
  const auto& T = ps::Peak_Mark_Table;
  const auto& g = T.Profile_Globals;
  const float d2tof = confirmed_d2tof();
  std::vector<float> per_peak;
  for (int k = 0; k < T.count; ++k) {
    const auto& r = T.record[static_cast<std::size_t>(k)];
    if (!(r.width > 0) || !(r.Position > 0)) continue;
    const float h = gaussian_fwhm_for(r.width, g[0] + r.Shift_Alpha, g[1] + r.Shift_Beta, g[5] + r.Shift_Eta);
    const float d = r.Position / d2tof, dd = d * d, s2 = (h / 2.35482f) * (h / 2.35482f);
    if (h > 0) per_peak.push_back((s2 - g[2] * dd * dd - g[4]) / dd);
  }
  if (!per_peak.empty()) return peak_detection::Upper_Median(per_peak);
  const float v = 10000.0f / (T.Fitting_Range.x_hi - T.Fitting_Range.x_lo) / 2.35482f;
  float sum = 0;
  for (int k = 0; k < T.count; ++k) sum += T.record[static_cast<std::size_t>(k)].Shift_Width;
  return v * v * sum / static_cast<float>(T.count);
}

// A mark with its top (background included) becomes the start of its
// peak: the area whose shape, at the job's law and globals, stands as high
// above the background line as the top.
void start_tof_from_mark(ps::Fit_Peak_Record& r) {
  started_from_marks = true;
  const auto& T = ps::Peak_Mark_Table;
  const auto& g = T.Profile_Globals;
  const float d = r.Position / confirmed_d2tof(), dd = d * d;
  const float h = 2.35482f * std::sqrt(std::fabs(g[2] * dd * dd + g[3] * dd + g[4] + r.Shift_Width));
  const TOF_Shape shape = TOF_Peak_Shape(g[0] + r.Shift_Alpha, g[1] + r.Shift_Beta, h, g[5] + r.Shift_Eta);
  const float bkg = ps::Background_Point_List.count >= 2 ? ps::Background_Line_At(r.Position) : 0.0f;
  if (shape.top > 0) r.Intensity = std::max(r.Intensity - bkg, 0.0f) / shape.top;
  r.width_flag = false;
  r.start_is_area = true;
}

}  // namespace

void Set_CW_Parameter_Names(int n_background, int n_active) {
  auto& V = Fit_Vector;
  V.code_is_index = false;
  for (auto& n : V.names) n = "";
  static const char* const globals[CW_Globals] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)",
                                                  "U-Caglioti",    "V-Caglioti",  "W-Caglioti",
                                                  "Z-parameter",   "Eta0-PV",     "X-PV"};
  for (int i = 0; i < CW_Globals; ++i) V.names[static_cast<std::size_t>(i)] = globals[i];
  const int nb = std::clamp(n_background, 0, least_squares::Max_Free_Par - CW_Globals);
  for (int i = 1; i <= nb; ++i) V.names[static_cast<std::size_t>(CW_Globals + i - 1)] = numbered("background_", i);
  static const char* const stems[4] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  for (int k = 1; k <= n_active; ++k) {
    for (int q = 0; q < 4; ++q) {
      const int at = CW_Globals + nb + 4 * (k - 1) + q;
      if (at >= least_squares::Max_Free_Par) return;
      V.names[static_cast<std::size_t>(at)] = numbered(stems[q], k);
    }
  }
}

void Fill_CW_Fit_Vector() {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  auto& V = Fit_Vector;
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  auto put = [&](int i, float v, int code) {
    V.values[static_cast<std::size_t>(i - 1)] = v;
    V.codes[static_cast<std::size_t>(i - 1)] = static_cast<std::int16_t>(code != 0 ? 1 : 0);
    V.sigmas[static_cast<std::size_t>(i - 1)] = 0;
  };
  put(1, T.Ka2_Ratio, T.Ka2_Ratio_Flag);
  put(2, T.Asym_SL, T.Asym_SL_Flag);
  put(3, T.Asym_DL, T.Asym_DL_Flag);
  for (int k = 0; k < 6; ++k)
    put(4 + k, T.Profile_Globals[static_cast<std::size_t>(k)], T.Profile_Global_Flags[static_cast<std::size_t>(k)]);
  for (int i = 1; i <= nb; ++i)
    put(CW_Globals + i, B.point[static_cast<std::size_t>(i - 1)].y, T.Background_Flags[static_cast<std::size_t>(i - 1)]);
  int at = CW_Globals + nb;
  int n_act = 0;
  for (int j = 0; j < T.count; ++j) {
    const auto& r = T.record[static_cast<std::size_t>(j)];
    if (r.Active == 0) continue;
    ++n_act;
    put(++at, r.Position, r.Flags[0]);
    put(++at, r.Intensity, r.Flags[1]);
    put(++at, r.Shift_Width, r.Flags[2]);
    put(++at, r.Shift_Eta, r.Flags[3]);
  }
  V.np = at;
  Set_CW_Parameter_Names(nb, n_act);
}

void Set_CW_Fit_Parameters(bool& failed) {
  failed = false;
  Shapes_From_Estimates = false;
  started_from_marks = false;
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  // What Cancel gives back: the job and the points as they were before the
  // call.
  const ps::Peak_Mark_Table_Type table_before = T;
  const ps::Background_Point_List_Type points_before = B;
  if (!background_line_selected()) {
    messages::Show_Error("ERROR: The background line is not yet selected!");
    failed = true;
    return;
  }
  if (ps::Selected_Peak_List.count != 0) T.count = std::clamp(ps::Selected_Peak_List.count, 0, ps::Max_Table_Points);
  if (T.count == 0) {
    messages::Show_Error("ERROR: No peak has been selected!");
    failed = true;
    return;
  }
  if (!guikit::dialog_load(Dialog_CW)) {
    failed = true;
    return;
  }
  guikit::field_put_int(Field_Cycles, T.fit_cycles);
  T.Write_IRF = false;
  T.Write_IPC = false;
  guikit::field_put_check(Radio_None, true);
  prepare_background();
  fill_grids();
  guikit::field_put_check(Box_Plot_Peaks, T.Show_Peak_Profiles);
  guikit::field_put_check(Box_Save_Pattern, T.Save_Calculated_Pattern);

  const int nb = T.N_Background, np = T.count;
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const guikit::Message m = guikit::next_message();
    guikit::dialog_select(Dialog_CW);
    if (m.kind == guikit::Message_Kind::Close_Request && m.window == Dialog_CW) break;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_CW) continue;
    switch (m.value1) {
      case guikit::Button_Cancel: break;
      case guikit::Button_Ok: ok = true; break;
      case Button_Load_IRF: load_irf_file(); continue;
      case Button_Vary_Bkg: set_column_checks(Grid_Background, 3, nb, true); continue;
      case Button_Fix_Bkg: set_column_checks(Grid_Background, 3, nb, false); continue;
      case Button_Vary_Pos: set_column_checks(Grid_Peaks, 3, np, true); continue;
      case Button_Fix_Pos: set_column_checks(Grid_Peaks, 3, np, false); continue;
      case Button_Vary_FWHM: set_column_checks(Grid_Peaks, 7, np, true); continue;
      case Button_Fix_FWHM: set_column_checks(Grid_Peaks, 7, np, false); continue;
      case Button_Vary_Eta: set_column_checks(Grid_Peaks, 9, np, true); continue;
      case Button_Fix_Eta: set_column_checks(Grid_Peaks, 9, np, false); continue;
      case Button_Fix_Shifts:
        set_column_checks(Grid_Peaks, 7, np, false);
        set_column_checks(Grid_Peaks, 9, np, false);
        continue;
      case Button_Nullify_Shifts:
        set_column_reals(Grid_Peaks, 6, np, 0.0);
        set_column_reals(Grid_Peaks, 8, np, 0.0);
        continue;
      default: continue;
    }
    break;
  }
  if (!ok) {
    guikit::dialog_unload();
    T = table_before;
    B = points_before;
    failed = true;
    return;
  }
  if (!confirm()) failed = true;
  else if (T.N_Background < 2) {
    messages::Show_Error("ERROR: The background line is not yet selected!");
    failed = true;
  }
  Shapes_From_Estimates = !failed && started_from_marks;
  guikit::dialog_select(Dialog_CW);
  guikit::dialog_unload();
}

void Set_TOF_Fit_Parameters(bool& failed) {
  failed = false;
  Shapes_From_Estimates = false;
  started_from_marks = false;
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  const ps::Peak_Mark_Table_Type table_before = T;
  const ps::Background_Point_List_Type points_before = B;
  if (!background_line_selected()) {
    messages::Show_Error("ERROR: The background line is not yet selected!");
    failed = true;
    return;
  }
  if (ps::Selected_Peak_List.count != 0) T.count = std::clamp(ps::Selected_Peak_List.count, 0, ps::Max_Table_Points);
  if (T.count == 0) {
    messages::Show_Error("ERROR: No peak has been selected!");
    failed = true;
    return;
  }
  if (!guikit::dialog_load(Dialog_TOF)) {
    failed = true;
    return;
  }
  guikit::field_put_int(Field_TOF_Cycles, T.fit_cycles);
  T.Background_Flags.fill(1);
  if (T.Profile_Globals[0] < 1e-4f) T.Profile_Globals[0] = 0.7f;
  if (T.Profile_Globals[1] < 1e-4f) T.Profile_Globals[1] = 0.3f;
  if (T.Peaks_Just_Detected) {
    T.D2tof = 5000.0f;
    const float sig1 = detected_sig1();
    if (std::isfinite(sig1)) {
      T.Profile_Globals[3] = sig1;
      T.Profile_Global_Flags[3] = 1;
    }
    // The rise and decay are the data's too: a peak's sides are what tell
    // them, and held at a start of no instrument's they leave every peak's
    // tail off.
    T.Profile_Global_Flags[0] = T.Profile_Global_Flags[1] = 1;
    for (auto& r : T.record) {
      r.Shift_Width = 0;
      r.Flags[2] = 0;
    }
    T.Peaks_Just_Detected = false;
  }
  prepare_background();
  for (int j = 0; j < T.count; ++j)
    if (T.record[static_cast<std::size_t>(j)].width_flag) start_tof_from_mark(T.record[static_cast<std::size_t>(j)]);
  guikit::field_put_real(Field_D2tof, T.D2tof);
  const int nb = T.N_Background, np = T.count;
  guikit::grid_set_rows(Grid_TOF_Background, std::max(nb, 2));
  for (int i = 1; i <= nb; ++i) {
    guikit::grid_put_real(Grid_TOF_Background, 1, i, B.point[static_cast<std::size_t>(i - 1)].x);
    guikit::grid_put_real(Grid_TOF_Background, 2, i, B.point[static_cast<std::size_t>(i - 1)].y);
    put_box(Grid_TOF_Background, 3, i, T.Background_Flags[static_cast<std::size_t>(i - 1)]);
  }
  for (int k = 1; k <= 6; ++k) {
    guikit::grid_put_real(Grid_TOF_Globals, 2 * k - 1, 1, T.Profile_Globals[static_cast<std::size_t>(k - 1)]);
    put_box(Grid_TOF_Globals, 2 * k, 1, T.Profile_Global_Flags[static_cast<std::size_t>(k - 1)]);
  }
  guikit::grid_set_rows(Grid_TOF_Peaks, std::max(np, 5));
  for (int j = 1; j <= np; ++j) {
    const auto& r = T.record[static_cast<std::size_t>(j - 1)];
    const float v[6] = {r.Position, r.Intensity, r.Shift_Width, r.Shift_Alpha, r.Shift_Beta, r.Shift_Eta};
    put_box(Grid_TOF_Peaks, 1, j, r.Active);
    for (int q = 0; q < 6; ++q) {
      guikit::grid_put_real(Grid_TOF_Peaks, 2 + 2 * q, j, v[q]);
      put_box(Grid_TOF_Peaks, 3 + 2 * q, j, r.Flags[static_cast<std::size_t>(q)]);
    }
  }
  for (int j = np + 1; j <= 5; ++j)
    for (int col = 1; col <= 13; ++col) guikit::grid_set_cell_state(Grid_TOF_Peaks, col, j, guikit::Field_State::Read_Only);
  guikit::field_put_check(Box_Plot_Peaks, T.Show_Peak_Profiles);
  guikit::field_put_check(Box_Save_Pattern, T.Save_Calculated_Pattern);

  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const guikit::Message m = guikit::next_message();
    guikit::dialog_select(Dialog_TOF);
    if (m.kind == guikit::Message_Kind::Close_Request && m.window == Dialog_TOF) break;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_TOF) continue;
    const int b = m.value1;
    if (b == guikit::Button_Cancel) break;
    if (b == Button_Load_IRF) {
      std::string path;
      if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Instrumental Resolution Files|*.irf|",
                               "Serapont: TOF Fitting Procedure", "", path)) {
        guikit::field_put_text(Field_TOF_IRF_File, " ");
      } else {
        guikit::field_put_text(Field_TOF_IRF_File, path);
        int status = 1;
        if (path.find_first_not_of(' ') != std::string::npos) datafiles::Read_IRF_For_Fitting(path, status);
        const auto& R = datafiles::irf_fit_data;
        if (status == 0 && R.flags[datafiles::Irf_D2TOF] == 1) {
          T.D2tof = R.d2tof[0];
          guikit::field_put_real(Field_D2tof, T.D2tof);
        }
        if (status == 0 && R.flags[datafiles::Irf_SIGMA] == 1)
          for (int k = 0; k < 3; ++k) {
            T.Profile_Globals[static_cast<std::size_t>(2 + k)] = R.sigma[static_cast<std::size_t>(k)];
            guikit::grid_put_real(Grid_TOF_Globals, 5 + 2 * k, 1, R.sigma[static_cast<std::size_t>(k)]);
          }
        // ALFBE, then ALFBT: alpha from the third value, beta from the second.
        for (int item : {datafiles::Irf_ALFBE, datafiles::Irf_ALFBT}) {
          if (status != 0 || R.flags[static_cast<std::size_t>(item)] != 1) continue;
          const auto& a = item == datafiles::Irf_ALFBE ? R.alfbe : R.alfbt;
          T.Profile_Globals[0] = a[2];
          T.Profile_Globals[1] = a[1];
          guikit::grid_put_real(Grid_TOF_Globals, 1, 1, a[2]);
          guikit::grid_put_real(Grid_TOF_Globals, 3, 1, a[1]);
        }
      }
      continue;
    }
    if (b == 1718 || b == 1719) set_column_checks(Grid_TOF_Background, 3, nb, b == 1718);
    if (b == 1723 || b == 1724) set_column_checks(Grid_TOF_Peaks, 3, np, b == 1723);
    if (b == 1720 || b == 1721) set_column_checks(Grid_TOF_Peaks, 7, np, b == 1720);
    if (b == 1722)
      for (int col : {7, 9, 11, 13}) set_column_checks(Grid_TOF_Peaks, col, np, false);
    if (b == 1725) {
      set_column_checks(Grid_TOF_Background, 3, nb, false);
      for (int col : {3, 5, 7, 9, 11, 13}) set_column_checks(Grid_TOF_Peaks, col, np, false);
    }
    if (b == 1726)
      for (int col : {6, 8, 10, 12}) set_column_reals(Grid_TOF_Peaks, col, np, 0.0);
    if (b != guikit::Button_Ok) continue;
    // Confirmation; the global values must read before the dialog closes.
    int cycles = T.fit_cycles;
    if (guikit::field_get_int(Field_TOF_Cycles, cycles)) T.fit_cycles = cycles;
    Fit_Conditions.cycles = T.fit_cycles;
    bool on = false;
    guikit::field_get_check(Box_Plot_Peaks, on);
    T.Show_Peak_Profiles = on;
    on = false;
    guikit::field_get_check(Box_Save_Pattern, on);
    T.Save_Calculated_Pattern = on;
    for (int i = 1; i <= nb; ++i) {
      float x = 0, y = 0;
      if (!get_real(Grid_TOF_Background, 1, i, x) || !get_real(Grid_TOF_Background, 2, i, y)) {
        messages::Show_Error(Format_Text("(a,i4,a)", {" Error in the Background parameters on line: ", i, "!"}));
        T.Background_Flags[static_cast<std::size_t>(i - 1)] = 0;
        continue;
      }
      B.point[static_cast<std::size_t>(i - 1)] = {x, y};
      T.Background_Flags[static_cast<std::size_t>(i - 1)] = get_box(Grid_TOF_Background, 3, i);
    }
    double d2tof = 0;
    float g[6];
    bool read = guikit::field_get_real(Field_D2tof, d2tof) && std::isfinite(d2tof) && std::fabs(d2tof) < 3e38;
    for (int k = 1; k <= 6 && read; ++k) read = get_real(Grid_TOF_Globals, 2 * k - 1, 1, g[k - 1]);
    if (!read) {
      messages::Show_Error("Profiles values were undefined! Please check it!");
      continue;
    }
    T.D2tof = d2tof < 10 ? 6000.0f : static_cast<float>(d2tof);
    for (int k = 1; k <= 6; ++k) {
      T.Profile_Globals[static_cast<std::size_t>(k - 1)] = g[k - 1];
      T.Profile_Global_Flags[static_cast<std::size_t>(k - 1)] = get_box(Grid_TOF_Globals, 2 * k, 1);
    }
    ok = true;
    break;
  }
  if (!ok) {
    guikit::dialog_unload();
    T = table_before;
    B = points_before;
    failed = true;
    return;
  }
  for (int j = 1; j <= np; ++j) {
    auto& r = T.record[static_cast<std::size_t>(j - 1)];
    float v[6];
    bool read = true;
    for (int q = 0; q < 6 && read; ++q) read = get_real(Grid_TOF_Peaks, 2 + 2 * q, j, v[q]);
    if (!read) {
      messages::Show_Error(Format_Text("(a,i4,a)", {" Error in the Peak parameters on line: ", j, "!"}));
      r.Active = 0;
      r.Flags.fill(0);
      continue;
    }
    r.Position = v[0];
    r.Intensity = v[1];
    r.Shift_Width = v[2];
    r.Shift_Alpha = v[3];
    r.Shift_Beta = v[4];
    r.Shift_Eta = v[5];
    r.Active = get_box(Grid_TOF_Peaks, 1, j);
    for (int q = 0; q < 6; ++q) r.Flags[static_cast<std::size_t>(q)] = get_box(Grid_TOF_Peaks, 3 + 2 * q, j);
  }
  lib::Vector_View<float> xs(&B.point[0].x, nb, 2), ys(&B.point[0].y, nb, 2);
  lib::Vector_View<int> fl(T.Background_Flags.data(), nb);
  ps::Sort_Points(xs, ys, nb, fl);
  T.Fitting_Range.x_lo = std::min(T.Fitting_Range.x_lo, B.point[0].x);
  T.Fitting_Range.x_hi = std::max(T.Fitting_Range.x_hi, B.point[static_cast<std::size_t>(nb - 1)].x);
  Fill_TOF_Fit_Vector();
  if (nb < 2) {
    messages::Show_Error("ERROR: The background line is not yet selected!");
    failed = true;
  }
  Shapes_From_Estimates = !failed && started_from_marks;
  guikit::dialog_select(Dialog_TOF);
  guikit::dialog_unload();
}

}  // namespace qv::peak_fitting
