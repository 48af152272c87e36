#include "calculators/crystal_calculator/setting_conversions.h"

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

void Convert_Group_Settings() { Refuse_Not_Built("option"); }

}  // namespace qv::crystal_calculator
