#include "calculators/crystal_calculator/groups_from_generators.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Space_Group_From_Generators() { Refuse_Not_Built("option"); }

void Hall_Symbol_From_Generators() { Refuse_Not_Built("option"); }

}  // namespace qv::crystal_calculator
