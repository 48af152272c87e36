// A space group in any basis and origin: the operators of a group built by
// Set_SpaceGroup re-expressed after a change of basis, with real rotations
// (integral rotations can turn fractional in the new basis) and the lattice
// centring found anew for the new cell; the copy back into a SpaceGroup_Type
// when the rotations are integral; and the text of a change of basis.
// Uses: the lattices, the symbolic positions, the Hall-type texts, the 3x3
// algebra and fraction texts, and this module's error state.
//
// The basis change P has the new basis vectors as its columns, in the old
// basis: (a', b', c') = (a, b, c) P. With the convention "IT" (or "it") P
// is the matrix as given; otherwise (no convention, or any other text) P
// is its transpose, so that the rows of the matrix are the new basis
// vectors. The new origin lies at p (old basis). A point x becomes
// P^-1 (x - p); an operator (W, w) becomes (P^-1 W P, P^-1 (w - (I - W) p)).
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// x' = Rotation x + Translation, in the new basis.
struct NonConv_Operator_Type {
  math3d::Matrix3<float> Rotation;
  math3d::Vector3<float> Translation{};
};

// A group in a non-conventional setting ("SpgN" in the messages). Fields
// named as in SpaceGroup_Type mean what they mean there.
struct NonConv_SpaceGroup_Type {
  int Number = 0;
  runtime::Fixed_Text<20> HM_Symbol;        // "From:" + the source's symbol
  runtime::Fixed_Text<16> Hall_Symbol;      // "From:" + the source's Hall symbol
  runtime::Fixed_Text<90> Generalized_Hall;
  runtime::Fixed_Text<12> Crystal_System;
  runtime::Fixed_Text<5> Laue_Class;
  runtime::Fixed_Text<5> Point_Group;
  runtime::Fixed_Text<5> Setting_Choice;
  runtime::Fixed_Text<90> Setting_Type;     // the change-of-basis text with " det:"
  runtime::Fixed_Text<1> Bravais_Letter;
  runtime::Fixed_Text<2> Lattice_Symbol;
  int Num_Lattice_Points = 0;
  std::vector<math3d::Vector3<float>> Centring_Vectors;  // the null vector first
  runtime::Fixed_Text<51> Bravais_Text;
  runtime::Fixed_Text<80> Centre_Text;      // "Acentric" or "Centric, -1 at (x,y,z)"
  int Centrosymmetry = 0;  // 1 acentric; 2 centric, -1 at the new origin; 0 centric, -1 elsewhere
  math3d::Vector3<float> Centre_Coord{};
  int Num_Reduced_Ops = 0;
  int Multiplicity = 0;
  int Num_Generators = 0;
  std::vector<NonConv_Operator_Type> Ops;
  std::vector<runtime::Fixed_Text<Op_Text_Length>> Op_Texts;
};

// The change of basis as "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,1/2)" (the
// rows of the basis change, each new vector in terms of a, b, c), cut or
// blank-padded to `text`.
void Write_Setting_Change(const math3d::Matrix3<float>& matrix, const math3d::Vector3<float>& origin,
                          runtime::Text_Ref text, std::optional<std::string_view> convention = std::nullopt);

// `result` = `source` in the new basis and origin. The operators come as in
// a SpaceGroup_Type: the reduced set, then its products with the inversion
// (centric groups), then all of these with each further centring vector;
// translations in [0, 1). The centre is at the new origin (Centrosymmetry
// 2) when the transformed inversion's translation is a lattice translation
// of the new cell. Leaves Current_Lattice describing the new lattice.
// `source` must be laid out as Set_SpaceGroup builds it (operator
// Num_Reduced_Ops + 1 is the inversion when it is centric).
// Clears Symmetry_Error_State; on failure sets it and leaves `result` in
// its default state:
//   "Inversion Matrix Failed on: Setting_Change_NonConv": P is singular or
//     not finite;
//   " Setting_Change_NonConv: the new cell needs more than 192 lattice points";
//   the message of the lattice naming.
void Setting_Change_NonConv(const math3d::Matrix3<float>& matrix, const math3d::Vector3<float>& origin,
                            const SpaceGroup_Type& source, NonConv_SpaceGroup_Type& result,
                            std::optional<std::string_view> convention = std::nullopt);

// Copies `source` into `result` (first reset to its default) with every
// rotation element rounded to its integer. Clears Symmetry_Error_State;
// refuses with "No copy was possible for SpgN to Spg " (result left
// default) unless every element lies within 0.005 of an integer.
void Copy_NonConv_To_SpaceGroup(const NonConv_SpaceGroup_Type& source, SpaceGroup_Type& result);

}  // namespace qv::symmetry
