// The further parameters of a phase after their slots have moved: the
// symmetry-mode amplitudes of a |Jbt| 6 phase, bounded by their
// Max_Amplitude, or the TLS parameters of a rigid-body phase, listed with
// their shifts and standard deviations; the summary marks amplitudes small
// beside their standard deviation.
// Uses: the phase, phase-line and mode tables, the cycle results' shifts,
// the edit formats (units 7 and 8).
#pragma once

namespace qv::results {

// What Update_Further_Parameters does for phase i (n its first pattern in
// use): the values are those of pattern 1 for mode amplitudes, of pattern
// n for TLS parameters; shifts and sigmas from Profile_Shift and
// Profile_Sigma of the call.
void Bound_And_List_Further_Parameters(int n, int i, bool main_switch, bool summary_switch);

}  // namespace qv::results
