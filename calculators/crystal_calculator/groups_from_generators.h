// Space groups and their Hall symbols built from generators (options [3] and
// [4] of the space-group menu): the generators of the International Tables
// for a named group, or typed ones, given to Set_SpaceGroup in mode "gen".
// Uses: the calculator's console layer and state, Get_IT_Generators,
// Set_SpaceGroup, Identify_Tabulated_Setting and Print_SpaceGroup_Info.
//
// Each option keeps its answers (Calculator.group_from_generators and
// .hall_from_generators) from one call to the next. A typed count below 0
// works as 0 (back to the menu); a count above 10 asks for 10. A typed set
// of generators is built with a blank symbol, never with the symbol of an
// earlier table question.
#pragma once

namespace qv::crystal_calculator {

// Option [3]: the complete description of the group, on the console and,
// after the generators, in the log file.
void Space_Group_From_Generators();

// Option [4]: the Hall symbol of the group, on the console and, after the
// generators, in the log file.
void Hall_Symbol_From_Generators();

}  // namespace qv::crystal_calculator
