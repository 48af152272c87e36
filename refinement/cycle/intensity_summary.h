// The agreement summary of the integrated data of a phase in a pattern.
// Refinement against integrated intensities is not built in this program
// yet (the cycle driver refuses such jobs before cycle 1), so this entry
// point only reports its call to a hook that tests install.
// Uses: nothing beyond the standard library.
#pragma once
#include <functional>

namespace qv::cycle {

// Pattern n, phase p, flag (0 from the Bragg R-factors, 2 from the cycle
// driver, 1 with the listing heading), cycle number.
void Write_Intensity_Summary(int n, int p, int flag, int cycle);

using Intensity_Summary_Hook = std::function<void(int n, int p, int flag, int cycle)>;
// An empty hook removes it.
void Set_Intensity_Summary_Hook(Intensity_Summary_Hook hook);

}  // namespace qv::cycle
