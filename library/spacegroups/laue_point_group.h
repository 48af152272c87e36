// Laue class and point group of a space group from its reduced operators,
// for groups that no tabulated setting names.
// Uses: the operator records and algebra, the rotation tables, and this
// module's error state.
#pragma once
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Names the Laue class and the point group of `group` from Ops(1..n),
// n = Num_Reduced_Ops, Centrosymmetry (1 acentric, else centric) and
// Hexagonal_Axes, by counting the rotations of each kind. Both texts are
// blanked first and receive at most 5 characters: Laue "m-3m", "6/mmm",
// "-3m", "-31m", "-3"; point group "-43m", "-62m", "312", "2mm", ...
// The trigonal Laue classes are "-3", "-3m" and "-31m" on any axes.
//
// Where the counts leave an orientation open, it is decided by the
// directions of all the operators of the kind, not by the first one:
//   -62m / -6m2   two-fold axes along a, b, a+b / along a-b, a+2b, 2a+b;
//   312, 31m, -31m   two-folds along a-b, a+2b, 2a+b, or mirrors normal to
//                 them (otherwise 32, 3m, -3m); a centric set without
//                 mirrors is read from its two-folds;
//   -4m2 / -42m   mirrors normal to a, b / normal to a+b, a-b;
// a set whose operators lie along none of these keeps the name its first
// operator of the kind gives.
//
// Resets Symmetry_Error_State, and sets it with
//   " No symmetry operators are given": n is 0 (or negative);
//   " Rotation Not Determined": a rotation that is not crystallographic;
//   " More reduced operators than the group holds": n beyond Ops.
// Counts that fit no class (a full operator list, for instance) are no
// error: the texts stay blank, or only the Laue class is set.
void Get_Laue_And_Point_Group(const SpaceGroup_Type& group, runtime::Text_Ref laue, runtime::Text_Ref point_group);

}  // namespace symmetry
