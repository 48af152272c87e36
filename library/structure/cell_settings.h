// Cells derived from cells: the cell seen through a change of basis, the
// primitive cell of a centred cell, the search of a small integer basis
// change onto given parameters, and the two shortest lattice vectors of the
// plane perpendicular to a zone axis.
// Uses: the cell record (Set_Cell_Params), the degree arc cosine, the integer
// colinearity test.
//
// A basis-change matrix has the new basis vectors as its rows, on the old
// ones (a'_i = sum_j M(i,j) a_j); the code "it" or "IT" selects the
// transposed convention where a routine takes a code.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "library/structure/cell.h"

namespace qv::cell {

// The result of Find_Zone_Plane_Basis, ten integers in this order.
struct Zone_Basis_Type {
  int Zone_Spare = 0;                // always 0
  std::array<int, 3> Axis{};         // the zone axis passed in
  std::array<int, 3> Basis_1{};      // the shortest lattice vector of the plane
  std::array<int, 3> Basis_2{};      // the next one, not colinear with Basis_1
};

// new_cell from G' = T GD T^T, T the matrix or, when the first two
// characters of `code` are exactly "it" or "IT", its transpose. The new cell
// is built by Set_Cell_Params without frame code or deviations (frame 'C',
// zero deviations). A singular matrix or one that makes a diagonal element
// of G' non-positive (or not finite) sets Cell_Error_State to
// " Bad cell parameters " and leaves new_cell as it was.
void Change_Cell_Setting(const Cell_Type& cell, const Matrix3& m, Cell_Type& new_cell, std::string_view code = {});

// The primitive cell of the lattice that the first non-blank character of
// `centring` names (A, B, C, I, R or F, either case), with its basis change
// (rows: (a+c)/2, (a+b)/2, (b+c)/2 for F, and so on; thirds as 0.6666667 and
// 0.33333334). Any other letter gives an exact copy of the cell and the
// unit matrix.
void Get_Primitive_Cell(std::string_view centring, const Cell_Type& cell, Cell_Type& prim, Matrix3& m);

// The first integer matrix with entries -2..2 and determinant exactly 1, in
// the order M(1,1), M(2,1), M(3,1), M(1,2), ... M(3,3) (outermost first,
// each running upward), that turns the cell into `target` (a, b, c, alpha,
// beta, gamma) with the six absolute differences summing strictly below
// `tol`. ok false when none does; `m` then holds the last candidate tried.
void Find_Cell_Transformation(const Cell_Type& cell, const std::array<float, 6>& target, Matrix3& m, bool& ok,
                              float tol = 0.3f);

// The two shortest non-colinear lattice vectors v with axis . v = 0. With a
// code (its content is not read) the axis is a reciprocal row (hkl), the
// vectors are direct, `limit` is the longest length in angstroms; without
// one the axis is a direct row [uvw], the vectors reciprocal and `limit` the
// smallest d-spacing. ok false when fewer than two are found; the basis
// vectors are then the starting vectors (71,121,113) and (117,91,-111), as
// for the null axis or a limit that is not a positive number.
void Find_Zone_Plane_Basis(float limit, const std::array<int, 3>& axis, const Cell_Type& cell, Zone_Basis_Type& zone,
                           bool& ok, std::optional<std::string_view> code = std::nullopt);

namespace detail {
// Lengths and angles of the metric T G T^T (T in the default convention),
// formed as Change_Cell_Setting forms them; false when a diagonal element is
// not positive or not finite.
bool setting_parameters(const Matrix3& g, const math3d::Matrix3<double>& t, Vector3& lengths, Vector3& angles);
}  // namespace detail

}  // namespace qv::cell
