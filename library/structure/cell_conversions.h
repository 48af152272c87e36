// Conversions that work on a cell record: Cartesian images of direct,
// reciprocal and Busing-Levy vectors, the three conventions of anisotropic
// displacement parameters (B, beta, U), the equivalent isotropic U, rotation
// about an axis given in crystal axes, and the derivatives of the
// crystal-to-Cartesian matrix with respect to the six cell parameters.
// Uses: the cell record, the degree trigonometry of the mathematics core.
//
// Pure functions: no state, no error reports. Displacement tensors are
// six values in the order 11, 22, 33, 12, 13, 23.
#pragma once
#include <array>
#include <string_view>

#include "library/structure/cell.h"

namespace qv::cell {

using Tensor6 = std::array<float, 6>;  // 11, 22, 33, 12, 13, 23

// 8 pi^2 and 2 pi^2 as the single-precision constants the stored files and
// listings were made with.
constexpr float Eight_Pi2 = 78.95683f;
constexpr float Two_Pi2 = 19.739208f;

// mode (trailing blanks ignored, either case):
//   "d"   components along a, b, c           -> Cr_Orth_cel v
//   "r"   components along a*, b*, c*        -> Cr_Orth_cel (GR v)
//   "bl"  components along a*, b*, c*        -> BL_M v
//   "bld" components along a, b, c           -> BL_M (GD v)
// Any other mode gives (0, 0, 0).
Vector3 Make_Cartesian_Vector(std::string_view mode, const Vector3& v, const Cell_Type& cell);
// The same divided by its length; a null result is returned as it is.
Vector3 Make_Normalised_Cartesian_Vector(std::string_view mode, const Vector3& v, const Cell_Type& cell);

Tensor6 Change_B_To_Beta(const Tensor6& b, const Cell_Type& cell);
Tensor6 Change_B_To_U(const Tensor6& b);
Tensor6 Change_Beta_To_B(const Tensor6& beta, const Cell_Type& cell);
Tensor6 Change_Beta_To_U(const Tensor6& beta, const Cell_Type& cell);
Tensor6 Change_U_To_B(const Tensor6& u);
Tensor6 Change_U_To_Beta(const Tensor6& u, const Cell_Type& cell);
// beta_ij = (B / 4) (row i of Orth_Cr_cel) . (row j of Orth_Cr_cel).
Tensor6 Change_Biso_To_Beta(float b, const Cell_Type& cell);
// One third of the trace of U in Cartesian axes, from the record's lengths,
// reciprocal lengths and direct angles.
float Calc_Ueq(const Tensor6& u, const Cell_Type& cell);

// The right-handed rotation by `angle` (degrees) about `axis`: Cartesian when
// no cell is given, in crystal axes (turned Cartesian by Cr_Orth_cel)
// otherwise. An axis shorter than the smallest normal float means z.
Matrix3 Make_Axis_Rotation_Matrix(const Vector3& axis, float angle, const Cell_Type* cell = nullptr);

// D[p](i, j) = d Cr_Orth_cel(i, j) / d p for p = a, b, c, alpha, beta, gamma
// (index 0..5, angles in radians), in the frame `frame` selects as
// Make_Orthogonal_Frame does ('A' or 'a' first: x along a; otherwise z
// along c), from the record's Lengths and Angles.
using Orth_Derivatives = std::array<Matrix3, 6>;
void Calc_Orth_Matrix_Derivatives(const Cell_Type& cell, Orth_Derivatives& d, std::string_view frame = {});

}  // namespace qv::cell
