/*
 * Computes a powder pattern and its derivatives in two passes, for profiles 5, 7 and 12. The
 * reflection pass finds position, width and intensity, leaves them in the run arrays, and stores
 * one row of derivatives per reflection that do not depend on the pattern point. The point pass
 * then sums the peaks that reach a point and multiplies each stored row by a few factors chosen by
 * parameter class. A derivative is therefore the product of a stored entry and a class factor, so
 * the two must be changed together. The reflection pass has to run first for the reflections that
 * a point uses.
 */
#include "refinement/cycle/opt_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/class_tables.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/pv_profile.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
constexpr float Two_Theta_Deg = 114.59155f;  // 2 theta in degrees from theta in radians

// Slot numbers also carry order: the code reaches V and W as U + 1 and U + 2, the second
// wavelength's set as U_Lam2 to U_Lam2 + 2, and the six metric coefficients as Cell_A to Cell_A +
// 5.
enum Slot : int {
  Scale = 1, U = 3, V = 4, W = 5, Cell_A = 6, Asy1 = 14, X_tan = 15, Y_cos = 16, EtaPV = 17, GauSiz = 34,
  Asy2 = 35, Asy3 = 36, Asy4 = 37, S_L = 41, D_L = 42, U_Lam2 = 43, Zero_ph = 95, SyCos_ph = 96, SySin_ph = 97
};
constexpr int G_Zero = 1, G_SyCos = 2, G_SySin = 3, G_Lambda = 9;

// Point factor classes (a later assignment replaces an earlier one).
enum Cls : std::uint8_t { Def, Nil, WidthG, PosT, PosK, Metric, Eta, EtaX, WidthL7, SL, DL, AsyA, AsyB, N_Cls };

// Indexed by pattern number from 1, so element 0 is unused.
std::array<Class_Tables, tables::Max_Patterns + 1> class_tables;

// Assigns each refined parameter the class whose point factor completes its stored row. Parameters
// not named here stay Def with factor 1, as the scale does, because their row needs only the peak
// value.
void build_classes(int p, int n, std::vector<std::uint8_t>& c, int npar) {
  c.assign(static_cast<std::size_t>(npar) + 1, Def);
  auto set = [&](int number, Cls k) {
    // Numbers outside 1..npar are dropped, so a slot with no refined parameter changes nothing.
    if (number >= 1 && number <= npar) c[static_cast<std::size_t>(number)] = k;
  };
  auto ph = [&](int slot, Cls k) { set(tables::Phase_Parameters.Number(p, slot, n), k); };
  auto gl = [&](int slot, Cls k) { set(tables::Global_Parameters.Number(slot, n), k); };
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  for (int s : {int(U), int(V), int(W), int(U_Lam2), U_Lam2 + 1, U_Lam2 + 2, int(GauSiz)}) ph(s, WidthG);
  for (int s : {G_Zero, G_SyCos, G_SySin}) gl(s, PosT);
  for (int s : {int(Zero_ph), int(SyCos_ph), int(SySin_ph)}) ph(s, PosT);
  gl(G_Lambda, PosK);
  ph(Asy1, AsyA);
  ph(Asy3, AsyA);
  ph(Asy2, AsyB);
  ph(Asy4, AsyB);
  for (int s = Cell_A; s < Cell_A + 6; ++s) ph(s, Metric);
  // In profile 7 the X and Y terms build the Lorentzian width; in the others X is the slope of the
  // mixing with 2 theta.
  if (npr == 7) {
    ph(X_tan, WidthL7);
    ph(Y_cos, WidthL7);
  } else {
    ph(EtaPV, Eta);
    ph(X_tan, EtaX);
  }
  // The profile-5 value does not depend on the axial parameters.
  ph(S_L, npr == 5 ? Nil : SL);
  ph(D_L, npr == 5 ? Nil : DL);
}

const std::vector<std::uint8_t>& classes(int p, int n, int npar) {
  return Phase_Classes(class_tables[static_cast<std::size_t>(n)], p, npar,
                       [&](std::vector<std::uint8_t>& c) { build_classes(p, n, c, npar); });
}


// Zero-based start of the phase's atoms: if phases 1 and 2 have 4 and 6 atoms, phase 3 gets 10.
int atoms_before(int p) {
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  return off;
}

void width_line(std::string_view what, float pos, int p, std::string_view fix) {
  runtime::Write_Formatted(Listing, "(A,F8.3,A,I4,A)", {what, pos, " for phase no. ", p, fix});
}

void illegal_profile() { run_services::Stop_Warning_Box(" Illegal profile function request", 1); }

// DERIV += stored row x Yk f[class] for every refined parameter.
void distribute(int n, int p, int slot, float Yk, const std::array<float, N_Cls>& f) {
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  const auto& cls = classes(p, n, npar);
  std::array<float, N_Cls> g;
  // Multiplying once per class leaves one lookup and one product per parameter in the loop below,
  // which runs for each peak at each point.
  for (int c = 0; c < N_Cls; ++c) g[static_cast<std::size_t>(c)] = Yk * f[static_cast<std::size_t>(c)];
  const float* d = Stored_Derivatives(slot);
  float* deriv = &dimensions::Refinement_Arrays.DERIV(1);
  // Class numbers are stored from index 1 and the derivative rows from 0; the offset lines them
  // up.
  const std::uint8_t* c = cls.data() + 1;
  for (int q = 0; q < npar; ++q) deriv[q] += d[q] * g[c[q]];
}

}  // namespace

void Calc_SF_Opt(int n, int i, int p, int nops, int nat, int first, int acentric, const float hkl[3], float s2,
                 float& F2) {
  structure_factors::Calc_SF_Jbt0({n, i, p, nops, nat, first, acentric, hkl, s2}, F2);
}

// The peak position comes from the shared shape state, which must be set for the current peak
// before the call. An unsupported profile reports and returns 0.
float Calc_Profile_Value_Opt(int n, int profile, float x2) {
  if (profile != 5 && profile != 7 && profile != 12) {
    illegal_profile();
    return 0.0f;
  }
  return Calc_Profile_Value_Shift(n, profile, x2, tables::Profile_Shape_State.Shape_Peak_Pos);
}

// Prepares reflection i for the point pass. DERIV is cleared and used as the working row, which
// the last step stores under the reflection's slot; the early exits leave before that step.
void Calc_Reflections_Opt(int i, int n, bool& negative_gauss, bool& negative_lorentz) {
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
  const int npr = ppt.Npr;
  const int lam_index = rc.nu == 2 ? 2 : 1;
  // Slots are reused cyclically: with MaxOVERL = 400, reflections 1 and 401 both use slot 2. A row
  // must be used up before the reflection MaxOVERL places later overwrites it.
  const int sigma = i % tables::Run_Dimensions.MaxOVERL + 1;
  // The second wavelength has its own U, V and W only when the pattern's ratio was given as
  // negative; otherwise both wavelengths share one set.
  const bool own2 = lam_index == 2 && pat.Ratio_Was_Negative == 1;
  const int uvw = own2 ? U_Lam2 : U;
  const float Uw = ph.v(uvw), Vw = ph.v(uvw + 1), Ww = ph.v(uvw + 2), IG = ph.v(GauSiz);
  const float X = npr == 7 ? ph.v(X_tan) : 0.0f, Y = npr == 7 ? ph.v(Y_cos) : 0.0f;

  const float hr[3] = {static_cast<float>(rc.h), static_cast<float>(rc.k), static_cast<float>(rc.l)};
  const auto G = reflections::Make_Reciprocal_Form(ph.v(Cell_A), ph.v(Cell_A + 1), ph.v(Cell_A + 2),
                                                   ph.v(Cell_A + 3), ph.v(Cell_A + 4), ph.v(Cell_A + 5));
  const float Q = reflections::Form_Value(G, hr[0], hr[1], hr[2]);
  const float lambda = lam_index == 2 ? pat.Lambda2 : pat.Lambda1;
  // Bragg's law with Q = 1/d^2: Q = 0.25 and lambda = 1.54 give sin^2 theta of about 0.148, so 2
  // theta is about 45.3 degrees.
  const float sin2 = Q * lambda * lambda / 4.0f;
  // Written as negations so that a NaN from the metric is also treated as unreachable. The test
  // comes before the divisions by cos2 and sqrt(Q).
  if (!(sin2 < 1.0f) || !(Q > 0.0f)) {
    Set_Reflection_Absent(i, n, true);
    R.FF(i, n) = 0.0f;
    return;
  }
  Set_Reflection_Absent(i, n, false);
  Reflection_Work.h = rc.h;
  Reflection_Work.k = rc.k;
  Reflection_Work.l = rc.l;
  std::copy(hr, hr + 3, Reflection_Work.hr);
  Reflection_Work.metric = G;

  const float cos2 = 1.0f - sin2, tan2 = sin2 / cos2, t = std::sqrt(tan2), s2 = Q / 4.0f;
  const float theta = std::atan(t);
  const float sn = std::sqrt(sin2), cs = std::sqrt(cos2);
  const float sin2t = 2.0f * sn * cs, cos2t = cos2 - sin2;
  R.TANN(sigma) = t;
  const float tth = Two_Theta_Deg * theta;
  R.REFS(i, 2, n) = tth;
  R.REFS(i, 4, n) = 1.0f / std::sqrt(Q);
  R.TANN2(sigma) = sin2t / cos2t;
  const bool asym = tth <= pat.AsyLim;
  // The zero used above the asymmetry limit is never a divisor, since the terms that divide by t2t
  // are guarded by the same flag.
  const float t2t = asym ? R.TANN2(sigma) : 0.0f;

  // Squared Gaussian width: with t = 0.5, U = 0.1, V = -0.1, W = 0.1 and no size term it is 0.075,
  // so HG is about 0.274.
  const float HG2 = Ww + IG / cos2 + (Vw + Uw * t) * t;
  if (!std::isfinite(HG2)) {
    Stop_Reflection("Gaussian width is not a number", p, n, hr);
    return;
  }
  float HG = 0.0f;
  if (HG2 < 0.0f) {
    // A negative square does not stop the run: the flag tells the caller and a tiny positive width
    // keeps later divisions finite.
    negative_gauss = true;
    HG = 1.0e-10f;
    width_line(" => Square of FWHM(G) < 0 at 2theta: ", tth, p, "  Fixing to HG=1.0e-10");
  } else {
    HG = std::sqrt(HG2);
  }
  R.HALFG(i, n) = HG;
  float H = HG, dH_dHG = 1.0f, dH_dHL = 0.0f;
  if (npr == 7) {
    // Y sqrt(tan^2 theta + 1) = Y / cos theta.
    float HL = Run_Value(R.CCI, i, n) + Y / cs + t * X;
    if (!std::isfinite(HL)) {
      Stop_Reflection("Lorentzian width is not a number", p, n, hr);
      return;
    }
    if (HL < 0.0f) {
      negative_lorentz = true;
      HL = 1.0e-10f;
      width_line(" => Lorentzian FWHM <0 at 2theta: ", tth, p, "  Fixing to HL=1.0e-10");
    }
    R.HALFL(i, n) = HL;
    float q = 0.0f, eta = 0.0f;
    // The first call fills H and the mixing, the second the derivatives of H with respect to both
    // widths, which the stored width rows need.
    peaks::Get_TCH_Parameters(0, HG, HL, H, q, &eta);
    peaks::Get_TCH_Parameters(1, HG, HL, H, q, nullptr, &dH_dHG, &dH_dHL);
    R.GAM(i, n) = eta;
  }
  R.REFS(i, 1, n) = H;

  const int jbt = tables::Phase_Tables(p).Jbt;
  float F2 = 0.0f, magnetic = 0.0f;
  if (Registered_Structure_Kernel(jbt) != nullptr) {
    // A kernel registered for the type (a replacement for the nuclear one).
    Reflection_Indices ix;
    std::copy(hr, hr + 3, ix.h);
    ix.metric = G;
    F2 = Profile_Structure_Factor(i, n, p, ix, magnetic);
  } else if (jbt == 0) {
    const auto& sym = tables::Phase_Symmetry_Tables(p);
    Calc_SF_Opt(n, i, p, sym.Nsym, tables::Phase_Tables(p).Nat, atoms_before(p), sym.Cen, hr, s2, F2);
  } else if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
    // For these types the intensity already held in FF is taken as input, so it must be set before
    // this pass.
    F2 = R.FF(i, n);
  } else {
    Stop_Reflection("phase type has no kernel in the optimised modes", p, n, hr);
    return;
  }
  R.FF(i, n) = F2;
  Set_Magnetic_Intensity(i, n, magnetic);
  float K = F2;
  // K goes in by reference, and the rows below use the value left in it, while FF keeps the F2
  // stored above.
  reflections::Calc_PO(n, lam_index, i, p, Q, s2, hr, G, sn, K, npar > 0);
  // Checked before storing, so that a bad value does not enter the stored row and spread to the
  // normal equations.
  if (!std::isfinite(K) || !std::isfinite(H)) {
    Stop_Reflection(std::isfinite(H) ? "intensity is not a number" : "FWHM is not a number", p, n, hr);
    return;
  }
  if (npar == 0) return;

  // K times the derivative of what each parameter moves: the intensity,
  // the squared width (profiles 5, 12) or the TCH width through HG and HL
  // (profile 7), the mixing, the position (twice for the metric).
  const float scale = ph.v(Scale);
  // The peak value in the point pass contains the scale, so its derivative is that value over the
  // scale. At scale 0 this quotient does not exist and the entry stays out.
  if (scale != 0.0f) ph.add(Scale, K / scale);
  // From sin^2 theta = Q lambda^2 / 4, this is K times twice the change of 2 theta in degrees per
  // unit of Q. The Metric class factor carries the matching 0.5.
  const float M = Two_Theta_Deg * (lambda * lambda / 4.0f) * K / (sn * cs);
  ph.add(Cell_A, M * hr[0] * hr[0]);
  ph.add(Cell_A + 1, M * hr[1] * hr[1]);
  ph.add(Cell_A + 2, M * hr[2] * hr[2]);
  ph.add(Cell_A + 3, M * hr[1] * hr[2]);
  ph.add(Cell_A + 4, M * hr[0] * hr[2]);
  ph.add(Cell_A + 5, M * hr[0] * hr[1]);
  // The rows for U, V, W and the size term hold the change of HG squared; the division by twice
  // the width waits for the WidthG factor. In profile 7, dH_dHG is included here and divided out
  // again for the mixing part there.
  const float wg = npr == 7 ? dH_dHG * K : K;
  ph.add(uvw, tan2 * wg);
  ph.add(uvw + 1, t * wg);
  ph.add(uvw + 2, wg);
  ph.add(GauSiz, wg / cos2);
  if (npr == 7) {
    // The 2 cancels the 0.5 in the WidthL7 factor.
    ph.add(X_tan, 2.0f * K * t * dH_dHL);
    ph.add(Y_cos, 2.0f * K * dH_dHL / cs);
  } else {
    ph.add(X_tan, K * tth);
    ph.add(EtaPV, K);
  }
  if (asym) {
    ph.add(S_L, K);
    ph.add(D_L, K);
  }
  const float c_sy = pat.Job_Ilo_Switch ? cos2t : cs;
  Add_Global_Derivative(G_Zero, n, K);
  Add_Global_Derivative(G_SyCos, n, K * c_sy);
  Add_Global_Derivative(G_SySin, n, K * sin2t);
  // Differentiating Bragg's law gives 2 tan(theta) / lambda in radians: t = 0.5 and lambda = 1.5
  // give about 38.2 degrees per unit of wavelength.
  if (pat.Lambda1 != 0.0f) Add_Global_Derivative(G_Lambda, n, K * Two_Theta_Deg * t / pat.Lambda1);
  if (ppt.Ph_Shift != 0) {
    ph.add(Zero_ph, K);
    ph.add(SyCos_ph, K * c_sy);
    ph.add(SySin_ph, K * sin2t);
  }
  if (asym) {
    // The divisors repeat those of the point pass, where Asy1 and Asy2 are divided by tan(theta),
    // Asy3 and Asy4 by tan(2 theta).
    ph.add(Asy1, -K / t);
    ph.add(Asy2, -K / t);
    ph.add(Asy3, -K / t2t);
    ph.add(Asy4, -K / t2t);
  }
  Store_Derivatives(sigma, npar);
}

// Fills the class factors from the shape derivatives that the profile evaluation left in the
// shared state, so it must follow that evaluation for the same peak and point.
void Calc_Point_Derivs_Opt(int n, int k, int slot, float Y, float omega, float Fa, float Fb, float A, float aT,
                           float aH) {
  const auto& S = tables::Profile_Shape_State;
  const int p = reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(k, n)).phase;
  // The factors divide by omega and A, so a vanishing peak is skipped.
  if (p < 1 || p > tables::Max_Phases || omega * A <= 1.0e-10f) return;
  const float H = S.Shape_Fwhm, X = tables::Phase_Parameters.Value(p, X_tan, n);
  const float wE = S.Shape_D_Eta / omega;
  const float wP = S.Shape_D_Pos / omega + aT;
  std::array<float, N_Cls> f{};
  f[Def] = 1.0f;
  // Dividing by 2H turns the stored change of squared width into a change of width.
  f[WidthG] = (S.Shape_D_Fwhm / omega + aH) / (2.0f * H);
  f[PosT] = wP;
  f[PosK] = wP + wE * X;  // 2 theta_k also moves eta = EtaPV + X 2 theta_k
  f[Metric] = 0.5f * f[PosK];
  f[Eta] = f[EtaX] = wE;
  f[SL] = S.Shape_D_Asym_1 / omega;
  f[DL] = S.Shape_D_Asym_2 / omega;
  f[AsyA] = Fa / A;
  f[AsyB] = Fb / A;
  distribute(n, p, slot, Y, f);
}

// Sums the peaks at position x and, when refining, adds their derivatives. The shape state is
// rewritten for each peak before its profile is evaluated, so it describes one peak at a time.
void Calc_Profile_Sum_Opt(int& i, int n, float x) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const auto& pat = tables::Pattern_Tables(n);
  const auto [deriv, npar, first, last, O, zero, sycos, sysin, wdt2] = Begin_Point_Pass(n, x);
  const bool refine = !tables::Calculated_Pattern(pat.Job) && npar > 0;
  float Yb = 0.0f;
  for (int k = first; first != 0 && k <= last; ++k) {
    reflections::Reflection_Code rc;
    const int p = Contributing_Phase(k, n, rc);
    if (p == 0) continue;
    auto& ppt = tables::Phase_Pattern_Tables(p, n);
    const Profile_Phase ph{p, n};
    const int npr = ppt.Npr;
    S.Shape_Phase = p;
    S.Shape_Asym_Halves = false;
    const int sigma = k % O + 1;
    const float tth = R.REFS(k, 2, n), H = R.REFS(k, 1, n);
    const bool a = tth <= pat.AsyLim;
    S.Shape_Asym_On = a;
    S.Shape_Fwhm = H;
    const float th_r = tth / 57.2958f;
    // th_r is the full angle 2 theta in radians, so the cosine is of 2 theta or of theta, by the
    // same switch as in the stored SyCos rows.
    const float c_sy = pat.Job_Ilo_Switch ? std::cos(th_r) : std::cos(0.5f * th_r);
    // The phase's own displacement terms are 0 unless it refines them.
    const float T = zero + tth + ph.v(Zero_ph) + (sysin + ph.v(SySin_ph)) * std::sin(th_r) +
                    (sycos + ph.v(SyCos_ph)) * c_sy;
    const float Delta = x - T;
    S.Shape_Delta = Delta;
    S.Shape_Peak_Pos = T;
    ppt.Peak_Shape_Par = npr == 7 ? R.GAM(k, n) : ph.v(EtaPV) + ph.v(X_tan) * tth;
    S.Shape_Asym_1 = Run_Value(R.SL_I, k, n) + ph.v(S_L);
    S.Shape_Asym_2 = Run_Value(R.DL_I, k, n) + ph.v(D_L);
    const float x2 = Delta * Delta / (H * H);
    // Compares squares, so no root is needed: Delta = 0.3 and H = 0.1 give 9. Peaks beyond the
    // limit add neither intensity nor derivatives.
    if (x2 > wdt2) continue;
    Asymmetry_Terms asy;
    if (a) {
      const float tn = R.TANN(sigma), tn2 = R.TANN2(sigma);
      asy = Calc_Asymmetry_Terms(Delta / H, H, ph.v(Asy1) / tn + ph.v(Asy3) / tn2, ph.v(Asy2) / tn + ph.v(Asy4) / tn2);
    }
    const float A = asy.A, Fa = asy.Fa, Fb = asy.Fb, aT = asy.aT, aH = asy.aH;
    if (npr != 5 && npr != 7 && npr != 12) {
      illegal_profile();
      return;
    }
    const float Omega = Calc_Profile_Value_Shift(n, npr, x2, T);
    const float Yk = R.REFS(k, 3, n) * Omega * A * ph.v(Scale);
    // FF and CORR enter the sum but not Yk, because the stored rows already contain the intensity
    // K; including them in Yk would count it twice.
    Yb += R.FF(k, n) * R.CORR(k, n) * Yk;
    if (!refine) continue;
    if (npr == 12) {
      Calc_Point_Derivs_Opt(n, k, sigma, Yk, Omega, Fa, Fb, A, aT, aH);
      continue;
    }
    std::array<float, N_Cls> f{};
    f[Def] = 1.0f;
    f[AsyA] = Fa / A;
    f[AsyB] = Fb / A;
    if (npr == 5) {
      if (Omega == 0.0f) continue;
      const float D = S.Shape_Dlog;
      const float fE = Calc_pV_Deriv_Eta(x2) / (H * Omega);
      // Derivative with respect to H^2: x2 changes by -x2/H^2 and the peak's 1/H factor by
      // -1/(2H^2), with D as minus the logarithmic slope in x2. At the centre, H = 0.2 without
      // asymmetry gives -12.5.
      f[WidthG] = (2.0f * D * x2 - 1.0f) / (2.0f * H * H) + aH / (2.0f * H);
      f[PosT] = D * 2.0f * Delta / (H * H) + aT;
      // Moving the reflection also changes the mixing through X times 2 theta; a zero shift does
      // not, which is why PosT lacks this term.
      f[PosK] = f[PosT] + fE * ph.v(X_tan);
      f[Metric] = 0.5f * f[PosK];
      f[Eta] = f[EtaX] = fE;
    } else {  // 7: the TCH width and mixing follow HG and HL
      if (Omega * A <= 1.0e-6f) continue;
      const float HG = R.HALFG(k, n), HL = R.HALFL(k, n);
      float Ht = 0, dHG = 0, dHL = 0, deG = 0, deL = 0;
      peaks::Calc_TCH_Derivatives(HG, HL, Ht, dHG, dHL, deG, deL);
      const float Oh = S.Shape_D_Fwhm / Omega, Oe = S.Shape_D_Eta / Omega;
      // Dividing deG by dHG cancels the dH_dHG in the stored row, leaving the mixing's own
      // dependence on HG. A zero HG or dHG gives factor 0 rather than a division by zero.
      f[WidthG] = HG > 0.0f && dHG != 0.0f ? (Oh + Oe * deG / dHG + aH) / (2.0f * HG) : 0.0f;
      f[WidthL7] = dHL != 0.0f ? 0.5f * (Oh + Oe * deL / dHL + aH) : 0.0f;
      // Here the mixing follows HG and HL instead of 2 theta, so both position classes share one
      // factor.
      f[PosT] = f[PosK] = S.Shape_D_Pos / Omega + aT;
      f[Metric] = 0.5f * f[PosT];
      f[SL] = S.Shape_D_Asym_1 / Omega;
      f[DL] = S.Shape_D_Asym_2 / Omega;
    }
    distribute(n, p, sigma, Yk, f);
  }
  Finish_Profile_Point(i, n, x, Yb);
}

}  // namespace qv::cycle
