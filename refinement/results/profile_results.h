// The phase-profile step of the cycle results: Update_Profile_Parameters
// moves the 1800 slots of one phase in one pattern with R_pr, applies the
// fix-ups that pull a slot back into its physical range (halving its
// multiplier for the rest of the run), updates the propagation vectors and
// the cell, and has the phase's parameters listed.
// Uses: the run tables, the shift rule, the cell results, the further
// parameters, the run messages and edit formats.
#pragma once
#include <array>

namespace qv::results {

// The listing copies of the multi-axial March-Dollase data (axes 1..8): r,
// fraction and their sigmas as they stood after the shift, the last fraction
// recomputed; the listing shows these, the slots may differ.
struct Multiaxial_Copies_Type {
  int naxes = 0;
  std::array<float, 9> r{}, fraction{}, sigma_r{}, sigma_fraction{};
};
inline Multiaxial_Copies_Type Multiaxial_Copies;

// Phase i in pattern n (1..80, 1..16). `limit_count` is the cycle's running
// count of limit events; the switches are the cycle's listing switches;
// `first_use_flags` the cycle's First_Use_Flags (1..1800).
void Update_Profile_Parameters(int n, int i, int& limit_count, bool main_switch, bool summary_switch,
                               bool* first_use_flags);

// The first pattern in use in which phase i takes part, or 0: the call for it
// moves the phase's mode amplitudes, which the reader keeps in pattern 1's
// vector, and hands the further parameters to their step.
int First_Pattern_Of_Phase(int i);

}  // namespace qv::results
