// A complete operator list taken as it is (mode FIX of Set_SpaceGroup): its
// lattice with the centring vectors, its centre of symmetry and its crystal
// family, and the flags that the conventional centrings in twelfths
// (Centring_Twelfths) raise, which the lattice classifications share.
// Uses: the crystal family, the lattices (Current_Lattice) and this module's
// error state.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "library/math/math3d.h"
#include "library/spacegroups/lattice.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// The lattice flags raised by the non-null pure translations of a list, each
// in twelfths: the flag of its Centring_Twelfths row, Z for one of no row.
struct Centring_Flags {
  bool a = false, b = false, c = false, i = false, r = false, f = false, z = false;
  void raise(const std::array<int, 3>& t);
  // Two of A, B, C make F, which stands for them and for I.
  void merge_faces();
};

// The pure translations a list may hand to the lattice: one less than the
// 192 lattice points of Current_Lattice, the null vector being the first.
constexpr int Lattice_Work_Capacity = 192;

// The lattice, centre and family of the n operators rotations[0..n-1],
// translations[0..n-1] (operator 1 taken to be the identity). Nothing is
// generated and the operators are not changed.
//
// `given_lattice`: when its first character is not blank the centring is not
// classified: every pure translation among operators 2..n, whatever its
// value (a repeated identity gives the null vector), becomes a centring
// vector of a Z lattice (P when there is none or n < 2). When it is blank or
// empty, the non-null pure translations (in twelfths, not reduced modulo 1)
// are classified by Centring_Twelfths: two of A, B, C give F; a translation
// of no row gives Z with all of them as the vectors; otherwise the last of
// A, B, C, I, R, F, Z raised wins.
//
// Out: family 1..7 and lattice_symbol's first character from
// Get_Crystal_Family (a full list with centring or inversion copies counts
// as triclinic); centring code 2 when some operator with rotation -I has a
// null translation, else 0 with the centre at half the translation of the
// last such operator, else 1 with the centre (0, 0, 0); lattice_code 1..8
// and lattice_symbol's second character its letter; the first character of
// `letter` (nothing else of it). Current_Lattice is rebuilt.
//
// Does not clear Symmetry_Error_State (an earlier failure, such as an
// operator text that could not be read, is kept). Sets it and returns with
// the outputs so far when
//   " Fixed operators: " + n + " operators given, the arrays hold " + size;
//   " Fixed operators: more than 192 pure translations";
//   " Fixed operators: translation of operator " + k + " is out of range"
//     (not finite, or beyond 10^8 twelfths);
// and leaves the messages of Make_Centring_Vectors and Get_Crystal_Family.
void Analyse_Fixed_Operators(int& family, int& centring_code, int& lattice_code, int n,
                             std::span<const math3d::Matrix3<int>> rotations,
                             std::span<const math3d::Vector3<float>> translations,
                             runtime::Text_Ref lattice_symbol, math3d::Vector3<float>& centre,
                             runtime::Text_Ref letter, std::string_view given_lattice = {});

}  // namespace symmetry
