// The restraint listings of a cycle, called by Write_Cycle_Results: the
// distance and angle restraints of a phase after its atoms, the general
// linear restraints after the patterns.
// Uses: the run tables and arrays, the parameter limits' listing units, the
// edit formats.
#pragma once

namespace qv::results {

// Distance and angle restraints of phase p.
void Write_Phase_Restraints(int p, bool main_switch, bool summary_switch);
// The general linear restraints (NLI > 0).
void Write_Linear_Restraints(bool main_switch, bool summary_switch);

}  // namespace qv::results
