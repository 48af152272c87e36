#include "calculators/crystal_calculator/nonconv_groups.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Build_NonConv_Space_Group() { Refuse_Not_Built("option"); }

}  // namespace qv::crystal_calculator
