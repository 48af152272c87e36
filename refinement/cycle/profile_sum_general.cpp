/*
 * Sums the intensity that a pattern's reflections give at one point and forms the derivative of
 * that sum for the refined parameters. Each refined parameter gets a class per phase, and the
 * point loop computes one factor per class for a reflection, so a parameter's derivative is its
 * stored slot derivative times the factor of its class. The stored derivatives, widths and
 * positions must already be in the run arrays, in a ring row found from the reflection number.
 * Class tables are kept per pattern and built on first use. The point ends in
 * Finish_Profile_Point, which receives the summed intensity.
 */
#include "refinement/cycle/profile_sum_general.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/class_tables.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

// Phase-parameter slots.
enum Slot : int {
  // Several names mark the first slot of a run: Strain1 covers 15 slots (18 to 32), U_Lam2 three
  // (43 to 45), Size1 nine (51 to 59) and Shift_Block 21 (64 to 84).
  Scale = 1, U = 3, V = 4, W = 5, Cell_A = 6, Asy1 = 14, X_tan = 15, Y_cos = 16, Shape1 = 17, Strain1 = 18,
  LorStr = 33, GauSiz = 34, Asy2 = 35, Asy3 = 36, Asy4 = 37, Shift1 = 38, S_L = 41, D_L = 42, U_Lam2 = 43,
  Ur = 46, Vr = 47, Wr = 48, Etar0 = 49, Xr = 50, Size1 = 51, Shift_Block = 64, Zero_ph = 95, SyCos_ph = 96,
  SySin_ph = 97
};
// These index Global_Parameters, so their small values do not clash with the phase slots above.
constexpr int G_Zero = 1, G_SyCos = 2, G_SySin = 3, G_Lambda = 9;

// The point factor of a parameter: one class per refined parameter and
// phase, built once per pass over a pattern with the order of testing of
// each profile (a later row replaces an earlier one).
enum Cls : std::uint8_t {
  // Def is the class of a parameter that no rule names: its factor is 1, and its stored derivative
  // is scaled by Yk alone. Nil is never given a factor and so stays 0. A zero in f[Def] doubles as
  // the signal to drop a reflection's derivatives.
  Def, Nil,
  // Position: T only (Zero and the displacements), 2 theta_k (shifts,
  // Lambda), the metric entries (which carry twice d(2 theta)/d(coefficient)).
  PosT, PosK, Metric,
  // Gaussian squared width (profile 7: HG^2; others: H^2), Lorentzian width.
  WidthG, WidthL, Strain7, LorStr7, X7,
  // The Left, Right and 11 classes belong to profile 11, whose two sides have their own width and
  // mixing parameter.
  WidthLeft, WidthRight, SL11, DL11,
  // T1 to T3, SL4 and DL4 serve the three-component profile 4, and M6 the exponent of profile 6.
  Eta, EtaLeft, EtaRight, EtaLorStr, EtaX, M6, T1, T2, T3, SL4, DL4,
  Asym1, Asym2, AsyA, AsyB,
  N_Cls
};

// Indexed by pattern number from 1, hence the extra entry; within a pattern there is one table per
// phase.
std::array<Class_Tables, tables::Max_Patterns + 1> class_tables;


// Fills c so that c[number] is the class of refined parameter `number`; entry 0 is unused. If two
// slots share one parameter number, the slot set last decides, so the order of the calls below is
// part of the result.
void build_classes(int p, int n, std::vector<std::uint8_t>& c, int npar) {
  c.assign(static_cast<std::size_t>(npar) + 1, Def);
  auto& PP = tables::Phase_Parameters;
  // A slot whose number lies outside 1..npar changes nothing, which lets the rules below name
  // slots without asking whether they are refined.
  auto set = [&](int number, Cls k) {
    if (number >= 1 && number <= npar) c[static_cast<std::size_t>(number)] = k;
  };
  auto ph = [&](int slot, Cls k) { set(PP.Number(p, slot, n), k); };
  auto gl = [&](int slot, Cls k) { set(tables::Global_Parameters.Number(slot, n), k); };
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  const int sol = tables::Phase_Tables(p).Sol;
  // Covers both width sets, U, V, W and the three slots from U_Lam2.
  auto widths = [&](Cls k) {
    for (int s : {int(U), int(V), int(W), int(U_Lam2), U_Lam2 + 1, U_Lam2 + 2}) ph(s, k);
  };
  // PosT and PosK differ because the mixing parameter is computed from the reflection's own 2
  // theta. Zero and displacement terms move only the final peak position, while shifts and the
  // wavelength also change that 2 theta.
  auto positions = [&]() {
    for (int s : {G_Zero, G_SyCos, G_SySin}) gl(s, PosT);
    gl(G_Lambda, PosK);
    for (int s : {int(Zero_ph), int(SyCos_ph), int(SySin_ph)}) ph(s, PosT);
    for (int s = Shift1; s <= Shift1 + 2; ++s) ph(s, PosK);
    if (sol != 0)
      for (int s = Shift_Block; s < Shift_Block + 21; ++s) ph(s, PosK);
  };
  auto metric = [&]() {
    for (int s = Cell_A; s < Cell_A + 6; ++s) ph(s, Metric);
  };
  auto asym = [&]() {
    ph(Asy1, AsyA);
    ph(Asy2, AsyB);
    ph(Asy3, AsyA);
    ph(Asy4, AsyB);
  };
  // Here strain feeds the Gaussian and the Lorentzian width together, so it needs a class of its
  // own instead of WidthG.
  if (npr == 7) {
    widths(WidthG);
    for (int s = Strain1; s < Strain1 + 15; ++s) ph(s, Strain7);
    ph(GauSiz, WidthG);
    ph(X_tan, X7);
    ph(Y_cos, WidthL);
    const auto& line = tables::Phase_Line_Tables(p);
    // The size slots join the Lorentzian width only when a size model is active for the phase.
    if (line.Size_Model != 0 || tables::Phase_Tables(p).Str > 1)
      for (int s = Size1; s < Size1 + 9; ++s) ph(s, WidthL);
    metric();
    ph(LorStr, LorStr7);
    positions();
    ph(S_L, Asym1);
    ph(D_L, Asym2);
    asym();
    return;
  }
  // Strain goes wholly into the squared width here, and X_tan and LorStr act on the mixing
  // parameter, not on a Lorentzian width.
  if (npr == 12) {
    widths(WidthG);
    for (int s = Strain1; s < Strain1 + 15; ++s) ph(s, WidthG);
    ph(GauSiz, WidthG);
    metric();
    ph(Shape1, Eta);
    ph(X_tan, EtaX);
    ph(LorStr, EtaLorStr);
    positions();
    ph(S_L, Asym1);
    ph(D_L, Asym2);
    asym();
    return;
  }
  // U, V, W steer the left width and Ur, Vr, Wr the right one. Strain and GauSiz below keep
  // WidthG, which for this profile is the sum of both sides.
  if (npr == 11) {
    for (int s : {int(U), int(V), int(W), int(U_Lam2), U_Lam2 + 1, U_Lam2 + 2}) ph(s, WidthLeft);
    for (int s : {int(Ur), int(Vr), int(Wr)}) ph(s, WidthRight);
  } else {
    widths(WidthG);
  }
  for (int s = Strain1; s < Strain1 + 15; ++s) ph(s, WidthG);
  ph(GauSiz, WidthG);
  if (npr == 11) {
    ph(S_L, SL11);
    ph(D_L, DL11);
  }
  positions();
  asym();
  metric();
  // These calls come last so that they override a class given above to the same parameter number.
  switch (npr) {
    case 5:
      ph(Shape1, Eta);
      ph(X_tan, EtaX);
      ph(LorStr, EtaLorStr);
      break;
    case 11:
      ph(Shape1, EtaLeft);
      ph(X_tan, EtaLeft);
      ph(Etar0, EtaRight);
      ph(Xr, EtaRight);
      break;
    case 6:
      for (int s : {int(Shape1), int(X_tan), int(Y_cos)}) ph(s, M6);
      break;
    case 4:
      ph(Shape1, T1);
      ph(X_tan, T2);
      ph(Y_cos, T3);
      ph(S_L, SL4);
      ph(D_L, DL4);
      break;
    default:
      break;
  }
}

// A table counts as built when it has npar + 1 entries: with npar = 3 that is 4. Only the length
// is tested, so a change of codes at equal npar is seen only after the table has been invalidated.
const std::vector<std::uint8_t>& classes(int p, int n, int npar) {
  auto& t = class_tables[static_cast<std::size_t>(n)];
  auto& c = t.cls[static_cast<std::size_t>(p)];
  if (c.size() != static_cast<std::size_t>(npar) + 1) build_classes(p, n, c, npar);
  return c;
}

// Invalidates the class tables of pattern n when a new pass begins.
void new_pass(int n, int npar) { Refresh_Class_Tables(class_tables[static_cast<std::size_t>(n)], npar); }

float gv(int slot, int n) { return tables::Global_Parameters.Value(slot, n); }

// The sine and cosine of the position corrections of each reflection. They
// depend on its 2 theta alone, the same at every point it covers: each
// entry keeps the angle (its bits) and the Ilo switch it was taken with,
// and is taken again when either differs (a new cycle, a sort).
struct Angle_Terms {
  // Comparing bits makes the test exact, and a 2 theta that is not a number still matches itself.
  std::uint32_t tth_bits = 0;
  bool valid = false, ilo = false;
  float sin_t = 0.0f, cos_sy = 0.0f;
};
// One cache per thread, so filling it needs no lock.
thread_local std::array<std::vector<Angle_Terms>, tables::Max_Patterns + 1> angle_terms;

// Returns the cached sine and cosine for reflection k, computing them on a miss. The reference
// points into a vector that a later call may enlarge, so use it before asking for another
// reflection.
inline const Angle_Terms& position_terms(int k, int n, float tth, bool ilo) {
  auto& v = angle_terms[static_cast<std::size_t>(n)];
  if (v.size() <= static_cast<std::size_t>(k)) v.resize(static_cast<std::size_t>(k) + 1);
  Angle_Terms& e = v[static_cast<std::size_t>(k)];
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(tth);
  if (e.valid && e.tth_bits == bits && e.ilo == ilo) return e;
  // Degrees to radians. For 2 theta = 60 the sine is 0.866; the cosine is that of 30 degrees,
  // 0.866, or with the Ilo switch that of 60 degrees, 0.5.
  const float th_r = tth / 57.2958f;
  e.tth_bits = bits;
  e.valid = true;
  e.ilo = ilo;
  e.sin_t = std::sin(th_r);
  e.cos_sy = ilo ? std::cos(th_r) : std::cos(0.5f * th_r);
  return e;
}

}  // namespace

// Vectorised across the rows of a column: every element keeps its own
// order of additions, so the bits are those of the scalar loop.
__attribute__((optimize("tree-vectorize"))) void Accumulate_Normal_Equations(const float* deriv, int npar, float r,
                                                                           float wp, float* vx, float* rjac,
                                                                           std::size_t lda, float* g_out) {
  // The __restrict promise holds only if the scratch array does not overlap the matrix, and if lda
  // is large enough to keep the columns apart.
  float* __restrict g = g_out;
  for (int q = 0; q < npar; ++q) {
    g[q] = deriv[q] * wp;
    vx[q] += r * g[q];
  }
  // Four columns at a time share the loads of g; zero columns add nothing
  // and are skipped (the same bits).
  int l = 0;
  // Only a block whose four derivatives are all 0 is skipped; a single zero column inside a mixed
  // block just adds zeros.
  for (; l + 3 < npar; l += 4) {
    const float d0 = deriv[l], d1 = deriv[l + 1], d2 = deriv[l + 2], d3 = deriv[l + 3];
    if (d0 == 0.0f && d1 == 0.0f && d2 == 0.0f && d3 == 0.0f) continue;
    float* __restrict c0 = rjac + static_cast<std::size_t>(l) * lda;
    float* __restrict c1 = c0 + lda;
    float* __restrict c2 = c1 + lda;
    float* __restrict c3 = c2 + lda;
    // Rows 0..l lie in the upper triangle of all four columns. The six adds after the loop
    // complete the longer columns down to their diagonals, so no element is added twice.
    for (int q = 0; q <= l; ++q) {
      const float gq = g[q];
      c0[q] += gq * d0;
      c1[q] += gq * d1;
      c2[q] += gq * d2;
      c3[q] += gq * d3;
    }
    c1[l + 1] += g[l + 1] * d1;
    c2[l + 1] += g[l + 1] * d2;
    c2[l + 2] += g[l + 2] * d2;
    c3[l + 1] += g[l + 1] * d3;
    c3[l + 2] += g[l + 2] * d3;
    c3[l + 3] += g[l + 3] * d3;
  }
  // Takes the up to three columns left over: with npar = 10 the blocks start at 0 and 4, and
  // columns 8 and 9 are done here. For deriv = (2, 0, 1) and wp = 0.5, g = (1, 0, 0.5), column 0
  // gains 2, column 1 is skipped and column 2 gains 1, 0, 0.5.
  for (; l < npar; ++l) {
    const float dl = deriv[l];
    if (dl == 0.0f) continue;
    float* __restrict col = rjac + static_cast<std::size_t>(l) * lda;
    for (int q = 0; q <= l; ++q) col[q] += g[q] * dl;
  }
}

void Calc_Profile_Sum_General(int& i, int n, float x) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const auto& pat = tables::Pattern_Tables(n);
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  const bool refine = !tables::Calculated_Pattern(pat.Job);
  // DERIV(1) is touched only when there are refined parameters; otherwise the fill below works on
  // an empty range.
  float* deriv = npar > 0 ? &R.DERIV(1) : nullptr;
  std::fill(deriv, deriv + std::max(npar, 0), 0.0f);
  // Has to precede the loop, since classes() trusts any table of the right length.
  new_pass(n, npar);
  S.Shape_Point_Pos = x;
  float Yb = 0.0f;
  // A first reflection of 0 means that none reaches the point; the loop is then skipped and the
  // sum stays 0.
  const int first = pat.Point_First_Refl, last = pat.Point_Last_Refl;
  const int O = tables::Run_Dimensions.MaxOVERL;
  const float zero = gv(G_Zero, n), sycos = gv(G_SyCos, n), sysin = gv(G_SySin, n);
  const float wdt2 = pat.Wdt * pat.Wdt;
  // Padded to 32: the reset of every reflection is then a few vector stores.
  std::array<float, 32> f{};
  static_assert(N_Cls <= 32);
  for (int k = first; first != 0 && k <= last; ++k) {
    const reflections::Reflection_Code rc = reflections::Decode_Reflection_Code(R.IREFS(k, n));
    const int p = rc.phase;
    // The range test stands first because p indexes the phase table in the last condition.
    if (p < 1 || p > tables::Max_Phases || tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    auto v = [&](int s) { return tables::Phase_Parameters.Value(p, s, n); };
    auto& ppt = tables::Phase_Pattern_Tables(p, n);
    S.Shape_Phase = p;
    // The flag is shared state that the pseudo-Voigt sum sets per reflection, so it is cleared
    // here before a shape is evaluated.
    S.Shape_Asym_Halves = false;
    const int npr = ppt.Npr;
    const float tth = R.REFS(k, 2, n), H = R.REFS(k, 1, n);
    float eta = 0.0f, etaR = 0.0f;
    if (npr == 5 || npr == 11 || npr == 12) {
      // With X_tan = 0.002, 2 theta = 50, Shape1 = 0.3, LorStr = 0.1 and H = 0.2 this gives 0.1 +
      // 0.3 + 0.02 = 0.42. The dependence on 2 theta and H returns later as extra terms in the
      // position and width factors.
      eta = v(X_tan) * tth + v(Shape1) + v(LorStr) * H;
      ppt.Peak_Shape_Par = eta;
      if (npr == 11) {
        etaR = v(Xr) * tth + v(Etar0);
        ppt.Peak_Shape_Par_Right = etaR;
      }
    } else if (npr == 6) {
      // At 2 theta = 50 with Shape1 = 1.5, X_tan = 0.5 and Y_cos = 0.1 the exponent is 1.5 + 1 +
      // 0.4 = 2.9. It is stored before Calc_Pearson_VII, which is given only the pattern number.
      ppt.Peak_Shape_Par = v(Shape1) + 100.0f * v(X_tan) / tth + 10000.0f * v(Y_cos) / (tth * tth);
      Calc_Pearson_VII(n);
    }
    // Row of the derivative ring: with O = 400, reflection 399 uses row 400 and reflection 400 row
    // 1. Reflections O apart share a row, so the range of one point must not span more than O
    // reflections.
    const int sigma = k % O + 1;
    const bool a = tth <= pat.AsyLim;
    S.Shape_Asym_On = a;
    S.Shape_Fwhm = H;
    const Angle_Terms& at = position_terms(k, n, tth, pat.Job_Ilo_Switch);
    const float T = zero + tth + v(Zero_ph) + (sysin + v(SySin_ph)) * at.sin_t + (sycos + v(SyCos_ph)) * at.cos_sy;
    const float Delta = x - T;
    S.Shape_Delta = Delta;
    S.Shape_Peak_Pos = T;
    float Hs = H, etas = eta, HR = 0.0f, Ssum = 0.0f;
    // At Delta = 0 the left side applies.
    const bool right = npr == 11 && Delta > 0.0f;
    if (npr == 7 || npr == 12) {
      if (npr == 7) ppt.Peak_Shape_Par = R.GAM(k, n);
      S.Shape_Asym_1 = R.SL_I(k, n) + v(S_L);
      S.Shape_Asym_2 = R.DL_I(k, n) + v(D_L);
    } else if (npr == 11) {
      HR = R.HALFL(k, n);
      S.Shape_Fwhm_Right = HR;
      // Normalisation of the split profile, one half from each side. With both mixing parameters 0
      // and both widths 1 it is 0.25 x (2.128934 + 2.128934) = 1.064467.
      Ssum = 0.25f * ((1.0f * 1.0126586f * eta + 2.128934f) * H + (1.0126586f * etaR + 2.128934f) * HR);
      if (right) {
        Hs = HR;
        etas = etaR;
      }
    }
    // The cut-off is in units of the width of the side the point lies on. With Wdt = 8 and a width
    // of 0.1, points further than 0.8 degrees away get neither intensity nor derivatives.
    const float x2 = Delta * Delta / (Hs * Hs);
    if (x2 > wdt2) continue;
    const float tn = R.TANN(sigma), tn2 = R.TANN2(sigma);
    // The middle component has no weight of its own: it takes what the low and high weights leave
    // of 1.
    if (npr == 4) {
      S.Shape_Split = v(S_L) * 57.29578f * tn;
      S.Shape_Weight_High = v(D_L) * tn + v(Y_cos);
      S.Shape_Weight_Low = v(X_tan);
      ppt.Peak_Shape_Par = v(Shape1);
    }
    // Berar-Baldinozzi asymmetry factor A(z), z = Delta / H, with its log
    // derivatives.
    Asymmetry_Terms asy;
    if (a) asy = Calc_Asymmetry_Terms(Delta / H, H, v(Asy1) / tn + v(Asy3) / tn2, v(Asy2) / tn + v(Asy4) / tn2);
    const float A = asy.A, Fa = asy.Fa, Fb = asy.Fb;
    const float Omega = Calc_Profile_Value_Shift(n, npr, x2, T);
    // Yk leaves out FF and CORR, which enter only the intensity sum; the derivatives multiply Yk
    // by the stored slot derivatives instead.
    const float Yk = Omega * R.REFS(k, 3, n) * A * v(Scale);
    Yb += R.FF(k, n) * R.CORR(k, n) * Yk;
    if (!refine || npar <= 0) continue;

    const float aT = asy.aT, aH = asy.aH;
    // Clearing for each reflection keeps factors of another profile type from leaking in when
    // phases with different Npr overlap at a point.
    f.fill(0.0f);
    f[Def] = 1.0f;
    const float rho = Omega * A;
    if (npr == 7) {
      // The factors below divide by Omega and A, so in the far tail they are given up. The
      // intensity has already been added to Yb by then.
      if (rho > 1.0e-6f) {
        const float HG = R.HALFG(k, n), HL = R.HALFL(k, n);
        float Ht, dHG, dHL, deG, deL;
        peaks::Calc_TCH_Derivatives(HG, HL, Ht, dHG, dHL, deG, deL);
        // The logarithmic derivative by HG is divided by HG here and halved in f[WidthG], which
        // turns it into one by HG squared. For HG = 0.1 and a derivative of 4, gG is 40 and the
        // factor 20.
        const float gG = HG > 0.0f ? ((S.Shape_D_Eta * deG + S.Shape_D_Fwhm * dHG) / Omega + aH * dHG) / HG : 0.0f;
        const float gL = (S.Shape_D_Eta * deL + S.Shape_D_Fwhm * dHL) / Omega + aH * dHL;
        const float hss = R.HSS(sigma), xi = v(LorStr);
        const float gS = hss > 0.0f ? gL / hss : 0.0f;
        const float gP = S.Shape_D_Pos / Omega + aT;
        f[WidthG] = 0.5f * gG;
        // The Lorentzian width takes the strain with weight xi, the Gaussian squared width with (1
        // - xi) squared: for xi = 0.25 these are 0.25 and 0.5625.
        f[Strain7] = xi * gS + gG * tn * (1.0f - xi) * (1.0f - xi);
        f[X7] = gL * tn;
        f[WidthL] = gL;
        f[PosT] = f[PosK] = gP;
        f[Metric] = 0.5f * gP;
        // Raising xi moves strain from the Gaussian to the Lorentzian part, hence the second term
        // of opposite sign to xi's gain while xi is below 1.
        f[LorStr7] = gL + (xi - 1.0f) * hss * gG * tn;
        f[Asym1] = S.Shape_D_Asym_1 / Omega;
        f[Asym2] = S.Shape_D_Asym_2 / Omega;
        f[AsyA] = a ? Fa / A : 1.0f;
        f[AsyB] = a ? Fb / A : 1.0f;
      } else {
        f[Def] = 0.0f;
      }
    } else if (npr == 12) {
      if (rho > 1.0e-10f) {
        const float wE = S.Shape_D_Eta / Omega;
        // H moves eta through LorStr; both move the peak.
        const float wH = ((S.Shape_D_Fwhm + S.Shape_D_Eta * v(LorStr)) / Omega + aH) / (2.0f * H);
        const float wP = S.Shape_D_Pos / Omega + aT;
        f[WidthG] = wH;
        // A change of cell moves 2 theta and through X_tan also the mixing parameter, so its
        // factor has both parts; PosT has only the first.
        f[Metric] = 0.5f * (wP + wE * v(X_tan));
        f[PosT] = wP;
        f[PosK] = wP + wE * v(X_tan);
        f[Eta] = wE;
        f[EtaX] = wE;
        f[EtaLorStr] = wE;
        f[Asym1] = S.Shape_D_Asym_1 / Omega;
        f[Asym2] = S.Shape_D_Asym_2 / Omega;
        f[AsyA] = a ? Fa / A : 1.0f;
        f[AsyB] = a ? Fb / A : 1.0f;
      } else {
        f[Def] = 0.0f;
      }
    } else {
      const float Dl = S.Shape_Dlog;
      float sN = 1.0f;
      // Share of the normalisation that comes from the side in use, 1 for unsplit profiles. At
      // Delta = 0 and a width of 0.2 an unsplit peak has fP = 0 and fW = -1 / (2 x 0.04) = -12.5.
      if (npr == 11 && Ssum != 0.0f) sN = Hs * 0.25f * (1.0126586f * etas + 2.128934f) / Ssum;
      // Position and squared-width log-derivatives of the shape (profile 4:
      // its three components, each at its own offset).
      float fP = Dl * 2.0f * Delta / (Hs * Hs), fW = (2.0f * Dl * x2 - sN) / (2.0f * Hs * Hs);
      // The single-peak formulas above do not hold for a sum of three peaks, so both factors are
      // replaced by weighted sums over the components, divided by the total.
      if (npr == 4 && Omega != 0.0f) {
        const float sp = S.Shape_Split, wl = S.Shape_Weight_Low, wh = S.Shape_Weight_High, e4 = ppt.Peak_Shape_Par;
        const float B = Omega * H;
        float sP = 0.0f, sW = 0.0f;
        const float dj[3] = {Delta + sp, Delta, Delta - sp}, wj[3] = {wl, 1.0f - wl - wh, wh};
        for (int j = 0; j < 3; ++j) {
          const float xj = dj[j] * dj[j] / (H * H), d = wj[j] * Calc_pV_Deriv_X2(e4, xj);
          sP += d * 2.0f * dj[j] / (H * H);
          sW += d * xj / (H * H);
        }
        fP = sP / B;
        fW = sW / B - 0.5f / (H * H);
      }
      float fE = 0.0f;
      if (npr == 5 && Omega != 0.0f) fE = Calc_pV_Deriv_Eta(x2) / (H * Omega);
      // The second term is the change of the normalisation with the mixing parameter of this side;
      // 0.2531646 is 0.25 x 1.0126586.
      if (npr == 11 && Omega != 0.0f && Ssum != 0.0f)
        fE = (Calc_PV_Unnorm_Deriv_Eta(x2) / Omega - 0.2531646f * Hs) / Ssum;
      // The asymmetry factor follows the (left) width H and the position.
      const float fX = npr == 5 ? fE * v(X_tan) : 0.0f;
      float fWH = fW + aH / (2.0f * H) + (npr == 5 ? fE * v(LorStr) / (2.0f * H) : 0.0f);
      if (npr == 11 && Ssum != 0.0f && HR > 0.0f) {
        // Both widths enter the normalisation S on either side.
        const float nL = 0.25f * (1.0126586f * eta + 2.128934f), nR = 0.25f * (1.0126586f * etaR + 2.128934f);
        // On the right side the left width acts only through the normalisation and the asymmetry
        // factor. With equal mixing parameters and both widths 0.2 the first part is -(1 / 0.4) /
        // 0.4 = -6.25.
        f[WidthLeft] = (right ? -nL / Ssum / (2.0f * H) : fW) + aH / (2.0f * H);
        f[WidthRight] = right ? fW : -nR / Ssum / (2.0f * HR);
        fWH = f[WidthLeft] + f[WidthRight];
        // S_L adjusts the left width up to a peak position of 90 degrees and D_L the right width
        // above it.
        f[SL11] = T <= 90.0f ? f[WidthLeft] : 0.0f;
        f[DL11] = T > 90.0f ? f[WidthRight] : 0.0f;
        const float dS = 0.25f * 1.0126586f / Ssum, dR = Calc_PV_Unnorm_Deriv_Eta(x2) / Omega / Ssum;
        f[EtaLeft] = (right ? 0.0f : dR) - dS * H;
        f[EtaRight] = (right ? dR : 0.0f) - dS * HR;
      }
      f[WidthG] = fWH;
      f[PosT] = fP + aT;
      f[PosK] = fP + aT + fX;
      f[Metric] = 0.5f * (fP + aT + fX);
      f[Eta] = fE;
      f[EtaX] = fE;
      f[EtaLorStr] = fE;
      if (npr == 6) {
        // At the peak centre x2 is 0 and u is 1, so only the normalisation term remains.
        const float sl = ppt.Pvii_Slope, u = 1.0f + sl * x2;
        f[M6] = ppt.Pvii_Norm_Dlog - std::log(u) + ppt.Pvii_Slope_Dm * x2 / u;
      }
      if (npr == 4 && Omega != 0.0f) {
        const float B = Omega * H;
        float t1 = 0, t2 = 0, t3 = 0, t4 = 0;
        Calc_PV_Triplet_Deriv(n, 1, t1);
        Calc_PV_Triplet_Deriv(n, 2, t2);
        Calc_PV_Triplet_Deriv(n, 3, t3);
        Calc_PV_Triplet_Deriv(n, 4, t4);
        // The factors repeat how the split and weights were formed: the high weight is D_L tan +
        // Y_cos, so t3 serves both, with an extra tangent for D_L.
        f[T1] = t1 / B;
        f[T2] = t2 / B;
        f[T3] = t3 / B;
        f[SL4] = 57.29578f * tn * t4 / B;
        f[DL4] = tn * t3 / B;
      }
      f[AsyA] = a ? Fa / A : 1.0f;
      f[AsyB] = a ? Fb / A : 1.0f;
    }
    const auto& cls = classes(p, n, npar);
    // Row sigma holds the slot derivatives from parameter 1 at d[0]; the class pointer below skips
    // the unused entry 0 to line up with it.
    const float* d = Slot_Derivatives(sigma);
    std::array<float, N_Cls> g;
    for (int c = 0; c < N_Cls; ++c) g[static_cast<std::size_t>(c)] = Yk * f[static_cast<std::size_t>(c)];
    if (f[Def] == 0.0f) g.fill(0.0f);
    const std::uint8_t* c = cls.data() + 1;
    for (int q = 0; q < npar; ++q) deriv[q] += d[q] * g[c[q]];
    // The individual parameters of a special reflection.
    if (R.SPEC_REF(k, n) & 1) {
      // The loop above has already added these parameters with their table class, so only the
      // difference is added here. If the table factor was 2 and the own factor is 6, a slot
      // derivative of 1 adds 4 more.
      const int block = Special_Block(k, n, p);
      if (block > 0) {
        // Terms in order: squared width, Lorentzian width, position, squared width again,
        // Lorentzian width again. Profiles other than 7 have no separate Lorentzian width, so Nil
        // cancels those terms.
        const Cls own[5] = {npr == 7 ? WidthG : (npr == 11 ? WidthLeft : WidthG), npr == 7 ? WidthL : Nil, PosT,
                            npr == 7 ? WidthG : Nil, npr == 7 ? WidthL : Nil};
        for (int j = 0; j < 5; ++j) {
          const int L = tables::Phase_Parameters.Number(p, block + 1 + j, n);
          if (L < 1 || L > npar) continue;
          const float dd = d[L - 1];
          // Replace what the class table gave with the block's own factor.
          deriv[L - 1] += dd * (g[own[j]] - g[cls[static_cast<std::size_t>(L)]]);
        }
      }
    }
  }
  // Runs for every point, including one that no reflection reaches.
  Finish_Profile_Point(i, n, x, Yb);
}

}  // namespace qv::cycle
