/*
 * Evaluates peak shapes at one point x, either as a bare value or as a value with partial
 * derivatives. The Gaussian, Lorentzian, pseudo-Voigt and TCH functions share the helpers of the
 * unnamed namespace, the TCH pair reducing its two widths to one H and eta before the pseudo-Voigt
 * code takes over. The split pseudo-Voigt and Ikeda-Carpenter values come from their derivative
 * twins, called without a derivative span; the other shapes have the formula in both places, so a
 * change must be made twice. No state is kept between calls, and the length of `par` is not
 * checked.
 */
#include "calculators/powder_calculator/peak_profiles.h"

#include <cmath>

namespace qv::powder_calculator {

namespace {

constexpr float Eta_Floor = 1.0e-6f;

// H^5 of the TCH polynomial and its two partial derivatives.
float tch_h5(float hg, float hl) {
  // Each term has total degree five, so the fifth root scales like a width. With hl = 0 only hg^5
  // is left and the root returns hg; with hg = 0 it returns hl.
  const float g2 = hg * hg, g3 = g2 * hg, g4 = g3 * hg, g5 = g4 * hg;
  const float l2 = hl * hl, l3 = l2 * hl, l4 = l3 * hl, l5 = l4 * hl;
  return g5 + 2.69269f * g4 * hl + 2.42843f * g3 * l2 + 4.47163f * g2 * l3 + 0.07842f * hg * l4 + l5;
}

// The coefficients sum to 1, so a pure Lorentzian (q = 1) gets eta = 1 and a pure Gaussian (q = 0)
// gets 0 before the floor.
float tch_eta(float q) { return 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q; }

// The two unit-area shapes; every member and twin evaluates them so, so
// that a twin returns its value member's result bit for bit.
inline float g_val(float x, float h) { return cG / h * std::exp(-kG * (x * x) / (h * h)); }
inline float l_val(float x, float h) { return cL / h / (1.0f + 4.0f * (x * x) / (h * h)); }

struct Gauss_Lorentz {
  float g, gx, gh;  // G and its derivatives by x and H
  float l, lx, lh;
};

// The pair is computed in one go because the pseudo-Voigt blends both. The derivatives by H vanish
// for L at |x| = H/2, where 4 x^2 = H^2: widening the peak lowers L inside that point and raises
// it outside.
Gauss_Lorentz gauss_lorentz(float x, float h) {
  Gauss_Lorentz r{};
  const float h2 = h * h;
  const float x2 = x * x;
  r.g = g_val(x, h);
  r.gx = r.g * (-2.0f * kG * x / h2);
  r.gh = r.g * (-1.0f / h + 2.0f * kG * x2 / (h2 * h));
  const float den = h2 + 4.0f * x2;
  r.l = l_val(x, h);
  r.lx = -8.0f * cL * h * x / (den * den);
  r.lh = cL * (4.0f * x2 - h2) / (den * den);
  return r;
}

}  // namespace

void TCH_Width_And_Mixing(float hg, float hl, float& h, float& eta) {
  // The absolute value keeps pow real: a negative base with the exponent 0.2 would give NaN.
  h = std::pow(std::fabs(tch_h5(hg, hl)), 0.2f);
  const float q = hl / h;
  eta = tch_eta(q);
  if (eta < Eta_Floor) eta = Eta_Floor;
}

// ---- Values ------------------------------------------------------------------

float Calc_Gaussian_Peak(float x, std::span<const float> par) {
  return g_val(x, par[0]);
}

float Calc_Lorentzian_Peak(float x, std::span<const float> par) {
  return l_val(x, par[0]);
}

float Calc_Pseudo_Voigt_Peak(float x, std::span<const float> par) {
  const float h = par[0], eta = par[1];
  return (1.0f - eta) * g_val(x, h) + eta * l_val(x, h);
}

float Calc_TCH_Peak(float x, std::span<const float> par) {
  float h = 0, eta = 0;
  TCH_Width_And_Mixing(par[0], par[1], h, eta);
  const float pv[2] = {h, eta};
  return Calc_Pseudo_Voigt_Peak(x, pv);
}

float Calc_Split_PV_Peak(float x, std::span<const float> par) {
  float v = 0;
  Calc_Split_PV_Peak_Derivs(x, par, v);
  return v;
}

float Calc_B2B_Exp_Peak(float x, std::span<const float> par) {
  const float a = par[0], b = par[1];
  // n (1/a + 1/b) = 1 fixes the area. With a = 1 and b = 3, n is 0.75, and the tails hold 0.75 on
  // the left and 0.25 on the right.
  const float n = a * b / (a + b);
  return x < 0.0f ? n * std::exp(a * x) : n * std::exp(-b * x);
}

float Calc_Exponential_Peak(float x, std::span<const float> par) {
  const float a = par[0];
  return x < 0.0f ? 0.0f : a * std::exp(-a * x);
}

float Calc_Ikeda_Carpenter_Peak(float x, std::span<const float> par) {
  float v = 0;
  Calc_Ikeda_Carpenter_Peak_Derivs(x, par, v);
  return v;
}

float Calc_Hat_Peak(float x, std::span<const float> par) {
  const float h = par[0];
  return (x >= -0.5f * h && x <= 0.5f * h) ? 1.0f / h : 0.0f;
}

// ---- Values with derivatives ------------------------------------------------------

void Calc_Gaussian_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const Gauss_Lorentz r = gauss_lorentz(x, par[0]);
  value = r.g;
  // A span too short for the full set is left untouched while the value is still set; entries
  // beyond the set are not written.
  if (deriv.size() >= 2) {
    deriv[0] = r.gx;
    deriv[1] = r.gh;
  }
}

void Calc_Lorentzian_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const Gauss_Lorentz r = gauss_lorentz(x, par[0]);
  value = r.l;
  if (deriv.size() >= 2) {
    deriv[0] = r.lx;
    deriv[1] = r.lh;
  }
}

void Calc_Pseudo_Voigt_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float eta = par[1];
  const Gauss_Lorentz r = gauss_lorentz(x, par[0]);
  value = (1.0f - eta) * r.g + eta * r.l;
  if (deriv.size() >= 3) {
    deriv[0] = (1.0f - eta) * r.gx + eta * r.lx;
    deriv[1] = (1.0f - eta) * r.gh + eta * r.lh;
    deriv[2] = r.l - r.g;
  }
}

void Calc_TCH_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float hg = par[0], hl = par[1];
  const float h5 = tch_h5(hg, hl);
  const float h = std::pow(std::fabs(h5), 0.2f);
  const float q = hl / h;
  const float eta_raw = tch_eta(q);
  const float eta = eta_raw < Eta_Floor ? Eta_Floor : eta_raw;
  // The inner derivatives are by H and eta, not by HG and HL, so they go to a local array and
  // reach `deriv` only through the chain rule below.
  float pv_d[3] = {};
  const float pv[2] = {h, eta};
  Calc_Pseudo_Voigt_Peak_Derivs(x, pv, value, pv_d);
  if (deriv.size() < 3) return;
  const float g2 = hg * hg, g3 = g2 * hg, g4 = g3 * hg;
  const float l2 = hl * hl, l3 = l2 * hl, l4 = l3 * hl;
  // Term-by-term derivatives of tch_h5 with the factors multiplied out, for example 10.77076 = 4 x
  // 2.69269. A changed coefficient there must be changed here and in dh5_dl too.
  const float dh5_dg = 5.0f * g4 + 10.77076f * g3 * hl + 7.2852902f * g2 * l2 + 8.94326f * hg * l3 + 0.07842f * l4;
  const float dh5_dl = 2.69269f * g4 + 4.85686f * g3 * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l3 + 5.0f * l4;
  // Dividing by the signed h5 also gives the right sign for the absolute value taken in h, and
  // saves a second pow.
  const float dh_dh5 = 0.2f * h / h5;  // d(h5^0.2)/dh5
  const float dh_dg = dh_dh5 * dh5_dg;
  const float dh_dl = dh_dh5 * dh5_dl;
  const float deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  const float dq_dg = -hl / (h * h) * dh_dg;
  // HL enters q = HL/H directly and through H, hence the extra 1/h that dq_dg lacks.
  const float dq_dl = 1.0f / h - hl / (h * h) * dh_dl;
  deriv[0] = pv_d[0];
  deriv[1] = pv_d[1] * dh_dg + pv_d[2] * deta_dq * dq_dg;
  deriv[2] = pv_d[1] * dh_dl + pv_d[2] * deta_dq * dq_dl;
}

void Calc_Split_PV_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float h1 = par[0], h2 = par[1], eta1 = par[2], eta2 = par[3];
  // x = 0 counts as the right side; f is 1 there for either side, so the two halves meet at 1/n.
  const bool left = x < 0.0f;
  const float h = left ? h1 : h2;
  const float eta = left ? eta1 : eta2;
  const float h2x = h * h;
  const float x2 = x * x;
  const float e = std::exp(-kG * x2 / h2x);
  const float u = 1.0f + 4.0f * x2 / h2x;
  const float f = (1.0f - eta) * e + eta / u;
  // Half the area of each unscaled side: sG + dL eta runs from sG (Gaussian) to pi (Lorentzian).
  // For equal widths H and both eta 0, n = H sG / 2 and the peak height is cG/H.
  const float n = 0.25f * (h1 * (sG + dL * eta1) + h2 * (sG + dL * eta2));
  value = f / n;
  if (deriv.size() < 5) return;
  const float fx = (1.0f - eta) * e * (-2.0f * kG * x / h2x) - eta * (8.0f * x / h2x) / (u * u);
  const float fh = (1.0f - eta) * e * (2.0f * kG * x2 / (h2x * h)) + eta * (8.0f * x2 / (h2x * h)) / (u * u);
  const float feta = -e + 1.0f / u;
  const float dn[4] = {0.25f * (sG + dL * eta1), 0.25f * (sG + dL * eta2), 0.25f * h1 * dL, 0.25f * h2 * dL};
  const float fq = f / (n * n);
  deriv[0] = fx / n;
  // Quotient rule on f/n: the first part exists only for the side in use, while the change of n
  // counts on both sides.
  deriv[1] = (left ? fh / n : 0.0f) - fq * dn[0];
  deriv[2] = (left ? 0.0f : fh / n) - fq * dn[1];
  deriv[3] = (left ? feta / n : 0.0f) - fq * dn[2];
  deriv[4] = (left ? 0.0f : feta / n) - fq * dn[3];
}

void Calc_B2B_Exp_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float a = par[0], b = par[1];
  const float s = a + b;
  const float n = a * b / s;
  // From n = ab/(a + b), dn/da = b^2/(a + b)^2, and the same with a and b exchanged.
  const float dn_da = b * b / (s * s);
  const float dn_db = a * a / (s * s);
  if (x < 0.0f) {
    const float e = std::exp(a * x);
    value = n * e;
    if (deriv.size() >= 3) {
      deriv[0] = a * value;
      deriv[1] = dn_da * e + n * x * e;
      deriv[2] = dn_db * e;
    }
  } else {
    const float e = std::exp(-b * x);
    value = n * e;
    if (deriv.size() >= 3) {
      deriv[0] = -b * value;
      deriv[1] = dn_da * e;
      deriv[2] = dn_db * e - n * x * e;
    }
  }
}

void Calc_Exponential_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float a = par[0];
  if (x < 0.0f) {
    value = 0.0f;
    // Ahead of the edge even a short span gets zeros, up to two entries, unlike the branch below,
    // which needs room for both.
    for (std::size_t i = 0; i < deriv.size() && i < 2; ++i) deriv[i] = 0.0f;
    return;
  }
  const float e = std::exp(-a * x);
  value = a * e;
  if (deriv.size() >= 2) {
    deriv[0] = -a * value;
    deriv[1] = e - a * x * e;
  }
}

void Calc_Ikeda_Carpenter_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float a = par[0], b = par[1], r = par[2];
  if (x < 0.0f) {
    value = 0.0f;
    for (std::size_t i = 0; i < deriv.size() && i < 4; ++i) deriv[i] = 0.0f;
    return;
  }
  const float d = a - b;
  const float ea = std::exp(-a * x);
  const float eb = std::exp(-b * x);
  // The series of exp(d x) up to its second-order term. As eb = ea exp(d x), t2 is ea times the
  // rest of the series, which starts at (d x)^3/6; this is what the division by d^3 in k offsets.
  const float p = 1.0f + d * x + 0.5f * d * d * x * x;
  const float t1 = x * x * ea;
  const float t2 = eb - ea * p;
  const float d3 = d * d * d;
  const float k = 2.0f * r * b / d3;
  // The integral of x^2 exp(-a x) is 2/a^3, so amp t1 has unit area. That of t2 is d^3/(a^3 b), so
  // amp k t2 has area r, and the sum is (1 - r) + r = 1.
  const float amp = 0.5f * a * a * a;
  const float inner = (1.0f - r) * t1 + k * t2;
  value = amp * inner;
  if (deriv.size() < 4) return;
  const float dt1_dx = 2.0f * x * ea - a * t1;
  const float dt2_dx = -b * eb + a * ea * p - ea * (d + d * d * x);
  const float dp_dd = x + d * x * x;
  const float dt1_da = -x * t1;
  const float dk_da = -3.0f * k / d;
  // d grows with a and falls with b, so the dp_dd term has opposite signs here and in dt2_db.
  const float dt2_da = x * ea * p - ea * dp_dd;
  const float dk_db = 2.0f * r / d3 + 6.0f * r * b / (d3 * d);
  const float dt2_db = -x * eb + ea * dp_dd;
  deriv[0] = amp * ((1.0f - r) * dt1_dx + k * dt2_dx);
  // The first term is the derivative of amp itself, 3 a^2/2, times the unscaled shape.
  deriv[1] = 1.5f * a * a * inner + amp * ((1.0f - r) * dt1_da + dk_da * t2 + k * dt2_da);
  deriv[2] = amp * (dk_db * t2 + k * dt2_db);
  deriv[3] = amp * (-t1 + 2.0f * b / d3 * t2);
}

void Calc_Hat_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv) {
  const float h = par[0];
  // Both edges belong to the hat: for h = 2, x = 1 still gives 0.5, with -0.25 as the derivative
  // by h. The derivative by x is set to 0 everywhere, the jumps at the edges included.
  const bool inside = x >= -0.5f * h && x <= 0.5f * h;
  value = inside ? 1.0f / h : 0.0f;
  if (deriv.size() >= 2) {
    deriv[0] = 0.0f;
    deriv[1] = inside ? -1.0f / (h * h) : 0.0f;
  }
}

}  // namespace qv::powder_calculator
