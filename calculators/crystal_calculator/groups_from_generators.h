// Space groups and Hall symbols from generators (options [3] and [4] of the space-group menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// A space group built from typed or tabulated generators. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Space_Group_From_Generators();

// The Hall symbol of a set of generators. Not built yet: writes " => This option is not built yet",
// pauses and returns to the space-group menu.
void Hall_Symbol_From_Generators();

}  // namespace qv::crystal_calculator
