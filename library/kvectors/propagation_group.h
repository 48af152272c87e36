// Propagation-vector groups: for a propagation vector k of a parent space
// group G, the little group G_k (the operators that keep k up to a
// reciprocal-lattice vector), the star of k, the coset decomposition of G
// over G_k and, on request, the extension G_(k,-k); the lattice tests that
// readers of propagation vectors ask; and G_k as a space-group record.
// Uses: the space-group record and Set_SpaceGroup, the real-index tests and
// transformations of the reflections module, the mathematics tolerance.
//
// k is given on the reciprocal basis of the conventional cell and transforms
// as a row vector (k.R); operator translations play no part. The module keeps
// no error state and no state between calls.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::kvectors {

using K_Vector = reflections::Hkl_R;

constexpr int Max_Numerals = 192;
constexpr int Max_Arms = 48;     // also the most operators scanned
constexpr int Max_Coset_Rows = 48;

// Operator numerals are 1-based positions in Parent_Group.Ops. Only the
// operators without centring translation are scanned: 1 .. r for an
// acentric parent (Centrosymmetry 1), 1 .. 2r otherwise, r being
// Num_Reduced_Ops (never more than 48 of them).
struct Propagation_Vector_Group_Type {
  symmetry::SpaceGroup_Type Parent_Group;  // a complete copy of G
  int Ngk = 0;                 // operators of G_k, the identity included
  bool K_Equiv_Minus_K = false;  // -k = k + a reciprocal-lattice vector
  bool Minus_K_In_Star = false;  // some scanned operator sends k to (a vector equivalent to) -k
  // 1..Ngk: G_k in increasing order, Op_Numerals[0] = 1; Ngk+1..2 Ngk: the
  // coset that sends k to -k when the extension was requested and exists;
  // the rest 0.
  std::array<int, Max_Numerals> Op_Numerals{};
  // Coset_Ops[a - 1][r - 1] is row r of arm a's column: the scanned
  // operators that send k to arm a, the arm's representative first (for arm
  // 1 the identity), the others in increasing order; the first 0 ends the
  // column. Every scanned operator appears in exactly one column.
  std::array<std::array<int, Max_Coset_Rows>, Max_Arms> Coset_Ops{};
  int Nk = 0;                  // arms of the star, at least 1 once built
  // Arm 1 is k as given; arm a > 1 is k.R of its representative, not reduced.
  std::array<K_Vector, Max_Arms> Star_Arms{};
};

// k1 - k2 is a reciprocal-lattice vector of the lattice whose letter is the
// first non-blank character of `lattice` (P, A, B, C, I, R, F, either case):
// the difference must be integral within Math_Tolerance, and its rounded
// (h, k, l) must satisfy the lattice's parity rule. Any other letter, or a
// blank text, gives false; so does a NaN component.
bool Check_K_Lattice_Equivalent(const K_Vector& k1, const K_Vector& k2, std::string_view lattice);

// k is equivalent to -k: the same test on 2k.
bool Check_K_Equal_Minus_K(const K_Vector& k, std::string_view lattice);

// k2 is the image k1.R of an operator of G_k within 2.0e-4 in every
// component (no reduction modulo the lattice). With `minus_k` given and
// true, a parent whose Centrosymmetry is not 2 and K_Equiv_Minus_K, -k1.R
// counts too. False when Ngk <= 0.
bool Check_K_Equivalent(const K_Vector& k1, const K_Vector& k2, const Propagation_Vector_Group_Type& group,
                        std::optional<bool> minus_k = std::nullopt);

// Builds `result` (reset first) for k and G, all equivalences by
// Check_K_Lattice_Equivalent with G's Bravais letter. The extended little
// group is requested by giving `extension`, whatever its value; it is added
// when K_Equiv_Minus_K is false, Minus_K_In_Star is true and there are at
// least two arms.
void Set_Propagation_Group(const K_Vector& k, const symmetry::SpaceGroup_Type& group,
                           Propagation_Vector_Group_Type& result, std::optional<bool> extension = std::nullopt);

// G_k, or G_(k,-k) when `extension` is given (whatever its value) and
// K_Equiv_Minus_K is false, as a space group: Set_SpaceGroup in mode "GEN"
// from the operator texts of Op_Numerals 2..Ngk (and of the non-zero
// extension numerals) and the centring generators of the parent's Bravais
// letter (upper case only: a lower-case letter adds none); no texts at all
// give P 1. Failures are Set_SpaceGroup's, in Symmetry_Error_State.
void Set_Little_Group_SpaceGroup(const Propagation_Vector_Group_Type& group, symmetry::SpaceGroup_Type& result,
                                 std::optional<bool> extension = std::nullopt);

// The listing of the record on `unit` (6 when absent). Returns the first
// I/O status that is not Io_Ok, or Io_Ok.
int Print_Propagation_Group(const Propagation_Vector_Group_Type& group, std::optional<int> unit = std::nullopt);

}  // namespace qv::kvectors
