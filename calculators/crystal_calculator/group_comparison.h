// The Laue class and point group of a space group, tabulated and computed
// (option [6] of the space-group menu), and the comparison of two groups
// operator by operator (option [5]).
// Uses: the calculator's console layer and state, Set_SpaceGroup,
// Get_Laue_And_Point_Group, Compare_SpaceGroup_Ops, Get_IT_Generators, the
// settings table and GETNUM.
#pragma once

namespace qv::crystal_calculator {

// Option [6]: the table's and the computed classes side by side, on the
// console and in the log file.
void Show_Laue_Point_Group();

// Option [5]: mode [1] compares two groups from generators, mode [2] a group
// from generators with one of the settings table (by number, Hermann-Mauguin
// or Hall symbol). A group that cannot be built shows the library's message
// and starts a new pass: no comparison is made with a group that failed.
// Writes nothing to the log file.
void Compare_Two_Space_Groups();

}  // namespace qv::crystal_calculator
