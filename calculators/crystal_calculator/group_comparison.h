// Laue class, point group and the comparison of two groups (options [5] and [6] of the space-group menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// Two space groups compared operator by operator. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Compare_Two_Space_Groups();

// The Laue class and point group of a space group. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Show_Laue_Point_Group();

}  // namespace qv::crystal_calculator
