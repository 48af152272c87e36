#include "calculators/crystal_calculator/calculator_state.h"

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/geometry_menu.h"

namespace qv::crystal_calculator {

thread_local Calculator_State Calculator;

void Reset_Calculator_State() {
  Calculator = Calculator_State{};
  Reset_Geometry_State();
  Structure_Loaded = false;
  Structure_Cell = cell::Cell_Type{};
}

}  // namespace qv::crystal_calculator
