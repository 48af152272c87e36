// The magnetic step of the cycle results: Update_Magnetic_Parameters (which
// the cycle results call through their stage table) moves the domain
// populations and the moment slots of one
// magnetic phase, applies the fix-ups of its moment form, converts the
// moments to components and moduli with their standard deviations, fills
// the moment table and lists everything on the main listing (unit 7), the
// summary (unit 8) and the archive (unit 2).
//
// Moment forms, by phase: user-defined parameters (Jbt 5 or -5, slots 6 to
// 15), spherical (the spherical switch), Mr Mi Chi Phi Theta Phas (Hel 2),
// basis-function coefficients (Isy -2, slots 6 to 15), moments from magnetic
// symmetry modes (Jbt -6 with the phase's mode switch), and components along
// the cell axes otherwise. Each slot moves once per call of the cycle
// results, by the one shift rule with R_at; VALX, SVALX and DVX record the
// value after the fix-ups.
// Uses: the shift rule of the cycle results, the run tables and arrays, the
// moment forms, the domain populations, the magnetic sums, the edit formats,
// the run's messages.
#pragma once
#include "refinement/results/magnetic_results/moment_forms.h"

namespace qv::magnetic_results {

// Moments, domains and the other magnetic slots of magnetic phase p, whose
// nat atoms start after `offset`. `limit_count` and `first_use_flags` are
// the cycle results' own (Cycle_Results_State), which the shift rule
// advances.
void Update_Magnetic_Parameters(int nat, int p, int offset, int& limit_count, int spherical, bool main_switch,
                                bool summary_switch, bool* first_use_flags);

// The cell of phase p as the moment forms use it.
Moment_Cell Phase_Moment_Cell(int p);

// The moment-form fix-ups after slot j of atom `atom` moved (phase p with
// the given spherical switch).
void Apply_Moment_Fixups(int p, int atom, int j, int spherical);

}  // namespace qv::magnetic_results
