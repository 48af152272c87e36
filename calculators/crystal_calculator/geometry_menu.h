// The geometry menu of the calculator (option [5] of the principal menu).
// Uses: the calculator's console layer.
#pragma once

namespace qv::crystal_calculator {

// The geometry menu. Not built yet: writes " => This menu is not built yet", pauses and
// returns to the principal menu.
void Geometry_Menu();

}  // namespace qv::crystal_calculator
