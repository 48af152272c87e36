/*
 * Passes the editor's width values straight to the shared peak-shape routines, which write their
 * results through the caller's references and pointers; no state is kept here and nothing is
 * checked first.
 */
#include "editor/editor_model/profile_widths.h"

#include "library/peaks/tch_widths.h"

namespace qv::editor_model {

void Editor_Get_TCH_Parameters(int mode, float HG, float HL, float& H, float& q, float* eta, float* dH_dHG,
                               float* dH_dHL, float* deta_dq) {
  peaks::Get_TCH_Parameters(mode, HG, HL, H, q, eta, dH_dHG, dH_dHL, deta_dq);
}

void Editor_Calc_TCH_Derivatives(float HG, float HL, float& H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                                 float& deta_dHL) {
  peaks::Calc_TCH_Derivatives(HG, HL, H, dH_dHG, dH_dHL, deta_dHG, deta_dHL);
}

}  // namespace qv::editor_model
