#include "refinement/cycle/peak_shapes.h"

#include <algorithm>
#include <cmath>

#include "library/math/array_utilities.h"
#include "library/peaks/cw_peak_shapes.h"
#include "library/peaks/tof_peak_shapes.h"
#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::cycle {
namespace {

constexpr float Ln2x4 = 2.7725887f;
constexpr float Gauss_Norm = 0.93943727f;
constexpr float Lorentz_Norm = 0.63661975f;
constexpr int TOF_2Theta_Slot = 9;  // 2 sin θ of the bank

// exp(-4 ln2 x), the Gaussian of every pseudo-Voigt. Far in the tails (x
// above 37.5, which a peak window of Wdt > 6 reaches) the exponent lies
// below -103.972084 (-0x1.9fe368p6), where expf rounds to +0 but takes the
// slow path that sets errno: the same +0 without the call.
// The last argument and value are kept: the point sums ask for the
// pseudo-Voigt's value and then its eta slope at the same x.
thread_local float last_x = 0.0f, last_gauss = 1.0f;
inline float gauss_exp(float x) {
  if (x == last_x) return last_gauss;
  const float a = -Ln2x4 * x;
  last_x = x;
  last_gauss = a < -0x1.9fe368p6f ? 0.0f : std::exp(a);
  return last_gauss;
}

// G(m) = Γ(m)/Γ(m − ½) and d ln G/dm = ψ(m) − ψ(m − ½), for m ≥ 0.6, in
// double precision. The table of G and G' at 0.60 ... 1.62, read by linear
// interpolation and carried up by Γ(y + 1)/Γ(y + ½) = [y/(y − ½)] G(y),
// misses d ln G/dm by several per cent just above 1.6, 2.6, ...: near the
// pole at ½ the slope curves too fast for a linear read, and the step up
// multiplies the error by 1/(y − ½)². Both arguments are raised instead
// until m − ½ ≥ 10, where Stirling's series holds to 1e-12, and the steps
// are taken off again: at most ten steps, whatever m.
void gamma_ratio(float m_in, double& G, double& dlog_G) {
  double m = m_in, log_steps = 0.0, psi_steps = 0.0;
  while (m - 0.5 < 10.0) {
    log_steps += std::log(m / (m - 0.5));
    psi_steps += 1.0 / m - 1.0 / (m - 0.5);
    m += 1.0;
  }
  // ln Γ(x) = (x − ½) ln x − x + ½ ln 2π + S(x), ψ(x) = ln x − 1/(2x) − T(x).
  auto S = [](double x) {
    const double r = 1.0 / x, r2 = r * r;
    return r * (1.0 / 12 - r2 * (1.0 / 360 - r2 * (1.0 / 1260 - r2 / 1680)));
  };
  auto T = [](double x) {
    const double r2 = 1.0 / (x * x);
    return r2 * (1.0 / 12 - r2 * (1.0 / 120 - r2 * (1.0 / 252 - r2 / 240)));
  };
  const double y = m - 0.5;
  const double ln_ratio = -std::log1p(-0.5 / m);  // ln m − ln(m − ½), without cancellation
  const double log_G = (m - 1.0) * ln_ratio + 0.5 * std::log(m) - 0.5 + S(m) - S(y);
  G = std::exp(log_G - log_steps);
  dlog_G = ln_ratio - 0.5 / m + 0.5 / y - T(m) + T(y) - psi_steps;
}

tables::Phase_Pattern_Entry& shape_entry(int pattern) {
  const int p = std::max(1, tables::Profile_Shape_State.Shape_Phase);
  return tables::Phase_Pattern_Tables(p, pattern);
}

float numerical_shape(int pattern, float peak_position) {
  auto& s = tables::Profile_Shape_State;
  const auto& t = tables::Numerical_Shapes[static_cast<std::size_t>(pattern)];
  const float H = s.Shape_Fwhm;
  const float tt = s.Shape_Delta / H;
  const int ns = t.Numerical_Shape_Count, np = t.Numerical_Point_Count;
  int j = 1;
  float f = 0.0f;
  if (ns >= 2) {
    lib::Vector_View<const float> pos(t.Numerical_Shape_Positions.data() + 1, ns);
    j = std::clamp(math::Bisect_Locate(pos, ns, peak_position), 1, ns - 1);
    if (peak_position >= t.Numerical_Shape_Positions[static_cast<std::size_t>(ns)]) {
      j = ns - 1;  // at or beyond the last shape: the last shape itself
      f = 1.0f;
    } else {
      const float T0 = t.Numerical_Shape_Positions[static_cast<std::size_t>(j)];
      const float T1 = t.Numerical_Shape_Positions[static_cast<std::size_t>(j + 1)];
      f = (peak_position - T0) / (T1 - T0);
    }
  }
  if (np < 2) return 0.0f;
  const float* X = t.Numerical_Shape_Offsets.data();  // one-based
  if (!(tt >= X[1]) || tt >= X[np]) return 0.0f;
  lib::Vector_View<const float> off(X + 1, np);
  const int i = std::clamp(math::Bisect_Locate(off, np, tt), 1, np - 1);
  auto y = [&](int k) {
    const float a = t.Numerical_Shape_Values(k, j);
    return ns >= 2 ? (1.0f - f) * a + f * t.Numerical_Shape_Values(k, j + 1) : a;
  };
  const float y0 = y(i), y1 = y(i + 1);
  const float g = (y1 - y0) / (X[i + 1] - X[i]);
  const float v = y0 + (tt - X[i]) * g;
  if (std::fabs(tt) > 1e-5f && v > 1e-5f) s.Shape_Dlog = -0.5f * g / (tt * v);
  return v / H;
}

}  // namespace

float Calc_pV_Value(float eta, float x) {
  return (1.0f - eta) * Gauss_Norm * gauss_exp(x) + eta * Lorentz_Norm / (1.0f + 4.0f * x);
}
float Calc_pV_Deriv_X2(float eta, float x) {
  const float u = 1.0f + 4.0f * x;
  return 2.546479f * eta / (u * u) + (1.0f - eta) * 2.6046731f * gauss_exp(x);
}
float Calc_pV_Deriv_Eta(float x) {
  return Lorentz_Norm / (1.0f + 4.0f * x) - Gauss_Norm * gauss_exp(x);
}
PV_Terms Calc_pV_Terms(float eta, float x) {
  const float E = gauss_exp(x);
  const float u = 1.0f + 4.0f * x;
  PV_Terms t;
  t.value = (1.0f - eta) * Gauss_Norm * E + eta * Lorentz_Norm / (1.0f + 4.0f * x);
  t.deriv_x2 = 2.546479f * eta / (u * u) + (1.0f - eta) * 2.6046731f * E;
  t.deriv_eta = Lorentz_Norm / (1.0f + 4.0f * x) - Gauss_Norm * E;
  return t;
}
float Calc_PV_Unnorm(float eta, float x) {
  return (1.0f - eta) * gauss_exp(x) + eta / (1.0f + 4.0f * x);
}
float Calc_PV_Unnorm_Deriv_Eta(float x) { return 1.0f / (1.0f + 4.0f * x) - gauss_exp(x); }

float Calc_Profile_Value_Shift(int pattern, int Npr, float x, float peak_position) {
  auto& s = tables::Profile_Shape_State;
  s.Shape_Dlog = 0.0f;
  if (Npr < 0 || Npr > 13) {
    run_services::Stop_Warning_Box(" Illegal profile function request", 1);
    return 0.0f;
  }
  auto& e = shape_entry(pattern);
  const float eta = e.Peak_Shape_Par;
  const float H = s.Shape_Fwhm;
  switch (Npr) {
    case 0:
      s.Shape_Dlog = Ln2x4;
      return Gauss_Norm * gauss_exp(x) / H;
    case 1: {
      const float u = 1.0f + 4.0f * x;
      s.Shape_Dlog = 4.0f / u;
      return Lorentz_Norm / u / H;
    }
    case 2: {
      // 0.81944966 = 4 sqrt(sqrt2 - 1)/π, which gives unit area.
      const float u = 1.0f + 1.6568543f * x;
      s.Shape_Dlog = 3.3137085f / u;
      return 0.81944966f / (u * u) / H;
    }
    case 3: {
      const float u = 1.0f + 2.3496041f * x;
      s.Shape_Dlog = 3.5244062f / u;
      return 0.76642096f / (u * std::sqrt(u)) / H;
    }
    case 4: {
      const float a = s.Shape_Weight_Low, b = s.Shape_Weight_High, sp = s.Shape_Split;
      const float xm = ((s.Shape_Delta + sp) / H) * ((s.Shape_Delta + sp) / H);
      const float xp = ((s.Shape_Delta - sp) / H) * ((s.Shape_Delta - sp) / H);
      const float v = a * Calc_pV_Value(eta, xm) + (1.0f - a - b) * Calc_pV_Value(eta, x) +
                      b * Calc_pV_Value(eta, xp);
      const float d = a * Calc_pV_Deriv_X2(eta, xm) + (1.0f - a - b) * Calc_pV_Deriv_X2(eta, x) +
                      b * Calc_pV_Deriv_X2(eta, xp);
      if (v != 0.0f) s.Shape_Dlog = d / v;
      return v / H;
    }
    case 5: {
      // One exponential for the value and its slope (the same bits as
      // Calc_pV_Value and Calc_pV_Deriv_X2).
      const PV_Terms t = Calc_pV_Terms(eta, x);
      if (t.value != 0.0f) s.Shape_Dlog = t.deriv_x2 / t.value;
      return t.value / H;
    }
    case 6: {
      const float m = eta;
      const float M = 1.0f + e.Pvii_Slope * x;  // 4 (2^(1/m) - 1) x
      s.Shape_Dlog = e.Pvii_Slope_M / M;
      return e.Pvii_Norm / std::pow(M, m) / H;
    }
    case 7:
    case 12: {
      float value = 0.0f;
      peaks::Asym_PV_Peak(eta, H, s.Shape_Asym_1, s.Shape_Asym_2, s.Shape_Point_Pos, s.Shape_Peak_Pos,
                          s.Shape_D_Pos, s.Shape_D_Fwhm, s.Shape_D_Eta, s.Shape_D_Asym_1, s.Shape_D_Asym_2,
                          value, s.Shape_Asym_On, s.Shape_Asym_Halves);
      return value;
    }
    case 8:
      return numerical_shape(pattern, peak_position);
    case 9:
    case 10: {
      float value = 0.0f;
      peaks::Tof_Exp_Pv_Peak(s.Shape_Delta, s.Shape_Tof_Alpha, s.Shape_Tof_Beta, s.Shape_Tof_Fwhm,
                             s.Shape_Tof_Eta, value);
      return value;
    }
    case 11: {
      const float etaL = eta, etaR = e.Peak_Shape_Par_Right;
      const float et = s.Shape_Delta <= 0.0f ? etaL : etaR;
      const float U = 1.0f / (1.0f + 4.0f * x), E = gauss_exp(x);
      const float R = et * U + (1.0f - et) * E;
      const float S = 0.25f * ((2.128934f + 1.0126586f * etaL) * s.Shape_Fwhm +
                               (2.128934f + 1.0126586f * etaR) * s.Shape_Fwhm_Right);
      if (std::fabs(R) > 1e-6f) s.Shape_Dlog = (4.0f * et * U * U + Ln2x4 * (1.0f - et) * E) / R;
      return R / S;
    }
    default: {  // 13
      float value = 0.0f;
      peaks::Tof_Moderator_Peak(s.Shape_Delta, s.Shape_Tof_Dspacing, s.Shape_Tof_Alpha, s.Shape_Tof_Beta,
                                s.Shape_Tof_Fwhm, s.Shape_Tof_Eta, s.Shape_Tof_Kappa,
                                tables::Global_Parameters.Value(TOF_2Theta_Slot, pattern), value);
      return value;
    }
  }
}

void Calc_Pearson_VII(int pattern) {
  auto& e = shape_entry(pattern);
  const float m = e.Peak_Shape_Par;
  if (!(m >= 0.6f)) {
    runtime::Write_Formatted(7, "(/,/,A,F6.2,/,/)",
                             {" => Unacceptable M value in calculating Pearson VII function", m});
    run_services::Stop_Warning_Box(" Pearson VII M-value unacceptable!", 1);
    return;
  }
  double G = 0.0, dlog_G = 0.0;
  gamma_ratio(m, G, dlog_G);
  // In double precision, stored single: w² = 2^(1/m) − 1 is small for a
  // large m, and every item below divides by it.
  const double md = m, p = std::exp2(1.0 / md), w2 = std::expm1(0.6931471805599453 / md), w = std::sqrt(w2);
  const double root_dlog = 0.6931471805599453 * p / (2.0 * w2);
  e.Pvii_Root = static_cast<float>(w);
  e.Pvii_Norm = static_cast<float>(2.0 * G * w / 1.7724538509055159);
  e.Pvii_Root_Dlog = static_cast<float>(root_dlog);
  e.Pvii_Slope_Dm = static_cast<float>(2.772588722239781 * p / md);
  e.Pvii_Slope_M = static_cast<float>(4.0 * md * w2);
  e.Pvii_Norm_Dlog = static_cast<float>(dlog_G - root_dlog / (md * md));
  e.Pvii_Slope = static_cast<float>(4.0 * w2);
}

void Calc_PV_Triplet_Deriv(int pattern, int which, float& result) {
  const auto& s = tables::Profile_Shape_State;
  const float eta = shape_entry(pattern).Peak_Shape_Par;
  const float H = s.Shape_Fwhm, a = s.Shape_Weight_Low, b = s.Shape_Weight_High;
  const float beta = s.Shape_Delta / H, bm = beta + s.Shape_Split / H, bp = beta - s.Shape_Split / H;
  switch (which) {
    case 1:
      result = a * Calc_pV_Deriv_Eta(bm * bm) + (1.0f - a - b) * Calc_pV_Deriv_Eta(beta * beta) +
               b * Calc_pV_Deriv_Eta(bp * bp);
      break;
    case 2:
      result = Calc_pV_Value(eta, bm * bm) - Calc_pV_Value(eta, beta * beta);
      break;
    case 3:
      result = Calc_pV_Value(eta, bp * bp) - Calc_pV_Value(eta, beta * beta);
      break;
    case 4:
      result = 2.0f * (b * bp * Calc_pV_Deriv_X2(eta, bp * bp) - a * bm * Calc_pV_Deriv_X2(eta, bm * bm)) / H;
      break;
    default:
      break;
  }
}

void Calc_Gauss_Deriv_Terms(float z, float& Fa, float& Fb) {
  Fa = 2.0f * z * std::exp(-z * z);
  Fb = Fa * (4.0f * z * z - 3.0f);
}

Asymmetry_Terms Calc_Asymmetry_Terms(float z, float H, float c13, float c24) {
  Asymmetry_Terms t;
  Calc_Gauss_Deriv_Terms(z, t.Fa, t.Fb);
  const float e = std::exp(-z * z);
  const float Fa1 = 2.0f * e * (1.0f - 2.0f * z * z), Fb1 = 8.0f * z * t.Fa + (4.0f * z * z - 3.0f) * Fa1;
  t.A = 1.0f - (c13 * t.Fa + c24 * t.Fb);
  if (t.A <= 0.0f) {
    t.A = 1.0e-4f;
  } else {
    const float dA = -(c13 * Fa1 + c24 * Fb1);
    t.aT = -dA / (t.A * H);
    t.aH = -dA * z / (t.A * H);
  }
  return t;
}

}  // namespace qv::cycle
