#include "calculators/crystal_calculator/reflections_menu.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Reflections_Menu() { Refuse_Not_Built(); }

}  // namespace qv::crystal_calculator
