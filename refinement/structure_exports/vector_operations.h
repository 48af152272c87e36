// Four small vector operations of the structure writers, which place atoms
// and magnetic moments: a spherical moment split along two oblique axes and
// a normal one, a spherical moment turned into crystal components, a
// symmetry operator applied with its translation counted n times, and a
// position moved relative to an origin in a new frame. Single precision,
// angles in degrees through the degree sine and cosine. No state.
// Uses: the library's degree functions and error convention.
#pragma once
#include <array>
#include <string_view>

#include "library/core/module_error_state.h"

namespace qv::structure_exports {

using Vector3f = std::array<float, 3>;
using Matrix3f = std::array<std::array<float, 3>, 3>;  // m[i][j]: row i + 1, column j + 1

inline thread_local lib::Module_Error_State Vector_Operations_Error_State;
void Reset_Vector_Operations_Error();

// v = (M sin(theta) (cos(phi) - sin(phi) cot(gamma)), M sin(theta) sin(phi)
// / sin(gamma), M cos(theta)). A gamma of 0 or 180 degrees (sin gamma 0)
// gives the zero vector and sets the error state.
void Spherical_To_Cell_Axes(float M, float phi, float theta, float gamma, Vector3f& v);

// v = s * T (M sin(theta) cos(phi), M sin(theta) sin(phi), M cos(theta)),
// component by component.
void Spherical_To_Crystal(float M, float phi, float theta, const Matrix3f& T, const Vector3f& s, Vector3f& v);

// y = R x + n t.
void Apply_Symmetry_Op(const Matrix3f& R, const Vector3f& x, Vector3f& y, const Vector3f& t, int n);

// x = T^T (x - o), in place.
void Transform_Relative(const Matrix3f& T, const Vector3f& o, Vector3f& x);

}  // namespace qv::structure_exports
