// Operator algebra: applying and composing operators, comparing operators
// and groups, the order code of a rotation, the hexagonal-axes test, the
// character tests of the symbol readers, and a small coordinate list.
// Uses: numerics (3x3 algebra, reduction into the cell, text sets), the
// lattice test and the operator texts of this module.
//
// Points and translations are single precision. Apply, the products, the
// comparisons and Rotation_Order_Code run per atom and operator: they
// allocate nothing and keep no state. Integer products wrap modulo 2^32 when
// an entry is far outside any rotation (never undefined behaviour).
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Rotation x + Translation, not reduced into the cell: the columns of the
// rotation weighted by x(1), x(2), x(3) in that order, then the translation.
math3d::Vector3<float> Apply_SymOp_To_Point(const Symmetry_Operator_Type& op, const math3d::Vector3<float>& x);

// c = a after b: c.Rotation = a.Rotation b.Rotation, c.Translation =
// a.Rotation b.Translation + a.Translation; not reduced.
Symmetry_Operator_Type SymOp_Product(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b);

// The same with the translation brought into [0, 1) (Reduce_Modulo_Lattice)
// unless `reduce` is false.
Symmetry_Operator_Type SymOp_Product_Reduced(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b,
                                             bool reduce = true);

// The product of two operator texts as a text: "-x,y+1/2,-z" after
// "x+1/2,y,z" gives "-x+1/2,y+1/2,-z" (reduced unless `reduce` is false).
// The product is written in a text as long as a (callers pass fixed-length
// texts, such as the 50 characters of Op_Texts), then cut or padded to the
// length of `result`. Each text is read from position 1 with the
// determinant check; when one cannot be read, its message stays in
// Symmetry_Error_State and `result` is left as it was.
void SymOp_Product_Text(std::string_view a, std::string_view b, runtime::Text_Ref result, bool reduce = true);

// Equal rotations and translations within 0.0002 per component (0.0002
// itself still counts as equal); no reduction modulo 1.
bool Equal_SymOps(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b);

// Equal rotations, and a.Translation - b.Translation a lattice translation of
// the lattice named by `lattice` (Test_Lattice_Translation: "Z" means the
// lattice set last). The second form takes the lattice points themselves,
// such as a group's Centring_Vectors.
bool Equal_SymOps_Lattice(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b,
                          std::string_view lattice);
bool Equal_SymOps_Lattice(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b,
                          std::span<const math3d::Vector3<float>> lattice_points);

// False as soon as one of list[0..n-1] is Equal_SymOps to op; true when none
// is and for n <= 0. n is cut to the list.
bool Is_New_SymOp(const Symmetry_Operator_Type& op, int n, std::span<const Symmetry_Operator_Type> list);

// True when both Multiplicity values are non-zero and equal and every
// operator text of a occurs among those of b (order free, trailing blanks
// ignored, case counts).
bool Compare_SpaceGroup_Ops(const SpaceGroup_Type& a, const SpaceGroup_Type& b);

// n for a proper n-fold rotation, -n for a rotoinversion of order n (-2 a
// mirror, -1 the inversion), 0 for a matrix that is none of them, from trace
// and determinant:
//   trace         3   2   1   0  -1  -2  -3
//   det +1        1   6   4   3   2   0   0
//   det -1        0   0  -2  -3  -4  -6  -1
int Rotation_Order_Code(const math3d::Matrix3<int>& rotation);

// True when one of rotations[1..n-1] (the identity first is never looked
// at) has a first or second column whose absolute entries sum to more than
// 1: the operators refer to hexagonal axes. n is cut to the list.
bool Test_Hexagonal_Axes(int n, std::span<const math3d::Matrix3<int>> rotations);

// Trailing blanks ignored: one of 1 2 3 4 5 6.
bool Is_Axis_Order_Digit(std::string_view text);
// The whole text, trailing blanks included, is a substring of "0123456789":
// true for "7" and "34", false for " " and "35", true for "".
bool Is_Decimal_Digit(std::string_view text);
// Trailing blanks ignored: one of x X y Y z Z.
bool Is_Coordinate_Letter(std::string_view text);

// A list of points: Num_Points, a second count (0 on allocation, not used
// by this module), and the coordinates, column j the point j, 3 or 4 rows.
struct Coordinate_List_Type {
  int Num_Points = 0;
  int Second_Count = 0;
  int Num_Rows = 3;
  std::vector<float> Coords;  // Num_Rows x max(Num_Points, 0), column by column

  lib::Matrix_View<float> view() {
    return lib::Matrix_View<float>(Coords.data(), Num_Rows, static_cast<int>(Coords.size()) / Num_Rows);
  }
};

// Frees the old coordinates and makes 3 rows (4 with `four_rows`) and
// max(n, 0) columns of zeros; Num_Points = n (kept also when negative),
// Second_Count = 0.
void Allocate_Coordinate_List(Coordinate_List_Type& list, int n, bool four_rows = false);

}  // namespace symmetry
