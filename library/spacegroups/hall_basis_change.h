// Hall symbols with a change of basis in operator form, as cctbx and the
// CIF files of the programs that follow it write them: "P 2yb (x,y,-x+z)",
// "C 2y (x+y,-x+y,z)", "-P 2ybc (z,x,y)", "P 2yb (x,y,z+1/4)". The
// operators of the reference group (the symbol before the parenthesis)
// in the new basis, exact in rational arithmetic, become generator texts
// for Set_SpaceGroup.
// Uses: the operator texts and this module's error state.
//
// Internal to the symmetry module: not part of the chief header.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

// Whether `symbol` holds a parenthesised part with a comma (the origin
// shift "(0 0 -1)" has none); `reference` becomes the text before the "("
// without outer blanks.
bool Split_Hall_Basis_Change(std::string_view symbol, std::string_view& reference);

// The generators, as operator texts, of `reference` (the complete group of
// the symbol before the "(") in the basis that `symbol` gives after its
// "(": three expressions in x, y, z separated by commas, any case, with
// integer, fractional or decimal coefficients and translations ("x-y",
// "1/2*x+y/2", "z+1/4", "1/2+x"), then ")" and nothing else. The text is
// the change-of-basis operator V = (M, m) of Hall's notation: every
// operator S of the reference group becomes V S V^-1, its rotation
// M R M^-1 and its translation M t + m - M R M^-1 m reduced into [0, 1);
// the centring vectors become M c, and the old cell edges M e1, M e2, M e3
// join them, so that the lattice, and with it the lattice letter, may
// change ("I 2y (x+z,y,-x)" is A-centred, "C 2y (x+y,-x+y,z)" primitive).
// The texts are the proper operators of the reduced set (identity first),
// the inversion, the improper ones and the pure translations of the new
// lattice.
//
// On failure returns false, leaves `texts` empty and sets
// Symmetry_Error_State to " Wrong Hall symbol '<symbol>': change of basis"
// followed by
//   ", column <n>: <what was wrong>" (n counted in the symbol): not three
//     expressions in x, y, z closed by ")";
//   ": the matrix is singular";
//   ": the new cell edge <k> (<vector> in the old basis) is not a lattice
//     translation of the group" (a cell smaller than the lattice allows:
//     its operators would add translations the crystal does not have);
//   ": operator <text> has a non-integral rotation in the new basis";
//   ": operator <text> gets a translation that is no multiple of 1/12" (the
//     twelfths every group of this module is built in), and the same of a
//     lattice translation;
//   ": more than 192 lattice points in the new cell".
bool Hall_Basis_Change_Generators(std::string_view symbol, const SpaceGroup_Type& reference,
                                  std::vector<std::string>& texts);

}  // namespace qv::symmetry
