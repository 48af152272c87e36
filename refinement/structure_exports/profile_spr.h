// The intensity-contribution file (.spr) of a powder pattern after a
// profile-matching refinement: for every point nearest to the peak of a
// reflection of the profile-matching phase, the net observed intensity, its
// variance, the calculated value, the background, and the contribution
// factor of every reflection of that phase reaching the point (profile value
// times the Lorentz-polarisation-multiplicity and correction factors, without
// structure factor or scale). The structure optimiser and the control-file
// reader of Ipr -2 read it back.
// Uses: the run tables and arrays of the pattern, the point ranges and the
// background of the cycle, the peak shapes of the cycle and of the library,
// the edit formats. Single precision throughout.
#pragma once
#include <string>

namespace qv::structure_exports {

// The file of pattern n: the pattern's profile-points name plus ".spr"
// unless the file's own name (after the last '/') holds a '.'.
std::string Profile_Spr_File_Name(int n);

// Writes the file of pattern n (npts points). Overwrites the peak-shape
// record, the phase's current mixing value and the time-of-flight Lorentzian
// switch as the profile evaluation does. A file that cannot be opened gives
// one line naming it on the listing and in the message window, and the run
// goes on.
void Write_Profile_Spr(int n, int npts);

// The contribution factor c of reflection j of pattern n to point i, for the
// reflection's own phase: constant wavelength with the asymmetry factor,
// time of flight for profiles 9, 10 and 13 (any other profile gives 0).
// Sets the peak-shape record as the file's record pass does.
void Calc_Cw_Point_Contribution(int i, int j, int n, float& c);
void Calc_Tof_Point_Contribution(int i, int j, int n, float& c);

}  // namespace qv::structure_exports
