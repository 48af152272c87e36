// Hall symbols: "-P 2ybc", "P 61 2 (0 0 -1)", "F 4d 2 3 -1d" read into the
// reduced operator set of the group, and the current lattice set from a
// lattice letter alone.
// Uses: the operator algebra (rotation orders), the crystal family, the
// lattices (Current_Lattice) and this module's error state.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Rotation parts of the Hall generators, as the images of x, y, z, by order
// (rows 1, 2, 3, 4, 6) and axis (columns x, y, z, ', ", *); an empty text
// is a combination that is rejected. The order-2 rotations about the face
// diagonals ' and " depend on the first generator's axis and are in
// Hall_Face_Diagonal_Rotations. Improper generators are the negatives.
// Axes are those of Hall's notation on the cell's own basis (hexagonal
// axes for orders 3 and 6 about x, y, z).
inline constexpr std::array<std::array<std::string_view, 6>, 5> Hall_Axis_Rotations{{
    //  x           y            z           '    "    *
    {{"x,y,z", "x,y,z", "x,y,z", "", "", ""}},              // 1
    {{"x,-y,-z", "-x,y,-z", "-x,-y,z", "", "", ""}},        // 2
    {{"x,-z,y-z", "-x+z,y,-x", "-y,x-y,z", "", "", "z,x,y"}},  // 3
    {{"x,-z,y", "z,y,-x", "-y,x,z", "", "", ""}},           // 4
    {{"x,y-z,y", "z,y,-x+z", "x-y,x,z", "", "", ""}},       // 6
}};

// Order 2 about ' and " by the axis of the first generator (rows x, y, z,
// *); after a first generator about ' or " both are rejected.
inline constexpr std::array<std::array<std::string_view, 2>, 4> Hall_Face_Diagonal_Rotations{{
    {{"-x,-z,-y", "-x,z,y"}},  // x
    {{"-z,-y,-x", "z,-y,x"}},  // y
    {{"-y,-x,-z", "y,x,-z"}},  // z
    {{"-y,-x,-z", ""}},        // *
}};

// Translation letters of the generators, in twelfths of the cell edges.
struct Hall_Translation_Letter {
  char Letter;
  std::array<int, 3> Twelfths;
};
inline constexpr std::array<Hall_Translation_Letter, 8> Hall_Translation_Letters{{
    {'A', {6, 0, 0}}, {'B', {0, 6, 0}}, {'C', {0, 0, 6}}, {'N', {6, 6, 6}},
    {'U', {3, 0, 0}}, {'V', {0, 3, 0}}, {'W', {0, 0, 3}}, {'D', {3, 3, 3}},
}};

// The reduced operator set of the Hall symbol `symbol` (any case, any
// length, leading blanks allowed): identity first, no centring copies and,
// for a centric group, no inversion partners.
//
// Out:
//   family          crystal-system number 1..7 of Crystal_System_Names
//                   (0 on failure);
//   centring_code   1 acentric, 2 centric with -1 at the origin (a leading
//                   "-"), 0 centric with -1 elsewhere (an explicit "-1..."
//                   centre, as in "P 2 2 -1n");
//   lattice_number  1..7 for P, A, B, C, I, R, F (0 for any other letter);
//   n_ops           the operators of the reduced set (0 on failure), in
//                   rotations[0..n_ops-1] and translations[0..n_ops-1]
//                   (multiples of 1/12 in [0, 1)); both arrays are zeroed
//                   first and must hold 24 operators;
//   lattice_symbol  family letter and lattice letter ("mP", "hR");
//   centre          the inversion centre of an explicit "-1..." (half its
//                   translation), else (0, 0, 0);
//   n_generators    the generators read: neither the centre nor the
//                   origin shift counts (1 until they are read).
// A parenthesised origin shift "(0 0 -1)" in twelfths (per component a
// digit 1..5, optionally signed; any other character counts 0, and
// characters past a third component are ignored) applies V G V^-1 to the
// generators and to the centre of symmetry alike, so that "-P 2 (0 0 1)"
// has its centre at (0, 0, 1/12) (code 0); it is read also when it follows
// an explicit centre. A generator that repeats one already in the group,
// and an inversion the generators reach ("-P -1", "P 2 -2z"), leave the
// reduced set without repeats or inversion partners, the centring code set
// from that inversion. Sets Current_Lattice (Set_Lattice_Centring) as its
// last step.
//
// Clears Symmetry_Error_State on entry. On failure sets it, with n_ops 0
// and the outputs so far, and leaves Current_Lattice as it was:
//   " IBRAVL is Equal Zero": the lattice letter is none of P A B C I R F;
//   " Wrong Hall symbol '<symbol>', operator '<op>': <reason>" with reason
//     "does not start with a rotation order 1, 2, 3, 4 or 6",
//     "starts with a blank (operators are separated by one blank)",
//     "its order and axis are not allowed" (Hall_Axis_Rotations),
//     "a screw digit needs a rotation of order 3, 4 or 6",
//     "a screw digit needs the axis x, y or z",
//     "more than four generators";
//   " Dimension of Table exceeded (I)" or " (II)": more than 24 operators
//     while forming powers or products;
//   " Hall symbol: the operator arrays hold fewer than 24 operators";
//   " Wrong Hall symbol '<symbol>': a change of basis is read with the
//     whole group (Set_SpaceGroup)": a parenthesised part with a comma,
//     "P 2yb (x,y,-x+z)", which Set_SpaceGroup reads.
// The symbol and the operator in a message are cut with "..." when long.
void Read_Hall_Symbol(int& family, int& centring_code, int& lattice_number, int& n_ops,
                      std::span<math3d::Matrix3<int>> rotations,
                      std::span<math3d::Vector3<float>> translations, runtime::Text_Ref lattice_symbol,
                      math3d::Vector3<float>& centre, int& n_generators, std::string_view symbol);

// Sets Current_Lattice and Parsed_Letter from the first character of
// `lattice` that is neither a blank nor "-" ("-F", " c"); a text without one
// reuses the previous Parsed_Letter. P, A, B, C, I, R, F in either case
// give their conventional centring vectors. Clears only the flag of
// Symmetry_Error_State on entry (the message stays). On failure sets it,
// keeps Lattice_Code, leaves one lattice point and stores Parsed_Letter as
// written in Lattice_Letter:
//   "Unconventional Lattice Symbol Z needs centring vectors": Z, z, X, x;
//   "Wrong Lattice Symbol " + letter: any other letter.
void Set_Lattice_Centring(std::string_view lattice);

}  // namespace symmetry
