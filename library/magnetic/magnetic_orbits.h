// Magnetic atoms in their magnetic space group: the orbit of a position (with
// or without its moment), the stabilizer of a site, and the constraints the
// stabilizer puts on the three moment components and their refinement codes.
// Uses: the magnetic record, the operator algebra and lattice tests of the
// symmetry module, the reduction modulo the lattice of math, the edit-format
// layer for the listing.
//
// A refinement code of a moment component is c = 10 p + m: p, the parameter
// number, is the integer part of |c| / 10; m, the multiplier, is what is
// left, with the sign of c (-21: p 2, m -1); 0 means not refined. None of
// these routines reports an error; the group and the position are taken as
// they are, and every table is sized from the group.
#pragma once
#include <optional>
#include <span>
#include <vector>

#include "library/magnetic/magnetic.h"

namespace qv::magnetic {

// The orbit of `position`: point 1 is the position itself, unchanged; the
// image under each further operator j = 2..Multiplicity, reduced into
// [0,1), joins the orbit when it differs from every point already there by
// more than a whole-cell translation (Test_Lattice_Translation with "P").
// `positions` (and `operators`, the operator that gave each point, 1 for
// point 1) are resized to `count`.
void Calc_Magnetic_Position_Orbit(const math3d::Vector3<float>& position, const Magnetic_Space_Group_Type& group,
                                  int& count, std::vector<math3d::Vector3<float>>& positions,
                                  std::vector<int>* operators = nullptr);

// The same with the moment of every point: the image moment is Rotation . m
// of the operator (Rotation already carries the time inversion); a repeated
// position keeps the moment it was first found with.
void Calc_Magnetic_Orbit(const math3d::Vector3<float>& position, const math3d::Vector3<float>& moment,
                         const Magnetic_Space_Group_Type& group, int& count,
                         std::vector<math3d::Vector3<float>>& positions, std::vector<math3d::Vector3<float>>& moments,
                         std::vector<int>* operators = nullptr);

// The stabilizer of the site: entry 1 is the identity (operator 1, no
// translation); then every (operator j >= 2, whole-cell translation t, the
// integer vector nearest to x - R_j x - t_j) with |R_j x + t_j + t - x|_1
// <= 0.001, ordered by translation (t1 slowest) and by operator within one
// translation. The translation is not bounded to {-1,0,1}^3: in a setting
// with larger matrix elements an image may lie further away. The position
// is used as given, not reduced. The two arrays are resized to `order`.
void Find_Magnetic_Site_Stabilizer(const math3d::Vector3<float>& position, const Magnetic_Space_Group_Type& group,
                                   int& order, std::vector<int>& operators,
                                   std::vector<math3d::Vector3<float>>& translations);

// The symmetry constraints of the site on the moment and on its codes.
// A component given only a multiplier (p 0, |m| > 0.01) first becomes a new
// parameter: `counter` is advanced and gives its number. Codes all zero:
// nothing else happens. Otherwise the stabilizer of the reduced position
// (the given one when `order`, `operators` and `translations` are all given,
// its first `order` entries, entry 1 the identity) sums its moment matrices
// applied to the test vector (17, 7, 5); the components that the sum shows
// zero get moment 0 and code 0, components tied to another follow it with
// their multiplier, and every refined code becomes g (10 p + |f|), f the
// symmetry multiplier and g -1 for a negative input code, else the sign of
// f. With `unit` the stabilizer, the codes and the sum are listed.
void Get_Moment_Constraints(const math3d::Vector3<float>& position, math3d::Vector3<float>& moment,
                            const Magnetic_Space_Group_Type& group, int& counter, math3d::Vector3<float>& codes,
                            const int* order = nullptr, std::span<const int> operators = {},
                            std::span<const math3d::Vector3<float>> translations = {},
                            std::optional<int> unit = std::nullopt);

}  // namespace qv::magnetic
