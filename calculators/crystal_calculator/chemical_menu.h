// The chemical-information menu of the calculator (option [4] of the principal menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// The chemical-information menu. Not built yet: writes " => This menu is not built yet", pauses and
// returns to the principal menu.
void Chemical_Menu();

}  // namespace qv::crystal_calculator
