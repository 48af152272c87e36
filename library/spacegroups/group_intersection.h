// Operations on whole groups: the common subgroup of a list of groups
// (operators compared through their texts), and the multiplication table
// of a group.
// Uses: the group builder, the lattice-translation test, and this module's
// error state.
#pragma once
#include <span>
#include <vector>

#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

// `Common` := the group of the operators whose texts occur in every group
// of `Groups` (the first group of smallest Multiplicity is the reference;
// "x,y,z" always), built by Set_SpaceGroup in mode "GEN" and identified
// among the tabulated settings. Groups in different settings share only
// the operators whose texts coincide. `Common` is reset first; an empty
// list sets " Intersect_SpaceGroups: no group given" in Symmetry_Error_
// State and leaves it default. Failures of the build stay in the state.
void Intersect_SpaceGroups(std::span<const SpaceGroup_Type> Groups, SpaceGroup_Type& Common);

// Table[i-1][j-1] = k: operator k equals operator i after operator j (Ops
// numbered from 1), modulo the lattice. Without All_Ops the table covers
// the reduced set and, for centric groups, its inversion partners, and
// products are matched modulo the group's centring (its own Centring_
// Vectors for the letter Z); with All_Ops it covers every operator, matched
// modulo whole cells. `Table` is resized to d x d and zeroed first.
// Clears Symmetry_Error_State; a product that matches no operator sets
// " Problems constructing the multiplication Table of the space group: " +
// HM_Symbol and returns with the entries filled so far (the rest 0).
void Build_Multiplication_Table(const SpaceGroup_Type& Group, std::vector<std::vector<int>>& Table,
                                bool All_Ops = false);

}  // namespace qv::symmetry
