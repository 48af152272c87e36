// Crystal family from the rotation parts of a set of operators, and the
// Laue-class and point-group names by index.
// Uses: the operator algebra (rotation order codes) and texts of this
// module, the vocabulary tables, fixed-length text.
#pragma once
#include <span>

#include "library/math/math3d.h"
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// The family of n rotations by the counts of their order codes, first match
// winning: eight three-folds (proper or not) give 7 "c" (cubic), two six-
// folds 6 "h" (hexagonal), two three-folds 5 "h" (trigonal), two four-folds
// 4 "t", three two-folds 3 "o", one two-fold 2 "m", anything else 1 "a".
// Meaningful for a reduced set, one operator per rotation up to the
// inversion; a full set counts rotations several times and ends at 1.
// Does not clear Symmetry_Error_State. A rotation of order code 0 sets
// " Axes rotation wrong" and leaves `code` and `letter` unchanged.
// n is cut to the list.
void Get_Crystal_Family(int n, std::span<const math3d::Matrix3<int>> rotations, int& code,
                        runtime::Text_Ref letter);

// The same for n operator texts, each read from position 1 with the
// determinant check. A text that cannot be read leaves its message (the
// first such message is the one kept) and the rotation read so far, and the
// classification goes on with it.
void Get_Crystal_Family(int n, text::Const_Text_Array op_texts, int& code, runtime::Text_Ref letter);

// Entry `index` of Laue_Class_Names (1..16) or Point_Group_Names (1..41),
// blank-padded or cut to the length of `name`. Clear Symmetry_Error_State
// first; an index outside the table sets " Laue Number Incorrect" or
// " Point Group Number Incorrect" and leaves `name` as it was.
void Get_Laue_Class_Name(int index, runtime::Text_Ref name);
void Get_Point_Group_Name(int index, runtime::Text_Ref name);

}  // namespace symmetry
