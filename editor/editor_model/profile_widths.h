// The editor's entry points of the Thompson-Cox-Hastings widths: the shared
// routines of the peak-shape library, called with the editor's values.
// Uses: the peak-shape library.
#pragma once

namespace qv::editor_model {

// As peaks::Get_TCH_Parameters: mode 0 H, q and eta; mode 1 the derivatives
// of H (both asked); mode 2 deta/dq; other modes nothing.
void Editor_Get_TCH_Parameters(int mode, float HG, float HL, float& H, float& q, float* eta = nullptr,
                               float* dH_dHG = nullptr, float* dH_dHL = nullptr, float* deta_dq = nullptr);
// As peaks::Calc_TCH_Derivatives.
void Editor_Calc_TCH_Derivatives(float HG, float HL, float& H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                                 float& deta_dHL);

}  // namespace qv::editor_model
