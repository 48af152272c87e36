// Operators of a space group (options [2], [7] and [10] of the space-group
// menu): the full list two to a line, on the screen or in "symoper.dat"; the
// geometric symbols of generators; a group in a new basis and origin.
// Uses: the calculator's console layer and state, Set_SpaceGroup, the
// operator texts and symbols, Get_IT_Generators, Setting_Change_NonConv,
// Copy_NonConv_To_SpaceGroup, Print_SpaceGroup_Info and GETNUM.
#pragma once
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_types.h"

namespace qv::crystal_calculator {

// The name of the file of option [2].
inline constexpr std::string_view Operator_List_File = "symoper.dat";

// Option [2]. "S" (or a blank answer) lists on the screen, then pauses; "F"
// writes "symoper.dat" (through a temporary file renamed over it, so a
// failed write never leaves half a file; an existing file is replaced) and
// returns at once; any other answer lists on standard error, then pauses.
void List_Symmetry_Operators();

// The lines of the full list after its empty line: each operator as
// " => SYMM(" + number in 3 columns + "): " + its x,y,z text, two to an
// 80-column line (columns 1-39 and 40-80); an operator whose text is too
// wide for its half (24 characters on the left, 26 on the right) takes a
// line of its own, and so does the one it would have shared a line with.
std::vector<std::string> Operator_List_Lines(const symmetry::SpaceGroup_Type& group);

// Option [7]: the generators as in option [4] (the table question in 12
// characters), each shown with its x,y,z text and geometric symbol on the
// console and in the log. A generator that does not read shows the reader's
// message and starts a new pass, with no symbol shown.
void Show_Derivation_Symbols();

// Option [10]: a group, the three rows of P read without a prompt and the
// origin (missing numbers are 0), the group listed in the new setting. A
// singular P, a setting change or a copy that fails shows its message and
// starts a new pass, with no listing.
void Transform_Space_Group();

}  // namespace qv::crystal_calculator
