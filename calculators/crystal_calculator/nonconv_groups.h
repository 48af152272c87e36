// Non-conventional space groups from generators and a setting change (option [9] of the space-group menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// A group from generators, in any setting. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Build_NonConv_Space_Group();

}  // namespace qv::crystal_calculator
