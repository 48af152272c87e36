#include "calculators/crystal_calculator/calculator_state.h"

namespace qv::crystal_calculator {

thread_local Calculator_State Calculator;

void Reset_Calculator_State() { Calculator = Calculator_State{}; }

}  // namespace qv::crystal_calculator
