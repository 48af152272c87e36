// Conversions of a space group between tabulated settings (option [8] of the space-group menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// A group converted from the IT setting to the other tabulations. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Convert_Group_Settings();

}  // namespace qv::crystal_calculator
