/*
 * Writes plot files that compare two patterns of one job, either as the difference of both on a
 * common sin(theta)/lambda axis or as one pattern against a simulation of it made with the other's
 * structure factors. For the simulation the reflections of pattern p are first matched by code to
 * those of pattern q, then the profile of p is summed again with the matched FF values, and
 * Poisson noise is drawn on the result. Positions, widths, corrections and point ranges are read
 * from the shared refinement arrays, which must already hold the values of the current cycle. The
 * general profile path also writes to the shared shape state and to the phase tables, so it must
 * not run while another calculation relies on them.
 */
#include "refinement/pattern_files/anomalous_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/math/lane_math.h"
#include "library/random/random_discrete.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_files_table.h"

namespace qv::pattern_files {
namespace {

// Degrees in one radian: angles are held in degrees and divided by this before each sine, cosine
// or tangent.
constexpr float Deg = 57.29578f;
// These slots index Global_Parameters, while the longer list below indexes Phase_Parameters. Slot
// 1 is a zero shift in the first table and a scale in the second, so the two sets must not be
// mixed.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;
constexpr int Scale_Slot = 1, P1_Slot = 14, X_Slot = 15, Y_Slot = 16, Shape1_Slot = 17, P2_Slot = 35, P3_Slot = 36,
              P4_Slot = 37, SL_Slot = 41, DL_Slot = 42, Etar0_Slot = 49, Xr_Slot = 50, Zero_ph_Slot = 95,
              SyCos_ph_Slot = 96, SySin_ph_Slot = 97;
constexpr int Pgf_Unit = 61, Prf_Unit = 17;

std::string code() { return std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view())); }
std::string data_code(int n) {
  return std::string(runtime::Trim_Right(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)].view()));
}
std::string title_trimmed() { return std::string(runtime::Trim_Right(tables::Control_File_Head.Title.view())); }
std::string title_comm() {
  std::string_view t = tables::Control_File_Head.Title.view();
  // Only the four letters go; a blank after them stays, so "COMM Iron" gives " Iron".
  if (t.substr(0, 4) == "COMM") t.remove_prefix(4);
  return std::string(runtime::Trim_Right(t));
}

int points_of(int n, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  // The count asked for is cut to the points TXV holds, and is 0 when TXV is not allocated, so the
  // loops built on it do not run at all.
  return std::clamp(npts, 0, R.TXV.allocated() ? R.TXV.extent(1) : 0);
}

int reflections_of(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  int L = 0;
  // The reflections of a pattern are numbered through its phases, so the total is the sum of Nref
  // over the phases not excluded. With Nref of 120 and 80 and the second phase excluded, L is 120.
  for (int ph = 1; ph <= std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); ++ph)
    if (!tables::Phase_Tables(ph).Phase_Excluded) L += tables::Phase_Pattern_Tables(ph, n).Nref;
  return std::clamp(L, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
}

// The .pgf head, lines H0 to H24.
void pgf_head(Output_File& f, const std::string& legend2, const char* x_text, float x0, float x1, float y0,
              float y1, int curves) {
  runtime::Fixed_Text<10> d, t;
  run_services::Write_Date_Time(d, t);
  const std::string D(d.view()), T(t.view());
  f.line("");
  f.line("# .PGF (Serapont Graphics file) created by Quorvane:");
  // The pieces of the date text are turned round: characters 6-7, then 4-5, then 0-3, joined by
  // dashes. The time keeps its order and gets colons.
  f.line("# " + D.substr(6, 2) + "-" + D.substr(4, 2) + "-" + D.substr(0, 4) + "  at " + T.substr(0, 2) + ":" +
         T.substr(2, 2) + ":" + T.substr(4, 2));
  f.line("#");
  f.line("# X SPACE:           1  0");
  f.line("# MAIN LEGEND TEXT:  " + title_trimmed());
  if (!legend2.empty()) f.line(legend2);
  f.line(std::string("# X LEGEND TEXT   : ") + x_text);
  f.line("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  // The same pair of limits is written twice on the line, and likewise for Y below.
  f.write("(A,4F14.6,2I4)", {"# XMIN XMAX: ", x0, x1, x0, x1, 1, 1});
  f.write("(A,4F14.6,2I4)", {"# YMIN YMAX: ", y0, y1, y0, y1, 1, 1});
  for (const char* l : {"# X AND Y GRADUATIONS:   6  8  5  5",
                        "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
                        "# GRID (X and Y):            0  0",
                        "# FRAME FEATURES:           0.70    3    3    1    4    3",
                        "# DRAW ERROR BARRS       :  N",
                        "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
                        "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
                        "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
                        "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                        "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                        "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
                        "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
                        "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
                        "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
    f.line(l);
  f.write("(A,I13,A)", {"# NUMBER OF PATTERNS:", curves, "          "});
}

// All the members are text that goes into the curve's header as it stands, blanks included.
struct Curve {
  std::string file, title, size, colour, style;
};

// The number of points comes from y alone and x is read at the same indices, so x must be at least
// as long as y.
void pgf_curve(Output_File& f, int number, const Curve& c, const std::vector<float>& x, const std::vector<float>& y) {
  f.line("#" + std::string(128, '-'));
  f.write("(A,I6)", {"# >>>>>>>> PATTERN #: ", number});
  f.line("#        FILE NAME  : " + c.file);
  f.line("#            TITLE  : " + c.title);
  f.write("(A,I10)", {"#  NUMBER OF POINTS : ", static_cast<int>(y.size())});
  f.line("#            MARKER : 4");
  f.line("#              SIZE : " + c.size);
  f.line("#          RGBCOLOR : " + c.colour);
  f.line("#             STYLE : " + c.style);
  f.line("#         PEN WIDTH : 1");
  f.line("#        DATA: X Y  ");
  // Parsed once here, not at each point of the loop.
  const runtime::Edit_Format fmt = Parsed_Format("(F10.6,F14.6)");
  for (std::size_t j = 0; j < y.size(); ++j) {
    const runtime::Out_Item items[] = {x[j], y[j]};
    f.write(fmt, items);
  }
}

// The peak position of a reflection of phase ph in pattern p, the terms of
// the pattern and the phase read once.
struct Position_Terms {
  // npr is the profile number of the pattern, not the one of the phase that peaks_of_phase and
  // recompute read.
  int p, uni, npr;
  bool cos2;
  float zero, zero_ph, sycos, sysin, tof_zero, dtt2;
  // The parameters are copied at construction, so an object serves one pair of pattern and phase
  // and has to be built again after a parameter changes.
  Position_Terms(int pattern, int ph) : p(pattern) {
    const auto& P = tables::Pattern_Tables(p);
    const auto& G = tables::Global_Parameters;
    auto pv = [&](int slot) { return tables::Phase_Parameters.Value(ph, slot, p); };
    uni = P.Uni, npr = P.Npr, cos2 = P.Job_Ilo_Switch;
    zero = G.Value(Zero_Slot, p), zero_ph = pv(Zero_ph_Slot);
    sycos = G.Value(SyCos_Slot, p) + pv(SyCos_ph_Slot), sysin = G.Value(SySin_Slot, p) + pv(SySin_ph_Slot);
    tof_zero = tables::IRF_Tables(p).Zero_i, dtt2 = P.Total_Dtt2;
  }
  // Constant wavelength without the two shifts: the position from REFS2
  // alone.
  bool plain() const { return uni != 1 && uni != 2 && sycos == 0.0f && sysin == 0.0f; }
  // The two zeros take the place of the shift terms, so the additions run in the same order as in
  // the general sum.
  float plain_sum(float R2) const { return R2 + zero + zero_ph + 0.0f + 0.0f; }
  float operator()(int r) const {
    const auto& R = dimensions::Refinement_Arrays;
    const float R2 = R.REFS(r, 2, p), d = R.REFS(r, 4, p);
    // Profile 10 takes the position in REFS as it is, with no shift added.
    if (uni == 1) return npr == 10 ? R2 : R2 + zero + tof_zero + dtt2 * d * d;
    // Here column 4 of REFS holds the inverse of the spacing, hence the division. A value of 0.5
    // gives dtt2 / 0.25 = 4 dtt2, which is dtt2 times the square of the spacing 2. A zero in the
    // column drops the term.
    if (uni == 2) return R2 + zero + (d != 0.0f ? dtt2 / (d * d) : 0.0f);
    // Without the two shifts their terms are zeros: the same sum without
    // the cosine and the sine.
    if (sycos == 0.0f && sysin == 0.0f) return plain_sum(R2);
    // The switch chooses between the cosine of the full angle and that of half of it: at R2 = 60
    // the factor is 0.5 or 0.866.
    const float c = cos2 ? std::cos(R2 / Deg) : std::cos(0.5f * R2 / Deg);
    return R2 + zero + zero_ph + sycos * c + sysin * std::sin(R2 / Deg);
  }
};

// What the shape state needs of one reflection, computed once per call:
// the point loop visits every reflection at many points.
struct Peak {
  // use stays false for a reflection of another phase or one without a partner in the reference;
  // the point loop passes over it.
  bool use = false, asym = false;
  float T = 0, H = 0, Hr = 0, inv_h = 0, inv_h2 = 0, R2 = 0, tth = 0, t2th = 0, weight = 0;
  float eta = 0, eta_r = 0, sl = 0, dl = 0, w_high = 0, w_low = 0, split = 0;
  float alpha = 0, beta = 0, gam = 0, kappa = 0, dsp = 0;
};

// The result runs parallel to m: entry r - 1 belongs to reflection r of pattern p, whatever its
// phase, so the point loop can index it with the reflection numbers of the point ranges.
std::vector<Peak> peaks_of_phase(int p, int q, int ph, const std::vector<int>& m) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(p);
  const int npr = tables::Phase_Pattern_Tables(ph, p).Npr;
  auto pv = [&](int slot) { return tables::Phase_Parameters.Value(ph, slot, p); };
  const float scale = pv(Scale_Slot), a = pv(X_Slot), b = pv(Shape1_Slot), c = pv(Y_Slot);
  const float sl = pv(SL_Slot), dl = pv(DL_Slot), xr = pv(Xr_Slot), etar0 = pv(Etar0_Slot), p4 = pv(P4_Slot);
  const float kappa0 = tables::IRF_Tables(p).Beta1_i;
  const Position_Terms position(p, ph);
  std::vector<Peak> peaks(m.size());
  for (std::size_t j = 0; j < m.size(); ++j) {
    const int r = static_cast<int>(j) + 1, mr = m[j];
    if (mr == 0 || reflections::Decode_Reflection_Code(R.IREFS(r, p)).phase != ph) continue;
    Peak& k = peaks[j];
    k.use = true;
    // Both half widths start equal; profile 11 alone replaces the right one further down.
    k.H = k.Hr = R.REFS(r, 1, p);
    k.inv_h = k.H != 0.0f ? 1.0f / k.H : 0.0f;
    k.inv_h2 = k.inv_h * k.inv_h;
    k.R2 = R.REFS(r, 2, p);
    // Asymmetry applies at and below the limit angle, and not at all when Uni is 1.
    // pseudo_voigt_path makes the same test and has to stay in step with this line.
    k.asym = P.Uni != 1 && k.R2 <= P.AsyLim;
    if (k.asym || npr == 4) {
      k.tth = std::tan(0.5f * k.R2 / Deg);
      // The tangent has its pole at 90 degrees. A huge value there makes the term divided by it in
      // the asymmetry factor vanish instead of taking an arbitrary size and sign.
      k.t2th = std::fabs(k.R2 - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(k.R2 / Deg);
    }
    k.T = position(r);
    // This is where the reference enters: FF is read at the matched place mr of pattern q, while
    // scale, multiplying columns and corrections are those of pattern p. Reading FF at r would
    // give back the structure factors of the wrong reflection or pattern.
    k.weight = scale * R.REFS(r, 3, p) * R.CORR(r, p) * R.FF(mr, q);
    switch (npr) {
      case 4:
        // Profile 4 has two widths and a split in place of one half width; the lower width and the
        // split grow with tan(theta), the upper one is constant.
        k.w_high = a;
        k.w_low = dl * k.tth + c;
        k.split = sl * Deg * k.tth;
        k.eta = b;
        break;
      case 5:
      case 11:
      case 12:
        // The mixing parameter is linear in the peak angle: a = 0.001 and b = 0.2 give 0.25 at R2
        // = 50.
        k.eta = a * k.R2 + b;
        if (npr == 11) {
          k.eta_r = xr * k.R2 + etar0;
          k.Hr = R.HALFL(r, p);
        }
        k.sl = R.SL_I(r, p) + sl;
        k.dl = R.DL_I(r, p) + dl;
        break;
      case 6:
        // The shape value has terms in 100 / R2 and its square: a = 0.1, b = 1 and c = 0.01 at R2
        // = 50 give 0.2 + 1 + 0.04 = 1.24. At R2 = 0 the constant term alone is used.
        k.eta = k.R2 != 0.0f ? a * 100.0f / k.R2 + b + c * 10000.0f / (k.R2 * k.R2) : b;
        break;
      case 7:
        k.eta = k.gam = R.GAM(r, p);
        k.sl = R.SL_I(r, p) + sl;
        k.dl = R.DL_I(r, p) + dl;
        break;
      case 9:
      case 10:
      case 13:
        k.alpha = R.REFS(r, 5, p);
        k.beta = R.REFS(r, 6, p);
        k.gam = R.GAM(r, p);
        k.kappa = kappa0 + p4;
        break;
      default:
        break;
    }
    const float d = R.REFS(r, 4, p);
    // Brings both conventions of column 4 to a spacing: taken as it is for Uni 1, inverted for Uni
    // 2, and 0 when there is nothing to invert.
    k.dsp = P.Uni == 1 ? d : (P.Uni == 2 && d != 0.0f ? 1.0f / d : 0.0f);
  }
  return peaks;
}

// The Gaussian (0), Lorentzian (1) and pseudo-Voigt (5) profiles without
// asymmetry, the shapes of most patterns: the normalised pseudo-Voigt of the
// profile evaluator, ((1 - eta) G e^(-4 ln2 t) + eta L / (1 + 4 t)) / H, with
// the lanes' exponential (within 2 ulp).
constexpr float Ln2x4 = 2.7725887f, Gauss_Norm = 0.93943727f, Lorentz_Norm = 0.63661975f;

// e^x by the lanes' exponential.
float lane_exp(float x) {
  // Adding x to a zero vector puts it in all eight lanes; exp8 works in place, and one lane is
  // read back.
  math::lanes::v8f g = (math::lanes::v8f){} + x;
  math::lanes::exp8(g);
  return g[0];
}

// Profiles 0, 1 and 5 without asymmetry take the pseudo-Voigt sums.
bool pseudo_voigt_path(int npr, const tables::Pattern_Entry& P, int Lp, int p) {
  const auto& R = dimensions::Refinement_Arrays;
  if (npr != 0 && npr != 1 && npr != 5) return false;
  if (P.Uni == 1) return true;
  // The reflections of all phases are tested, not just those of the phase in hand, so a single one
  // at or below the asymmetry limit sends the whole pattern through the general path.
  for (int r = 1; r <= Lp; ++r)
    if (R.REFS(r, 2, p) <= P.AsyLim) return false;
  return true;
}

// Adds phase ph of pattern p, profile 0, 1 or 5, to the point sums C, pair
// by pair: each point that is not excluded takes the reflections of its
// range in order, those of the phase found in the reference (m) with a
// width, within the window t <= Wdt^2. Points past the ranges table take
// nothing.
void add_pseudo_voigt(int p, int q, int ph, int npr, const std::vector<int>& m, float wdt2, std::vector<float>& C) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& ranges = cycle::Point_Ranges[static_cast<std::size_t>(p)];
  // The tables may be shorter than the pattern; the smallest size bounds the index u, which is the
  // point number less one.
  const std::size_t known = std::min({ranges.first.size(), ranges.last.size(), ranges.excluded.size(), C.size()});
  const int Lp = static_cast<int>(m.size());
  const Position_Terms position(p, ph);
  auto pv = [&](int slot) { return tables::Phase_Parameters.Value(ph, slot, p); };
  const float scale = pv(Scale_Slot), a = pv(X_Slot), b = pv(Shape1_Slot);
  const float fixed_eta = npr == 0 ? 0.0f : 1.0f;
  for (std::size_t u = 0; u < known; ++u) {
    // Cut to the length of m, since r - 1 indexes it below.
    const int first = ranges.first[u], last = std::min(ranges.last[u], Lp);
    if (ranges.excluded[u] || first < 1 || last < first) continue;
    const float x = R.TXV(static_cast<int>(u) + 1, p);
    // Starts from what earlier phases left at this point, so the phases add up.
    float sum = C[u];
    for (int r = first; r <= last; ++r) {
      const int mr = m[static_cast<std::size_t>(r - 1)];
      const float H = R.REFS(r, 1, p);
      if (mr == 0 || H == 0.0f || reflections::Decode_Reflection_Code(R.IREFS(r, p)).phase != ph) continue;
      // t is the squared distance in units of the half width. With H = 0.2 and dx = 0.1, t is
      // 0.25: the exponential gives e^(-ln 2) = 0.5 and the Lorentzian 1 / (1 + 1) = 0.5, half the
      // height for both.
      const float ih = 1.0f / H, dx = x - position(r), t = dx * dx * (ih * ih);
      // Written as a negated test so that a t that is not a number is left out too.
      if (!(t <= wdt2)) continue;
      // Profile 5 mixes by angle; profiles 0 and 1 are its two ends, with eta fixed at 0 and 1.
      const float eta = npr == 5 ? a * R.REFS(r, 2, p) + b : fixed_eta;
      const float cg = (1.0f - eta) * Gauss_Norm, cl = eta * Lorentz_Norm;
      const float w = scale * R.REFS(r, 3, p) * R.CORR(r, p) * R.FF(mr, q);
      sum += (cg * lane_exp(t * -Ln2x4) + cl / (1.0f + 4.0f * t)) * ih * w;
    }
    C[u] = sum;
  }
}

// Gives the calculated intensity of pattern p without background, at points 1 to npts, with the
// structure factors of q. Each phase goes either through the short pseudo-Voigt sums or through
// the profile evaluator; both add to the same C.
std::vector<float> recompute(int p, int q, const std::vector<int>& m, int npts) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const auto& P = tables::Pattern_Tables(p);
  std::vector<float> C(static_cast<std::size_t>(npts), 0.0f);
  const int Lp = static_cast<int>(m.size());
  const float wdt2 = P.Wdt * P.Wdt;
  for (int ph = 1; ph <= std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); ++ph) {
    auto& pn = tables::Phase_Pattern_Tables(ph, p);
    const int npr = pn.Npr;
    const float A1 = tables::Phase_Parameters.Value(ph, P1_Slot, p), A2 = tables::Phase_Parameters.Value(ph, P2_Slot, p);
    const float A3 = tables::Phase_Parameters.Value(ph, P3_Slot, p), A4 = tables::Phase_Parameters.Value(ph, P4_Slot, p);
    const bool tof7 = npr == 7 && P.Uni == 1;
    S.Shape_Phase = ph;
    if (pseudo_voigt_path(npr, P, Lp, p)) {
      add_pseudo_voigt(p, q, ph, npr, m, wdt2, C);
      continue;
    }
    // Built before the point loop, because a reflection is met again at each point within its
    // window.
    const std::vector<Peak> peaks = peaks_of_phase(p, q, ph, m);
    for (int i = 1; i <= npts; ++i) {
      const cycle::Point_Range pr = cycle::point_range(i, p);
      if (pr.kind != cycle::Point_Range::Kind::Range || pr.first < 1 || pr.last < pr.first) continue;
      const float x = R.TXV(i, p);
      float sum = C[static_cast<std::size_t>(i - 1)];
      for (int r = pr.first; r <= std::min(pr.last, Lp); ++r) {
        const Peak& k = peaks[static_cast<std::size_t>(r - 1)];
        if (!k.use) continue;
        const float dx = x - k.T;
        // Profile 11 has different widths on its two sides: points above the peak position are
        // measured in the right width, the others in the left.
        const float w = (npr == 11 && dx > 0.0f) ? k.Hr : k.H;
        if (w == 0.0f) continue;
        const float t = dx * dx / (w * w);
        if (!(t <= wdt2)) continue;
        // The shape state of this reflection at this point.
        S.Shape_Fwhm = k.H;
        pn.Peak_Shape_Par = k.eta;
        switch (npr) {
          case 4:
            S.Shape_Weight_High = k.w_high;
            S.Shape_Weight_Low = k.w_low;
            S.Shape_Split = k.split;
            break;
          case 6:
            // Called after the width and the shape value above are stored, so that both already
            // belong to this reflection.
            cycle::Calc_Pearson_VII(p);
            break;
          case 11:
            pn.Peak_Shape_Par_Right = k.eta_r;
            S.Shape_Fwhm_Right = k.Hr;
            break;
          case 7:
            // With Uni 1 profile 7 is passed on as a time-of-flight shape with alpha, beta and
            // kappa at zero. Otherwise it falls through and shares the two asymmetry values of
            // profile 12.
            if (tof7) {
              S.Shape_Tof_Alpha = S.Shape_Tof_Beta = 0.0f;
              S.Shape_Tof_Fwhm = k.H;
              S.Shape_Tof_Eta = k.gam;
              S.Shape_Tof_Kappa = 0.0f;
              break;
            }
            [[fallthrough]];
          case 12:
            S.Shape_Asym_1 = k.sl;
            S.Shape_Asym_2 = k.dl;
            break;
          case 9:
          case 10:
          case 13:
            S.Shape_Tof_Fwhm = k.H;
            S.Shape_Tof_Alpha = k.alpha;
            S.Shape_Tof_Beta = k.beta;
            S.Shape_Tof_Eta = k.gam;
            S.Shape_Tof_Kappa = k.kappa;
            break;
          default:
            break;
        }
        if (P.Uni == 1 || P.Uni == 2) S.Shape_Tof_Dspacing = k.dsp;
        S.Shape_Asym_On = k.asym;
        S.Shape_Point_Pos = x;
        S.Shape_Delta = dx;
        S.Shape_Peak_Pos = k.T;
        float A = 1.0f;
        if (k.asym) {
          float Fa = 0.0f, Fb = 0.0f;
          cycle::Calc_Gauss_Deriv_Terms(dx / k.H, Fa, Fb);
          // The correction is divided by tan(theta) and tan(2 theta), so it is strongest at low
          // angles and its second part disappears at 90 degrees.
          A = 1.0f - (A1 * Fa + A2 * Fb) / k.tth - (A3 * Fa + A4 * Fb) / k.t2th;
          // A large correction could turn the factor negative and make the peak subtract
          // intensity; it is held at a small positive value, also when it is not a number.
          if (!(A > 0.0f)) A = 1.0e-4f;
        }
        sum += k.weight * cycle::Calc_Profile_Value_Shift(p, npr, t, k.T) * A;
      }
      C[static_cast<std::size_t>(i - 1)] = sum;
    }
  }
  return C;
}

}  // namespace

std::vector<float> Simulate_Observation(std::span<const float> net, std::span<const float> background) {
  // The shorter of the two spans fixes the length of the result.
  const std::size_t n = std::min(net.size(), background.size());
  std::vector<float> o(n);
  for (std::size_t i = 0; i < n; ++i) {
    int k = 0;
    // Counting noise belongs to the total count, so the background is added before the draw and
    // taken off after it. A net 40 on a background of 10 may draw 53 and give 43; the net result
    // can be negative. The input must be in counts, not yet scaled for plotting.
    deviates::Poisson_Deviate(std::max(net[i] + background[i], 0.0f), k);
    o[i] = static_cast<float>(k) - background[i];
  }
  return o;
}

// Entry j - 1 of the result is the place, counted from 1, of reflection j of p in the list of q,
// or 0 when it has no partner. Both lists are expected in nearly the same order, since the search
// does not go far back.
std::vector<int> Match_Reference_Reflections(int p, int q) {
  const auto& R = dimensions::Refinement_Arrays;
  const int Lp = reflections_of(p), Lq = reflections_of(q);
  std::vector<int> m(static_cast<std::size_t>(Lp), 0);
  if (Lp < 1 || Lq < 1) return m;
  // The codes of a pattern are walked through as one contiguous run from its first element.
  const std::int32_t *cp = &R.IREFS(1, p), *cq = &R.IREFS(1, q);
  int s = 1;
  for (int j = 1; j <= Lp && s <= Lq; ++j) {
    const std::int32_t code = cp[j - 1];
    // The first equal code from s on: four codes compared at a time, then
    // the one among them.
    using v4i = std::int32_t __attribute__((vector_size(16)));
    int found = 0, k = s;
    // The bound keeps the four codes read within the list. On a hit k stays at the start of the
    // block, and the loop below picks the first equal code in it; that loop also handles the last
    // one to three codes.
    for (; k + 3 <= Lq; k += 4) {
      v4i v;
      std::memcpy(&v, cq + k - 1, sizeof v);
      const v4i eq = v == code;
      std::uint64_t half[2];
      std::memcpy(half, &eq, sizeof half);
      if ((half[0] | half[1]) != 0) break;
    }
    for (; k <= Lq; ++k)
      if (cq[k - 1] == code) {
        found = k;
        break;
      }
    if (found == 0) continue;
    m[static_cast<std::size_t>(j - 1)] = found;
    // The next search starts five places before this match, which allows for small swaps in order:
    // after a match at 20 it begins at 15. After a miss s does not move.
    s = std::max(1, found - 5);
  }
  return m;
}

std::vector<float> Calc_Profile_From_Reference(int p, int q) {
  const int npts = points_of(p, tables::Pattern_Tables(p).Npts);
  return recompute(p, q, Match_Reference_Reflections(p, q), npts);
}

// Replaces y by its linear interpolation at x0, x0 + h and so on. x must ascend and h must not be
// negative, because the search moves forward only.
void Resample_Pattern_On_Grid(int n_in, std::span<const float> x, std::span<float> y, float x0, float h, int n_out) {
  n_in = std::clamp(n_in, 0, static_cast<int>(std::min(x.size(), y.size())));
  n_out = std::min(n_out, static_cast<int>(y.size()));
  if (n_out < 1 || n_in < 1) {
    std::fill(y.begin(), y.end(), 0.0f);
    return;
  }
  // The results go to a buffer of their own, since later grid points still read the old values of
  // y.
  std::vector<float> out(static_cast<std::size_t>(n_out));
  int i = 1;
  for (int j = 1; j <= n_out; ++j) {
    const float t = static_cast<float>(j - 1) * h + x0;
    bool found = false;
    // The search resumes at the interval of the last hit, and that interval is tried again because
    // several grid points can lie in it.
    for (int k = i; k <= n_in - 1; ++k) {
      const float xa = x[static_cast<std::size_t>(k - 1)], xb = x[static_cast<std::size_t>(k)];
      if (xa <= t && t <= xb) {
        i = k;
        const float ya = y[static_cast<std::size_t>(k - 1)], yb = y[static_cast<std::size_t>(k)];
        // Between (0, 10) and (1, 20) a t of 0.25 gives 12.5. Two equal abscissas would divide by
        // zero, so the left value is taken there.
        out[static_cast<std::size_t>(j - 1)] = xb != xa ? ya + (t - xa) * (yb - ya) / (xb - xa) : ya;
        found = true;
        break;
      }
    }
    // Outside the range of x the nearest end value is held.
    if (!found)
      out[static_cast<std::size_t>(j - 1)] =
          t < x[0] ? y[0] : y[static_cast<std::size_t>(n_in - 1)];
  }
  std::copy(out.begin(), out.end(), y.begin());
  std::fill(y.begin() + n_out, y.end(), 0.0f);
}

void Write_Anomalous_Difference(int res, int ref, int n_res, int n_ref) {
  const auto& R = dimensions::Refinement_Arrays;
  n_res = points_of(res, n_res);
  n_ref = points_of(ref, n_ref);
  // The two pattern numbers follow each other without a separator: patterns 2 and 1 give a name
  // ending in _21.pgf.
  const std::string name = code() + "_" + std::to_string(res) + std::to_string(ref) + ".pgf";
  auto refuse = [&](const std::string& why) {
    run_services::Write_Message("No anomalous-difference file " + name + ": " + why);
  };
  if (n_res < 2 || n_ref < 2) return refuse("a pattern has fewer than two points");
  // The common grid takes the point count of the longer pattern, and the arrays of both are given
  // that length so that the resampling has room for its output.
  const int N = std::max(n_res, n_ref);
  struct Prepared {
    std::vector<float> s, O, C;
    float S = 0.0f;
    bool finite = true;
  };
  auto prepare = [&](int n, int npts) {
    Prepared a;
    a.s.assign(static_cast<std::size_t>(N), 0.0f);
    a.O = a.C = a.s;
    const auto& P = tables::Pattern_Tables(n);
    const float zero = tables::Global_Parameters.Value(Zero_Slot, n), Pz = P.Rpolarz;
    for (int i = 1; i <= npts; ++i) {
      // The zero shift is taken off before halving, so theta is the corrected angle.
      const float th = (R.TXV(i, n) - zero) * 0.5f;
      const float c = std::cos(th / Deg), s = std::sin(th / Deg);
      const auto u = static_cast<std::size_t>(i - 1);
      // sin(theta)/lambda, the quantity the axis names.
      a.s[u] = P.Lambda1 != 0.0f ? s / P.Lambda1 : 0.0f;
      const float c2 = 1.0f - 2.0f * s * s;
      // Lorentz and polarisation factor, with c2 = cos(2 theta). At theta = 30 and Pz = 0.5 it is
      // 0.5 / 0.2165 * 0.625 = 1.44. Dividing by it makes intensities measured at different
      // wavelengths comparable.
      const float LP = 0.5f / (c * s * s) * (1.0f - Pz + Pz * c2 * c2);
      // The background is taken off the observed intensity; YC is used as it stands.
      a.O[u] = (R.Y(i, n) - cycle::Get_Background_Point(i, n)) / LP;
      a.C[u] = R.YC(i, n) / LP;
      a.S += a.C[u];
      a.finite = a.finite && std::isfinite(a.O[u]) && std::isfinite(a.C[u]);
    }
    return a;
  };
  Prepared A = prepare(res, n_res), B = prepare(ref, n_ref);
  if (!A.finite || !B.finite) return refuse("a point lies at 2theta = 0 or the wavelength is 0");
  if (A.S == 0.0f) return refuse("the calculated intensities of pattern " + std::to_string(res) + " sum to zero");
  // Brings the first pattern to the scale of the second by their summed calculated intensities:
  // sums of 400 and 500 give 1.25. Observed and calculated values take the same factor, so their
  // agreement is unchanged.
  const float f = B.S / A.S;
  for (int i = 0; i < n_res; ++i) {
    A.O[static_cast<std::size_t>(i)] *= f;
    A.C[static_cast<std::size_t>(i)] *= f;
  }
  // The grid covers only the stretch both patterns reach: from the larger of the first abscissas
  // to the smaller of the last.
  const float x0 = std::max(A.s[0], B.s[0]);
  const float xe = std::min(A.s[static_cast<std::size_t>(n_res - 1)], B.s[static_cast<std::size_t>(n_ref - 1)]);
  if (!(xe > x0)) return refuse("the two patterns do not overlap");
  const float h = (xe - x0) / static_cast<float>(N - 1);
  // The abscissas are left unchanged by the call, so the same axis serves the observed and then
  // the calculated values of a pattern.
  Resample_Pattern_On_Grid(n_res, A.s, A.O, x0, h, N);
  Resample_Pattern_On_Grid(n_ref, B.s, B.O, x0, h, N);
  Resample_Pattern_On_Grid(n_res, A.s, A.C, x0, h, N);
  Resample_Pattern_On_Grid(n_ref, B.s, B.C, x0, h, N);
  std::vector<float> x(static_cast<std::size_t>(N)), dO(x.size()), dC(x.size()), dd(x.size());
  float K = 0.0f, lo = 0.0f, hi = 0.0f;
  for (int j = 0; j < N; ++j) {
    const auto u = static_cast<std::size_t>(j);
    x[u] = static_cast<float>(j) * h + x0;
    dO[u] = A.O[u] - B.O[u];
    dC[u] = A.C[u] - B.C[u];
    K = j == 0 ? dO[u] : std::min(K, dO[u]);
  }
  // The lowest observed difference, enlarged by a fifth, is the offset of the third curve: a
  // minimum of -50 shifts it by -60, below the observed differences. It must be complete before
  // the next loop uses it.
  K *= 1.2f;
  for (int j = 0; j < N; ++j) {
    const auto u = static_cast<std::size_t>(j);
    // Equal to K + dO - dC, which is why the lower limit of the plot is lo + K.
    dd[u] = ((K + A.O[u]) - B.O[u]) - A.C[u] + B.C[u];
    const float e = dO[u] - dC[u];
    lo = j == 0 ? e : std::min(lo, e);
    hi = j == 0 ? dO[u] : std::max(hi, dO[u]);
  }
  Output_File out;
  if (!out.open(name)) return;
  pgf_head(out, "", "SinTheta/Lambda (1/Angtr.)", x0, xe, lo + K, hi, 3);
  const std::string pair = data_code(res) + " minus " + data_code(ref);
  pgf_curve(out, 1,
            {" Observed: " + pair, " Delta{Yobs(res)-Yobs(nres)} ", "1.0", "RGB(  0,  0,255)", "0"}, x, dO);
  pgf_curve(out, 2,
            {" Calculated: " + pair, " Delta{Ycal(res)-Ycal(nres)}", "0.0", "RGB(  0,  0,  0) ", "1"}, x, dC);
  pgf_curve(out, 3,
            {" Difference: " + pair, " Difference {Delta(obs)-Delta(cal)}", "0.0", "RGB(255,  0,  0) ", "1"}, x,
            dd);
  out.line("# END OF FILE ");
  out.close();
}

void Write_Anomalous_Simulation(int p, int q, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(p);
  npts = points_of(p, npts);
  const std::string base = code() + "_" + std::to_string(p) + std::to_string(q);
  std::vector<float> O(static_cast<std::size_t>(npts)), B(O.size()), Cres(O.size());
  float omax = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    B[u] = cycle::Get_Background_Point(i, p);
    O[u] = R.Y(i, p) - B[u];
    omax = i == 1 ? O[u] : std::max(omax, O[u]);
  }
  // Also covers an empty pattern, and keeps the division for U away from zero.
  if (npts < 1 || !(omax > 0.0f)) {
    run_services::Write_Message("No anomalous-simulation files " + base +
                                ".prf/.pgf: the net observed intensities are nowhere positive");
    return;
  }
  // The largest net observed intensity becomes 100: with a maximum of 2500, U is 0.04 and 500
  // counts are plotted as 20.
  const float U = 100.0f / omax;
  for (int i = 0; i < npts; ++i) {
    const auto u = static_cast<std::size_t>(i);
    O[u] *= U;
    Cres[u] = U * R.YC(i + 1, p);
  }
  const std::vector<int> m = Match_Reference_Reflections(p, q);
  const int Lp = static_cast<int>(m.size());
  std::vector<float> Cnon = recompute(p, q, m, npts);
  // New noise at every run.
  const int seed[1] = {0};
  run_services::Set_Random_Seed(seed);
  // The noise is drawn while Cnon is still in counts; scaling first would change the relative size
  // of the fluctuations.
  std::vector<float> Osim = Simulate_Observation(Cnon, B);
  for (int i = 0; i < npts; ++i) {
    const auto u = static_cast<std::size_t>(i);
    Cnon[u] *= U;
    Osim[u] *= U;
  }
  std::vector<float> dO(O.size()), dC(O.size()), x(O.size()), c4(O.size());
  float K = 0.0f, lo = 0.0f, hi = 0.0f;
  for (int i = 0; i < npts; ++i) {
    const auto u = static_cast<std::size_t>(i);
    dO[u] = O[u] - Osim[u];
    dC[u] = Cres[u] - Cnon[u];
    x[u] = R.TXV(i + 1, p);
    K = i == 0 ? dO[u] : std::min(K, dO[u]);
    lo = i == 0 ? dO[u] - dC[u] : std::min(lo, dO[u] - dC[u]);
    hi = i == 0 ? dO[u] : std::max(hi, dO[u]);
  }
  K *= 1.2f;
  lo += K;
  // The .pgf file gets the calculated difference moved down by K, while the .prf file gets dO and
  // dC without an offset.
  for (int i = 0; i < npts; ++i) c4[static_cast<std::size_t>(i)] = K + dC[static_cast<std::size_t>(i)];

  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  Output_File f;
  // The two files are independent: when this one does not open, the .pgf below is still tried.
  if (f.open(base + ".prf", Prf_Unit)) {
    f.write("(A)", {"Anomalous-Difference patterns for : " + title_comm()});
    f.write("(A,F9.4)", {"3111   1.0000", tables::Global_Parameters.Value(Zero_Slot, p)});
    f.write("(2F8.3,F8.5,2I8)", {P.Thmax, P.Thmin, P.Step, 8, P.Uni});
    f.write("(I3,I7,5F10.5)", {nph, npts, P.Lambda1, P.Lambda2, tables::Global_Parameters.Value(Zero_Slot, p),
                               tables::Global_Parameters.Value(SyCos_Slot, p),
                               tables::Global_Parameters.Value(SySin_Slot, p)});
    // Writes Nref for a run of phases, then Nvk for the same phases. Eight phases fill the sixteen
    // fields of a line, so more are split: ten phases give a line of 8 + 8 numbers and one of 2 +
    // 2.
    auto counts = [&](int from, int to) {
      std::vector<runtime::Out_Item> items;
      for (int ph = from; ph <= to; ++ph) items.emplace_back(tables::Phase_Pattern_Tables(ph, p).Nref);
      for (int ph = from; ph <= to; ++ph) items.emplace_back(tables::Phase_Tables(ph).Nvk);
      f.write(Parsed_Format("(16I5)"), items);
    };
    if (nph <= 8) {
      counts(1, nph);
    } else {
      counts(1, 8);
      counts(9, nph);
    }
    const runtime::Edit_Format f73 = Parsed_Format("(8(f7.3,1x))");
    // The format is used again for every eight values, so 1200 points take 150 lines for each
    // curve.
    for (const auto* v : {&dO, &dC}) {
      std::vector<runtime::Out_Item> items(v->begin(), v->end());
      f.write(f73, items);
    }
    std::vector<runtime::Out_Item> codes, pos, ivk;
    for (int r = 1; r <= Lp; ++r) {
      codes.emplace_back(static_cast<int>(R.IREFS(r, p)));
      pos.emplace_back(R.REFS(r, 2, p));
      // Zeros stand in when IHKL is not allocated, which keeps this list as long as the codes and
      // positions.
      ivk.emplace_back(static_cast<int>(R.IHKL.allocated() ? R.IHKL(r, p) : 0));
    }
    if (!codes.empty()) f.write(Parsed_Format("(8I10)"), codes);
    if (!pos.empty()) f.write(Parsed_Format("(10F8.3)"), pos);
    f.write("(I8)", {P.Nex});
    // The limits are stored from index 1, and the count is held to the size of the table.
    for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e)
      f.write("(2F8.2)", {P.LowT[static_cast<std::size_t>(e)], P.HighT[static_cast<std::size_t>(e)]});
    int K_vectors = 0;
    for (int ph = 1; ph <= nph; ++ph) K_vectors += tables::Phase_Tables(ph).Nvk;
    // The vectors and the list after them are written only when some phase has a propagation
    // vector, in agreement with the Nvk counts given above.
    if (K_vectors != 0) {
      for (int ph = 1; ph <= nph; ++ph)
        for (int v = 1; v <= std::clamp(tables::Phase_Tables(ph).Nvk, 0, tables::Max_Vectors_Per_Phase); ++v) {
          const auto& k = tables::Phase_Line_Tables(ph).Vk[static_cast<std::size_t>(v)];
          f.write("(3F10.5)", {k[0], k[1], k[2]});
        }
      if (!ivk.empty()) f.write(Parsed_Format("(24I3)"), ivk);
    }
    f.close();
  }
  Output_File g;
  if (!g.open(base + ".pgf", Pgf_Unit)) return;
  // The upper limit comes from the observed differences, and lo already contains the offset K.
  pgf_head(g, "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : " + title_comm(), "2Theta (degrees)",
           P.Thmin, P.Thmax, lo, hi, 4);
  const std::string pair = data_code(p) + " minus " + data_code(q);
  pgf_curve(g, 1, {" Observed: " + pair, " Yobs(res) ", "1.5", "RGB(  0,  0,255)", "0"}, x, O);
  pgf_curve(g, 2, {" Observed: " + pair, " Ycal(res) ", "0.0", "RGB(  0,  0,255)", "1"}, x, Cres);
  pgf_curve(g, 3, {" Observed: " + pair, " Ycal(non-res) ", "0.0", "RGB(  255,  0,0)", "1"}, x, Cnon);
  pgf_curve(g, 4, {" Calculated: " + pair, "  Ycal(res)-Ycal(non-res)", "0.0", "RGB(  0,  0,  0) ", "1"}, x, c4);
  g.line("# END OF FILE ");
  g.close();
}

}  // namespace qv::pattern_files
