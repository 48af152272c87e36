// Moving a group between the settings of five tabulations of space-group
// representations: the International Tables ("IT") and four others named
// by their option codes "ML", "KO", "BC" and "ZA", whose coordinate
// transformations from the IT setting the notation table holds per type;
// and the inversion of an operator used as a coordinate transformation.
// Uses: the notation table, the operator reader and writer, the lattice
// naming, the symbolic positions, and this module's error state.
#pragma once
#include <string_view>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Rewrites the operators of `group`, given in the convention `present`, in
// the convention `wanted` (codes compared in upper case): every operator
// becomes F op F^-1, F the transformation from the present setting to the
// wanted one (through IT for two non-IT codes), computed exactly, with
// translations in [0, 1). `applied` receives the table text of the
// transformation applied (that of the non-IT code), `inverse` the text of
// its inverse ("y,z,x" for "z,x,y"); both blank when nothing is applied.
// Setting_Type becomes "Changed from <present> to <wanted>".
//
// A transformation of determinant +-1 keeps every operator. One of larger
// determinant (the BC texts to primitive cells, such as "y+z,x+z,x+y",
// and a few KO and ZA texts of rhombohedral types) maps the centring
// translations onto whole cells: the operators that become equal are kept
// once, so Multiplicity falls by |det|. Centring_Vectors, Num_Lattice_
// Points, Bravais_Letter, Lattice_Symbol, Bravais_Text, Num_Reduced_Ops,
// Centre_Coord and Centrosymmetry are rebuilt for the new setting; symbols,
// special positions and the asymmetric unit stay as they were.
//
// Clears Symmetry_Error_State; on failure sets it and leaves `group`,
// `applied` and `inverse` untouched (blank for the last two):
//   " Blank Option": a code is blank;
//   " Space Group Not Defined...": Number outside 1..230;
//   "Inversion Matrix Failed": a code that is none of the five, or a table
//     transformation with a singular rotation;
//   " Select_Setting_Option: operator <i> is not integral in the new setting":
//     the group is not in the setting the table assumes.
void Select_Setting_Option(std::string_view present, std::string_view wanted, SpaceGroup_Type& group,
                           runtime::Text_Ref applied, runtime::Text_Ref inverse);

// The inverse (Q, -Q t) of x' = R x + t, Q = R^-1 with each element rounded
// to the nearest integer (the translation is taken with the unrounded Q and
// not reduced). Exact for determinants +-1. Clears Symmetry_Error_State; a
// singular R sets "Inversion Matrix Failed" and gives zeros.
void Invert_SymOp(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& translation,
                  math3d::Matrix3<int>& inverse_rotation, math3d::Vector3<float>& inverse_translation);

}  // namespace qv::symmetry
