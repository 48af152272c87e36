#include "plotter/peak_fitting/cw_fitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lsq_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/thread_team.h"
#include "platform/runtime/units.h"
#include "library/peaks/cw_peak_shapes.h"
#include "plotter/peak_detection/background_peaks.h"
#include "plotter/peak_fitting/brent_root.h"
#include "plotter/peak_fitting/fit_dialogs.h"
#include "plotter/peak_fitting/fit_points.h"
#include "plotter/peak_fitting/fit_soundness.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/peak_fitting/model_growth.h"
#include "plotter/peak_fitting/pik_file.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/configuration.h"
#include "library/text/text_basics.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::peak_fitting {

namespace ps = plot_state;
namespace ls = least_squares;
using runtime::Format_Text;

namespace {

// The model's private copy of the vector, allocated once.
ls::LSQ_Parameters_Type& model_vector() {
  static ls::LSQ_Parameters_Type v;
  return v;
}

float& val(int i) { return Fit_Vector.values[static_cast<std::size_t>(i - 1)]; }
float& sig(int i) { return Fit_Vector.sigmas[static_cast<std::size_t>(i - 1)]; }
std::int16_t& cod(int i) { return Fit_Vector.codes[static_cast<std::size_t>(i - 1)]; }

// The FWHM of active peak k (of a job of nb background points) at the
// vector's values: the width law at its position, and its own shift.
float peak_fwhm(int k, int nb) {
  const int b = CW_Globals + nb + 4 * (k - 1);
  return CW_Width_Law(val(b + 1), val(4), val(5), val(6), val(7)) + val(b + 3);
}

// The listing of the job before the fit.
void job_lines(std::vector<std::string>& L, const ps::Diffraction_Pattern_Type& pattern, int n_act, int n_free) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = T.N_Background;
  L.insert(L.end(), {" ", " ", "            ------------------------------------ ",
                     "     --- PROGRAM: VODOZ (Embedded in Serapont-2006 ---",
                     "          (constant-wavelength peak fitting of Quorvane) ",
                     "                (version 5.0 November - 2015) ",
                     "            ------------------------------------ ", "",
                     " => TITLE: " + std::string(pattern.title.view()), "",
                     " => 2Theta range, peaks and cycles read "});
  L.push_back(Format_Text("(a,1x,f12.6)", {" => 2Theta(init)    :", T.Fitting_Range.x_lo}));
  L.push_back(Format_Text("(a,1x,f12.6)", {" => 2Theta(fin )    :", T.Fitting_Range.x_hi}));
  L.push_back(Format_Text("(a,1x,i5)", {" => Number of peaks :", n_act}));
  L.push_back(Format_Text("(a,1x,i5)", {" => Number of background points :", nb}));
  L.push_back(Format_Text("(a,1x,i5)", {" => Number of cycles:", Fit_Conditions.cycles}));
  L.push_back(Format_Text("(a,2f14.6)", {" => Wave (A)               :", T.Lambda1, T.Lambda2}));
  L.insert(L.end(), {"", " => Global parameters                 Flag"});
  const char* g1[3] = {" => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:", " => Asymmetry parameter D_L:"};
  for (int i = 1; i <= 3; ++i) L.push_back(Format_Text("(a,f14.6,i3)", {g1[i - 1], val(i), int(cod(i))}));
  L.insert(L.end(), {"", "      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
                     "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T ", ""});
  const char* g2[6] = {" => Parameter  U           :", " => Parameter  V           :", " => Parameter  W           :",
                       " => Parameter  Z           :", " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int i = 4; i <= 9; ++i) L.push_back(Format_Text("(a,f14.6,i3)", {g2[i - 4], val(i), int(cod(i))}));
  L.insert(L.end(), {"", " => Background parameters", "      Scatt. Variable     Background  Flag"});
  for (int i = 1; i <= nb; ++i)
    L.push_back(Format_Text("(2f18.4,i4)", {B.point[static_cast<std::size_t>(i - 1)].x, val(9 + i), int(cod(9 + i))}));
  L.insert(L.end(), {"", "      Position      Intensity      D-Gamma         D-Eta          Flags", ""});
  for (int k = 1; k <= n_act; ++k) {
    const int b = 9 + nb + 4 * (k - 1);
    L.push_back(Format_Text("(f14.6,f14.2,2f14.6,5x,4i3)", {val(b + 1), val(b + 2), val(b + 3), val(b + 4),
                                                             int(cod(b + 1)), int(cod(b + 2)), int(cod(b + 3)),
                                                             int(cod(b + 4))}));
  }
  Fit_Left_Out_Lines(L);
  L.insert(L.end(), {"", Format_Text("(a,i4)", {" => Total number of refined parameters: ", n_free}), ""});
}

void final_report(int n_act) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = T.N_Background;
  auto line = [](const std::string& s) { messages::Add_Info_Window_Line(s); };
  line("  ----------------------------------------");
  line("  Final parameters and Standard Deviations");
  line("  ----------------------------------------");
  line("  ");
  line("  Global Profile Parameters:  ");
  const char* lab[9] = {"Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ",
                        "  U-Caglioti       : ", "  V-Caglioti       : ", "  W-Caglioti       : ",
                        "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ", "X(Eta=Eta0+X 2Theta: "};
  for (int i = 1; i <= 9; ++i) line(std::string(lab[i - 1]) + Value_Sigma(val(i), sig(i)));
  line(" ");
  line("  Background Parameters:");
  line("       2Theta        Background ");
  for (int i = 1; i <= nb; ++i)
    line(Format_Text("(f14.4,a)", {B.point[static_cast<std::size_t>(i - 1)].x, "   " + Value_Sigma(val(9 + i), sig(9 + i))}));
  float big = 0;
  for (int k = 1; k <= n_act; ++k) big = std::max(big, val(9 + nb + 4 * (k - 1) + 2));
  float scale = 1;
  if (big > 10000) {
    scale = 10000 / big;
    line(" ");
    line(Format_Text("(a,f12.7)", {"  Scale factor applied to all integrated intensities:", scale}));
    line(" ");
  }
  line(" ");
  line("  Reflection Parameters:");
  line("            2Theta         Intensity        Shift-FWHM         Shift-Eta");
  for (int k = 1; k <= n_act; ++k) {
    const int b = 9 + nb + 4 * (k - 1);
    line(Right_Adjusted_18(Value_Sigma(val(b + 1), sig(b + 1))) + Right_Adjusted_18(Value_Sigma(val(b + 2) * scale, sig(b + 2) * scale)) +
         Right_Adjusted_18(Value_Sigma(val(b + 3), sig(b + 3))) + Right_Adjusted_18(Value_Sigma(val(b + 4), sig(b + 4))));
  }
  ps::Peak_Mark_Table.Report_Done = true;
}

// The fitted background and peaks as the soundness checks take them: a
// peak's width shift judged against its FWHM, its mixing shift against 1.
std::vector<std::string> unsound_values(int n_act) {
  const auto& B = ps::Background_Point_List;
  const int nb = ps::Peak_Mark_Table.N_Background;
  std::vector<Fitted_Background> background;
  for (int i = 1; i <= nb; ++i) background.push_back({B.point[static_cast<std::size_t>(i - 1)].x, val(9 + i), sig(9 + i)});
  std::vector<Fitted_Peak> peaks;
  for (int k = 1; k <= n_act; ++k) {
    const int b = 9 + nb + 4 * (k - 1);
    const float fwhm = peak_fwhm(k, nb);
    peaks.push_back({val(b + 1), sig(b + 1), val(b + 2), sig(b + 2), fwhm,
                     {{"width shift", val(b + 3), sig(b + 3), fwhm, "the FWHM"},
                      {"mixing shift", val(b + 4), sig(b + 4), 1.0f, "1"}}});
  }
  return Unsound_Values(background, peaks);
}

// The FWHM of the active peaks at the vector's values.
std::vector<float> fitted_widths(int n_act) {
  std::vector<float> widths;
  for (int k = 1; k <= n_act; ++k) widths.push_back(peak_fwhm(k, ps::Peak_Mark_Table.N_Background));
  return widths;
}

// A property of the peaks (their FWHM or their mixing) against the
// position: the weighted straight line through the well-determined peaks
// (or their weighted mean when fewer than three, or spanning less than a
// quarter of the window, tell it), and the scatter of those peaks about
// it. A mixing is taken at the span's end beyond it (its trend is slight
// and noisy), a width on the line (widths grow with the angle); a width
// follows, where width_trend finds it, the law of a diffractometer's
// widths instead.
struct Peak_Trend {
  double a = 0, b = 0, p0 = 0, lo = 0, hi = 0, scatter = 0;
  int used = 0;
  bool beyond = false;  // the line taken beyond the span
  bool law = false;     // FWHM squared = (u tan(theta) + v) tan(theta) + w
  double u = 0, v = 0, w = 0;
  double at(double p) const {
    if (!law) return a + b * ((beyond ? p : std::clamp(p, lo, hi)) - p0);
    const double t = std::tan(p * std::numbers::pi / 360);
    const double r = (u * t + v) * t + w;
    return r > 0 ? std::sqrt(r) : 0.0;
  }
};
Peak_Trend peak_trend(const std::vector<double>& p, const std::vector<double>& v, const std::vector<double>& w,
                      double window) {
  Peak_Trend t;
  t.used = static_cast<int>(p.size());
  if (p.empty()) return t;
  double sw = 0, sp = 0, sv = 0;
  for (std::size_t i = 0; i < p.size(); ++i) sw += w[i], sp += w[i] * p[i], sv += w[i] * v[i];
  t.p0 = sp / sw;
  t.a = sv / sw;
  t.lo = *std::min_element(p.begin(), p.end());
  t.hi = *std::max_element(p.begin(), p.end());
  if (p.size() >= 3 && t.hi - t.lo >= 0.25 * window) {
    double spp = 0, spv = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      spp += w[i] * (p[i] - t.p0) * (p[i] - t.p0);
      spv += w[i] * (p[i] - t.p0) * (v[i] - t.a);
    }
    if (spp > 0) t.b = spv / spp;
  }
  const int dof = static_cast<int>(p.size()) - (t.b != 0 ? 2 : 1);
  double ss = 0;
  for (std::size_t i = 0; i < p.size(); ++i) ss += (v[i] - t.at(p[i])) * (v[i] - t.at(p[i]));
  t.scatter = dof > 0 ? std::sqrt(ss / dof) : 0.0;
  return t;
}

// The trend of the FWHM of well-determined peaks: the law of a
// diffractometer's widths (FWHM squared quadratic in tan(theta), which
// holds the instrument's, a crystallite size's and a strain's broadening)
// fitted to the squares, weighted by their deviations, where four peaks
// spanning a quarter of the window (x_lo to x_hi) at least tell it and it
// gives each of them a width, on a window of 2theta inside (0, 180) deg;
// else the straight line of peak_trend. A straight line taken beyond the
// peaks' span misses the steep rise of the widths at high angles (on a
// neutron pattern whose well-determined peaks end at 130 deg, 0.4 deg at
// 154 deg where the lines there are 1.7 deg broad).
Peak_Trend width_trend(const std::vector<double>& p, const std::vector<double>& v, const std::vector<double>& w,
                       double x_lo, double x_hi) {
  const double window = x_hi - x_lo;
  Peak_Trend t = peak_trend(p, v, w, window);
  t.beyond = true;  // widths grow with the angle
  if (p.size() < 4 || t.hi - t.lo < 0.25 * window || !(x_lo > 0 && x_hi < 180)) return t;
  // Normal equations of the squares against (tan^2, tan, 1), solved by
  // elimination with partial pivoting.
  double a[3][4] = {};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double x = std::tan(p[i] * std::numbers::pi / 360);
    const double row[3] = {x * x, x, 1.0};
    const double wi = w[i] / (4 * v[i] * v[i]);  // the deviation of a square: 2 h s
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) a[r][c] += wi * row[r] * row[c];
      a[r][3] += wi * row[r] * v[i] * v[i];
    }
  }
  for (int c = 0; c < 3; ++c) {
    int piv = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (!(std::fabs(a[piv][c]) > 1e-12 * std::fabs(a[0][0] + a[1][1] + a[2][2]))) return t;
    std::swap(a[c], a[piv]);
    for (int r = 0; r < 3; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Peak_Trend law = t;
  law.law = true;
  law.u = a[0][3] / a[0][0];
  law.v = a[1][3] / a[1][1];
  law.w = a[2][3] / a[2][2];
  double ss = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double h = law.at(p[i]);
    if (!(h > 0)) return t;
    ss += (v[i] - h) * (v[i] - h);
  }
  law.scatter = std::sqrt(ss / static_cast<double>(p.size() - 3));
  return law;
}

// The trend of the FWHM of the active peaks whose widths the data fix (as
// hold_undetermined_shapes takes them: refined, known to 2.5 %), at the
// vector's values and deviations.
Peak_Trend determined_width_trend(int n_act) {
  const auto& T = ps::Peak_Mark_Table;
  const int nb = T.N_Background;
  std::vector<double> p, v, w;
  for (int k = 1; k <= n_act; ++k) {
    const int b = CW_Globals + nb + 4 * (k - 1);
    const double h = peak_fwhm(k, nb), sh = sig(b + 3);
    if (cod(b + 3) != 0 && h > 0 && sh > 0 && sh <= 0.025 * h)
      p.push_back(val(b + 1)), v.push_back(h), w.push_back(1 / std::pow(std::max(sh, 0.01 * h), 2));
  }
  return width_trend(p, v, w, T.Fitting_Range.x_lo, T.Fitting_Range.x_hi);
}

// The widths and mixings of the active peaks that the data do not fix, held
// at the trend of the peaks whose own they fix: a weak peak's shape trades
// with its area, which a free shape leaves 10 % and more off. A mixing is
// fixed by the data when its deviation is 0.05 at most and not fixed when
// above 0.1 and the scatter of the fixed ones about their trend; a FWHM when
// its deviation is 2.5 % of it at most, not when above 5 % and that
// scatter. One held only where it lies within four of its deviations of the
// trend (the data do not contradict it), the others' trend told by two
// fixed peaks at least and by half the peaks whose shape is refined; none on
// the peaks flagged in keep_free. The shift entries take the trend (their
// law's part taken off) and code 0; `which` receives the peaks held, and
// the result one line for each, none when nothing is.
std::vector<std::string> hold_undetermined_shapes(int n_act, const std::vector<char>& keep_free,
                                                  std::vector<int>& which) {
  const auto& T = ps::Peak_Mark_Table;
  const int nb = T.N_Background;
  const double window = T.Fitting_Range.x_hi - T.Fitting_Range.x_lo;
  struct Shape {
    double p, h, sh, eta, se;
    bool h_free, eta_free;
  };
  std::vector<Shape> q;
  for (int k = 1; k <= n_act; ++k) {
    const int b = CW_Globals + nb + 4 * (k - 1);
    const float p = val(b + 1);
    q.push_back({p, peak_fwhm(k, nb), sig(b + 3), val(8) + val(9) * p + val(b + 4), sig(b + 4), cod(b + 3) != 0,
                 cod(b + 4) != 0});
  }
  // The trend of the fixed ones, weighted by their deviations (none below a
  // floor: no peak follows a law more closely than that).
  std::vector<double> p, v, w;
  int n_eta = 0, n_h = 0;  // the peaks whose mixing, or width, is refined
  for (const Shape& s : q) {
    n_eta += s.eta_free ? 1 : 0;
    n_h += s.h_free ? 1 : 0;
    if (s.eta_free && s.se <= 0.05)
      p.push_back(s.p), v.push_back(s.eta), w.push_back(1 / std::pow(std::max(s.se, 0.02), 2));
  }
  const Peak_Trend mixing = peak_trend(p, v, w, window);
  p.clear(), v.clear(), w.clear();
  for (const Shape& s : q)
    if (s.h_free && s.h > 0 && s.sh <= 0.025 * s.h)
      p.push_back(s.p), v.push_back(s.h), w.push_back(1 / std::pow(std::max(s.sh, 0.01 * s.h), 2));
  const Peak_Trend width = width_trend(p, v, w, T.Fitting_Range.x_lo, T.Fitting_Range.x_hi);
  // Only the exceptions are held: where most peaks do not fix their shape
  // (a dense pattern in coarse steps), a trend of the few that do is no
  // pattern's law.
  const bool hold_mixing = mixing.used >= 2 && 2 * mixing.used >= n_eta;
  const bool hold_width = width.used >= 2 && 2 * width.used >= n_h;
  double rel = 0;  // the widths' scatter relative to them
  for (std::size_t i = 0; i < p.size(); ++i) rel += std::pow((v[i] - width.at(p[i])) / v[i], 2);
  const int w_dof = static_cast<int>(p.size()) - (width.law ? 3 : width.b != 0 ? 2 : 1);
  rel = w_dof > 0 ? std::sqrt(rel / w_dof) : 0.0;

  std::vector<std::string> out;
  for (int k = 1; k <= n_act; ++k) {
    if (keep_free[static_cast<std::size_t>(k - 1)]) continue;
    const Shape& s = q[static_cast<std::size_t>(k - 1)];
    const int b = CW_Globals + nb + 4 * (k - 1);
    std::string what;
    if (s.h_free && hold_width && s.h > 0 && s.sh > std::max(0.05, rel) * s.h) {
      const double to = width.at(s.p);
      if (to > 0 && std::fabs(s.h - to) <= 4 * s.sh) {
        what += Format_Text("(a,f9.5,a)",
                            {" FWHM held at", static_cast<float>(to), " (its own " + Value_Sigma(s.h, s.sh) + ")"});
        val(b + 3) = static_cast<float>(to) - CW_Width_Law(s.p, val(4), val(5), val(6), val(7));
        sig(b + 3) = 0;
        cod(b + 3) = 0;
      }
    }
    if (s.eta_free && hold_mixing && s.se > std::max(0.1, mixing.scatter)) {
      const double to = std::clamp(mixing.at(s.p), 0.0, 1.0);
      if (std::fabs(s.eta - to) <= 4 * s.se) {
        what += std::string(what.empty() ? "" : ",") +
                Format_Text("(a,f7.4,a)", {" mixing held at", static_cast<float>(to),
                                           " (its own " + Value_Sigma(s.eta, s.se) + ")"});
        val(b + 4) = static_cast<float>(to) - (val(8) + val(9) * s.p);
        sig(b + 4) = 0;
        cod(b + 4) = 0;
      }
    }
    if (what.empty()) continue;
    which.push_back(k);
    out.push_back(Format_Text("(a,i4,a,f10.4,a)", {" Peak", k, " at", static_cast<float>(s.p),
                                                    ":" + what + ", not fixed by the data: those of the"
                                                    " well-determined peaks"}));
  }
  return out;
}

void copy_back() {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  const int nb = T.N_Background;
  T.Ka2_Ratio = val(1);
  T.Asym_SL = val(2);
  T.Asym_DL = val(3);
  for (int k = 0; k < 6; ++k) T.Profile_Globals[static_cast<std::size_t>(k)] = val(4 + k);
  for (int i = 1; i <= nb; ++i) B.point[static_cast<std::size_t>(i - 1)].y = val(9 + i);
  T.Fitting_Range.y_lo = val(10);
  T.Fitting_Range.y_hi = val(9 + nb);
  int next = 10 + nb;
  for (int k = 0; k < T.count; ++k) {
    auto& r = T.record[static_cast<std::size_t>(k)];
    if (r.Active == 0) continue;
    r.Position = val(next);
    r.Intensity = val(next + 1);
    r.Shift_Width = val(next + 2);
    r.Shift_Eta = val(next + 3);
    // A width or mixing held by the fit stays held in the job (the dialog
    // shows it unticked).
    if (cod(next + 2) == 0) r.Flags[2] = 0;
    if (cod(next + 3) == 0) r.Flags[3] = 0;
    r.start_is_area = true;
    next += 4;
  }
  T.fit_result_available = true;
}

void peak_profiles(int n_act);

void plot_update(ps::Profile_Info_Type& info, ps::Diffraction_Pattern_Type& pattern, int n_act) {
  const auto& FP = Fit_Points;
  const int nb = ps::Peak_Mark_Table.N_Background;
  const auto& W = ps::Peak_Mark_Table.Fitting_Range;
  // The model of the solution, its peaks' work made once at the first point.
  ls::LSQ_Parameters_Type& v = model_vector();
  v.np = Fit_Vector.np;
  std::copy_n(Fit_Vector.values.begin(), v.np, v.values.begin());
  if (FP.m >= 1) CW_Profile_Kernel(1, FP.Fit_X.front(), v, false);
  Store_Calculated_Profile(pattern, W.x_lo, W.x_hi, [&](float x) { return CW_Profile_Kernel(0, x, v, false); });
  info.n_phases = 1;
  info.n_refl = n_act;
  info.refl_pos.assign(static_cast<std::size_t>(n_act), 0.0f);
  info.refl_phase.assign(static_cast<std::size_t>(n_act), 1);
  info.refl_label.assign(static_cast<std::size_t>(n_act), {});
  for (int k = 1; k <= n_act; ++k) {
    info.refl_pos[static_cast<std::size_t>(k - 1)] = val(9 + nb + 4 * (k - 1) + 1);
    info.refl_label[static_cast<std::size_t>(k - 1)] = Format_Text("(a,i4)", {"Peak #", k});
  }
  float lo = 1e30f, hi = -1e30f;
  for (int i = 0; i < FP.m; ++i) {
    lo = std::min({lo, FP.Fit_Y[static_cast<std::size_t>(i)], FP.Fit_Ycalc[static_cast<std::size_t>(i)]});
    hi = std::max({hi, FP.Fit_Y[static_cast<std::size_t>(i)], FP.Fit_Ycalc[static_cast<std::size_t>(i)]});
  }
  float y_min = 0, y_max = 0;
  if (FP.m > 0) Set_Fit_Plot_Layout(lo, hi, y_min, y_max);
  ps::nperfiles = 1;
  if (ps::Peak_Mark_Table.Show_Peak_Profiles && n_act <= 15) peak_profiles(n_act);
  if (FP.m > 0) plot_engine::plot_graph2d(ps::nperfiles, W.x_lo, W.x_hi, y_min, y_max);
}


// The resolution lines of the active peaks, appended to code_pf.irf (its
// header and count written when the file is new) through a temporary file.
void write_resolution_file(const std::string& code, int n_act) {
  const std::string name = code + "_pf.irf";
  std::vector<std::string> lines;
  if (runtime::File_Exists(name)) {
    std::ifstream in(name, std::ios::binary);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  } else {
    lines.emplace_back("! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
    lines.push_back(Format_Text("(5x,i3,a)", {n_act, "    <<<< Include number of points in the following list"}));
  }
  const float sl = val(2), dl = val(3);
  for (int k = 1; k <= n_act; ++k) {
    const CW_Peak_Values p = CW_Peak(k);
    const float pos = val(9 + ps::Peak_Mark_Table.N_Background + 4 * (k - 1) + 1);
    if (p.H < 1e-6f || p.eta > 1 || p.eta < 1e-6f) {
      lines.push_back(Format_Text("(1x,f12.6,1x,2a,2f12.6)", {pos, "    ******", "    ******", sl, dl}));
      continue;
    }
    bool bracketed = false;
    const double eta = p.eta, h = p.H;
    const double q = Brent_Root([eta](double x) { return Eta_Ratio_Equation(x, eta); }, 0.0, 1.0, 1e-6, bracketed);
    const double hl = q * h;
    const double hg = Brent_Root([hl, h](double x) { return TCH_Width_Equation(x, hl, h); }, 0.0, h, 1e-6, bracketed);
    lines.push_back(Format_Text("(1x,f12.6,1x,4f12.6)", {pos, static_cast<float>(hg), static_cast<float>(hl), sl, dl}));
  }
  Write_Text_File(name, lines);
}

// The profile file of the peaks' curves, in the working directory.
constexpr const char* Peak_Curves_File = "vodoz_obscalc.xyy";

// True when a file at `path` may be replaced by the peaks' curves unasked:
// none is there, or its first lines are the curves' own: fields of twelve
// characters, three to eighteen of them a line, as many on every line, each
// a number or the asterisks of one that did not fit.
bool peak_curves_replaceable(const std::string& path) {
  std::vector<std::string> head;
  if (!peak_detection::Leading_Lines(path, 5, head)) return true;
  std::size_t width = 0;
  for (const std::string& line : head) {
    const std::size_t fields = line.size() / 12;
    if (line.size() % 12 != 0 || fields < 3 || fields > 18 || (width != 0 && line.size() != width)) return false;
    width = line.size();
    for (std::size_t f = 0; f < fields; ++f) {
      std::string field = line.substr(12 * f, 12);
      field.erase(0, field.find_first_not_of(' '));
      if (field.empty()) return false;
      if (field.find_first_not_of('*') == std::string::npos) continue;
      char* end = nullptr;
      std::strtod(field.c_str(), &end);
      if (end != field.c_str() + field.size()) return false;
    }
  }
  return true;
}

// Profiles 2 .. n_act + 1: each active peak alone on the background, over
// the fitted points, and the file vodoz_obscalc.xyy of all of them. A file
// of that name that the fit did not write is replaced only when the user
// says so; No, the default, keeps it (the profiles are made all the same).
void peak_profiles(int n_act) {
  const auto& FP = Fit_Points;
  const auto& src = ps::Profile_Pattern(1);
  const int n = std::min<int>(src.npts, static_cast<int>(std::min(src.x.size(), src.y.size())));
  std::vector<float> p1(static_cast<std::size_t>(FP.m)), p2(static_cast<std::size_t>(FP.m));
  const float sl = val(2), dl = val(3);
  const bool ka2 = ps::Peak_Mark_Table.Pik_Inst == 1 || ps::Peak_Mark_Table.Pik_Inst == 3;
  for (int k = 1; k <= n_act; ++k) {
    auto& target = ps::Profile_Pattern(k + 1);
    auto& tinfo = ps::Profile_Info(k + 1);
    ps::Copy_Profile_Pattern(src, target);
    tinfo = ps::Profile_Info_Type{};
    tinfo.profile_file = Format_Text("(a,i2)", {"Peak_number: ", k});
    target.title = tinfo.profile_file.view();
    const CW_Peak_Values pk = CW_Peak(k);
    const float pos = val(9 + ps::Peak_Mark_Table.N_Background + 4 * (k - 1) + 1);
    peaks::Asym_PV_Profile(FP.Fit_X, p1, pos, pk.eta, pk.H, sl, dl);
    if (ka2) peaks::Asym_PV_Profile(FP.Fit_X, p2, pk.pos2, pk.eta2, pk.H2, sl, dl);
    for (int i = 0, j = 0; i < n && j < FP.m; ++i) {
      if (src.x[static_cast<std::size_t>(i)] != FP.Fit_X[static_cast<std::size_t>(j)]) continue;
      float y = pk.I1 * p1[static_cast<std::size_t>(j)] + FP.Fit_Background[static_cast<std::size_t>(j)];
      if (ka2) y += pk.I2 * p2[static_cast<std::size_t>(j)];
      target.y[static_cast<std::size_t>(i)] = y;
      ++j;
    }
  }
  ps::nperfiles = 1 + n_act;
  std::vector<std::string> lines;
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format("(f12.4,17f12.2)", fmt);
  for (int i = 0; i < n; ++i) {
    std::vector<runtime::Out_Item> items{src.x[static_cast<std::size_t>(i)], src.y[static_cast<std::size_t>(i)],
                                         src.y_calc[static_cast<std::size_t>(i)]};
    for (int k = 1; k <= n_act; ++k) items.emplace_back(ps::Profile_Pattern(k + 1).y[static_cast<std::size_t>(i)]);
    lines.push_back(runtime::Format_Text(fmt, items));
  }
  if (peak_curves_replaceable(Peak_Curves_File) || Replace_Foreign_Fit_File(Peak_Curves_File))
    Write_Text_File(Peak_Curves_File, lines);
}

// The active peaks at the vector's values, in table order.
std::vector<Growth_Peak> growth_peaks(int n_act) {
  const int nb = ps::Peak_Mark_Table.N_Background;
  std::vector<Growth_Peak> out;
  for (int k = 1; k <= n_act; ++k) {
    const int b = CW_Globals + nb + 4 * (k - 1);
    const float p = val(b + 1);
    out.push_back({p, val(b + 2), sig(b + 2), peak_fwhm(k, nb), val(8) + val(9) * p + val(b + 4)});
  }
  return out;
}

// Background points added to the job's, each at its place in order, freed.
bool add_background_points(const std::vector<Model_Addition>& add) {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  bool any = false;
  for (const Model_Addition& a : add) {
    const int nb = T.N_Background;
    if (nb >= Max_File_Background) break;
    int at = 0;
    while (at < nb && B.point[static_cast<std::size_t>(at)].x < a.x) ++at;
    if (at == 0 || at == nb || B.point[static_cast<std::size_t>(at)].x == a.x ||
        B.point[static_cast<std::size_t>(at - 1)].x == a.x)
      continue;  // the window's ends stay its ends
    for (int i = nb; i > at; --i) {
      B.point[static_cast<std::size_t>(i)] = B.point[static_cast<std::size_t>(i - 1)];
      T.Background_Flags[static_cast<std::size_t>(i)] = T.Background_Flags[static_cast<std::size_t>(i - 1)];
    }
    B.point[static_cast<std::size_t>(at)] = {a.x, a.height};
    T.Background_Flags[static_cast<std::size_t>(at)] = 1;
    T.N_Background = nb + 1;
    B.count = std::max(B.count + 1, T.N_Background);
    any = true;
  }
  return any;
}

// Where the job's background points lie farther apart than `gap`, points
// between them (the fit refines their heights).
bool densify_background(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP, float gap) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  std::vector<float> kx, ky;
  for (int i = 0; i < T.N_Background; ++i) {
    kx.push_back(B.point[static_cast<std::size_t>(i)].x);
    ky.push_back(B.point[static_cast<std::size_t>(i)].y);
  }
  return add_background_points(Background_For_Gaps(kx, ky, peaks, FP, gap));
}

// The job's records of the active peaks `which` (0-based, in vector order:
// the active records in table order) taken out.
void remove_peaks(const std::vector<int>& which) {
  auto& T = ps::Peak_Mark_Table;
  std::vector<char> gone(static_cast<std::size_t>(T.count), 0);
  int k = 0;
  for (int j = 0; j < T.count; ++j) {
    if (T.record[static_cast<std::size_t>(j)].Active == 0) continue;
    if (std::find(which.begin(), which.end(), k) != which.end()) gone[static_cast<std::size_t>(j)] = 1;
    ++k;
  }
  int kept = 0;
  for (int j = 0; j < T.count; ++j)
    if (!gone[static_cast<std::size_t>(j)]) T.record[static_cast<std::size_t>(kept++)] = T.record[static_cast<std::size_t>(j)];
  T.count = kept;
}

// The active peaks (0-based, in vector order) whose entries a fit left as
// numbers that are not finite, when only peaks' entries are (a width run
// off to no end: a peak the data do not show, its area spread over the
// whole pattern); none when the chi-square or another entry is not finite.
std::vector<int> runaway_peaks(int n_act) {
  const int nb = ps::Peak_Mark_Table.N_Background;
  auto finite_at = [](int i) { return std::isfinite(val(i)) && std::isfinite(sig(i)); };
  std::vector<int> out;
  if (!std::isfinite(Fit_Chi2)) return out;
  for (int i = 1; i <= CW_Globals + nb; ++i)
    if (!finite_at(i)) return out;
  for (int k = 1; k <= n_act; ++k) {
    const int b = CW_Globals + nb + 4 * (k - 1);
    bool ok = true;
    for (int q = 1; q <= 4; ++q) ok = ok && finite_at(b + q);
    if (!ok) out.push_back(k - 1);
  }
  return out;
}

// The kinds of change of the model that the residuals of a fit call for.
enum class Growth { None, Drop, Merge, Peaks, Split, Background, Shoulder };

// What the growth remembers between its steps: the kinds of step that gave
// nothing, and the places of the peaks it took out (none is added there
// again while the model near it stays as it was: a peak the fit leaves
// under the noise would come and go).
struct Growth_Memory {
  std::vector<Growth> spent;
  std::vector<float> dropped;
  std::vector<float> split;      // where a peak was split (each is tried once)
  std::vector<float> merged;     // where two peaks were made one (each pair is tried once)
  std::vector<float> shoulders;  // where a peak was added beside another (each place is tried once)
  std::vector<float> changed;    // where the last step changed the model
};

// The places of peaks taken out that lie within ten FWHM of where the last
// step changed the model, forgotten; not one within a FWHM of such a
// change (a peak added there again and taken out again would come and go).
void forget_dropped_near(Growth_Memory& memory, const std::vector<Growth_Peak>& peaks) {
  std::vector<float> kept;
  for (float d : memory.dropped) {
    bool near = false, at = false;
    for (float x : memory.changed) {
      const float w = Width_Near(peaks, x);
      near = near || std::fabs(d - x) <= 10 * w;
      at = at || std::fabs(d - x) < w;
    }
    if (!near || at) kept.push_back(d);
  }
  memory.dropped = kept;
}

// A peak of the job's table where the residual calls for one: of mixing
// 0.5, its start the addition's height and FWHM.
void add_peak(const Model_Addition& a) {
  auto& T = ps::Peak_Mark_Table;
  const auto& g = T.Profile_Globals;
  ps::Fit_Peak_Record r;
  r.Position = a.x;
  r.Intensity = a.height * a.fwhm * 1.3176317f;  // the area of a pseudo-Voigt of mixing 0.5
  r.Shift_Width = a.fwhm - CW_Width_Law(a.x, g[0], g[1], g[2], g[3]);
  r.Shift_Eta = 0.5f - (g[4] + g[5] * a.x);
  r.Active = 1;
  r.Flags = {1, 1, 1, 1, 0, 0};
  r.width = a.fwhm;
  r.start_is_area = true;
  T.record[static_cast<std::size_t>(T.count++)] = r;
}

// The kinds of step tried once a place (a peak, a pair, a place beside a
// peak) and not given up when taken back: the next place may still pay.
bool tried_once_a_place(Growth g) { return g == Growth::Split || g == Growth::Merge || g == Growth::Shoulder; }

// The record of the job's k-th active peak (from 0), or -1.
int record_of_peak(int k) {
  const auto& T = ps::Peak_Mark_Table;
  for (int j = 0, n = -1; j < T.count; ++j)
    if (T.record[static_cast<std::size_t>(j)].Active != 0 && ++n == k) return j;
  return -1;
}

// The peaks the data do not show (Peaks_Not_Shown) taken out of the tables,
// which take the fitted values, their places remembered; false, and
// nothing changed, when there are none or they are every peak.
bool drop_peaks_not_shown(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP, Growth_Memory& memory) {
  const std::vector<int> drop = Peaks_Not_Shown(peaks, FP);
  if (drop.empty() || drop.size() >= peaks.size()) return false;
  copy_back();
  for (int k : drop) {
    memory.dropped.push_back(peaks[static_cast<std::size_t>(k)].position);
    memory.changed.push_back(peaks[static_cast<std::size_t>(k)].position);
  }
  remove_peaks(drop);
  return true;
}

// One change of the model that the residuals of the last fit call for, of
// the first kind in this order not in `spent`: the peaks the data do not
// show taken out; peaks added where the residual stands out as one;
// background points added where the line cannot follow the data; a peak
// far broader than its neighbours split in two (the fit may have merged
// two lines, and the residual of one broad peak over them need not stand
// out); last, when the model is otherwise as its residuals want it, two
// neighbouring peaks whose sum shows no dip made one (a broadened line the
// detection read as two tops looks so); then a peak beside a strong one
// where the residual may be a shoulder that peak has taken in, one place
// at a time. The tables take the fitted values and the change.
Growth grow_model(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP, Growth_Memory& memory) {
  auto& T = ps::Peak_Mark_Table;
  const std::vector<Growth>& spent = memory.spent;
  memory.changed.clear();
  auto unspent = [&](Growth g) { return std::find(spent.begin(), spent.end(), g) == spent.end(); };
  if (unspent(Growth::Drop) && drop_peaks_not_shown(peaks, FP, memory)) return Growth::Drop;
  const int room = ps::Max_Table_Points - T.count;
  // The residual's measure, taken once: the searches below read the same
  // model and residuals until a step changes them and returns.
  std::optional<Residual_Measure> measure;
  auto measured = [&]() -> const Residual_Measure& {
    if (!measure) measure = Measure_Residual(peaks, FP);
    return *measure;
  };
  const std::vector<Model_Addition> add = unspent(Growth::Peaks)
                                              ? Peaks_In_Residual(peaks, FP, measured(), std::min(room, 40), memory.dropped)
                                              : std::vector<Model_Addition>{};
  if (!add.empty()) {
    copy_back();
    for (const Model_Addition& a : add) {
      add_peak(a);
      memory.changed.push_back(a.x);
    }
    Sort_Records_By_Position();
    return Growth::Peaks;
  }
  if (unspent(Growth::Background)) {
    std::vector<float> kx;
    for (int i = 0; i < T.N_Background; ++i) kx.push_back(ps::Background_Point_List.point[static_cast<std::size_t>(i)].x);
    const std::vector<Model_Addition> knots = Background_In_Residual(kx, peaks, FP);
    if (!knots.empty()) {
      copy_back();
      if (add_background_points(knots)) {
        for (const Model_Addition& a : knots) memory.changed.push_back(a.x);
        return Growth::Background;
      }
    }
  }
  const std::vector<int> broad = unspent(Growth::Split) && T.count < ps::Max_Table_Points
                                     ? Peaks_Too_Broad(peaks, FP, memory.split)
                                     : std::vector<int>{};
  if (!broad.empty()) {
    copy_back();
    // One peak a step, so that each split pays its own way: two halves a
    // quarter of its FWHM either side of it, each of half its area and
    // half its FWHM, of its mixing.
    const Growth_Peak& p = peaks[static_cast<std::size_t>(broad.front())];
    const int j = record_of_peak(broad.front());
    if (j < 0) return Growth::None;
    const auto& g = T.Profile_Globals;
    ps::Fit_Peak_Record& lo = T.record[static_cast<std::size_t>(j)];
    ps::Fit_Peak_Record hi = lo;
    for (auto [r, x] : {std::pair<ps::Fit_Peak_Record*, float>{&lo, p.position - p.fwhm / 4},
                        std::pair<ps::Fit_Peak_Record*, float>{&hi, p.position + p.fwhm / 4}}) {
      r->Position = x;
      r->Intensity = p.area / 2;
      r->Shift_Width = p.fwhm / 2 - CW_Width_Law(x, g[0], g[1], g[2], g[3]);
      r->Shift_Eta = p.eta - (g[4] + g[5] * x);
      r->width = p.fwhm / 2;
      r->start_is_area = true;
    }
    T.record[static_cast<std::size_t>(T.count++)] = hi;
    memory.split.push_back(p.position);
    memory.changed.push_back(p.position);
    Sort_Records_By_Position();
    return Growth::Split;
  }
  const std::vector<int> close = unspent(Growth::Merge) ? Peaks_Unresolved(peaks, memory.merged) : std::vector<int>{};
  if (!close.empty()) {
    // One pair a step, as one line of their area at their centre of area,
    // of the spread of the two (their widths and their distances from the
    // centre, as second moments) and of their mean mixing.
    const int k = close.front();
    const int j = record_of_peak(k);
    if (j < 0) return Growth::None;
    copy_back();
    const Growth_Peak& a = peaks[static_cast<std::size_t>(k)];
    const Growth_Peak& b = peaks[static_cast<std::size_t>(k + 1)];
    const float area = a.area + b.area;
    const float x = (a.area * a.position + b.area * b.position) / area;
    const float spread = 8 * std::log(2.0f);  // FWHM squared over variance, of a Gaussian
    const float fwhm = std::sqrt((a.area * (a.fwhm * a.fwhm + spread * (a.position - x) * (a.position - x)) +
                                  b.area * (b.fwhm * b.fwhm + spread * (b.position - x) * (b.position - x))) /
                                 area);
    const float eta = std::clamp((a.area * a.eta + b.area * b.eta) / area, 0.0f, 1.0f);
    const auto& g = T.Profile_Globals;
    ps::Fit_Peak_Record& r = T.record[static_cast<std::size_t>(j)];
    r.Position = x;
    r.Intensity = area;
    r.Shift_Width = fwhm - CW_Width_Law(x, g[0], g[1], g[2], g[3]);
    r.Shift_Eta = eta - (g[4] + g[5] * x);
    r.width = fwhm;
    r.start_is_area = true;
    memory.merged.push_back(0.5f * (a.position + b.position));
    memory.changed.push_back(x);
    remove_peaks({k + 1});
    return Growth::Merge;
  }
  std::vector<float> avoid = memory.dropped;
  avoid.insert(avoid.end(), memory.shoulders.begin(), memory.shoulders.end());
  const std::vector<Model_Addition> beside = unspent(Growth::Shoulder) && T.count < ps::Max_Table_Points
                                                 ? Shoulders_In_Residual(peaks, FP, measured(), avoid)
                                                 : std::vector<Model_Addition>{};
  if (!beside.empty()) {
    copy_back();
    add_peak(beside.front());
    memory.shoulders.push_back(beside.front().x);
    memory.changed.push_back(beside.front().x);
    Sort_Records_By_Position();
    return Growth::Shoulder;
  }
  return Growth::None;
}

// The entries of the vector that a step of the growth refines: those of
// the peaks and background points within ten FWHM of the places it changed
// (the others held: the model changed there), and the globals as the job
// has them; 0 when a place has no peak width near it, for all.
std::vector<std::int16_t> codes_near(const std::vector<float>& places, const std::vector<Growth_Peak>& peaks) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = T.N_Background;
  std::vector<std::int16_t> codes(Fit_Vector.codes.begin(), Fit_Vector.codes.begin() + Fit_Vector.np);
  std::vector<std::pair<float, float>> spans;
  for (float x : places) {
    const float w = Width_Near(peaks, x);
    if (!(w > 0)) return codes;
    spans.emplace_back(x - 10 * w, x + 10 * w);
  }
  auto meets = [&](float a, float b) {
    for (const auto& [lo, hi] : spans)
      if (b >= lo && a <= hi) return true;
    return false;
  };
  // A background point refines when the line it carries (from the point
  // before it to the one after) meets a changed stretch.
  for (int i = 1; i <= nb; ++i) {
    const float prev = B.point[static_cast<std::size_t>(std::max(i - 2, 0))].x;
    const float next = B.point[static_cast<std::size_t>(std::min(i, nb - 1))].x;
    if (!meets(prev, next)) codes[static_cast<std::size_t>(CW_Globals + i - 1)] = 0;
  }
  for (std::size_t k = 0; k < peaks.size(); ++k)
    if (!meets(peaks[k].position, peaks[k].position))
      for (int q = 0; q < 4; ++q) codes[static_cast<std::size_t>(CW_Globals + nb + 4 * static_cast<int>(k) + q)] = 0;
  return codes;
}

// The minimisation of a step of the growth, without asking to go on: as
// many evaluations as the job asks, up to `most`.
bool minimise_quietly(const ls::LSQ_Model_Function& model, ls::LSQ_Message& msg,
                      const std::vector<std::int16_t>* local = nullptr, int most = 100) {
  auto& C = Fit_Conditions;
  C.reached = false;
  std::vector<std::int16_t> codes;
  const int free_params = C.free_params;
  if (local) {
    codes.assign(Fit_Vector.codes.begin(), Fit_Vector.codes.begin() + Fit_Vector.np);
    std::copy(local->begin(), local->end(), Fit_Vector.codes.begin());
    C.free_params = static_cast<int>(std::count_if(local->begin(), local->end(), [](std::int16_t c) { return c != 0; }));
  }
  // A step of the growth needs no more than a hundred evaluations: the last
  // fit refines the whole model with the job's.
  const int cycles = C.cycles;
  C.cycles = std::min(cycles, most);
  CW_Direct_Start(Fit_Vector);
  ls::LM_Der(model, Fit_Points.m, C, Fit_Vector, Fit_Chi2, true, msg);
  CW_Direct_End(Fit_Vector);
  C.cycles = cycles;
  if (local) {
    std::copy(codes.begin(), codes.end(), Fit_Vector.codes.begin());
    C.free_params = free_params;
  }
  bool finite = std::isfinite(Fit_Chi2);
  for (int i = 1; i <= Fit_Vector.np && finite; ++i) finite = std::isfinite(val(i)) && std::isfinite(sig(i));
  return finite;
}

// Why a job cannot be fitted as it starts, or "" when it can.
std::string refuse_start(int n_act) {
  const auto& FP = Fit_Points;
  const int nb = ps::Peak_Mark_Table.N_Background;
  ls::LSQ_Parameters_Type& v = model_vector();
  v.np = Fit_Vector.np;
  std::copy_n(Fit_Vector.values.begin(), v.np, v.values.begin());
  if (FP.m >= 1) CW_Profile_Kernel(1, FP.Fit_X.front(), v, false);
  std::vector<Start_Peak> peaks;
  for (int k = 1; k <= n_act; ++k)
    peaks.push_back({val(CW_Globals + nb + 4 * (k - 1) + 1), val(CW_Globals + nb + 4 * (k - 1) + 2), CW_Peak(k).H});
  auto peaks_at = [&](int i) {
    float peaks_only = 0;
    CW_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], v, false, &peaks_only);
    return peaks_only;
  };
  return Refuse_Start(peaks, peaks_at, "Shift FWHM, or U, V, W, Z");
}

// Runs each(w, lo, hi) over the units first..last (points, or runs of
// them) cut in parts that the team's threads take side by side, each thread
// with a vector of its own holding v's values, when the kernel allows it
// for the m points and there are at least two parts of `grain` units; else
// once, on this thread, with v itself.
template <class Each>
void share_points(int first, int last, int m, ls::LSQ_Parameters_Type& v, int grain, const Each& each) {
  const int count = last - first + 1;
  if (count <= 0) return;
  const int parts = std::min(runtime::Team_Size(), count / grain);
  if (parts <= 1 || !CW_Points_Shareable(m, v)) {
    each(v, first, last);
    return;
  }
  auto part = [&](int p) {
    thread_local ls::LSQ_Parameters_Type own;
    own.np = v.np;
    std::copy_n(v.values.begin(), v.np, own.values.begin());
    each(own, first + static_cast<int>(static_cast<long>(count) * p / parts),
         first + static_cast<int>(static_cast<long>(count) * (p + 1) / parts) - 1);
  };
  runtime::Run_On_Threads(parts, part);
}

}  // namespace

void Model_CW_Peaks(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                    lib::Matrix_View<float> fjac, int& iflag) {
  if (iflag != 1 && iflag != 2) return;
  ls::LSQ_Parameters_Type& v = model_vector();
  const int np = Fit_Vector.np;
  v.np = np;
  std::copy_n(Fit_Vector.values.begin(), np, v.values.begin());
  for (int i = 0, j = 1; i < np && j <= n; ++i)
    if (Fit_Vector.codes[static_cast<std::size_t>(i)] != 0) v.values[static_cast<std::size_t>(i)] = x(j++);
  auto& FP = Fit_Points;
  // Point 1 sets the peaks up for the sweep (as the first run of points
  // does for the Jacobian): the points after it may go side by side.
  if (iflag == 1) {
    auto values = [&](ls::LSQ_Parameters_Type& w, int lo, int hi) {
      for (int i = lo; i <= hi; ++i) {
        const float yc = CW_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], w, false);
        FP.Fit_Ycalc[static_cast<std::size_t>(i - 1)] = yc;
        fvec(i) = (FP.Fit_Y[static_cast<std::size_t>(i - 1)] - yc) / FP.Fit_Sigma[static_cast<std::size_t>(i - 1)];
      }
    };
    values(v, 1, std::min(m, 1));
    share_points(2, m, m, v, 256, values);
    double sum = 0;
    for (int i = 1; i <= m; ++i) sum += static_cast<double>(fvec(i)) * fvec(i);
    const float chi2 = static_cast<float>(sum / std::max(1, m - n));
    if (chi2 <= Best_Chi2) {
      ++Fit_Conditions.model_calls;
      messages::Add_Info_Window_Line(Format_Text("(a,i6,a,f16.6)", {" => Iteration number: ", Fit_Conditions.model_calls,
                                                                  "  Chi2=", chi2}));
      Best_Chi2 = chi2;
    }
  } else {
    // The slots of the free entries, in their order. The derivatives of a
    // run of points are gathered a column at a time, and each column's run
    // goes into the Jacobian, divided by the deviations, eight at a time
    // (each element as alone: -d/σ).
    std::vector<int> slot;
    for (int q = 0; q < np && static_cast<int>(slot.size()) < n; ++q)
      if (Fit_Vector.codes[static_cast<std::size_t>(q)] != 0) slot.push_back(q);
    const int nf = static_cast<int>(slot.size());
    constexpr int run = 32;
    using v8f = float __attribute__((vector_size(32)));
    using v8f_at = float __attribute__((vector_size(32), aligned(4), may_alias));
    const bool contiguous = fjac.row_stride() == 1;
    // Runs lo..hi (0-based) with the vector w.
    auto runs = [&](ls::LSQ_Parameters_Type& w, int lo, int hi) {
      std::vector<float> cols(static_cast<std::size_t>(run) * static_cast<std::size_t>(nf));
      alignas(32) float sg[run];
      for (int q = lo; q <= hi; ++q) {
        const int i0 = 1 + q * run;
        const int len = std::min(run, m - i0 + 1);
        for (int r = 0; r < len; ++r) {
          const int i = i0 + r;
          const float yc = CW_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], w, true, nullptr,
                                             Fit_Vector.codes.data());
          FP.Fit_Ycalc[static_cast<std::size_t>(i - 1)] = yc;
          sg[r] = FP.Fit_Sigma[static_cast<std::size_t>(i - 1)];
          for (int j = 0; j < nf; ++j)
            cols[static_cast<std::size_t>(j) * run + static_cast<std::size_t>(r)] =
                w.derivatives[static_cast<std::size_t>(slot[static_cast<std::size_t>(j)])];
        }
        for (int j = 0; j < nf; ++j) {
          const float* c = cols.data() + static_cast<std::size_t>(j) * run;
          if (contiguous && len == run) {
            float* out = &fjac(i0, j + 1);
            for (int r = 0; r < run; r += 8) {
              const v8f d = *reinterpret_cast<const v8f_at*>(c + r), s = *reinterpret_cast<const v8f*>(sg + r);
              *reinterpret_cast<v8f_at*>(out + r) = -d / s;
            }
          } else {
            for (int r = 0; r < len; ++r) fjac(i0 + r, j + 1) = -c[r] / sg[r];
          }
        }
      }
    };
    const int n_runs = (m + run - 1) / run;
    runs(v, 0, std::min(n_runs, 1) - 1);
    share_points(1, n_runs - 1, m, v, 4, runs);
    ++Fit_Conditions.jacobian_calls;
  }
}

void Fit_CW_Peaks(ps::Profile_Info_Type& info, ps::Diffraction_Pattern_Type& pattern, int& status) {
  const bool from_estimates = Shapes_From_Estimates;
  Shapes_From_Estimates = false;
  // A job of the automatic detection (not one of marks the user set) has
  // its model grown from its residuals; the flag is the fit's to take.
  const bool detected = from_estimates && ps::Peak_Mark_Table.Peaks_Just_Detected;
  ps::Peak_Mark_Table.Peaks_Just_Detected = false;
  // The peaks the user clicked into the detected job: those the path takes
  // out are named when it ends.
  const std::vector<float> clicked = detected ? Clicked_Peaks() : std::vector<float>{};
  status = 0;
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  auto& C = Fit_Conditions;
  int nb = std::clamp(T.N_Background, 0, Max_File_Background);
  if (nb < 2 || B.count < nb) {
    messages::Show_Error("ERROR: The background line is not yet selected!");
    status = 1;
    return;
  }
  // What a failed fit gives back.
  const Saved_Fit_Job saved;

  Fit_Chi2 = 0;
  C.reached = false;
  C.corr_threshold = 70;
  C.tolerance = 1e-5f;
  int n_act = Active_Peak_Count();
  B.point[0].x = T.Fitting_Range.x_lo;
  B.point[static_cast<std::size_t>(nb - 1)].x = T.Fitting_Range.x_hi;
  const std::string code = Fit_Output_Code(info);

  int np = CW_Globals + nb + 4 * n_act;
  Fit_Vector.np = np;
  int n_free = 0;
  // The number of free entries of the vector, in the fit's conditions too.
  auto count_free = [&]() {
    n_free = 0;
    for (int i = 1; i <= np; ++i)
      if (cod(i) != 0) ++n_free;
    C.free_params = n_free;
  };
  // What the job's switches make of the vector: no K-alpha2 ratio without
  // a K-alpha2, the asymmetry on when it is given; and the free count.
  auto job_vector = [&]() {
    if (T.Pik_Inst == 0 || T.Pik_Inst == 2) {
      val(1) = 0;
      cod(1) = 0;
    }
    count_free();
    T.Asym_On = val(2) + val(3) >= 1e-5f;
    if (val(3) <= 1e-5f) {
      T.No_DL = true;
      val(3) = 0;
    } else {
      T.No_DL = false;
    }
  };
  job_vector();
  // The vector again from the tables, after a peak was taken out of them
  // or the growth changed them.
  auto rebuild = [&]() {
    Fill_CW_Fit_Vector();
    nb = T.N_Background;
    n_act = Active_Peak_Count();
    np = Fit_Vector.np;
    job_vector();
  };

  // The observations, the stretch of each peak (3 FWHM either side at its
  // start values) kept out of the scatter that measures a gain.
  auto select_points = [&]() {
    std::vector<Peak_Span> spans;
    for (int k = 1; k <= n_act; ++k) {
      const float p = val(CW_Globals + nb + 4 * (k - 1) + 1), w = peak_fwhm(k, nb);
      if (w > 0 && std::isfinite(w)) spans.push_back({p - 3 * w, p + 3 * w});
    }
    Select_Fit_Points(pattern, T.Fitting_Range.x_lo, T.Fitting_Range.x_hi, spans, detected);
  };
  select_points();
  auto& FP = Fit_Points;
  // A detected peak before the window's first point or after its last (a
  // top the detection read on the pattern's first or last points, where
  // the window holds no point to fit it by) is taken out: the job is
  // fitted without it, not refused.
  if (detected && FP.m >= 1) {
    std::vector<int> outside;
    for (int k = 1; k <= n_act; ++k) {
      const float p = val(CW_Globals + nb + 4 * (k - 1) + 1);
      if (!(p >= FP.Fit_X.front() && p <= FP.Fit_X.back())) outside.push_back(k - 1);
    }
    if (!outside.empty() && static_cast<int>(outside.size()) < n_act) {
      remove_peaks(outside);
      rebuild();
      select_points();
    }
  }

  std::vector<std::string> listing;
  job_lines(listing, pattern, n_act, n_free);

  std::string refusal = refuse_start(n_act);
  if (!refusal.empty()) {
    saved.restore();
    messages::Show_Error(refusal);
    status = 1;
    return;
  }

  ls::LSQ_Message msg;
  const ls::LSQ_Model_Function model = Model_CW_Peaks;
  // The minimisation, asking to go on while it has not converged.
  auto minimise = [&]() {
    C.reached = false;
    CW_Direct_Start(Fit_Vector);
    Minimise_Asking_To_Go_On(model, Fit_Chi2, msg);
    CW_Direct_End(Fit_Vector);
    bool finite = std::isfinite(Fit_Chi2);
    for (int i = 1; i <= np && finite; ++i) finite = std::isfinite(val(i)) && std::isfinite(sig(i));
    return finite;
  };
  // The same with the job's evaluations, without asking: a fit of a
  // detected job's whole model that is not its last.
  auto minimise_whole_quietly = [&]() { return minimise_quietly(model, msg, nullptr, C.cycles); };
  // The model values of the solution, and the chi-square of exactly these
  // values, summed in double; the standard deviations are scaled by its
  // square root, as the usual least-squares reports give them.
  auto settle = [&]() {
    ls::LSQ_Parameters_Type& v = model_vector();
    v.np = np;
    std::copy_n(Fit_Vector.values.begin(), np, v.values.begin());
    for (int i = 1; i <= FP.m; ++i)
      FP.Fit_Ycalc[static_cast<std::size_t>(i - 1)] = CW_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], v, false);
    // A pattern in other units: its gain told again by the residuals.
    const float k = Refine_Fit_Gain();
    for (int i = 1; i <= np; ++i) sig(i) *= std::sqrt(k);
    Fit_Chi2 = Window_Chi2(n_free);
    for (int i = 1; i <= np; ++i) sig(i) *= std::sqrt(Fit_Chi2);
  };
  // The job and the fit as they were before a step of the growth.
  auto take_back = [&](const Growth_Snapshot& before) {
    T = before.table;
    B = before.points;
    rebuild();
    Fit_Vector = before.vector;
    FP = before.fit_points;
    Fit_Chi2 = before.chi2;
    C.reached = before.reached;
    msg = before.msg;
  };
  // A fit of a detected job; a peak whose width the fit lets run off to no
  // end is no peak the data show, and the fit starts again without it (up
  // to three times). False when the fit still does not end on finite
  // numbers.
  auto without_runaways = [&](const auto& fit) {
    for (int attempt = 0;; ++attempt) {
      const Growth_Snapshot start{T, B, Fit_Vector, FP, Fit_Chi2, C.reached, msg};
      if (fit()) return true;
      const std::vector<int> runaway = runaway_peaks(n_act);
      if (runaway.empty() || static_cast<int>(runaway.size()) >= n_act || attempt == 3) return false;
      take_back(start);
      remove_peaks(runaway);
      rebuild();
    }
  };
  // A job of the automatic detection: its background line no coarser than
  // a sixteenth of the window, its model then grown from its residuals,
  // each change fitted without asking; the last fit asks.
  if (detected) {
    if (densify_background(growth_peaks(n_act), FP, (T.Fitting_Range.x_hi - T.Fitting_Range.x_lo) / 16))
      rebuild();
    if (!without_runaways([&]() { return minimise_quietly(model, msg); })) {
      Give_Up_Fit(saved, status);
      return;
    }
    settle();
    // A step that adds to the model is kept when it lowers the weighted sum
    // of squares by more than ln m for each parameter it adds (the Bayesian
    // information criterion: a parameter pays its way), one that makes two
    // peaks one when it raises that sum by less than 2 for each parameter it
    // takes away, one that makes a peak too broad for its place two when it
    // lowers that sum by more than 2 for each parameter it adds, else taken
    // back,
    // and that kind of step is not tried again until another changes the
    // model; taking out the peaks the data do not show is always kept. Each
    // step refines the entries near what it changed.
    Growth_Memory memory;
    std::vector<Growth>& spent = memory.spent;
    const Peak_Trend widths = determined_width_trend(n_act);
    bool grown = false;
    // Up to 30 steps; a split, a merging or a shoulder taken back is not
    // counted (each peak, pair or place is tried once, so those are as many
    // as the peaks and the window's points at most).
    for (int round = 0; round < 30;) {
      Growth_Snapshot before{T, B, Fit_Vector, FP, Fit_Chi2, C.reached, msg};
      const std::vector<Growth_Peak> peaks_before = growth_peaks(n_act);
      const Growth step = grow_model(peaks_before, FP, memory);
      if (step == Growth::None) break;
      rebuild();
      // The peak a shoulder step adds, and the peak nearest its place, as
      // they start.
      int added = -1, beside = -1;
      if (step == Growth::Shoulder) {
        const std::vector<Growth_Peak> start = growth_peaks(n_act);
        for (std::size_t k = 0; k < start.size(); ++k)
          if (start[k].position == memory.changed.front()) added = static_cast<int>(k);
        float gap = INFINITY;
        for (std::size_t k = 0; k < start.size(); ++k)
          if (static_cast<int>(k) != added && std::fabs(start[k].position - memory.changed.front()) < gap)
            gap = std::fabs(start[k].position - memory.changed.front()), beside = static_cast<int>(k);
      }
      // The two peaks a split makes, as they start.
      std::vector<int> halves;
      float split_width = 0;
      if (step == Growth::Split) {
        for (const Growth_Peak& q : peaks_before)
          if (q.position == memory.changed.front()) split_width = q.fwhm;
        const std::vector<Growth_Peak> start = growth_peaks(n_act);
        for (std::size_t k = 0; k < start.size(); ++k)
          if (std::none_of(peaks_before.begin(), peaks_before.end(),
                           [&](const Growth_Peak& q) { return q.position == start[k].position; }))
            halves.push_back(static_cast<int>(k));
      }
      // Two peaks made one start as one line that carries their area and
      // spread already: thirty evaluations tell whether the data need the
      // second (each pair that shows no dip is tried, most of them shoulders
      // the sum of squares keeps by hundreds). A shoulder that the fit has
      // taken onto the line beside it (within half that line's FWHM), and
      // that has come no farther from it over the last ten Jacobians,
      // shares that line: its fit stops there after twenty Jacobians, as
      // the step is then taken back (the two would trade the line's area
      // over the rest of its evaluations). One that moves away from the
      // line may find its own place.
      bool collapsed = false;
      auto local_fit = [&]() {
        const std::vector<std::int16_t> local = codes_near(memory.changed, growth_peaks(n_act));
        if (step != Growth::Shoulder || added < 0 || beside < 0)
          return minimise_quietly(model, msg, &local, step == Growth::Merge ? 30 : 100);
        std::vector<float> gap;  // the shoulder's offset from the line at each Jacobian
        const ls::LSQ_Model_Function watched = [&](int m, int n, lib::Vector_View<const float> x,
                                                   lib::Vector_View<float> fvec, lib::Matrix_View<float> fjac,
                                                   int& iflag) {
          model(m, n, x, fvec, fjac, iflag);
          if (iflag != 2) return;
          const CW_Peak_Values a = CW_Peak(added + 1), b = CW_Peak(beside + 1);
          gap.push_back(a.pos - b.pos);
          const std::size_t j = gap.size();
          if (j >= 20 && std::fabs(gap[j - 1]) < 0.5f * b.H && std::fabs(gap[j - 1]) <= std::fabs(gap[j - 11])) {
            collapsed = true;
            iflag = -1;
          }
        };
        return minimise_quietly(watched, msg, &local, 100);
      };
      // A step whose fit does not end on finite numbers is taken back. One
      // that takes out the peaks the data do not show may leave a neighbour
      // whose width the fit then lets run off: that one is taken out too,
      // as in the fits of the whole model (taking back the step would keep
      // peaks of no area).
      const bool finite = step == Growth::Drop ? without_runaways(local_fit) : local_fit();
      if (finite) settle();
      const double old_wssr = Weighted_Squares(FP, before.fit_points.Fit_Ycalc);
      const double new_wssr = finite ? Weighted_Squares(FP, FP.Fit_Ycalc) : INFINITY;
      // Making two peaks one is kept only when the data plainly do not need
      // the second (the sum rises by less than 2 for each parameter taken
      // away, the Akaike criterion): both were tops the detection saw, and a
      // shoulder that the information criterion would not have added is not
      // for that reason taken away. A split of a peak over twice as broad as
      // its neighbours is judged by the same measure: one line or two there
      // is then the same call whichever way the fit came to it (from one
      // broad peak, or from two tops), where the information criterion's
      // ln m a parameter kept one line that the merging would not have made
      // of two, and the rounding of the path decided between them.
      const double per = std::log(double(FP.m));
      const double cost = (step == Growth::Merge || step == Growth::Split) ? 2.0 : per;
      bool kept = finite && (step == Growth::Drop || new_wssr < old_wssr - cost * (np - before.vector.np));
      // A split whose fit leaves one of its halves over twice as broad as
      // the peaks near it has resolved nothing: the fit moved a line beside
      // the broad peak into it instead. The width there is that of the
      // peaks near, or the law of the first fit's well-determined peaks
      // where that is broader (widths rise steeply at high angles, past the
      // peaks near).
      if (kept && step == Growth::Split) {
        const std::vector<Growth_Peak> after = growth_peaks(n_act);
        std::vector<Growth_Peak> others;
        for (std::size_t k = 0; k < after.size(); ++k)
          if (std::find(halves.begin(), halves.end(), static_cast<int>(k)) == halves.end()) others.push_back(after[k]);
        for (int h : halves) {
          const Growth_Peak& p = after[static_cast<std::size_t>(h)];
          const double near = Width_Near(others, p.position);
          const double there = widths.law ? std::max(near, widths.at(p.position)) : near;
          kept = kept && !(p.fwhm > 2 * there && p.fwhm > 0.75f * split_width);
        }
      }
      // A shoulder whose fit takes it onto the line it was added beside
      // (within half that line's FWHM) is no shoulder: the two then share
      // one line, and trade its area over many iterations. So is one whose
      // fit stopped there.
      if (collapsed) kept = false;
      if (kept && step == Growth::Shoulder && added >= 0 && beside >= 0) {
        const std::vector<Growth_Peak> after = growth_peaks(n_act);
        const Growth_Peak &a = after[static_cast<std::size_t>(added)], &b = after[static_cast<std::size_t>(beside)];
        kept = !(std::fabs(a.position - b.position) < 0.5f * b.fwhm);
      }
      if (!kept) {
        take_back(before);
        if (!tried_once_a_place(step)) spent.push_back(step);
      } else {
        spent.clear();  // the model changed: every kind may be tried again
        grown = true;
        // A peak taken out where the model then changed (a peak or a
        // background point added near it) was judged on a wrong model:
        // its place may take a peak again.
        if (step != Growth::Drop) forget_dropped_near(memory, growth_peaks(n_act));
      }
      if (kept || !tried_once_a_place(step)) ++round;
    }
    // The steps refined the model near their changes: the whole of it is
    // refined once more, with the job's evaluations. It does not ask to go
    // on: the shapes the data do not fix are held after it, and the fit that
    // follows asks (a mixing the fit leaves at a bound has no slope there,
    // and its matrix reads as singular until that shape is held).
    if (grown || !C.reached) {
      if (!without_runaways(minimise_whole_quietly)) {
        Give_Up_Fit(saved, status);
        return;
      }
      settle();
    }
  } else {
    if (!minimise()) {
      Give_Up_Fit(saved, status);
      return;
    }
    settle();
  }
  // A job started from the marks' estimates: the widths and mixings that
  // the data do not fix held at those of the well-determined peaks, and the
  // fit made again. A held peak whose area then stands less than four of its
  // deviations out is no peak the data show (a free shape had hidden that in
  // its deviation): the fit goes back to the free one and holds the others.
  std::vector<std::string> held;
  // A line of them added after the listing took the first ones, in both.
  auto note_held = [&](const std::string& l) {
    if (held.empty()) listing.push_back("");
    listing.push_back(" =>" + l);
    held.push_back(l);
  };
  bool singular = false;  // the last fit's matrix singular at its end, its deviations unknown
  if (from_estimates) {
    const ls::LSQ_Parameters_Type free_vector = Fit_Vector;
    const std::vector<float> free_ycalc = FP.Fit_Ycalc;
    const float free_chi2 = Fit_Chi2;
    const int free_n = n_free;
    const ls::LSQ_Message free_msg = msg;
    const bool free_reached = C.reached;
    std::vector<char> keep_free(static_cast<std::size_t>(n_act), 0);
    auto back_to_free = [&]() {
      Fit_Vector = free_vector;
      FP.Fit_Ycalc = free_ycalc;
      Fit_Chi2 = free_chi2;
      msg = free_msg;
      C.reached = free_reached;
      n_free = free_n;
      C.free_params = n_free;
      held.clear();
    };
    for (int round = 0; round < 3; ++round) {
      std::vector<int> which;
      held = hold_undetermined_shapes(n_act, keep_free, which);
      if (held.empty()) break;
      count_free();
      // A detected job's fit with its shapes held is not its last: it asks
      // nothing (the last fit does).
      if (!(detected ? minimise_whole_quietly() : minimise())) {  // the free fit stands
        back_to_free();
        break;
      }
      settle();
      bool shown = true;
      for (int k : which) {
        const int b = CW_Globals + nb + 4 * (k - 1);
        if (!(val(b + 2) > 4 * sig(b + 2))) {
          keep_free[static_cast<std::size_t>(k - 1)] = 1;
          shown = false;
        }
      }
      if (shown) break;
      back_to_free();
    }
    if (!held.empty()) {
      listing.push_back("");
      for (const auto& h : held) listing.push_back(" =>" + h);
    }
    // A peak that the fits of a detected job took past the window's first
    // or last point (a line beyond the window whose tail it holds, a steep
    // rise of the background at an end) has its position held at the
    // window's point it ran past, unticked in the job, and the job is
    // fitted again: the data fix no position there, and a peak outside the
    // window's points would refuse the user's next fit of the same job.
    // One the data then do not show is taken out below.
    for (int round = 0; round < 3 && detected && FP.m >= 1; ++round) {
      std::vector<std::string> lines;
      for (int k = 1, rank = 0; k <= T.count; ++k) {
        auto& r = T.record[static_cast<std::size_t>(k - 1)];
        if (r.Active == 0) continue;
        const int at = CW_Globals + nb + 4 * rank + 1;
        ++rank;
        const float p = val(at);
        if (cod(at) == 0 || (p >= FP.Fit_X.front() && p <= FP.Fit_X.back())) continue;
        const Window_End_Hold h = Hold_At_Window_End(rank, p, FP.Fit_X.front(), FP.Fit_X.back());
        lines.push_back(h.line);
        val(at) = h.at;
        cod(at) = 0;
        r.Flags[0] = 0;
      }
      if (lines.empty()) break;
      count_free();
      if (!minimise_whole_quietly()) {
        Give_Up_Fit(saved, status);
        return;
      }
      settle();
      for (const auto& l : lines) note_held(l);
    }
    // A peak that the last fits leave under the noise is taken out, and the
    // fit made again.
    for (int round = 0; round < 4 && detected; ++round) {
      Growth_Memory memory;
      Growth_Snapshot before{T, B, Fit_Vector, FP, Fit_Chi2, C.reached, msg};
      if (!drop_peaks_not_shown(growth_peaks(n_act), FP, memory)) break;
      rebuild();
      if (!without_runaways([&]() { return minimise_quietly(model, msg); })) {
        take_back(before);
        break;
      }
      settle();
    }
    // The last fit of a detected job asks to go on while it has not
    // converged (the fits before it asked nothing). A fit whose
    // matrix reads as singular at its end (two lines the data hardly tell
    // apart, a mixing at its bound) is made once more first, as a user
    // answering yes would; where the matrix stays singular no more
    // evaluations mend it, and the result box says that its deviations
    // are not known instead of asking.
    if (detected && !C.reached) {
      lib::Clear_Error(ls::LSQ_Error_State);
      if (!minimise_whole_quietly()) {
        Give_Up_Fit(saved, status);
        return;
      }
      settle();
      singular = !C.reached && ls::LSQ_Error_State.flag;
      if (!C.reached && !singular) {
        if (!minimise()) {
          Give_Up_Fit(saved, status);
          return;
        }
        settle();
      }
    }
  }

  const std::string m(msg.trimmed());
  const char* eol = ps::Plotter_Configuration.OS_Code.trimmed() == "WIND" ? "\r\n" : "\n";
  // A solution with values no sound fit gives, or whose residual runs to
  // one side over a wide range, is reported as such, whatever the
  // minimiser's own test said, in the box and in the listing.
  std::vector<std::string> unsound = unsound_values(n_act);
  if (singular) unsound.push_back(" No deviation is known: the matrix of the fit is singular at its end");
  for (auto& r : Residual_Runs(fitted_widths(n_act))) unsound.push_back(std::move(r));
  for (const auto& l : Clicked_Peaks_Taken_Out(clicked)) note_held(l);
  std::string held_text;
  for (const auto& h : held) held_text += eol + h;
  Show_Fit_Result(m, unsound, held_text, Format_Text("(a,f15.5)", {" => Final   Chi2:", Fit_Chi2}), eol, listing);
  {
    const std::string full(msg.view());
    runtime::Write_Record(6, " => " + full.substr(0, 26));
    runtime::Write_Record(6, " => " + std::string(runtime::Trim_Right(full.size() > 30 ? full.substr(30) : "")));
  }
  final_report(n_act);
  const std::string chi_line = Format_Text("(a,f15.5)", {" => Final   Chi2:", Fit_Chi2});
  runtime::Write_Record(6, chi_line);
  Fit_Noise_Lines(listing);
  listing.push_back(chi_line);
  listing.push_back(" => Standard deviations are scaled by SQRT(Chi2), Chi2 = weighted sum of squares / (N - P)");

  Append_LM_Report(listing, Fit_Output_Path(info, "LM_fit.xy"));
  Write_Text_File(code + "_pf.out", listing);
  if (T.Write_IRF) write_resolution_file(code, n_act);

  plot_update(info, pattern, n_act);
  copy_back();
  if (detected) Marks_Follow_Job();
  T.fit_result_available = true;
  Write_CW_PIK_File(Fit_Chi2, code, pattern.title.trimmed());
}

}  // namespace qv::peak_fitting
