/*
 * Holds one Calculator record per thread and returns it, the geometry state and the crystal
 * structure to their starting values.
 */
#include "calculators/crystal_calculator/calculator_state.h"

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/geometry_menu.h"

namespace qv::crystal_calculator {

thread_local Calculator_State Calculator;

void Reset_Calculator_State() {
  Calculator = Calculator_State{};
  Reset_Geometry_State();
  Reset_Crystal_Structure();
}

}  // namespace qv::crystal_calculator
