// Operator lists, derivation symbols and a group in a new basis and origin (options [2], [7] and [10] of the space-group menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// The full list of operators, to the screen or to "symoper.dat". Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void List_Symmetry_Operators();

// The geometric symbols of typed operators. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Show_Derivation_Symbols();

// A space group in a new basis and origin. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Transform_Space_Group();

}  // namespace qv::crystal_calculator
