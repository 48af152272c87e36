// Small integer linear systems A x = b (3x3, 2x3, 2x2, 1x3, 1x2) solved in
// parametric form, singular cases included: where a symmetry operator's
// rotation axis or mirror plane lies, from (W - I) x = -(t - w).
// Uses: the 3-D vector module (its error state, tolerance and determinants).
//
// The solution is x0, ts and ip, one element per variable: variable i is
// x0(i) + ts(i) T(ip(i)) when ip(i) is not 0, and x0(i) when it is. A
// parameter is numbered by the variable it stands for: a free variable has
// ip(i) = i, x0(i) = 0, ts(i) = 1, and every variable that depends on it
// carries the same number. A fixed variable that the routine computes has
// ts(i) = 0.
//
// Every routine first sets x0 = 0, ts = 1, ip = 0 and clears
// Math3D_Error_State; an inconsistent system sets the state (messages below)
// and returns with those starting values. Coefficients are 32-bit integers,
// right-hand sides and solutions single-precision reals.
#pragma once
#include <array>

#include "library/math/math3d.h"

namespace qv::math3d {

// Equations written row by row: a[i][j] is the coefficient of variable j+1 in
// equation i+1.
using Int_Matrix_2x3 = std::array<Vector3<int>, 2>;
using Int_Matrix_2x2 = std::array<std::array<int, 2>, 2>;
using Vector2_Float = std::array<float, 2>;
using Vector2_Int = std::array<int, 2>;

// "Inconsistent system (3 x 3)", and every message of the smaller solvers.
void Solve_3x3_System(const Matrix3<int>& a, const Vector3<float>& b, Vector3<float>& x0,
                      Vector3<float>& ts, Vector3<int>& ip);
// "Inconsistent solution in (2x3)", and those of the 2x2 and 1x3 solvers.
void Solve_2x3_System(const Int_Matrix_2x3& a, const Vector2_Float& b, Vector3<float>& x0,
                      Vector3<float>& ts, Vector3<int>& ip);
// "Inconsistent solution (2x2)", "Inconsistent solution (1x2)".
void Solve_2x2_System(const Int_Matrix_2x2& a, const Vector2_Float& b, Vector2_Float& x0,
                      Vector2_Float& ts, Vector2_Int& ip);
// One equation a . x = t. "Inconsistent solution (1 x 3)" when a = 0 and
// |t| >= Math3D_Tolerance; "Inconsistent case ax+by+cz=t (1x3)" when no
// coefficient is zero (a plane in three variables has no one-parameter form).
void Solve_1x3_System(const Vector3<int>& a, float t, Vector3<float>& x0, Vector3<float>& ts,
                      Vector3<int>& ip);
// "Inconsistent solution (1x2)" when a = 0 and |t| >= Math3D_Tolerance.
void Solve_1x2_System(const Vector2_Int& a, float t, Vector2_Float& x0, Vector2_Float& ts,
                      Vector2_Int& ip);

}  // namespace math3d
