/*
 * Prepares reflections of the pseudo-Voigt mode and sums them at the points of a pattern.
 * Calc_Reflections_PV works out position, Gaussian and Lorentzian widths, combined width, mixing
 * parameter and intensity, and stores the derivatives in a ring row; Calc_Profile_Sum_PV reads
 * these back, so a reflection must be prepared before a point it covers is summed. Reflections
 * without a diffraction angle are flagged in a table per pattern, which End_Fast_Mode_Pass reports
 * and clears.
 */
#include "refinement/cycle/pv_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_derivs.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
constexpr float Two_Theta_Deg = 114.59155f;  // 2 theta in degrees from theta in radians

enum Slot : int {
  Scale = 1, U = 3, V = 4, W = 5, Asy1 = 14, X_tan = 15, Y_cos = 16, Strain1 = 18, LorStr = 33, GauSiz = 34,
  Asy2 = 35, Asy3 = 36, Asy4 = 37, S_L = 41, D_L = 42, U_Lam2 = 43, Size1 = 51, Zero_ph = 95, SyCos_ph = 96,
  SySin_ph = 97
};
constexpr int G_Zero = 1, G_SyCos = 2, G_SySin = 3, G_Lambda = 9;

// `count` follows the number of set flags, so the closing message needs no scan.
struct Absent_Table {
  std::vector<unsigned char> flag;
  int count = 0;
};
std::array<Absent_Table, tables::Max_Patterns + 1> absent;

void width_line(std::string_view what, float pos, int p, std::string_view fix) {
  runtime::Write_Formatted(Listing, "(A,F8.3,A,I4,A)", {what, pos, " for phase no. ", p, fix});
}

// Used on both sides: the reflection routine stores size derivatives only when it is true, and the
// point sum passes its negation to Calc_Point_Derivs. The two must keep agreeing.
bool size_model(int p) {
  return tables::Phase_Line_Tables(p).Size_Model != 0 || tables::Phase_Tables(p).Str >= 2;
}

}  // namespace

// Marks or unmarks reflection i, counted from 1. Only a real change of the flag alters the count,
// so marking the same reflection twice counts it once. Indices out of range are ignored.
void Set_Reflection_Absent(int i, int n, bool a) {
  if (n < 1 || n > tables::Max_Patterns) return;
  auto& t = absent[static_cast<std::size_t>(n)];
  const auto need = static_cast<std::size_t>(std::max(tables::Run_Dimensions.MaxREFLX, 0));
  if (t.flag.size() != need) t.flag.assign(need, 0);
  if (i < 1 || static_cast<std::size_t>(i) > t.flag.size()) return;
  auto& f = t.flag[static_cast<std::size_t>(i - 1)];
  if (a && f == 0) ++t.count;
  if (!a && f != 0) --t.count;
  f = a ? 1 : 0;
}

// Answers false for an index or pattern out of range and for a pattern whose table was never
// sized.
bool Reflection_Absent(int i, int n) {
  if (n < 1 || n > tables::Max_Patterns) return false;
  const auto& f = absent[static_cast<std::size_t>(n)].flag;
  return i >= 1 && static_cast<std::size_t>(i) <= f.size() && f[static_cast<std::size_t>(i - 1)] != 0;
}

// Belongs after the last reflection of a pass, since it forgets the flags. The table keeps its
// size for the next pass.
void End_Fast_Mode_Pass(int n) {
  if (n < 1 || n > tables::Max_Patterns) return;
  auto& t = absent[static_cast<std::size_t>(n)];
  if (t.count > 0) {
    runtime::Write_Formatted(Listing, "(a,i0,a,i3,a)",
                             {" => ", t.count, " reflections of pattern", n,
                              " lie beyond 2theta = 180 degrees: left out of this cycle"});
  }
  t.count = 0;
  std::fill(t.flag.begin(), t.flag.end(), static_cast<unsigned char>(0));
}

// The two negative-width flags are only ever raised here, so the caller has to clear them. DERIV
// is zeroed before the first early return, and a reflection that returns early stores no ring row.
void Calc_Reflections_PV(int i, int n, bool& negative_gauss, bool& negative_lorentz) {
  auto& R = dimensions::Refinement_Arrays;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  for (int q = 1; q <= npar; ++q) R.DERIV(q) = 0.0f;
  const auto rc = reflections::Decode_Reflection_Code(R.IREFS(i, n));
  const int p = rc.phase;
  if (p < 1 || p > tables::Max_Phases) return;
  const auto& ppt = tables::Phase_Pattern_Tables(p, n);
  if (ppt.Contribution == 0) return;
  const Profile_Phase ph{p, n};
  const auto& pat = tables::Pattern_Tables(n);
  const int lam_index = rc.nu == 2 ? 2 : 1;
  const int sigma = i % tables::Run_Dimensions.MaxOVERL + 1;

  // The special reflection's own five terms.
  float own[5];
  // The five own terms add, in order, to the squared Gaussian width, the Lorentzian width, the
  // position, the tan squared coefficient and the 1/cos coefficient.
  const int block = Special_Terms(i, n, p, own);
  const float p1 = own[0], p2 = own[1], p3 = own[2], p4 = own[3], p5 = own[4];

  const Reflection_Indices ix = Effective_Indices(i, n, p, rc);
  const auto& G = ix.metric;
  const float s2 = reflections::Form_Value(G, ix.h[0], ix.h[1], ix.h[2]);
  const float lambda = lam_index == 2 ? pat.Lambda2 : pat.Lambda1;
  // Bragg's law with s2 = 1/d^2. For a wavelength of 2 and s2 = 0.25 sin2 is 0.25, so theta is 30
  // and 2 theta 60 degrees.
  const float sin2 = s2 * lambda * lambda / 4.0f;
  // Written as negated comparisons so that a value that is not a number also ends up here, before
  // the division by cos2 and the square roots.
  if (!(sin2 < 1.0f) || !(s2 > 0.0f)) {
    // No position: the reflection stays out of this pass.
    Set_Reflection_Absent(i, n, true);
    R.FF(i, n) = 0.0f;
    Set_Magnetic_Intensity(i, n, 0.0f);
    return;
  }
  // Takes back a mark left by an earlier calculation of the same reflection.
  Set_Reflection_Absent(i, n, false);
  Reflection_Work.h = rc.h;
  Reflection_Work.k = rc.k;
  Reflection_Work.l = rc.l;
  std::copy(ix.h, ix.h + 3, Reflection_Work.hr);
  Reflection_Work.metric = G;

  const float cos2 = 1.0f - sin2;
  const float tan2 = sin2 / cos2;
  const float t = std::sqrt(tan2);
  const float theta = std::atan(t);
  const float sn = std::sqrt(sin2), cs = std::sqrt(cos2);
  const float sin2t = 2.0f * sn * cs, cos2t = cos2 - sin2;
  // The tangents of theta and of 2 theta; the asymmetry terms of the point sum divide by them.
  R.TANN(sigma) = t;
  R.TANN2(sigma) = sin2t / cos2t;

  Microstructure_Derivatives dst{}, dsz{}, dsh{};
  float Sst = 0, Ssz = 0, shift = 0;
  STRAIN(n, i, ix.h[0], ix.h[1], ix.h[2], p, Sst, s2, G, &dst);
  Calc_Size_Broadening(n, i, lam_index, ix.h[0], ix.h[1], ix.h[2], p, Ssz, s2, G, &dsz);
  Calc_Hkl_Shift(n, i, lam_index, ix.h[0], ix.h[1], ix.h[2], p, t, shift, s2, G, &dsh);
  // The absolute value keeps the root real when the strain term is negative.
  const float hss = std::sqrt(std::fabs(Sst));
  R.HSS(sigma) = hss;

  const float pos = p3 + shift + Two_Theta_Deg * theta;
  R.REFS(i, 2, n) = pos;
  R.REFS(i, 4, n) = 1.0f / std::sqrt(s2);
  const bool asym = pos <= pat.AsyLim;

  // The second wavelength uses its own U, V, W only under this switch; otherwise it shares the
  // first set.
  const bool own2 = lam_index == 2 && pat.Ratio_Was_Negative == 1;
  const int uvw = own2 ? U_Lam2 : U;
  const float Uw = ph.v(uvw), Vw = ph.v(uvw + 1), Ww = ph.v(uvw + 2);
  const float xi = ph.v(LorStr), IG = ph.v(GauSiz);
  // Nested form of W + V tan + U tan^2 plus the size, strain and own terms. With U = 0.04, V =
  // -0.02, W = 0.01 and tan = 0.5 it gives 0.01 + (-0.02 + 0.02) x 0.5 = 0.01, a width of 0.1.
  const float HG2 = Ww + Run_Value(R.GGI, i, n) + p1 + IG / cos2 +
                    (Vw + (Uw + p4 + (1.0f - xi) * (1.0f - xi) * Sst) * t) * t;
  // Tested before the sign, because a NaN compares false with 0 and would pass on to the square
  // root.
  if (!std::isfinite(HG2)) {
    Stop_Reflection("Gaussian width is not a number", p, n, ix.h);
    return;
  }
  // A negative square is replaced by a tiny positive width and reported; the reflection goes on
  // with its derivatives.
  if (HG2 < 0.0f) {
    negative_gauss = true;
    R.HALFG(i, n) = 1.0e-10f;
    width_line(" => Square of FWHM(G) < 0 at 2theta: ", pos, p, " -> Fixing to HG=1.0e-10");
  } else {
    R.HALFG(i, n) = std::sqrt(HG2);
  }
  const float HL = p2 + Run_Value(R.CCI, i, n) + (p5 + Ssz + ph.v(Y_cos)) / cs + (hss * xi + ph.v(X_tan)) * t;
  if (!std::isfinite(HL)) {
    Stop_Reflection("Lorentzian width is not a number", p, n, ix.h);
    return;
  }
  if (HL < 0.0f) {
    negative_lorentz = true;
    R.HALFL(i, n) = 1.0e-10f;
    width_line(" => Lorentzian FWHM < 0 at 2theta: ", pos, p, " -> Fixing to HL=1.0e-10");
  } else {
    R.HALFL(i, n) = HL;
  }
  float H = 0.0f, eta = 0.0f;
  // Combines the two widths after any replacement above, so neither is negative.
  peaks::Calc_TCH_Fwhm_Eta(R.HALFG(i, n), R.HALFL(i, n), H, eta);
  R.GAM(i, n) = eta;
  R.REFS(i, 1, n) = H;

  float magnetic = 0.0f;
  const float F2 = Profile_Structure_Factor(i, n, p, ix, magnetic);
  R.FF(i, n) = F2;
  Set_Magnetic_Intensity(i, n, magnetic);
  // K goes through Calc_PO and scales the derivatives below, while FF keeps the value from before
  // that call.
  float K = F2;
  reflections::Calc_PO(n, lam_index, i, p, s2, s2 / 4.0f, ix.h, G, sn, K, npar > 0);
  if (!std::isfinite(K) || !std::isfinite(H)) {
    Stop_Reflection(std::isfinite(H) ? "intensity is not a number" : "FWHM is not a number", p, n, ix.h);
    return;
  }
  if (npar == 0) return;

  // K times the derivative of the quantity each parameter moves: the
  // intensity, HG^2, HL, the position in degrees.
  const float scale = ph.v(Scale);
  // Intensity is linear in the scale, so its relative derivative is 1 / scale; a zero scale is
  // left out to avoid the division.
  if (scale != 0.0f) ph.add(Scale, K / scale);
  // Chain rule through sin2 = Q lambda^2 / 4. For a wavelength of 2 and theta = 30 degrees it is
  // 57.2958 / 0.4330, about 132.3 degrees per unit of Q.
  const float dpos_dQ = 0.5f * Two_Theta_Deg * (lambda * lambda / 4.0f) / (sn * cs);  // d(2 theta)/d(1/d^2)
  Add_Shift_Derivatives(ph, K, dsh);
  Add_Metric_Derivatives(ph, ix, K * dpos_dQ, true);
  ph.add(uvw, K * tan2);
  ph.add(uvw + 1, K * t);
  ph.add(uvw + 2, K);
  ph.add(GauSiz, K / cos2);
  for (int j = 0; j < 15; ++j) {
    const float d = dst[static_cast<std::size_t>(j)];
    // Strain enters HG^2 with tan^2 and HL as a square root times tan; only the factor common to
    // both is stored.
    if (d != 0.0f) ph.add(Strain1 + j, 0.5f * K * t * d);
  }
  ph.add(LorStr, hss * K * t);
  ph.add(X_tan, K);
  ph.add(Y_cos, K / cs);
  if (size_model(p))
    for (int j = 0; j < 9; ++j)
      if (dsz[static_cast<std::size_t>(j)] != 0.0f) ph.add(Size1 + j, K * dsz[static_cast<std::size_t>(j)] / cs);
  if (asym) {
    ph.add(S_L, K);
    ph.add(D_L, K);
  }
  if (block != 0) {
    // Mirrors the places where the five own terms entered HG^2, HL and the position; change both
    // together.
    ph.add(block + 1, K);
    ph.add(block + 2, K);
    ph.add(block + 3, K);
    ph.add(block + 4, K * tan2);
    ph.add(block + 5, K / cs);
  }
  // The same choice of angle as in the point sum, so that derivative and calculated position
  // agree.
  const float c_sy = pat.Job_Ilo_Switch ? cos2t : cs;
  Add_Global_Derivative(G_Zero, n, K);
  Add_Global_Derivative(G_SyCos, n, K * c_sy);
  Add_Global_Derivative(G_SySin, n, K * sin2t);
  // From d(2 theta)/d(lambda) = 2 tan(theta) / lambda: at tan = 0.57735 and a wavelength of 2 this
  // is about 33.1 degrees per unit.
  if (pat.Lambda1 != 0.0f) Add_Global_Derivative(G_Lambda, n, Two_Theta_Deg * K * t / pat.Lambda1);
  if (ppt.Ph_Shift != 0) {
    ph.add(Zero_ph, K);
    ph.add(SyCos_ph, K * c_sy);
    ph.add(SySin_ph, K * sin2t);
  }
  if (asym) {
    const float t2t = R.TANN2(sigma);
    // The signs and tangents match the arguments given to Calc_Asymmetry_Terms, where Asy1 and
    // Asy2 are divided by tan(theta), Asy3 and Asy4 by tan(2 theta).
    ph.add(Asy1, -K / t);
    ph.add(Asy2, -K / t);
    ph.add(Asy3, -K / t2t);
    ph.add(Asy4, -K / t2t);
  }
  // Must come last: the next reflection clears DERIV, and the point sum works from the ring row.
  Store_Derivatives(sigma, npar);
}

// Only profile 7 is evaluated here, whatever Npr says.
void Calc_Profile_Sum_PV(int& i, int n, float x) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const auto& pat = tables::Pattern_Tables(n);
  const auto [deriv, npar, first, last, O, zero, sycos, sysin, wdt2] = Begin_Point_Pass(n, x);
  const bool refine = !tables::Calculated_Pattern(pat.Job);
  float Yb = 0.0f;
  for (int k = first; first != 0 && k <= last; ++k) {
    reflections::Reflection_Code rc;
    const int p = Contributing_Phase(k, n, rc);
    if (p == 0) continue;
    auto& ppt = tables::Phase_Pattern_Tables(p, n);
    const Profile_Phase ph{p, n};
    S.Shape_Phase = p;
    const int sigma = k % O + 1;
    const float tth = R.REFS(k, 2, n), H = R.REFS(k, 1, n);
    const bool a = tth <= pat.AsyLim;
    S.Shape_Asym_On = a;
    S.Shape_Fwhm = H;
    const float th_r = tth / 57.2958f;
    const float c_sy = pat.Job_Ilo_Switch ? std::cos(th_r) : std::cos(0.5f * th_r);
    // The phase's own displacement terms are 0 unless it refines them.
    const float T = zero + tth + ph.v(Zero_ph) + (sysin + ph.v(SySin_ph)) * std::sin(th_r) +
                    (sycos + ph.v(SyCos_ph)) * c_sy;
    const float Delta = x - T;
    S.Shape_Delta = Delta;
    S.Shape_Peak_Pos = T;
    ppt.Peak_Shape_Par = R.GAM(k, n);
    S.Shape_Asym_1 = Run_Value(R.SL_I, k, n) + ph.v(S_L);
    float dl = Run_Value(R.DL_I, k, n) + ph.v(D_L);
    // A vanishing second axial parameter: the sum/difference form, set or
    // cleared for each reflection.
    S.Shape_Asym_Halves = dl < 1.0e-5f;
    if (dl < 1.0e-5f) dl = 0.0f;
    S.Shape_Asym_2 = dl;
    // Reflections further away than Wdt combined widths are skipped before the costlier shape
    // evaluation.
    const float x2 = Delta * Delta / (H * H);
    if (x2 > wdt2) continue;
    // Berar-Baldinozzi asymmetry factor A(z), z = Delta / H, and its log
    // derivatives with respect to the position and the width.
    Asymmetry_Terms asy;
    if (a) {
      const float tn = R.TANN(sigma), tn2 = R.TANN2(sigma);
      asy = Calc_Asymmetry_Terms(Delta / H, H, ph.v(Asy1) / tn + ph.v(Asy3) / tn2, ph.v(Asy2) / tn + ph.v(Asy4) / tn2);
    }
    const float A = asy.A, Fa = asy.Fa, Fb = asy.Fb, aT = asy.aT, aH = asy.aH;
    const float Omega = Calc_Profile_Value_Shift(n, 7, x2, T);
    const float Yk = A * Omega * ph.v(Scale) * R.REFS(k, 3, n);
    Yb += Yk * R.FF(k, n) * R.CORR(k, n);
    if (!refine || npar <= 0) continue;
    // The stored slot derivatives are turned into point derivatives there; a pattern that is only
    // calculated never gets this far.
    Calc_Point_Derivs(n, k, sigma, Special_Block(k, n, p), Yk, Omega, Fa, Fb, A, !size_model(p), a, aT, aH);
  }
  Finish_Profile_Point(i, n, x, Yb);
}

}  // namespace qv::cycle
