// Normalised constant-wavelength peak shapes of the powder-pattern
// calculator, each at a distance x from the peak centre in the unit of its
// widths (degrees 2theta here), with a twin that also gives the partial
// derivatives. Single precision throughout.
// Uses: nothing beyond the standard library.
//
// These are not the shapes of library/peaks: there the pseudo-Voigt carries
// the axial-divergence asymmetry and the widths enter with other
// normalisations and parameter orders. Here every shape has unit area
// (the split pseudo-Voigt divides by the area N of its two halves; the
// back-to-back exponential takes n = alpha beta / (alpha + beta), the factor
// that gives its two tails unit area together), with
//   G(x; H) = cG/H exp(-kG x^2/H^2),   L(x; H) = cL/H / (1 + 4 x^2/H^2),
// H the full width at half maximum.
//
// Parameters, in order: Gaussian, Lorentzian, hat: H; pseudo-Voigt: H, eta;
// TCH: HG, HL; split pseudo-Voigt: H1, H2, eta1, eta2 (side 1 for x < 0);
// back-to-back exponential: alpha, beta; exponential: alpha;
// Ikeda-Carpenter: alpha, beta, R.
// The derivative twins fill, when `deriv` is not empty, d/dx then d/dp for
// each parameter in that order (2, 2, 3, 3, 5, 3, 2, 4 and 2 entries). Nothing
// guards a zero width, alpha + beta = 0 or alpha = beta (Ikeda-Carpenter):
// callers pass positive widths and distinct alpha and beta.
#pragma once
#include <span>

namespace qv::powder_calculator {

inline constexpr float cG = 0.93943727f;  // 2 sqrt(ln 2 / pi)
inline constexpr float kG = 2.7725887f;   // 4 ln 2
inline constexpr float cL = 0.63661975f;  // 2 / pi
inline constexpr float sG = 2.128934f;    // sqrt(pi / ln 2)
inline constexpr float dL = 1.0126586f;   // pi - sqrt(pi / ln 2)

// The Thompson-Cox-Hastings total width and mixing of a Gaussian width HG
// and a Lorentzian width HL (J. Appl. Cryst. 20 (1987) 79):
// H = |HG^5 + 2.69269 HG^4 HL + ... + HL^5|^(1/5), q = HL/H,
// eta = 1.36603 q - 0.47719 q^2 + 0.11116 q^3, raised to 1.0e-6 when smaller.
void TCH_Width_And_Mixing(float hg, float hl, float& h, float& eta);

float Calc_Gaussian_Peak(float x, std::span<const float> par);
float Calc_Lorentzian_Peak(float x, std::span<const float> par);
float Calc_Pseudo_Voigt_Peak(float x, std::span<const float> par);
float Calc_TCH_Peak(float x, std::span<const float> par);
float Calc_Split_PV_Peak(float x, std::span<const float> par);
float Calc_B2B_Exp_Peak(float x, std::span<const float> par);
float Calc_Exponential_Peak(float x, std::span<const float> par);
float Calc_Ikeda_Carpenter_Peak(float x, std::span<const float> par);
float Calc_Hat_Peak(float x, std::span<const float> par);

void Calc_Gaussian_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
void Calc_Lorentzian_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
void Calc_Pseudo_Voigt_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
// The floor of eta is not taken into the derivatives.
void Calc_TCH_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
// The parameters of the side x does not use act only through N.
void Calc_Split_PV_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
void Calc_B2B_Exp_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
void Calc_Exponential_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});
void Calc_Ikeda_Carpenter_Peak_Derivs(float x, std::span<const float> par, float& value,
                                      std::span<float> deriv = {});
void Calc_Hat_Peak_Derivs(float x, std::span<const float> par, float& value, std::span<float> deriv = {});

}  // namespace qv::powder_calculator
