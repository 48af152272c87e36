// The form-factor step of the cycle results: Update_Form_Factor_Parameters
// (which the cycle results call through their stage table for a phase whose
// Atom_Param_Level is 3 or 4) moves slots 13 to 64
// of the phase's form-factor atoms with R_an, drops a shift above 10 in
// magnitude for that cycle with a warning, lists the parameters on the main
// listing (unit 7) and the summary (unit 8), and lists the magnetic moment
// of the models DIPO, DISP, QUAD, HXAP and MULT. Each slot moves once per
// call of the cycle results: slots 13 to 18 already moved by the
// anisotropic step keep that step's shift.
// Uses: the shift rule of the cycle results, the limits, the run tables and
// arrays, the run's messages, the edit formats.
#pragma once

namespace qv::magnetic_results {

// Form-factor parameters of phase p, whose atoms start after `offset`.
void Update_Form_Factor_Parameters(int p, int offset, bool main_switch, bool summary_switch);

}  // namespace qv::magnetic_results
