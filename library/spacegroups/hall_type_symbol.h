// A Hall-type text for any list of operators, such as those of a group in a
// non-conventional setting: "-C 2(0,1/2,0) m", "P 3(0,0,1/3) -1(1/4,1/4,1/4)".
// Uses: the operator reader, the geometric symbols, the lattice naming,
// the fraction texts, and this module's error state.
#pragma once
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// `texts`(1..count) are operator texts; the first may instead name the
// lattice ("-C", "I"): the first of -I -A -B -C -R -F -Z -P found in it,
// else of I A B C R F P Z, is the lattice part and the other texts are the
// operators. Without one the lattice is named from the pure translations
// among the operators. The first operator with rotation -I is the centre:
// at the origin it puts "-" before the lattice letter, elsewhere it is
// written last as "-1" and the centre "(1/4,1/4,1/4)". Every other
// operator, pure translations aside when the lattice came from them, adds
// its geometric symbol shortened to the element with its screw or glide
// part ("2(0,1/2,0)", "3(0,0,1/3)", "n(1/2,0,1/2)", "m", "-4"); an operator
// that is not a crystallographic one adds its order code and "[]" ("0[]").
// The result is blank-padded (cut at its length).
//
// Clears Symmetry_Error_State. A text that does not read stops the routine
// with the reader's message and a blank result; more than 192 pure
// translations give " Write_Hall_Type_Symbol: more than 192 centring
// translations".
void Write_Hall_Type_Symbol(text::Const_Text_Array texts, int count, runtime::Text_Ref result);

}  // namespace symmetry
