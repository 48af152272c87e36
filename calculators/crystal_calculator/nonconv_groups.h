// Non-conventional space groups (option [9] of the space-group menu): a
// group built from a line of generators, listed, then expressed in a typed
// basis and origin with its centring vectors and its operators' symbols.
// Uses: the calculator's console layer and state, Set_SpaceGroup,
// Print_SpaceGroup_Info, Setting_Change_NonConv, the operator symbols, and
// the text module's setting and fraction texts.
#pragma once
#include <string>
#include <string_view>

namespace qv::crystal_calculator {

// The option: returns to the space-group menu after a blank generator line,
// an identity setting or a listed result; a refused group, setting text or
// setting change shows its message, pauses and starts a new pass.
void Build_NonConv_Space_Group();

// The line of operator `number` of a transformed group: "SymmOp", the number
// in 4 columns, ":", the operator text from column 14 and "Symbol: " with
// the symbol from column 62, or one blank after an operator text longer than
// 48 characters, which the symbol would otherwise overwrite.
std::string SymmOp_Line(int number, std::string_view op_text, std::string_view symbol);

}  // namespace qv::crystal_calculator
