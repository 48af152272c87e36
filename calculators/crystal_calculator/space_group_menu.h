// The space-group menu of the calculator and its first option, the complete
// information on a space group.
// Uses: the calculator's console layer and state, the options of the menu,
// Set_SpaceGroup and Print_SpaceGroup_Info.
#pragma once
#include <span>

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

// The menu's options, in the order of its lines ("1" to "10"). Each option
// is a routine without arguments that returns to this menu.
std::span<const Menu_Entry> Space_Group_Menu_Entries();

// The menu loop; returns to the principal menu on a blank answer or "0".
void Space_Group_Menu();

// Asks for a space group (number, Hermann-Mauguin or Hall symbol) and lists
// it completely, first on the console and then in the log file; a refused
// symbol shows its message and asks again, and writes nothing to the log.
void Show_Space_Group_Info();

}  // namespace qv::crystal_calculator
