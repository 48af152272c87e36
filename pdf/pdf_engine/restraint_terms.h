// The distance and angle restraints of a phase as observations of the PDF
// fit: residual rows (target - calculated) / sigma and their Jacobian rows;
// the cost of the torsion restraints and the angle of three points.
// Uses: the restraint lists of the code library, cells, atom lists, space
// groups and their symmetry codes, distances, angles and dihedral angles.
//
// The atoms' positions are fractions of the phase's unit cell; `cell` is the
// phase's cell as the engine holds it, which is the super-cell when the
// phase has multipliers `supcel` (the positions are then taken in its
// fractions). A symmetry code "_n.abc" places an atom at R_n x + tau_n + t,
// t = (a - 5, b - 5, c - 5); an operator the group does not hold, or an atom
// number outside the list, gives a row of 0 (and, for a residual, 0 too).
#pragma once
#include <array>
#include <optional>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::pdf_engine {

// Residual mode (fvec given): for restraints first..last (1-based in the
// list) fvec(row + k) = (target - d) / sigma, d stored in the restraint, sum
// = the sum of their squares (0 for an empty range). Jacobian mode (fjac
// given, fvec not): rows row .. row + last - first cleared in every column,
// then column L of each coordinate code gets -(dd / dp) / sigma, d taken
// from the model as it stands (a distance of 0 gives a row of 0). Rows
// beyond the arrays are not written.
void Calc_Distance_Restraint_Terms(int first, int last, int row, const cell::Cell_Type& cell,
                                   const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                                   std::optional<lib::Vector_View<float>> fvec, float* sum,
                                   std::optional<lib::Matrix_View<float>> fjac,
                                   const std::array<int, 3>& supcel = {1, 1, 1});

// The same for angle restraints (atom 2 the vertex, degrees); the Jacobian
// by forward differences of step h = 0.01 / L_c of the unit cell's length
// L_c, from the angle of the model as it stands.
void Calc_Angle_Restraint_Terms(int first, int last, int row, const cell::Cell_Type& cell,
                                const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                                std::optional<lib::Vector_View<float>> fvec, float* sum,
                                std::optional<lib::Matrix_View<float>> fjac,
                                const std::array<int, 3>& supcel = {1, 1, 1});

// sum = the sum over all torsion restraints of (target - tau)^2 / sigma^2,
// tau = Calc_Dihedral_Angle of the four Cartesian points, stored in each.
void Calc_Torsion_Restraint_Cost(const cell::Cell_Type& cell, const atoms::Atom_Site_List_Type& atoms,
                                 const symmetry::SpaceGroup_Type& group, float& sum,
                                 const std::array<int, 3>& supcel = {1, 1, 1});

// The angle at p2 between p1 - p2 and p3 - p2 under the metric g, in
// degrees; 0 when either length is below 1e-5.
void Calc_Angle_Of_Three_Points(const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                                const std::array<float, 3>& p3, const cell::Matrix3& g, float& angle);

}  // namespace qv::pdf_engine
