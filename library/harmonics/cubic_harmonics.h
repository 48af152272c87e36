// Cubic harmonics K_lj up to l = 20: fixed combinations of real spherical
// harmonics of one order that are invariant, or change sign in a fixed
// pattern, under the rotations of the cube; and the (l, j) pairs that each
// cubic point group allows.
// Uses: the real spherical harmonics, the edit-format layer (listing), this
// module's error state.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "library/harmonics/spherical_harmonics.h"

namespace qv::harmonics {

constexpr int Max_Cubic_Pairs = 11;
// pairs[c][0] = l and pairs[c][1] = j of the c-th allowed harmonic (the
// (2, 11) array, column c).
using Cubic_Pairs = std::array<std::array<int, 2>, Max_Cubic_Pairs>;

// K_lj of the direction of v for l = 0, 3, 4, 6, ..., 20. For orders with two
// harmonics j = 1 selects the first and any other j the second; for the
// others j is ignored. Orders without a cubic harmonic give 0.
float Calc_Cubic_Harmonic(int l, int j, const Vector3& v);

// The same at polar angles in degrees, for l <= 10 only (0 for l > 10).
float Calc_Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// The pairs that the point group "23", "m3", "432", "-43m" or "m3m" allows
// (trailing blanks ignored; leading blanks and case count), with their
// count; with a unit above 0 also three listing lines. Clears
// Harmonics_Error_State first; another text sets it to
// " Wrong cubic point group passed to subroutine: pikout_lj_cubic " and
// leaves pairs and count as they were.
void pikout_lj_cubic(std::string_view group, Cubic_Pairs& pairs, int& count, std::optional<int> unit = std::nullopt);

}  // namespace qv::harmonics
