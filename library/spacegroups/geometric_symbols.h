// Geometric symbols of operators, as the symmetry-operation tables of the
// International Tables write them: "2 (0,1/2,0) 0,y,1/4", "-4+ 1/4,1/4,z;
// 1/4,1/4,1/8", "d (1/4,1/4,0) x,x-1/4,z"; the location texts they are made
// of, and the check of a generator given as text.
// Uses: the 3-D vector module (matrices, determinants, small linear systems),
// the text module (fraction texts, rows of coefficients), the operator
// records, reader and algebra, and this module's error state.
//
// Translations are compared with their values within 0.0002 a component,
// and the identity counts as a pure translation when its components sum in
// magnitude above 0.0006.
#pragma once
#include <string_view>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// The symbol of x' = W x + t, blank-padded into `text` (cut at its end):
//   identity          "1", or "t (1/2,1/2,0)" with a translation
//   inversion         "-1 1/4,1/4,1/4" (the inversion point t/2)
//   rotation n        "3+ x,x,x", "4+ (0,0,1/4) 1/4,1/4,z" (screw part in
//                     parentheses), "2 0,y,1/4" (no sense for 2-folds)
//   rotoinversion     "-6+ 0,0,z; 0,0,1/8": axis, then the inversion point
//   reflection        "m x,0,z", "c x,0,z", "n (1/2,0,1/2) x,0,z",
//                     "d (1/4,0,1/4) x,1/8,z", "g (1/3,0,0) x,0,z"
// The sense refers to the direction in which the location's parameter
// grows: z,-x,-y is "3- x,-x,x". A W that is not a crystallographic
// rotation gives a blank text. Clears Symmetry_Error_State and never sets
// it; a location that the axis equations cannot give (W and t of different
// kinds, which no space group holds) is what the solver returns, and its
// message is left in math3d::Math3D_Error_State.
void Make_Geometric_Symbol(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& translation,
                           runtime::Text_Ref text);

// Make_Geometric_Symbol of an operator record.
void Make_SymOp_Symbol(const Symmetry_Operator_Type& op, runtime::Text_Ref text);

// Make_Geometric_Symbol of an operator text read by Read_SymOp_String (with
// its determinant check). A text that does not read is not reported: the
// symbol is made of what the reader left (a zero rotation gives a blank
// text), and Symmetry_Error_State ends clear.
void Make_Text_SymOp_Symbol(std::string_view op_text, runtime::Text_Ref text);

// A point, line or plane as comma-separated components without blanks:
// "0,y,1/4", "x,x+1/6,x-1/6", "2x,x,2z", "1/4,1/4,1/8". Component i is
// point(i) when coeff(i) is zero (within 0.0002), otherwise coeff(i) times
// the parameter named by free(i) (1 x, 2 y, 3 z) plus point(i) when that is
// not exactly 0. When a coefficient is written with a half, all three are
// doubled, so "x/2" never appears. Reports nothing.
void Write_Location_Text(const math3d::Vector3<float>& point, const math3d::Vector3<float>& coeff,
                         const math3d::Vector3<int>& free, runtime::Text_Ref text);

// Checks that an operator text such as "-x,y+1/2,-z" or "1/2-x,y,z" has a
// rotation part (its constant terms dropped) with integer entries and
// determinant +1 or -1: `ok` true then. Clears Symmetry_Error_State and, on
// failure, sets it (ok false) with
//   "The matrix corresponding to a generator has non-integer values!" or
//   "The matrix corresponding to a generator has a determinant with absolute
//    value different of 1.0".
// The form with `symbol` also writes the kind read from the trace and the
// determinant ("2 or 21", "m or g", "-4") followed by "  [undet. loc.]";
// for a trace and determinant that no rotation has, the symbol keeps its
// text before that tail.
void Validate_Generator_Text(std::string_view gen_text, bool& ok);
void Validate_Generator_Text(std::string_view gen_text, bool& ok, runtime::Text_Ref symbol);

// The generic symbol of an operator text whose matrix may not be integral:
// Validate_Generator_Text with the symbol ("m or g  [undet. loc.]"), its
// two tolerance tests of 0.0002 and their two messages.
void Get_Generic_SymOp_Symbol(std::string_view op_text, bool& ok, runtime::Text_Ref symbol);

}  // namespace symmetry
