// Site-symmetry constraints of a symmetric second-rank tensor attached to a
// site (an anisotropic displacement tensor, a local susceptibility): which
// components are zero, equal or proportional under the site's stabilizer,
// with refinement codes and multipliers. A fixed integer test tensor is
// symmetrised over the stabilizer and the relations are read off the
// result, so no table per point group is needed.
// Uses: the space-group record and its site stabilizer, the edit-format
// layer (listing), this module's error state.
#pragma once
#include <optional>
#include <span>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::atoms {

constexpr int Max_Stabilizer_Ops = 48;

// tens_val, codes and multipliers in the order 11, 22, 33, 12, 13, 23.
//  - Components with a code below 1 and |multiplier| > 0.01 get the next
//     code numbers, counter + 1, counter + 2, ... (counter returns the last).
//  - The stabilizer is n_stab operators from stab_ops (operator numbers,
//     the identity first) when both are given, otherwise Find_Site_Stabilizer
//     of the site.
//  - A = (17, 13, 11, 7, 3, 5) summed as R A R^T over the stabilizer gives
//     Tensor_TOT; its relations select letters such as "aaca00" and the
//     multipliers: a follower takes multiplier x its leader's value and the
//     leader's code, a "0" component value and code 0.
//  - Codes end as the nearest integer, or 0 for a "0" letter or a
//     multiplier below 0.01 in magnitude.
// With `unit`: the codes, the letters with the multipliers, and Tensor_TOT.
//
// A given stabilizer that cannot be one (n_stab outside 0..48, fewer
// numbers than n_stab, a number outside 1..Multiplicity) is refused:
// tens_val, codes, multipliers and counter stay as they were and
// Atoms_Error_State says
//   "Constrain_Site_Tensor: <n> stabilizer operators: at most 48"
//   "Constrain_Site_Tensor: <n> stabilizer operators but <m> numbers given"
//   "Constrain_Site_Tensor: stabilizer operator <n> is not in 1..<multiplicity>".
void Constrain_Site_Tensor(const Vector3& site, Tensor6& tens_val, const symmetry::SpaceGroup_Type& sg, int& counter,
                           Int6& codes, Tensor6& multipliers, std::optional<int> n_stab = std::nullopt,
                           std::optional<std::span<const int>> stab_ops = std::nullopt,
                           std::optional<int> unit = std::nullopt);

}  // namespace qv::atoms
