// The chemical-information menu of the calculator (option [4] of the
// principal menu): the international chemical table of the elements.
// Uses: the calculator's console layer, the element table, GETNUM.
#pragma once
#include <string>
#include <string_view>

namespace qv::crystal_calculator {

void Chemical_Menu();

// [1] The question loop of the chemical table.
void International_Chemical_Table();

// The record (1..108) an answer names: by atomic number when GETNUM finds
// exactly one number in it (the first record carrying its integer part), by
// its first two characters in capitals otherwise; 0 when none does.
// `by_number` tells which way it was found.
int Find_Element_Record(std::string_view answer, bool& by_number);

// The oxidation states in 3-column fields, in 20 characters.
std::string Oxidation_State_Text(const int (&states)[5]);

}  // namespace qv::crystal_calculator
