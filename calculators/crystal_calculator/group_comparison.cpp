#include "calculators/crystal_calculator/group_comparison.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Compare_Two_Space_Groups() { Refuse_Not_Built("option"); }

void Show_Laue_Point_Group() { Refuse_Not_Built("option"); }

}  // namespace qv::crystal_calculator
