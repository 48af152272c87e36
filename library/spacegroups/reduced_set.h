// The reduced operator set of a group given by generators (the tabulated
// generators of a type, or a caller's): the lattice from the pure
// translations, the centre from the inversions, and the group that the
// other generators make modulo the lattice, without inversion partners.
// Uses: the operator algebra (rotation orders), the crystal family, the
// lattices (Current_Lattice) and this module's error state.
#pragma once
#include <span>
#include <vector>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// The most operators a reduced set holds: the order of m-3m without the
// inversion.
constexpr int Reduced_Set_Capacity = 24;

// In: n generators in rotations[0..n-1], translations[0..n-1]. Out, in place:
// the reduced set in entries 0..n-1, identity first, translations in
// [0, 1) as multiples of 1/12. Work is in twelfths of the cell edges.
//
//   - Two generators with the same rotation leave one of them and a pure
//     translation (their difference); with opposite rotations the second
//     becomes the inversion.
//   - Pure translations give the lattice: each is compared, in twelfths and
//     without reduction, with Centring_Twelfths; two of A, B, C give F; one
//     that matches no row, R with any other, or I with any of A, B, C give a
//     Z lattice, completed and named by Find_Lattice_Symbol (lattice code 8
//     whatever letter it names). A pure translation that is a whole cell
//     translation (null modulo 1, "x,y,z+1") is dropped.
//   - Inversions give the centring code: 2 for one at the origin, else 0
//     with the centre at half its translation.
//   - The remaining generators (their number is n_generators) and their
//     powers and products are closed in a table of at most 24 entries,
//     translations reduced by the lattice (for a Z lattice: to the least,
//     in twelfths, of the translations its centring vectors make equal; a
//     vector below 1/24 in every component is left out), one entry per
//     coset of the lattice: a power or product with the rotation of an
//     entry whose translation differs from it by a lattice translation is
//     not added (the generators may be a whole reduced set, powers of one
//     another included). A pure translation is never an entry: when two
//     operators with one rotation differ by a translation the lattice
//     lacks, or when the inversion given maps an entry (R, t) off its coset
//     or differs from another inversion by such a translation (generators
//     given without their centring, as I 41/a without x+1/2,y+1/2,z+1/2),
//     that translation joins the pure translations given, the lattice is
//     made again and the table closed again. When the closed table holds -I,
//     the first such entry sets the centring code if it still is 1 (2 for a
//     null translation, else 0 with the centre at half of it), and the
//     result keeps, in table order, each entry whose rotation is not minus
//     the rotation of an entry already kept: exactly half.
//
// Out besides: family 1..7 (Crystal_System_Names) and the first character
// of lattice_symbol from Get_Crystal_Family; lattice_code 1..8 and the
// second character of lattice_symbol its letter (Z for code 8);
// lattice_letter the letter, blank-padded; when both are given,
// n_centring the number of centring vectors (the null vector not counted)
// and centring_vectors those vectors. Current_Lattice is rebuilt.
//
// The arrays must hold max(n, 24) operators. Does not clear
// Symmetry_Error_State on entry (an earlier failure, such as a generator
// text that could not be read, is kept). Sets it and returns when
//   " Reduced set: " + n + " generators given, the arrays hold " + size,
//     or the arrays hold fewer than 24 operators;
//   " Reduced set: translation of generator " + k + " is out of range"
//     (not finite, or beyond 10^8 twelfths);
//   " Reduced set: rotation of generator " + k + " has an element beyond
//     2^26";
//   " Reduced set: more than 192 pure translations" (given, or found by
//     the closure);
//   " Dimension of Table exceeded (I)": more than 24 entries among the
//     generators or while forming powers;
//   " Dimension of Table exceeded (II): 25": more than 24 entries while
//     forming products (a non-crystallographic rotation such as
//     "2x,y,z" ends here), or rotation elements beyond 2^26;
// and leaves the messages of Find_Lattice_Symbol, Make_Centring_Vectors and
// Get_Crystal_Family. After a failure in the table steps the lattice and
// centre outputs, Current_Lattice and n_generators are set, the arrays hold
// the remaining generators and n keeps the number given.
void Generate_Reduced_Set(int& family, int& centring_code, int& lattice_code, int& n,
                          std::span<math3d::Matrix3<int>> rotations,
                          std::span<math3d::Vector3<float>> translations, runtime::Text_Ref lattice_symbol,
                          math3d::Vector3<float>& centre, int& n_generators, runtime::Text_Ref lattice_letter,
                          int* n_centring = nullptr,
                          std::vector<math3d::Vector3<float>>* centring_vectors = nullptr);

}  // namespace symmetry
