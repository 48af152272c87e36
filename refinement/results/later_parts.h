// The steps of the cycle results that later stages build, called at their
// places by Write_Cycle_Results and Update_Profile_Parameters. Until a stage
// lands its entry point is declared here and the test programs link
// recorders; when it lands, its own header takes the place of its lines here.
// Every routine moves its slots through the shift rule (shift_rule.h), so
// that each slot moves once per call.
#pragma once

namespace qv::results {

// Form-factor parameters of phase p (Atom_Param_Level 3 or 4).
void Update_Form_Factor_Parameters(int p, int offset, bool main_switch, bool summary_switch);
// Distance and angle restraints of phase p (restraint_listings.cpp).
void Write_Phase_Restraints(int p, bool main_switch, bool summary_switch);
// The general linear restraints (NLI > 0, restraint_listings.cpp).
void Write_Linear_Restraints(bool main_switch, bool summary_switch);
// Moments, domains and the other magnetic slots of a magnetic phase p.
void Update_Magnetic_Parameters(int nat, int p, int offset, int& limit_count, int spherical, bool main_switch,
                                bool summary_switch, bool* first_use_flags);
// Mode amplitudes or TLS parameters of phase i, in the call for its first
// pattern in use.
void Update_Further_Parameters(int n, int i, bool main_switch, bool summary_switch);

}  // namespace qv::results
