#include "calculators/crystal_calculator/chemical_menu.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Chemical_Menu() { Refuse_Not_Built(); }

}  // namespace qv::crystal_calculator
