// The atomistics menu of the calculator (option [3] of the principal menu).
// Uses: the calculator's console layer, the cell.
#pragma once
#include "library/structure/cell.h"

namespace qv::crystal_calculator {

// The structure read last in the atomistics menu: whether there is one, and
// its cell (the geometry menu takes it as its current cell).
inline thread_local bool Structure_Loaded = false;
inline thread_local cell::Cell_Type Structure_Cell;

// The atomistics menu. Not built yet: writes " => This menu is not built yet", pauses and
// returns to the principal menu.
void Atomistics_Menu();

}  // namespace qv::crystal_calculator
