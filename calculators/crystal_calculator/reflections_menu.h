// The reflections menu of the calculator (option [2] of the principal menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// The reflections menu. Not built yet: writes " => This menu is not built yet", pauses and
// returns to the principal menu.
void Reflections_Menu();

}  // namespace qv::crystal_calculator
