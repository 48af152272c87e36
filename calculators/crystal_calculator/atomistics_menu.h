// The atomistics menu of the calculator (option [3] of the principal menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// The atomistics menu. Not built yet: writes " => This menu is not built yet", pauses and
// returns to the principal menu.
void Atomistics_Menu();

}  // namespace qv::crystal_calculator
