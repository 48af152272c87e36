#include "plotter/peak_fitting/tof_fitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lsq_state.h"
#include "library/messages/message_windows.h"
#include "library/peaks/peak_shapes_state.h"
#include "library/peaks/tof_peak_shapes.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/peak_fitting/fit_points.h"
#include "plotter/peak_fitting/fit_soundness.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/peak_fitting/model_growth.h"
#include "plotter/peak_fitting/pik_file.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::peak_fitting {

namespace ps = plot_state;
namespace ls = least_squares;
using runtime::Format_Text;

namespace {

struct Tof_Work {
  float s2, d4, d2, one, ds2_dpos;
};
std::array<Tof_Work, ps::Max_Table_Points> work;

ls::LSQ_Parameters_Type& model_vector() {
  static ls::LSQ_Parameters_Type v;
  return v;
}

float& val(int i) { return Fit_Vector.values[static_cast<std::size_t>(i - 1)]; }
float& sig(int i) { return Fit_Vector.sigmas[static_cast<std::size_t>(i - 1)]; }
std::int16_t& cod(int i) { return Fit_Vector.codes[static_cast<std::size_t>(i - 1)]; }

// Active peak k (1-based) of a job of nb background points at the values
// of `v`, as the kernel takes it: its position, rise, decay, Gaussian FWHM
// and mixing, and the variance (law and shift) under the root.
struct Tof_Peak_Values {
  float pos = 0, a = 0, b = 0, h = 0, eta = 0, variance = 0;
};
Tof_Peak_Values tof_peak(const float* v, int k, int nb) {
  const float d2tof = ps::Peak_Mark_Table.D2tof != 0 ? ps::Peak_Mark_Table.D2tof : 1.0f;
  const int b = TOF_Globals + nb + 6 * (k - 1);
  Tof_Peak_Values p;
  p.pos = v[b + 1];
  const float d = p.pos / d2tof, dd = d * d;
  p.variance = v[3] * dd * dd + v[4] * dd + v[5] + v[b + 3];
  p.h = 2.35482f * std::sqrt(std::fabs(p.variance));
  p.a = v[1] + v[b + 4];
  p.b = v[2] + v[b + 5];
  p.eta = v[6] + v[b + 6];
  return p;
}
Tof_Peak_Values tof_peak(int k, int nb) { return tof_peak(Fit_Vector.values.data() - 1, k, nb); }

// The active peaks at the vector's values, as the growth of the model
// takes them: position, area and its deviation, whole FWHM and mixing.
std::vector<Growth_Peak> growth_peaks(int n_act, int nb) {
  std::vector<Growth_Peak> out;
  for (int k = 1; k <= n_act; ++k) {
    const Tof_Peak_Values p = tof_peak(k, nb);
    const int b = TOF_Globals + nb + 6 * (k - 1);
    out.push_back(
        {p.pos, val(b + 2), sig(b + 2), TOF_Peak_Shape(p.a, p.b, p.h, p.eta).fwhm, std::clamp(p.eta, 0.0f, 1.0f)});
  }
  return out;
}

// Whether the job's shape holds its strong lines: over the core (1.5 FWHM
// either side) of each of the five strongest peaks that stand alone (no
// other within 3 FWHM), the mean of the squared residuals in deviations of
// the noise, their median under 1.5; false with fewer than three such
// peaks. A rise and decay that cannot follow the bank's laws of d leave,
// beside each strong peak, a residual of that peak's own shape, which a
// peak added there would take up.
bool shape_holds_strong_lines(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& FP) {
  std::vector<std::size_t> order(peaks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return peaks[a].area > peaks[b].area; });
  std::vector<double> means;
  for (std::size_t i : order) {
    if (means.size() == 5) break;
    const Growth_Peak& p = peaks[i];
    if (!(p.fwhm > 0) || !(p.area > 0)) continue;
    bool alone = true;
    for (std::size_t j = 0; j < peaks.size() && alone; ++j)
      alone = j == i || !(std::fabs(peaks[j].position - p.position) < 3 * p.fwhm);
    if (!alone) continue;
    double sum = 0;
    int n = 0;
    for (int k = 0; k < FP.m; ++k) {
      const auto at = static_cast<std::size_t>(k);
      if (!(std::fabs(FP.Fit_X[at] - p.position) < 1.5f * p.fwhm)) continue;
      sum += std::pow(double(FP.Fit_Y[at]) - FP.Fit_Ycalc[at], 2) * FP.w[at];
      ++n;
    }
    if (n >= 5) means.push_back(sum / n);
  }
  if (means.size() < 3) return false;
  std::sort(means.begin(), means.end());
  return means[means.size() / 2] < 1.5;
}

// Why the job cannot be fitted as it starts, or "" when it can.
std::string refuse_start(int n_act, int nb) {
  const auto& FP = Fit_Points;
  ls::LSQ_Parameters_Type& v = model_vector();
  v.np = Fit_Vector.np;
  std::copy_n(Fit_Vector.values.begin(), v.np, v.values.begin());
  std::copy_n(Fit_Vector.codes.begin(), v.np, v.codes.begin());
  std::vector<Start_Peak> peaks;
  for (int k = 1; k <= n_act; ++k) {
    const Tof_Peak_Values p = tof_peak(k, nb);
    peaks.push_back({p.pos, val(TOF_Globals + nb + 6 * (k - 1) + 2), TOF_Peak_Shape(p.a, p.b, p.h, p.eta).fwhm});
  }
  auto peaks_at = [&](int i) {
    const float yc = TOF_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], v, false);
    return yc - FP.Fit_Background[static_cast<std::size_t>(i - 1)];
  };
  return Refuse_Start(peaks, peaks_at, "Shift Sigma, or Sig-2, Sig-1, Sig-0");
}

// The fitted background and peaks as the soundness checks take them: each
// peak's whole FWHM from its shape, its sigma shift judged against its
// variance, its alpha and beta shifts against its rise and decay, its
// mixing shift against 1.
std::vector<std::string> unsound_values(int n_act, int nb, std::vector<float>& fwhms) {
  const auto& B = ps::Background_Point_List;
  std::vector<Fitted_Background> background;
  for (int i = 1; i <= nb; ++i) background.push_back({B.point[static_cast<std::size_t>(i - 1)].x, val(6 + i), sig(6 + i)});
  std::vector<Fitted_Peak> peaks;
  fwhms.clear();
  for (int k = 1; k <= n_act; ++k) {
    const int b = TOF_Globals + nb + 6 * (k - 1);
    const Tof_Peak_Values p = tof_peak(k, nb);
    const float fwhm = TOF_Peak_Shape(p.a, p.b, p.h, p.eta).fwhm;
    fwhms.push_back(fwhm);
    peaks.push_back({p.pos, sig(b + 1), val(b + 2), sig(b + 2), fwhm,
                     {{"sigma shift", val(b + 3), sig(b + 3), std::fabs(p.variance), "the variance"},
                      {"alpha shift", val(b + 4), sig(b + 4), p.a, "alpha"},
                      {"beta shift", val(b + 5), sig(b + 5), p.b, "beta"},
                      {"mixing shift", val(b + 6), sig(b + 6), 1.0f, "1"}}});
  }
  return Unsound_Values(background, peaks);
}

void job_lines(std::vector<std::string>& L, const ps::Diffraction_Pattern_Type& pattern, int n_act, int n_free) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = T.N_Background;
  L.insert(L.end(), {" ", "            ------------------------------------ ", "                  --- PROGRAM: Zeveno ---",
                     "                 (version 4.0 June - 2015) ", "            ------------------------------------ ",
                     "", " => TITLE: " + std::string(pattern.title.view()), "", " => TOF range, peaks and cycles read "});
  L.push_back(Format_Text("(a,f14.3)", {" => TOF(init)       : ", T.Fitting_Range.x_lo}));
  L.push_back(Format_Text("(a,f14.3)", {" => TOF(fin )       : ", T.Fitting_Range.x_hi}));
  L.push_back(Format_Text("(a,i5)", {" => Number of peaks : ", n_act}));
  L.push_back(Format_Text("(a,i5)", {" => Number of background points : ", nb}));
  L.push_back(Format_Text("(a,i5)", {" => Number of cycles: ", Fit_Conditions.cycles}));
  L.insert(L.end(), {"", " => Global parameters          Flag"});
  const char* g[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                      " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int i = 1; i <= 6; ++i) L.push_back(Format_Text("(a,f14.6,i3)", {g[i - 1], val(i), int(cod(i))}));
  L.insert(L.end(), {"", " => Background parameters", "      Scatt. Variable     Background  Flag"});
  for (int i = 1; i <= nb; ++i)
    L.push_back(Format_Text("(2f18.4,i4)", {B.point[static_cast<std::size_t>(i - 1)].x, val(6 + i), int(cod(6 + i))}));
  L.insert(L.end(), {"", "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags", ""});
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format("(f14.6,f14.2,4f14.6,5x,6i2)", fmt);
  for (int k = 1; k <= n_act; ++k) {
    const int b = 6 + nb + 6 * (k - 1);
    std::vector<runtime::Out_Item> items;
    for (int q = 1; q <= 6; ++q) items.emplace_back(val(b + q));
    for (int q = 1; q <= 6; ++q) items.emplace_back(int(cod(b + q)));
    L.push_back(Format_Text(fmt, items));
  }
  Fit_Left_Out_Lines(L);
  L.insert(L.end(), {"", Format_Text("(a,i4)", {" => Total number of refined parameters: ", n_free}), ""});
}

void final_report(int n_act) {
  const auto& B = ps::Background_Point_List;
  const int nb = ps::Peak_Mark_Table.N_Background;
  auto line = [](const std::string& s) { messages::Add_Info_Window_Line(s); };
  line("  ----------------------------------------");
  line("  Final parameters and Standard Deviations");
  line("  ----------------------------------------");
  line("  ");
  line("  Global Profile Parameters:  ");
  const char* lab[6] = {"     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ",
                        "        Sig-1      : ", "        Sig-0      : ", "  Eta (PV-function): "};
  for (int i = 1; i <= 6; ++i) line(std::string(lab[i - 1]) + Value_Sigma(val(i), sig(i)));
  line(" ");
  line("  Background Parameters:");
  line("        TOF        Background ");
  for (int i = 1; i <= nb; ++i)
    line(Format_Text("(f14.4,a)", {B.point[static_cast<std::size_t>(i - 1)].x, "   " + Value_Sigma(val(6 + i), sig(6 + i))}));
  float top = 10000;
  for (int k = 1; k <= n_act; ++k) top = std::max(top, val(6 + nb + 6 * (k - 1) + 2));
  float scale = 1;
  if (top > 10000) {
    scale = 10000 / top;
    line(" ");
    line(Format_Text("(a,f12.7)", {"  Scale factor applied to all integrated intensities:", scale}));
    line(" ");
  }
  line(" ");
  line("  Reflection Parameters:");
  line("         TOF-Bragg         Intensity       Shift-sigma       Shift-alpha        Shift-beta         Shift-eta");
  for (int k = 1; k <= n_act; ++k) {
    const int b = 6 + nb + 6 * (k - 1);
    std::string l;
    for (int q = 1; q <= 6; ++q) {
      const float f = q == 2 ? scale : 1.0f;
      l += Right_Adjusted_18(Value_Sigma(val(b + q) * f, sig(b + q) * f));
    }
    line(l);
  }
  ps::Peak_Mark_Table.Report_Done = true;
}

// The vector's values into the job: the globals, the background heights
// (and the window's heights at its ends) and the active peaks, in order.
void copy_back(int nb) {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  for (int k = 0; k < 6; ++k) T.Profile_Globals[static_cast<std::size_t>(k)] = val(1 + k);
  for (int i = 1; i <= nb; ++i) B.point[static_cast<std::size_t>(i - 1)].y = val(6 + i);
  T.Fitting_Range.y_lo = val(7);
  T.Fitting_Range.y_hi = val(6 + nb);
  int next = 7 + nb;
  for (int k = 0; k < T.count; ++k) {
    auto& rec = T.record[static_cast<std::size_t>(k)];
    if (rec.Active == 0) continue;
    rec.Position = val(next);
    rec.Intensity = val(next + 1);
    rec.Shift_Width = val(next + 2);
    rec.Shift_Alpha = val(next + 3);
    rec.Shift_Beta = val(next + 4);
    rec.Shift_Eta = val(next + 5);
    next += 6;
  }
}

// The active peaks of the given ranks (1-based, ascending) taken out of
// the job (the peak marks follow the job when the fit ends).
void remove_active_peaks(const std::vector<int>& ranks) {
  auto& T = ps::Peak_Mark_Table;
  int to = 0;
  for (int k = 0, rank = 0; k < T.count; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const bool out = T.record[at].Active != 0 && std::find(ranks.begin(), ranks.end(), ++rank) != ranks.end();
    if (out) continue;
    T.record[static_cast<std::size_t>(to++)] = T.record[at];
  }
  for (int k = to; k < T.count; ++k) T.record[static_cast<std::size_t>(k)] = ps::Fit_Peak_Record{};
  T.count = to;
}

// The position of the active peak of the given rank (1-based) held at x
// in the job, its flag cleared, as the dialog then shows it.
void hold_active_position(int rank, float x) {
  auto& T = ps::Peak_Mark_Table;
  for (int k = 0, r = 0; k < T.count; ++k) {
    auto& rec = T.record[static_cast<std::size_t>(k)];
    if (rec.Active == 0 || ++r != rank) continue;
    rec.Position = x;
    rec.Flags[0] = 0;
    return;
  }
}

// The free globals of the job that the data do not fix, their deviation as
// large as their value, held at the values reached (a rise or decay only
// where it gives a shape): a rise far shorter than the Gaussian width lets
// alpha run off to any value, and free, that direction trades with the
// areas of the peaks, whose deviations it swells tenfold and more (the
// strong lines then read as under the noise). Each held global is unticked
// in the job, as the dialog then shows it; the result, one line for each,
// none when nothing is held.
std::vector<std::string> hold_undetermined_globals() {
  static const char* const names[TOF_Globals] = {"Global-alpha", "Global-beta", "Sig-2", "Sig-1", "Sig-0",
                                                 "Global-eta"};
  auto& flags = ps::Peak_Mark_Table.Profile_Global_Flags;
  std::vector<std::string> out;
  for (int k = 1; k <= TOF_Globals; ++k) {
    if (cod(k) == 0 || std::fabs(val(k)) > sig(k) || (k <= 2 && !(val(k) > 0))) continue;
    const std::string at = Format_Text("(g13.6)", {val(k)});
    const std::size_t from = at.find_first_not_of(' ');
    out.push_back(std::string(" ") + names[k - 1] + " held at " +
                  std::string(runtime::Trim_Right(at.substr(from == std::string::npos ? 0 : from))) + " (its own " +
                  Value_Sigma(val(k), sig(k)) + "), not fixed by the data");
    cod(k) = 0;
    sig(k) = 0;
    flags[static_cast<std::size_t>(k - 1)] = 0;
  }
  return out;
}

}  // namespace

TOF_Shape TOF_Peak_Shape(float alpha, float beta, float h, float eta) {
  TOF_Shape out;
  if (!(alpha > 0 && beta > 0 && h > 0) || !std::isfinite(alpha + beta + h + eta)) return out;
  bool& lorentz = peaks::Peak_Shapes.Tof_Lorentz_Active;
  const bool was = lorentz;
  lorentz = std::fabs(eta) > 1e-5f;
  auto f = [&](float dt) {
    float value = 0;
    peaks::Tof_Exp_Pv_Peak(dt, alpha, beta, h, eta, value);
    return value;
  };
  // Samples from 3 FWHM and 8 rise lengths before the centre to 3 FWHM and
  // 8 decay lengths after it; the top and the half-height points refined
  // between the samples that bracket them.
  constexpr int n = 500;
  const float lo = -(3 * h + 8 / alpha), hi = 3 * h + 8 / beta, step = (hi - lo) / n;
  std::vector<float> y(n + 1);
  int best = 0;
  for (int i = 0; i <= n; ++i) {
    y[static_cast<std::size_t>(i)] = f(lo + static_cast<float>(i) * step);
    if (y[static_cast<std::size_t>(i)] > y[static_cast<std::size_t>(best)]) best = i;
  }
  float top = y[static_cast<std::size_t>(best)];
  if (top > 0 && std::isfinite(top)) {
    float a = lo + static_cast<float>(std::max(best - 1, 0)) * step, b = lo + static_cast<float>(std::min(best + 1, n)) * step;
    for (int it = 0; it < 40; ++it) {
      const float m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
      if (f(m1) < f(m2)) a = m1;
      else b = m2;
    }
    top = std::max(top, f(0.5f * (a + b)));
    const float half = 0.5f * top;
    // Between the sample below half height and its neighbour towards the top.
    auto cross = [&](int out_at, int in_at) {
      float x_out = lo + static_cast<float>(out_at) * step, x_in = lo + static_cast<float>(in_at) * step;
      for (int it = 0; it < 40; ++it) {
        const float mid = 0.5f * (x_out + x_in);
        (f(mid) < half ? x_out : x_in) = mid;
      }
      return 0.5f * (x_out + x_in);
    };
    int l = best, r = best;
    while (l > 0 && y[static_cast<std::size_t>(l)] >= half) --l;
    while (r < n && y[static_cast<std::size_t>(r)] >= half) ++r;
    if (y[static_cast<std::size_t>(l)] < half && y[static_cast<std::size_t>(r)] < half)
      out.fwhm = cross(r, r - 1) - cross(l, l + 1);
    out.top = top;
  }
  lorentz = was;
  return out;
}

void Set_TOF_Parameter_Names(int n_background, int n_active) {
  auto& V = Fit_Vector;
  V.code_is_index = false;
  for (auto& n : V.names) n = "";
  static const char* const globals[TOF_Globals] = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                                                   "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int i = 0; i < TOF_Globals; ++i) V.names[static_cast<std::size_t>(i)] = globals[i];
  const int nb = std::clamp(n_background, 0, ls::Max_Free_Par - TOF_Globals);
  for (int i = 1; i <= nb; ++i) V.names[static_cast<std::size_t>(TOF_Globals + i - 1)] = "background_" + std::to_string(i);
  static const char* const stems[6] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  for (int k = 1; k <= n_active; ++k)
    for (int q = 0; q < 6; ++q) {
      const int at = TOF_Globals + nb + 6 * (k - 1) + q;
      if (at >= ls::Max_Free_Par) return;
      V.names[static_cast<std::size_t>(at)] = stems[q] + std::to_string(k);
    }
}

void Fill_TOF_Fit_Vector() {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  auto& V = Fit_Vector;
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  int at = 0;
  auto put = [&](float v, int code) {
    V.values[static_cast<std::size_t>(at)] = v;
    V.codes[static_cast<std::size_t>(at)] = static_cast<std::int16_t>(code != 0 ? 1 : 0);
    V.sigmas[static_cast<std::size_t>(at++)] = 0;
  };
  for (int k = 0; k < 6; ++k) put(T.Profile_Globals[static_cast<std::size_t>(k)], T.Profile_Global_Flags[static_cast<std::size_t>(k)]);
  for (int i = 0; i < nb; ++i) put(B.point[static_cast<std::size_t>(i)].y, T.Background_Flags[static_cast<std::size_t>(i)]);
  int n_act = 0;
  for (int j = 0; j < T.count; ++j) {
    const auto& r = T.record[static_cast<std::size_t>(j)];
    if (r.Active == 0) continue;
    ++n_act;
    const float v[6] = {r.Position, r.Intensity, r.Shift_Width, r.Shift_Alpha, r.Shift_Beta, r.Shift_Eta};
    for (int q = 0; q < 6; ++q) put(v[q], r.Flags[static_cast<std::size_t>(q)]);
  }
  V.np = at;
  Set_TOF_Parameter_Names(nb, n_act);
}

float TOF_Profile_Kernel(int i, float x, ls::LSQ_Parameters_Type& vec, bool derivs) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const float* v = vec.values.data() - 1;
  const std::int16_t* c = vec.codes.data() - 1;
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  const int np = std::clamp(vec.np, 0, ls::Max_Free_Par);
  const int n_act = std::clamp((np - TOF_Globals - nb) / 6, 0, ps::Max_Table_Points);
  const float d2tof = T.D2tof != 0 ? T.D2tof : 1.0f;
  if (i == 1) {
    bool lor = std::fabs(v[6]) > 1e-5f || c[6] == 1;
    for (int k = 1; k <= n_act; ++k) {
      const int b = TOF_Globals + nb + 6 * (k - 1);
      if (std::fabs(v[b + 6]) > 1e-5f || c[b + 6] == 1) lor = true;
      Tof_Work& w = work[static_cast<std::size_t>(k - 1)];
      const float d = v[b + 1] / d2tof, dd = d * d;
      w.s2 = v[3] * dd * dd + v[4] * dd + v[5];
      const bool law = w.s2 > 1e-4f;
      w.d4 = law ? dd * dd : 0.0f;
      w.d2 = law ? dd : 0.0f;
      w.one = law ? 1.0f : 0.0f;
      w.ds2_dpos = law ? (4 * v[3] * dd * d + 2 * v[4] * d) / d2tof : 0.0f;
    }
    peaks::Peak_Shapes.Tof_Lorentz_Active = lor;
  }
  float* dv = vec.derivatives.data() - 1;
  if (derivs) std::fill(vec.derivatives.begin(), vec.derivatives.begin() + np, 0.0f);
  float bkg = 0;
  if (nb >= 2) {
    int j = 0;
    float f = 0;
    for (int q = 1; q < nb; ++q) {
      const float x1 = B.point[static_cast<std::size_t>(q - 1)].x, x2 = B.point[static_cast<std::size_t>(q)].x;
      if (x1 <= x && x <= x2) {
        j = q;
        f = x2 > x1 ? (x - x1) / (x2 - x1) : 0.0f;
        break;
      }
    }
    if (j == 0) {
      j = x < B.point[0].x ? 1 : nb - 1;
      const float x1 = B.point[static_cast<std::size_t>(j - 1)].x, x2 = B.point[static_cast<std::size_t>(j)].x;
      f = x2 != x1 ? (x - x1) / (x2 - x1) : 0.0f;
    }
    bkg = v[TOF_Globals + j] + f * (v[TOF_Globals + j + 1] - v[TOF_Globals + j]);
    if (derivs) {
      dv[TOF_Globals + j] = 1 - f;
      dv[TOF_Globals + j + 1] = f;
    }
  }
  if (i >= 1 && i <= static_cast<int>(Fit_Points.Fit_Background.size()))
    Fit_Points.Fit_Background[static_cast<std::size_t>(i - 1)] = bkg;
  float S = 0;
  std::array<float, 6> D{};
  for (int k = 1; k <= n_act; ++k) {
    const Tof_Work& w = work[static_cast<std::size_t>(k - 1)];
    const int b = TOF_Globals + nb + 6 * (k - 1);
    const float pos = v[b + 1], I = v[b + 2];
    const float dt = x - pos;
    const float H = 2.35482f * std::sqrt(std::fabs(w.s2 + v[b + 3]));
    const float a = v[1] + v[b + 4], be = v[2] + v[b + 5];
    const float reach = 15.0f * (1.3862944f / (dt <= 0 ? a : be) + H);
    if (!(std::fabs(dt) <= reach)) continue;
    float value = 0;
    D.fill(0.0f);
    if (derivs) peaks::Tof_Exp_Pv_Peak(dt, a, be, H, v[6] + v[b + 6], value, lib::Vector_View<float>(D));
    else peaks::Tof_Exp_Pv_Peak(dt, a, be, H, v[6] + v[b + 6], value);
    S += I * value;
    if (!derivs) continue;
    // |s2 + shift| under the root: the variance derivative changes sign with it.
    const float sgn = w.s2 + v[b + 3] < 0 ? -1.0f : 1.0f;
    const float dvar = I * D[3] * sgn;
    dv[1] += I * D[0];
    dv[b + 4] += I * D[0];
    dv[2] += I * D[1];
    dv[b + 5] += I * D[1];
    dv[3] += dvar * w.d4;
    dv[4] += dvar * w.d2;
    dv[5] += dvar * w.one;
    dv[b + 3] += dvar;
    dv[6] += I * D[5];
    dv[b + 6] += I * D[5];
    dv[b + 1] += -I * D[2] + dvar * w.ds2_dpos;
    dv[b + 2] += value;
  }
  return bkg + S;
}

void Model_TOF_Peaks(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                     lib::Matrix_View<float> fjac, int& iflag) {
  if (iflag != 1 && iflag != 2) return;
  ls::LSQ_Parameters_Type& v = model_vector();
  const int np = Fit_Vector.np;
  v.np = np;
  std::copy_n(Fit_Vector.values.begin(), np, v.values.begin());
  std::copy_n(Fit_Vector.codes.begin(), np, v.codes.begin());
  for (int i = 0, j = 1; i < np && j <= n; ++i)
    if (Fit_Vector.codes[static_cast<std::size_t>(i)] != 0) v.values[static_cast<std::size_t>(i)] = x(j++);
  auto& FP = Fit_Points;
  if (iflag == 1) {
    double sum = 0;
    for (int i = 1; i <= m; ++i) {
      const float yc = TOF_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], v, false);
      FP.Fit_Ycalc[static_cast<std::size_t>(i - 1)] = yc;
      fvec(i) = (FP.Fit_Y[static_cast<std::size_t>(i - 1)] - yc) / FP.Fit_Sigma[static_cast<std::size_t>(i - 1)];
      sum += static_cast<double>(fvec(i)) * fvec(i);
    }
    const float chi2 = static_cast<float>(sum / std::max(1, m - n));
    if (chi2 <= Iteration_Best_Chi2) {
      ++Fit_Conditions.model_calls;
      messages::Add_Info_Window_Line(
          Format_Text("(a,i6,a,f16.6)", {" => Iteration number: ", Fit_Conditions.model_calls, "  Chi2=", chi2}));
      Iteration_Best_Chi2 = chi2;
    }
  } else {
    for (int i = 1; i <= m; ++i) {
      const float yc = TOF_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], v, true);
      FP.Fit_Ycalc[static_cast<std::size_t>(i - 1)] = yc;
      const float s = FP.Fit_Sigma[static_cast<std::size_t>(i - 1)];
      for (int q = 0, j = 1; q < np && j <= n; ++q)
        if (Fit_Vector.codes[static_cast<std::size_t>(q)] != 0) fjac(i, j++) = -v.derivatives[static_cast<std::size_t>(q)] / s;
    }
    ++Fit_Conditions.jacobian_calls;
  }
}

void Fit_TOF_Peaks(ps::Profile_Info_Type& info, ps::Diffraction_Pattern_Type& pattern, int& status) {
  const bool from_estimates = Shapes_From_Estimates;
  Shapes_From_Estimates = false;
  // The peaks the user clicked into the detected job: those the path takes
  // out are named when it ends.
  const std::vector<float> clicked = from_estimates ? Clicked_Peaks() : std::vector<float>{};
  status = 0;
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  auto& C = Fit_Conditions;
  const int nb = std::clamp(T.N_Background, 0, Max_File_Background);
  if (nb < 2 || B.count < nb) {
    messages::Show_Error("ERROR: The background line is not yet selected!");
    status = 1;
    return;
  }
  const Saved_Fit_Job saved;
  Fit_Chi2 = 0;
  C.reached = false;
  C.corr_threshold = 70;
  C.tolerance = 1e-5f;
  int n_act = Active_Peak_Count();
  B.point[0].x = T.Fitting_Range.x_lo;
  B.point[static_cast<std::size_t>(nb - 1)].x = T.Fitting_Range.x_hi;
  const std::string code = Fit_Output_Code(info);
  int np = TOF_Globals + nb + 6 * n_act;
  Fit_Vector.np = np;
  int n_free = 0;
  auto count_free = [&]() {
    n_free = 0;
    for (int i = 1; i <= np; ++i)
      if (cod(i) != 0) ++n_free;
    C.free_params = n_free;
  };
  count_free();

  // The observations, the stretch of each peak (3 of its FWHM and decay
  // lengths either side at its start values) kept out of the scatter that
  // measures a gain.
  auto select_points = [&]() {
    std::vector<Peak_Span> spans;
    for (int k = 1; k <= n_act; ++k) {
      const Tof_Peak_Values p = tof_peak(k, nb);
      const float left = p.h + (p.a > 0 ? 1.3862944f / p.a : 0.0f), right = p.h + (p.b > 0 ? 1.3862944f / p.b : 0.0f);
      if (std::isfinite(left) && std::isfinite(right) && left > 0 && right > 0)
        spans.push_back({p.pos - 3 * left, p.pos + 3 * right});
    }
    Select_Fit_Points(pattern, T.Fitting_Range.x_lo, T.Fitting_Range.x_hi, spans, from_estimates);
  };
  select_points();
  auto& FP = Fit_Points;
  // Whether active peak k lies within the window's points.
  auto within_points = [&](int k) {
    const float p = tof_peak(k, nb).pos;
    return p >= FP.Fit_X.front() && p <= FP.Fit_X.back();
  };
  // A detected peak before the window's first point or after its last (a
  // top the detection read on the pattern's last points, between its last
  // two) is taken out, as the constant-wavelength fit takes it out: the job
  // is fitted without it, not refused.
  if (from_estimates && FP.m >= 1) {
    std::vector<int> outside;
    for (int k = 1; k <= n_act; ++k)
      if (!within_points(k)) outside.push_back(k);
    if (!outside.empty() && static_cast<int>(outside.size()) < n_act) {
      remove_active_peaks(outside);
      Fill_TOF_Fit_Vector();
      n_act = Active_Peak_Count();
      np = Fit_Vector.np;
      count_free();
      select_points();
    }
  }
  std::vector<std::string> listing;
  job_lines(listing, pattern, n_act, n_free);
  const std::string refusal = refuse_start(n_act, nb);
  if (!refusal.empty()) {
    saved.restore();
    messages::Show_Error(refusal);
    status = 1;
    return;
  }

  ls::LSQ_Message msg;
  const ls::LSQ_Model_Function model = Model_TOF_Peaks;
  // The minimisation, false when it ends on values that are not finite. A
  // detected job's fits before its last ask nothing (one that stops on a
  // singular matrix, at a peak the next step takes out, is no question for
  // the user); a user's own job asks to go on while it has not converged.
  const bool ask = !from_estimates;
  auto minimise = [&](bool asking) {
    C.reached = false;
    if (asking)
      Minimise_Asking_To_Go_On(model, Fit_Chi2, msg);
    else
      ls::LM_Der(model, FP.m, C, Fit_Vector, Fit_Chi2, true, msg);
    bool finite = std::isfinite(Fit_Chi2);
    for (int i = 1; i <= np && finite; ++i) finite = std::isfinite(val(i)) && std::isfinite(sig(i));
    return finite;
  };
  // The model values of the solution; for a pattern in other units its
  // gain told again by the residuals, and the chi-square and the
  // deviations with it.
  auto settle = [&]() {
    if (FP.m < 1) return;
    ls::LSQ_Parameters_Type& v = model_vector();
    v.np = np;
    std::copy_n(Fit_Vector.values.begin(), np, v.values.begin());
    std::copy_n(Fit_Vector.codes.begin(), np, v.codes.begin());
    for (int i = 1; i <= FP.m; ++i)
      FP.Fit_Ycalc[static_cast<std::size_t>(i - 1)] = TOF_Profile_Kernel(i, FP.Fit_X[static_cast<std::size_t>(i - 1)], v, false);
    const float k = Refine_Fit_Gain();
    if (k != 1.0f) {
      for (int i = 1; i <= np; ++i) sig(i) *= std::sqrt(k);
      Fit_Chi2 = Window_Chi2(n_free);
    }
  };
  // A detected job whose rise or decay the fit takes to 0 or below (its
  // start far above the data's, the first steps go past 0, and no peak
  // keeps a shape) is fitted again from its start with that global a tenth
  // as large, twice at most; each peak starts as high as before, its area
  // scaled by the tops of the two shapes.
  ls::LSQ_Parameters_Type start = Fit_Vector;
  for (int retry = 0;; ++retry) {
    if (!minimise(ask)) {
      Give_Up_Fit(saved, status);
      return;
    }
    const bool shapeless = !(val(1) > 0) || !(val(2) > 0);
    if (!from_estimates || !shapeless || retry == 2) break;
    const ls::LSQ_Parameters_Type before = start;
    for (int k = 0; k < 2; ++k)
      if (!(val(k + 1) > 0)) start.values[static_cast<std::size_t>(k)] /= 10;
    for (int k = 1; k <= n_act; ++k) {
      const Tof_Peak_Values o = tof_peak(before.values.data() - 1, k, nb), n = tof_peak(start.values.data() - 1, k, nb);
      const float was = TOF_Peak_Shape(o.a, o.b, o.h, o.eta).top, now = TOF_Peak_Shape(n.a, n.b, n.h, n.eta).top;
      if (was > 0 && now > 0) start.values[static_cast<std::size_t>(TOF_Globals + nb + 6 * (k - 1) + 1)] *= was / now;
    }
    Fit_Vector = start;
  }
  settle();
  // A detected job holds the globals the data do not fix, and is fitted
  // again before its peaks are judged.
  std::vector<std::string> held;
  auto hold_globals = [&]() {
    if (!from_estimates) return true;
    std::vector<std::string> more = hold_undetermined_globals();
    if (more.empty()) return true;
    held.insert(held.end(), more.begin(), more.end());
    count_free();
    if (!minimise(ask)) return false;
    settle();
    return true;
  };
  if (!hold_globals()) {
    Give_Up_Fit(saved, status);
    return;
  }
  // A peak that a fit of a detected job takes past the window's first or
  // last point stands for a line beyond the window whose tail the window
  // holds: the data fix its area there, not its position, and free, it
  // drags its neighbours off their own lines after it (the lines of a bank
  // just before its first point pulled the two peaks after them 15 and
  // 45 us off theirs). Its position is held at the window's point it ran
  // past, and the fit made again from the vector it started from (`from`,
  // which takes the holds), every other peak from where it started; three
  // rounds at most. False when a fit ends on values that are not finite.
  auto hold_past_ends = [&](ls::LSQ_Parameters_Type& from) {
    for (int round = 0; round < 3; ++round) {
      std::vector<int> out;
      for (int k = 1; k <= n_act; ++k)
        if (cod(TOF_Globals + nb + 6 * (k - 1) + 1) != 0 && !within_points(k)) out.push_back(k);
      if (out.empty() || static_cast<int>(out.size()) == n_act) return true;
      for (int k = 1; k <= TOF_Globals; ++k)
        if (cod(k) == 0) {
          from.values[static_cast<std::size_t>(k - 1)] = val(k);
          from.codes[static_cast<std::size_t>(k - 1)] = 0;
        }
      for (int k : out) {
        const auto at = static_cast<std::size_t>(TOF_Globals + nb + 6 * (k - 1));
        const Window_End_Hold h = Hold_At_Window_End(k, tof_peak(k, nb).pos, FP.Fit_X.front(), FP.Fit_X.back());
        held.push_back(h.line);
        from.values[at] = h.at;
        from.codes[at] = 0;
        hold_active_position(k, h.at);
      }
      Fit_Vector = from;
      count_free();
      if (!minimise(false)) return false;
      settle();
      if (!hold_globals()) return false;
    }
    return true;
  };
  if (from_estimates && !hold_past_ends(start)) {
    Give_Up_Fit(saved, status);
    return;
  }
  // A job started from the marks' estimates: a peak whose area the fit
  // leaves at 0 or less, or less than three of its deviations out, is no
  // peak the data show (the detection takes the slow decay of a strong
  // peak for a peak of its own, and two marks of one peak share it). Such
  // a peak leaves the job and the marks, the worst first; its area goes to the
  // nearest peak within its FWHM that stays, where there is one (two
  // halves of one peak, or a pair of opposite areas that made one peak's
  // shape, give it their sum). The others are fitted again from the
  // values reached, until every peak stands out.
  std::vector<std::string> left_out;
  std::vector<float> dropped;  // where peaks were taken out: none is added there again
  // False when a fit ends on values that are not finite.
  auto drop_weak_peaks = [&]() {
    for (int round = 0; round < 5; ++round) {
      auto area_at = [&](int k) -> float& { return val(TOF_Globals + nb + 6 * (k - 1) + 2); };
      auto ratio = [&](int k) { return area_at(k) / sig(TOF_Globals + nb + 6 * (k - 1) + 2); };
      std::vector<int> weak;
      for (int k = 1; k <= n_act; ++k)
        if (!(area_at(k) > 3 * sig(TOF_Globals + nb + 6 * (k - 1) + 2))) weak.push_back(k);
      if (weak.empty() || static_cast<int>(weak.size()) == n_act) return true;
      std::stable_sort(weak.begin(), weak.end(), [&](int a, int b) {
        const float ra = ratio(a), rb = ratio(b);
        return std::isnan(ra) ? !std::isnan(rb) : ra < rb;
      });
      std::vector<char> gone(static_cast<std::size_t>(n_act + 1), 0), kept(static_cast<std::size_t>(n_act + 1), 0);
      for (int w : weak) {
        if (kept[static_cast<std::size_t>(w)]) continue;
        const Tof_Peak_Values p = tof_peak(w, nb);
        const float reach = TOF_Peak_Shape(p.a, p.b, p.h, p.eta).fwhm;
        int to = 0;
        for (int k = 1; k <= n_act; ++k) {
          if (k == w || gone[static_cast<std::size_t>(k)]) continue;
          const float gap = std::fabs(tof_peak(k, nb).pos - p.pos);
          if (gap < reach && (to == 0 || gap < std::fabs(tof_peak(to, nb).pos - p.pos))) to = k;
        }
        left_out.push_back(Format_Text("(a,i4,a)", {" Peak", w, " at"}) + Position_Text(p.pos) + ": area " +
                           Value_Sigma(area_at(w), sig(TOF_Globals + nb + 6 * (w - 1) + 2)) +
                           (to == 0 ? ", under three deviations: left out of the fit"
                                    : ", under three deviations: taken into the peak at" + Position_Text(tof_peak(to, nb).pos)));
        if (to != 0) {
          area_at(to) += area_at(w);
          kept[static_cast<std::size_t>(to)] = 1;
        }
        gone[static_cast<std::size_t>(w)] = 1;
        dropped.push_back(p.pos);
      }
      weak.clear();
      for (int k = 1; k <= n_act; ++k)
        if (gone[static_cast<std::size_t>(k)]) weak.push_back(k);
      copy_back(nb);
      remove_active_peaks(weak);
      Fill_TOF_Fit_Vector();
      n_act = Active_Peak_Count();
      np = Fit_Vector.np;
      count_free();
      if (!minimise(ask)) return false;
      settle();
      if (!hold_globals()) return false;
    }
    return true;
  };
  if (from_estimates && !drop_weak_peaks()) {
    Give_Up_Fit(saved, status);
    return;
  }
  // A detected job's model then grown from its residuals, as the
  // constant-wavelength fit grows it: peaks added where the residual stands
  // out as one (a weak line on the flank of a strong one, which the
  // detection reads as part of it), kept when the weighted sum of squares
  // falls by more than ln m for each entry they add (the Bayesian
  // information criterion), else taken back; each step fits the whole job
  // without asking, five steps at most, and holds the globals the data then
  // do not fix. The peaks the data then do not show are taken out again.
  // Only where the job's shape holds its strong lines (else the peaks added
  // would take up the shape's misfit beside each of them); where it does
  // not, a peak is still added at the window's first or last point where
  // the residual stands out there: the tail of a line beyond the window,
  // which no shape's misfit gives, and which unfitted pulls the job's rise
  // and widths off (a rise ten times too slow took up a tail before the
  // first point, and then no strong line was fitted well).
  if (from_estimates) {
    bool grown = false;
    // Nor on points whose noise is correlated (smoothed or interpolated:
    // a stretch of their residuals stands out together, and a peak added
    // there takes up noise).
    const bool independent = FP.noise.gain == 0 || FP.noise.correlation <= 1.2f;
    for (int step = 0; step < 5 && independent; ++step) {
      const std::vector<Growth_Peak> peaks = growth_peaks(n_act, nb);
      const bool holds = shape_holds_strong_lines(peaks, FP);
      const int room = ps::Max_Table_Points - T.count;
      std::vector<Model_Addition> add =
          room > 0 ? Peaks_In_Residual(peaks, FP, Measure_Residual(peaks, FP), std::min(room, 40), dropped)
                   : std::vector<Model_Addition>{};
      if (!holds) {
        std::vector<Model_Addition> ends;
        for (const Model_Addition& a : add)
          if (a.x == FP.Fit_X.front() || a.x == FP.Fit_X.back()) ends.push_back(a);
        add = ends;
      }
      if (add.empty()) break;
      const Growth_Snapshot before{T, B, Fit_Vector, FP, Fit_Chi2, C.reached, msg};
      const int n_before = n_act, np_before = np;
      const std::size_t held_before = held.size();  // the lines of the globals held so far
      auto take_back = [&]() {
        T = before.table;
        B = before.points;
        Fit_Vector = before.vector;
        FP = before.fit_points;
        Fit_Chi2 = before.chi2;
        C.reached = before.reached;
        msg = before.msg;
        n_act = n_before;
        np = np_before;
        held.resize(held_before);
        count_free();
      };
      copy_back(nb);
      int added = 0;
      for (const Model_Addition& a : add) {
        // Its area the one whose top, at the job's shape there, is the
        // residual's height.
        const float d = a.x / (T.D2tof != 0 ? T.D2tof : 1.0f), dd = d * d;
        const float h = 2.35482f * std::sqrt(std::fabs(val(3) * dd * dd + val(4) * dd + val(5)));
        const float top = TOF_Peak_Shape(val(1), val(2), h, val(6)).top;
        if (!(top > 0)) continue;
        ++added;
        ps::Fit_Peak_Record r;
        r.Position = a.x;
        r.Intensity = a.height / top;
        r.Flags = {1, 1, 0, 0, 0, 0};
        r.start_is_area = true;
        T.record[static_cast<std::size_t>(T.count++)] = r;
      }
      if (added == 0) {
        T = before.table;
        break;
      }
      Sort_Records_By_Position();
      Fill_TOF_Fit_Vector();
      n_act = Active_Peak_Count();
      np = Fit_Vector.np;
      count_free();
      ls::LSQ_Parameters_Type step_start = Fit_Vector;
      // A step needs no more than a hundred evaluations.
      const int cycles = C.cycles;
      C.cycles = std::min(cycles, 100);
      bool finite = minimise(false);
      if (finite) {
        settle();
        finite = hold_globals() && hold_past_ends(step_start);
      }
      C.cycles = cycles;
      // A peak still past the window's ends after that takes the step back.
      for (int k = 1; k <= n_act && finite; ++k) finite = within_points(k);
      if (!finite) {
        take_back();
        break;
      }
      const double old_wssr = Weighted_Squares(FP, before.fit_points.Fit_Ycalc);
      const double new_wssr = Weighted_Squares(FP, FP.Fit_Ycalc);
      if (!(old_wssr - new_wssr > 2.0 * (n_act - n_before) * std::log(double(FP.m)))) {
        take_back();
        break;
      }
      grown = true;
    }
    if (grown && !drop_weak_peaks()) {
      Give_Up_Fit(saved, status);
      return;
    }
  }
  // The last fit of a detected job, as the constant-wavelength fit ends
  // one: one that has not converged is made once more first, as a user
  // answering yes would; where its matrix stays singular no more
  // evaluations mend it, and the result box says that its deviations are
  // not known instead of asking; else it asks to go on.
  bool singular = false;
  if (from_estimates && !C.reached) {
    lib::Clear_Error(ls::LSQ_Error_State);
    if (!minimise(ask)) {
      Give_Up_Fit(saved, status);
      return;
    }
    settle();
    singular = !C.reached && ls::LSQ_Error_State.flag;
    if (!C.reached && !singular) {
      if (!minimise(true)) {
        Give_Up_Fit(saved, status);
        return;
      }
      settle();
    }
  }
  const char* eol = ps::Plotter_Configuration.OS_Code.trimmed() == "WIND" ? "\r\n" : "\n";
  std::string notes;
  for (auto& l : Clicked_Peaks_Taken_Out(clicked)) left_out.push_back(std::move(l));
  if (!held.empty() || !left_out.empty()) listing.push_back("");
  for (const auto& h : held) {
    listing.push_back(" =>" + h);
    notes += eol + h;
  }
  for (const auto& l : left_out) {
    listing.push_back(" =>" + l);
    notes += eol + l;
  }
  const std::string m(msg.view());
  const std::string head = std::string(runtime::Trim_Right(m.substr(0, 26)));
  const std::string tail = m.size() > 30 ? std::string(runtime::Trim_Right(m.substr(30))) : std::string();
  const std::string chi_line = Format_Text("(a,f15.5)", {" => Final   Chi2:", Fit_Chi2});
  // A solution with values no sound fit gives, or whose residual runs to
  // one side over a wide range, is reported as such, whatever the
  // minimiser's own test said, in the box and in the listing.
  std::vector<float> fwhms;
  std::vector<std::string> unsound = unsound_values(n_act, nb, fwhms);
  if (singular) unsound.push_back(" No deviation is known: the matrix of the fit is singular at its end");
  for (auto& r : Residual_Runs(fwhms)) unsound.push_back(std::move(r));
  Show_Fit_Result(head + eol + tail, unsound, notes, chi_line, eol, listing);
  runtime::Write_Record(6, " => " + m.substr(0, 26));
  runtime::Write_Record(6, " => " + tail);
  final_report(n_act);
  runtime::Write_Record(6, chi_line);
  Fit_Noise_Lines(listing);
  listing.push_back(chi_line);
  Append_LM_Report(listing, Fit_Output_Path(info, "LM_fit.xy"));
  Write_Text_File(code + "_pf.out", listing);

  // Profile 1's calculated values, the ticks and the plot.
  {
    // The model of the solution, its peaks' work made once at the first point.
    ls::LSQ_Parameters_Type& v = model_vector();
    v.np = Fit_Vector.np;
    std::copy_n(Fit_Vector.values.begin(), v.np, v.values.begin());
    if (FP.m >= 1) TOF_Profile_Kernel(1, FP.Fit_X.front(), v, false);
    Store_Calculated_Profile(pattern, T.Fitting_Range.x_lo, T.Fitting_Range.x_hi,
                             [&](float x) { return TOF_Profile_Kernel(0, x, v, false); });
  }
  info.n_phases = 1;
  info.n_refl = n_act;
  info.refl_pos.assign(static_cast<std::size_t>(n_act), 0.0f);
  info.refl_phase.assign(static_cast<std::size_t>(n_act), 1);
  info.refl_label.assign(static_cast<std::size_t>(n_act), {});
  for (int k = 1; k <= n_act; ++k) {
    info.refl_pos[static_cast<std::size_t>(k - 1)] = val(6 + nb + 6 * (k - 1) + 1);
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
  if (FP.m > 0) plot_engine::plot_graph2d(1, T.Fitting_Range.x_lo, T.Fitting_Range.x_hi, y_min, y_max);

  copy_back(nb);
  if (from_estimates) Marks_Follow_Job();
  T.fit_result_available = true;
  Write_TOF_PIK_File(Fit_Chi2, Fit_Output_Path(info, info.profile_file.trimmed()), pattern.title.trimmed());
}

}  // namespace qv::peak_fitting
