// The generators a Hermann-Mauguin symbol names: for each element symbol
// of the group's HM_Symbol ("P 21/c" gives 2 and c, "P m -3 m" gives m, -3
// and m), the first operator of the group whose geometric symbol shows that
// element.
// Uses: the operator reader, the geometric symbols, and this module's error
// state.
#pragma once
#include <array>

#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

constexpr int Max_HM_Generators = 6;

// Element symbols: characters 2..20 of HM_Symbol (the lattice letter
// dropped; a ":" and what follows it dropped too), up to three words, a
// word with "/" giving two symbols; symbols beginning with "1" are left out
// and screw axes count as their rotation (21 as 2, 63 as 6). Operators
// 2..Multiplicity are given in order to the first unassigned symbol that
// occurs in the first word of their geometric symbol (3 in "3+", "-3+"; m
// in "m"), each operator to one symbol at most.
// Out: NGen symbols, Gen_Numbers(k) the operator given to symbol k and
// Gen_Texts(k) its Op_Texts entry; the elements past NGen are 0 and blank.
// Clears Symmetry_Error_State. A symbol that no operator shows (such as "e",
// or any symbol of a group whose HM_Symbol is not a Hermann-Mauguin symbol)
// keeps number 0 and a blank text and sets
//   " Get_HM_Symbol_Generators: no operator of the group shows the element " + symbol
// (the first such symbol); the other symbols are assigned as usual.
void Get_HM_Symbol_Generators(const SpaceGroup_Type& Spg,
                              std::array<runtime::Fixed_Text<Op_Text_Length>, Max_HM_Generators>& Gen_Texts,
                              std::array<int, Max_HM_Generators>& Gen_Numbers, int& NGen);

}  // namespace qv::symmetry
