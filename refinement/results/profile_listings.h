// The listings of a powder phase's profile parameters after a cycle: the
// three-column main form (value, shift, sigma), the two-column summary form
// and the compact archive record, assembled by pattern kind and strain
// model; the further-shape, absorption, second-wavelength, phase-shift and
// multi-axial preferred-orientation lines; the additional shifts, strain,
// size, mixing and special-reflection blocks with their Laue-class tables.
// Values come from the phase's slots, shifts and sigmas from the cycle's
// Profile_Shift and Profile_Sigma, the cell rows from Cell_Results.
// Integrated-intensity phases (Irf 4 or -4) are not listed here.
// Uses: the run tables, the shift rule's working vectors, the cell results,
// the edit formats.
#pragma once

namespace qv::results {

// Phase i in pattern n (1..16, 1..80). The main form (steps written to .out)
// and the summary form with the archive record (.sum, and .rpa when Rpa > 0).
void Write_Profile_Main_Listing(int n, int i);
void Write_Profile_Summary_Listing(int n, int i);
// Phase-dependent shifts (Ph_Shift not 0), to the listings the switches
// select.
void Write_Phase_Shift_Listing(int n, int i, bool main_switch, bool summary_switch);
// The multi-axial March-Dollase listing (Nor 2 or 3) from Multiaxial_Copies.
void Write_Multiaxial_Listing(int n, int i, bool main_switch, bool summary_switch);
// Additional shifts, strain and size parameters, the Lorentzian mixing
// parameter and the special reflections.
void Write_Microstructure_Listings(int n, int i, bool main_switch, bool summary_switch);

}  // namespace qv::results
