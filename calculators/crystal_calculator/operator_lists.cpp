#include "calculators/crystal_calculator/operator_lists.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void List_Symmetry_Operators() { Refuse_Not_Built("option"); }

void Show_Derivation_Symbols() { Refuse_Not_Built("option"); }

void Transform_Space_Group() { Refuse_Not_Built("option"); }

}  // namespace qv::crystal_calculator
