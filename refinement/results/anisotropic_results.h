// The cycle's shifts and listings of the further atom slots: displacement
// modes of modulated phases, anisotropic betas, and the internal
// coordinates, origin and chi of the groups of rigid-body phases.
// Uses: the shift rule and listing lines of this folder, the run tables.
#pragma once

namespace qv::results {

// Phase p, whose atoms follow `offset` atoms of earlier phases: every slot
// moves once through the shift rule (R_at for modes, R_an for betas and
// group slots) and is listed on the main and summary listings by the two
// switches.
void Update_Anisotropic_Parameters(int p, int offset, bool main_switch, bool summary_switch);

}  // namespace qv::results
