// Operator texts: the coordinate triplet "x,-y,z+1/2" to and from an
// operator, the magnetic part "MSYM u,-v,w,0.0", site symmetry codes such as
// "_2.655", change-of-basis texts "(a+b,-a+b,c; 0,1/2,-1/4)" and translations.
// Uses: numerics (case, fraction texts, 3x3 determinant), the edit-format
// layer, and this module's error state.
//
// The readers clear Symmetry_Error_State on entry and, on failure, set it
// and return at once with the outputs as far as they were filled (rows
// already read, zeros elsewhere). Any text gives a result or a message;
// translations are always finite numbers. The writers cut their result at
// the capacity of the caller's text and never report an error.
#pragma once
#include <string_view>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Reads an operator in coordinate-triplet form from position `start`
// (1-based; below 1 counts as 1), three fields separated by "," or "*":
// "x,y,z", "-x+1/2,-y,z+1/2", "1/2-x,y,z", "x-y,x,z+1/6", "y,-x+y,3z",
// "x+y+z-15/8", "X, Y+0.25, Z". Row j of `rotation` and component j of the
// translation come from field j; a letter x, y, z (either case) sets its
// element to the sign in force times the single digit written right before
// it ('2x'), a run of digits is a number, and the digits after "/" are one
// denominator ("x+1/12" is 1/12). Blanks are ignored and whatever follows the
// third field is too ("x,y,z,+1" reads as "x,y,z"). With `check_determinant`
// a rotation of determinant 0 is refused; the translation is written only
// when `translation` is given. Messages:
//   " Blank operator field": a field with nothing in it, or fewer than three
//     fields with the check off;
//   " Invalid character... " + c + " in operator string": c is none of
//     blank , * x y z X Y Z + - / . 0-9;
//   " Zero denominator in operator string": "1/0";
//   " Number too large in operator string": a number beyond the float range;
//   " The above operator is wrong: " + text: determinant 0 with the check on
//     (also for fewer than three fields: the last one is read again).
void Read_SymOp_String(std::string_view text, int start, math3d::Matrix3<int>& rotation,
                       math3d::Vector3<float>* translation = nullptr, bool check_determinant = true);

// Reads the moment part of a magnetic operator: three fields in u, v, w
// (either case) with signs ("-u", "u-v"), then a comma and a number, the
// value (a phase or a time-inversion sign), which is 0 when it is not a
// finite number ("MSYM u,v,w,x" gives 0). A leading "MSYM" or "DSYM" (either
// case) and one separator are skipped. Leading blanks are dropped first.
// Messages (text is the argument as given):
//   " Blank operator field " + text: a field of blanks only, no comma at all,
//     or fewer than three fields with the check off;
//   " Invalid character... " + c + " in Sym. Op.": c is none of u v w + - ,
//     * blank (digits included: "2w");
//   " The above operator is wrong " + text: determinant 0 with the check on.
void Read_Magnetic_SymOp_String(std::string_view text, math3d::Matrix3<int>& matrix, float& value,
                                bool check_determinant = false);

// The symmetry code after an atom label: "_3.546" is operator 3 with the
// whole-cell translation (0, -1, 1) (each digit minus 5); "C1_3.546" and
// "_3.546" read alike, "_2" or "2" is operator 2 without translation. Only
// the first 20 characters of the left-adjusted code count. A blank code, or
// one whose number parts do not read as integers (operator, or a translation
// part outside 0..999), gives operator 1 and no translation. Reports nothing.
void Parse_Site_Symm_Code(std::string_view code, int& op_number, math3d::Vector3<float>& translation);

// The coordinate triplet of an operator: "-x,y+1/2,-z+1/2", "-y,x-y,z+1/3",
// "2x+0.1234,y,z", "1/2,y,z", and ",y,z" for an all-zero row without
// translation. Translation components of 0.0002 or less in magnitude are
// left out; the others are written by Fraction_Text (whole numbers "+1",
// fractions p/q with p, q <= 24 in lowest terms, else four decimals). A
// coefficient outside -99..999 shows as asterisks.
void Write_SymOp_Triplet(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& translation,
                         runtime::Text_Ref text);

// A change of basis with its origin shift: "(0,1/2,-1/4; a+b,-a+b,c)", or
// with `form` the basis first, "(a+b,-a+b,c; 0,1/2,-1/4)".
void Write_Transform_Text(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& origin,
                          runtime::Text_Ref text, bool form = false);

// A translation in parentheses, a blank where a plus sign stood:
// (0, 1/2, -1/4) gives "(0, 1/2,-1/4)", (1/2, 1/2, 0) "( 1/2, 1/2,0)".
void Write_Translation_Text(const math3d::Vector3<float>& vector, runtime::Text_Ref text);

// "_2.565" for operator 2 with translation (0, 1, 0), "_3" for operator 3
// without translation, blank for operator 1 without translation and for
// n <= 0. A digit outside 0..9 (a component below -5 or above 4) shows as
// "*", an operator number above 999 as "***".
void Format_Site_Symm_Code(int n, const math3d::Vector3<float>& translation, runtime::Text_Ref code);

}  // namespace symmetry
