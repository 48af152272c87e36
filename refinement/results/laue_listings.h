// The listings of integrated-intensity data in the cycle results: the global
// parameters of a Laue or single-crystal data set (Uni 10: incident
// spectrum, absorption, detector efficiency) and the overall parameters of
// an integrated-intensity phase (scale factors or domain fractions with the
// last fraction as 1 - the sum of the others, extinction, lambda/2).
// Uses: the run tables, the shift rule's shifts and sigmas, the listing lines.
#pragma once

namespace qv::results {

// Pattern n, after its global slots moved: to the main listing (unit 7) with
// `main_switch`, to the summary (unit 8) with `summary_switch`.
void Write_Laue_Global_Parameters(int n, bool main_switch, bool summary_switch);

// Phase i (Irf 4 or -4) in pattern n, after its profile slots moved: the
// main-listing block, and the summary block (which reads the domain
// fractions the main block computed in the same call).
void Write_Overall_Main_Listing(int n, int i);
void Write_Overall_Summary_Listing(int n, int i);

}  // namespace qv::results
