#include "calculators/crystal_calculator/geometry_menu.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Geometry_Menu() { Refuse_Not_Built(); }

}  // namespace qv::crystal_calculator
