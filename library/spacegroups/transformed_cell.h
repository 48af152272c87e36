// The space group of a crystal described in a transformed cell (another
// setting, a supercell or a subcell): the operators that stay integral and
// conventional in the new basis, with the centring and the inversion,
// become the generators of a group built by Set_SpaceGroup.
// Uses: the setting-change text, the lattices, the operator texts and
// algebra, the geometric symbols, the crystal family, the group builder and
// the setting identification, and this module's error state.
#pragma once
#include <optional>
#include <string_view>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

// `new_group` := the group of `old_group` in the basis and origin given as
// for Setting_Change_NonConv (the convention "IT"/"it" is tested on its
// first two characters). `lattice`, when given, names the new lattice by
// its first character (only upper-case letters add centring generators);
// otherwise the lattice is derived from the old centring, the old cell
// edges and, for a larger cell, the lattice points inside it. Operators
// whose rotation turns non-integral (or gets an element beyond +-1), whose
// translation looks unconventional for the crystal family, or whose axes
// do not fit the family are left out. HM_Symbol becomes "From(<old symbol
// without blanks>)" (with " Lat:" and the lattice text when given) unless
// the group is found among the tabulated settings; Setting_Type is the
// change-of-basis text.
// Clears the flag of Symmetry_Error_State; on failure sets it and leaves
// `new_group` default:
//   "Inversion Matrix Failed on: similar_SG": P singular or not finite;
//   " similar_SG: more than 192 candidate lattice vectors";
//   " similar_SG: more than 60 generator texts";
//   the message of Get_Crystal_Family for rotations it cannot classify.
// Errors of Set_SpaceGroup and of the identification stay in the state.
void similar_SG(const math3d::Matrix3<float>& matrix, const math3d::Vector3<float>& origin,
                const SpaceGroup_Type& old_group, SpaceGroup_Type& new_group,
                std::optional<std::string_view> convention = std::nullopt,
                std::optional<std::string_view> lattice = std::nullopt);

}  // namespace qv::symmetry
