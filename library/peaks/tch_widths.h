// The Thompson-Cox-Hastings widths of the pseudo-Voigt function: the total
// width and mixing from the Gaussian and Lorentzian widths, with their
// derivatives, and the split of a total width and mixing back into the two.
// Shared by the refinement's profile stages and the editor's resolution
// module.
// Uses: nothing but the C++ library.
#pragma once

namespace qv::peaks {

// mode 0: H, q and (when given) η; mode 1: dH/dHG, dH/dHL (both given);
// mode 2: dη/dq from q (when given). Other modes do nothing. A peak without
// width (H 0) gives q 0, η 1.0e-6 and derivatives 0, never a NaN; so do
// widths whose TCH polynomial is not positive in the two others (H is then
// 0).
void Get_TCH_Parameters(int mode, float HG, float HL, float& H, float& q, float* eta = nullptr,
                        float* dH_dHG = nullptr, float* dH_dHL = nullptr, float* deta_dq = nullptr);
void Calc_TCH_Fwhm_Eta(float HG, float HL, float& H, float& eta);
void Calc_TCH_Derivatives(float HG, float HL, float& H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                          float& deta_dHL);

// The Gaussian and Lorentzian widths of a pseudo-Voigt of total width H and
// mixing eta, by the polynomial approximation in eta (the Gaussian alone
// when eta gives less than the Lorentzian normalisation).
void Split_Breadth_GL(float H, float eta, float& HG, float& HL);

}  // namespace qv::peaks
