/*
 * Turns Gaussian and Lorentzian widths into a total width H and mixing eta, and approximately back
 * again. The forward path takes the fifth root of a fifth-degree polynomial for H, then evaluates
 * a cubic in q = HL / H for eta. Get_TCH_Parameters does this in steps: modes 1 and 2 read the H
 * and q that the caller passes in, so mode 0 has to run first. No state is kept between calls.
 */
#include "library/peaks/tch_widths.h"

#include <algorithm>
#include <cmath>

namespace qv::peaks {

namespace {
constexpr float Lorentz_Norm = 0.63661975f;  // 2 / pi

float tch_poly(float g, float l) {
  // With g = l = 1 the sum is 11.671, so H is about 1.635, q 0.612 and eta 0.683.
  const float g2 = g * g, l2 = l * l;
  return g2 * g2 * g + 2.69269f * g2 * g2 * l + 2.42843f * g2 * g * l2 + 4.47163f * g2 * l2 * l +
         0.07842f * g * l2 * l2 + l2 * l2 * l;
}
float tch_eta(float q) { return std::max(1e-6f, 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); }
float tch_dH_dHG(float g, float l, float H) {
  const float g2 = g * g, l2 = l * l, H2 = H * H;
  // Since H^5 equals the polynomial, dH/dHG is its g-derivative over 5 H^4; H must be non-zero.
  return 0.2f / (H2 * H2) *
         (5.0f * g2 * g2 + 10.77076f * g2 * g * l + 7.2852902f * g2 * l2 + 8.94326f * g * l2 * l +
          0.07842f * l2 * l2);
}
float tch_dH_dHL(float g, float l, float H) {
  const float g2 = g * g, l2 = l * l, H2 = H * H;
  return 0.2f / (H2 * H2) *
         (2.69269f * g2 * g2 + 4.85686f * g2 * g * l + 13.41489f * g2 * l2 + 0.31368f * g * l2 * l +
          5.0f * l2 * l2);
}
float tch_deta_dq(float q) { return 1.36603f - 0.95438f * q + 0.33348f * q * q; }
}  // namespace

void Get_TCH_Parameters(int mode, float HG, float HL, float& H, float& q, float* eta, float* dH_dHG,
                        float* dH_dHL, float* deta_dq) {
  switch (mode) {
    case 0:
      H = std::pow(std::fabs(tch_poly(HG, HL)), 0.2f);
      // A peak without width: q 0 and the least mixing, never a division
      // by zero.
      q = H > 0.0f ? HL / H : 0.0f;
      if (eta) *eta = tch_eta(q);
      break;
    case 1:
      if (dH_dHG && dH_dHL) {
        *dH_dHG = H > 0.0f ? tch_dH_dHG(HG, HL, H) : 0.0f;
        *dH_dHL = H > 0.0f ? tch_dH_dHL(HG, HL, H) : 0.0f;
      }
      break;
    case 2:
      if (deta_dq) *deta_dq = tch_deta_dq(q);
      break;
    default:
      break;
  }
}

void Calc_TCH_Fwhm_Eta(float HG, float HL, float& H, float& eta) {
  H = std::pow(tch_poly(HG, HL), 0.2f);
  // The negated test also catches the NaN that pow returns for a negative polynomial.
  if (!(H > 0.0f)) {
    H = 0.0f;
    eta = tch_eta(0.0f);
    return;
  }
  eta = tch_eta(HL / H);
}

void Calc_TCH_Derivatives(float HG, float HL, float& H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                          float& deta_dHL) {
  H = std::pow(tch_poly(HG, HL), 0.2f);
  if (!(H > 0.0f)) {
    // No width (or widths that form none): every derivative 0, never NaN.
    H = 0.0f;
    dH_dHG = dH_dHL = deta_dHG = deta_dHL = 0.0f;
    return;
  }
  const float q = HL / H;
  dH_dHG = tch_dH_dHG(HG, HL, H);
  dH_dHL = tch_dH_dHL(HG, HL, H);
  const float de = tch_deta_dq(q);
  // Chain rule through q = HL / H: HG acts only through H, while HL also enters directly, hence
  // the 1 below.
  deta_dHG = -de * q * dH_dHG / H;
  deta_dHL = (1.0f - q * dH_dHL) * de / H;
}

void Split_Breadth_GL(float H, float eta, float& HG, float& HL) {
  // phi is H over the integral breadth beta, falling from about 0.939 at eta 0 to 2/pi at eta 1.
  const float phi = 2.0f * (eta / 3.1415927f + (1.0f - eta) / 2.1289341f);
  const float beta = H / phi;
  // Below this bound the square root further down would take a negative argument.
  if (phi < Lorentz_Norm) {
    HG = 2.0f * beta / 2.1289341f;
    HL = 0.0f;
    return;
  }
  HG = 2.0f / 2.1289341f * beta *
       (0.642f + 1.4187f * std::sqrt(phi - Lorentz_Norm) - 2.2043f * phi + 1.8706f * phi * phi);
  HL = Lorentz_Norm * beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
}

}  // namespace qv::peaks
