// The global step of the cycle results for one pattern: the shifts of its 300
// global slots with R_gl, the wavelengths, ratio and conversion constants
// kept in step with them, the fix-ups of the microabsorption and
// transforming-background parameters, and the listings and archive records.
// Slots: 1 zero; 2, 3 SyCos and SySin, dtt1 and dtt2, or StE1 and StE2; 4 to
// 8 the thermal TOF constants (zero, dtt1t, dtt2t, cross-over x and width);
// 9 the wavelength (or the bank angle); 10 to 12 microabsorption P0, Cp,
// Tau; 13 the ratio; 14 on the background; 291 to 300 the user profiles.
// Uses: the run tables, the IRF tables, the shift rule, the archive records,
// the run messages and edit formats.
#pragma once

namespace qv::results {

// Patterns with Uni 10 list through Write_Laue_Global_Parameters after the
// header; every other one lists here.
void Update_Global_Parameters(int n);

}  // namespace qv::results
