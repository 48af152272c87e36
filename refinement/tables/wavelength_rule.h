// The one rule by which a refined wavelength replaces the wavelengths of a
// pattern, at set-up and after every cycle.
// Uses: the pattern tables.
#pragma once
#include "refinement/tables/job_tables.h"

namespace qv::tables {

// A value not above 0 changes nothing. Otherwise Lambda1 becomes `lambda`;
// when the pattern has a doublet (Lambda1 and Lambda2 differ by more than
// 1e-6) Lambda2 is scaled by lambda / old Lambda1, so that the doublet keeps
// its ratio (Ka1 1.5406, Ka2 1.5444 refined to 1.5400: Ka2 1.5444 * 1.5400 /
// 1.5406); a single wavelength stays single.
void Set_Refined_Wavelength(Pattern_Entry& p, float lambda);

}  // namespace qv::tables
