// The gamma-function ratio of the Pearson VII normalisation and its slope,
// tabulated at x = 0.60, 0.62, ..., 1.62.
#pragma once
#include <array>

namespace qv::cycle {
extern const std::array<float, 52> Gamma_Ratio_Table;        // G(x) = Γ(x)/Γ(x − ½)
extern const std::array<float, 52> Gamma_Ratio_Slope_Table;  // dG/dx
}  // namespace qv::cycle
