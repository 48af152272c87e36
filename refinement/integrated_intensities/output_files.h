// Files written for other programs at the end of a run: the maximum-entropy
// data set and condition files of Dysnomia (_dys.mem, _dys.prf) and the
// extracted integrated intensities of a constant-scale phase, with peaks
// that overlap too much re-grouped (_cltr.int for the refinement program,
// .pow with a .cdr template for a structure-solution program).
// A file that cannot be opened or written gives a message naming it; the
// run goes on.
// Uses: the run tables and arrays, the run services, the text basics, the
// edit formats and units.
#pragma once

namespace qv::integrated_intensities {

// The header of <code>_dys.mem for phase p in pattern n, with NREF1 from
// Integrated_Intensity_Tables(p, n).NREF1; the file stays open on `unit`
// (a free unit) for the caller's reflection lines (3I4,3F12.4), which then
// closes it. `unit` is 0 when the file could not be opened.
void Write_MEM_Input(int p, int n, int& unit);

// <code>_dys.prf, the condition file of Dysnomia for pattern n.
void Write_MEM_Preferences(int n);

// The extracted intensities of phase p in pattern n: slot j = 1 .. nref
// holds in FHASEN(j, n) the number of its reflection in the pattern's list,
// in FOBS(j, n) and SIGM(j, n) its intensity and sigma (re-grouped in place).
void Write_Int_File(int nref, int p, int n);

}  // namespace qv::integrated_intensities
