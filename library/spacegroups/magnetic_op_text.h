// Magnetic operator texts: an operator with the matrix that acts on moments
// written as "(-x,-y,z+1/2;-u,-v,w)" or "-x,-y,z+1/2 -mx,-my,mz +1", and an
// operator of the magnetic-group database, given by its point-operator
// number, as the Seitz-type symbol "(2x|1/2,0,0)" or "(mz|0,0,1/2)'".
// Uses: the operator writer, the fraction texts, the 3x3 determinant, and
// this module's error state and Symmetry_Hexagonal_Axes.
#pragma once
#include <array>
#include <string_view>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// One point operator of the magnetic-group database: its symbol ("2x",
// "3xyz-1", "m-xy", "-6z-1"; the suffix "-1" marks the negative sense) and
// its coordinate triplet ("x,-y,-z", "x-y,x,z").
struct Point_Op_Row {
  std::string_view Symbol;
  std::string_view Operation;
};

// The point operators by number, number k at index k-1: 48 on cubic-type
// axes (the operations of m-3m) and 24 on hexagonal axes (those of 6/mmm).
struct Point_Op_Lists {
  std::array<Point_Op_Row, 48> Cubic;
  std::array<Point_Op_Row, 24> Hexagonal;
};
extern const Point_Op_Lists Magnetic_Point_Ops;

// The text of x' = R x + t acting on moments by M. The position part is the
// coordinate triplet of R and t, the moment part that of M with u, v, w for
// x, y, z; an empty field of either gets "0" ("u,0,w" for a zero middle
// row) and blanks are dropped. The time-inversion sign is "+1" when M equals
// det(R) R element by element, otherwise "-1" (also for an M that is
// neither +det(R) R nor -det(R) R). Without `form`: "(" P ";" U ")"; with it:
// P, a blank, the moment part in mx, my, mz ("2u" becomes "2mx"), a blank
// and the sign. `text` is cut at its capacity only; `sign`, when given,
// receives +1 or -1. Reports nothing.
void Write_Magnetic_SymOp_Text(const math3d::Matrix3<int>& rotation, const math3d::Matrix3<int>& magnetic_matrix,
                               const math3d::Vector3<float>& translation, runtime::Text_Ref text, bool form = false,
                               int* sign = nullptr);

// "(" symbol "|" t1 "," t2 "," t3 ")" without blanks, the components as
// Fraction_Text writes them without their plus signs ("1/2", "-1", "0",
// "0.1234"), and a prime after it when `time_reversal` is -1. The symbol is
// that of `number` in the hexagonal list when Symmetry_Hexagonal_Axes is
// set, in the cubic-type list otherwise: number 2 (cubic) with t (1/2,0,0)
// gives "(2x|1/2,0,0)". Clears Symmetry_Error_State; a number outside 1..48
// (cubic) or 1..24 (hexagonal) gives a blank text and sets it to
// " Write_Point_Op_Text: point operator <n> is not in 1..48 (cubic-type axes)"
// (or "1..24 (hexagonal axes)").
void Write_Point_Op_Text(int number, int time_reversal, const math3d::Vector3<float>& translation,
                         runtime::Text_Ref text);

}  // namespace qv::symmetry
