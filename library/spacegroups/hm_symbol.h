// Hermann-Mauguin symbols: "P 21/c", "C m c m", "I 41/a m d", "F d -3 m"
// read into the crystal system, the lattice and the reduced operator set,
// built from the axes, planes, screws and glides of the symbol itself (no
// table look-up), with the origin on a centre of symmetry for the centric
// groups.
// Uses: the lattices (Set_Lattice_Centring), the operator algebra
// (products), the text utilities and this module's error state.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "library/math/math3d.h"
#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// The lattice letters a symbol may start with, in the order they are
// looked up; the lattice types are P 1, A 2, B 3, C 4, F 7, I 5, R 6.
inline constexpr std::string_view HM_Lattice_Letters = "PABCFIR";

// The characters an item of a symmetry direction may hold: the rotation
// characters 1..6, the plane letters A B C D M N, "P", "/", "-" and the
// blank.
inline constexpr std::string_view HM_Item_Characters = "123456ABCDMNP/- ";

// The last symbol decoded: left-adjusted, upper case, cut or padded to 20.
inline thread_local runtime::Fixed_Text<20> HM_Symbol_Work;

// Items of the last symbol decoded (after the monoclinic rewriting):
// HM_Symbol_Items[s-1][d-1] is character s (1..4) of symmetry direction d
// (1..3), blank where the symbol has none. Stored by columns of a 3 x 4
// array, the layout Check_HM_Symbol takes: (1,1), (2,1), (3,1), (1,2), ...
inline thread_local char HM_Symbol_Items[4][3] = {
    {' ', ' ', ' '}, {' ', ' ', ' '}, {' ', ' ', ' '}, {' ', ' ', ' '}};

// The reduced set of the symbol: one operator per coset of the acentric part
// of the point group, without lattice centrings and, for a centric group,
// without the inversion (the group is then centric with -1 at the origin).
// `symbol` is of any length; its first 20 characters, left-adjusted and in
// upper case, are read (a ":" suffix must be cut off by the caller).
//
// Out: system 1..7 (Crystal_System_Names); centring_code 1 or 2;
// lattice_type 1..7 (P A B C I R F as Bravais_Texts); n_ops 4 for "P 21/c"
// ... 24, in rotations[0..n_ops-1], translations[0..n_ops-1] in [0, 1)
// (operator 1 the identity); lattice_symbol "mP", "oC", "hR", "cF" (always
// "hP" for hexagonal). The order of the operators is fixed per system: the
// cubic operator 13 is "y,x,-z" for the 432 groups and "y,x,z" otherwise.
// Current_Lattice is set from the lattice letter.
//
// "P 1 1 1" is read as P 1 (triclinic, one operator); "-5" is refused as a
// fivefold axis.
//
// Clears Symmetry_Error_State on entry. On failure sets it and returns with
// n_ops 1; Current_Lattice is not touched:
//   " Wrong space-group symbol: " + symbol as passed: no lattice letter
//     first, a blank symbol, or a lattice letter alone; lattice_type 0,
//     nothing else set;
// and, with the system, lattice type and lattice symbol already set (the
// centring code unchanged), the failures of Check_HM_Symbol.
// The arrays must hold 24 operators (" HM symbol: the operator arrays hold
// fewer than 24 operators" otherwise, with nothing set).
void Decode_HM_Symbol(int& system, int& centring_code, int& lattice_type, int& n_ops,
                      std::span<math3d::Matrix3<int>> rotations,
                      std::span<math3d::Vector3<float>> translations, runtime::Text_Ref lattice_symbol,
                      std::string_view symbol);

// The checks of the items of a symbol, 3 x 4 in the layout of
// HM_Symbol_Items (a smaller array is refused as " HM symbol: the items
// must form a 3 x 4 array"). Clears Symmetry_Error_State, then sets it at
// the first failure, in this order:
//   " The symbol: " + item + " is not allowed" (a character outside
//     HM_Item_Characters);
//   " The fivefold axis is not allowed" ("5" as first item, or "-5");
//   " The symbol: " + item + " has been repeated within the same symmetry
//     direction";
//   " A rotation axis cannot be immediately followed by a plane" + CR +
//     " within the same symmetry direction" (CR is character 13);
//   " A mirror plane cannot be immediately followed by a rotation axis" +
//     CR + " within the same symmetry direction";
//   " There is more than one plane within the same symmetry direction";
//   " Screw axis: " + item 1 + " " + item 2 + " not allowed" (12, 23, -4 2
//     and the like; 21, 31, 32, 41..43 and 61..65 pass).
void Check_HM_Symbol(lib::Matrix_View<const char> items);

// Reduces translations[0..n-1] into [0, 1) (Reduce_Modulo_Lattice) and, when
// given, sets *centring_code to 2 - inversion_state (state 0: a centre at
// the origin). n beyond the array is cut to it.
void Reduce_Generator_Translations(int n, int inversion_state, std::span<math3d::Vector3<float>> translations,
                                   int* centring_code = nullptr);

}  // namespace symmetry
