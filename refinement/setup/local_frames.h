// Geometry the set-up places into the run tables: the local Cartesian frame
// of an atom from four atoms of its phase, an orthonormal frame from two
// vectors, the local-axes rotation of an orbital form-factor species, and
// the box limits given on direct cell parameters turned into limits on the
// refined reciprocal-metric coefficients A to F.
// (Make_Local_Axes_From_Atoms elsewhere is Set_Local_Axes_From_Atoms.)
// Uses: the run tables and arrays, the cell records, the text module's word
// splitter, the 3-D vector algebra, the edit-format layer.
#pragma once
#include <string_view>

#include "library/structure/cell.h"

namespace qv::setup {

// From the atom line "i1 i2 L1 L2 L3 L4" (axis numbers 1 to 3, distinct,
// and four labels of atoms n0+1 .. n0+Nat of phase p): u = P2 - P1 and
// v = P4 - P3 in Cartesian axes, column i1 of R the unit u, column i3 (the
// third axis) the unit u x v, column i2 their product. When the axes are
// out of range or equal, a label matches no atom of the phase, or a
// direction is null (below 1e-7): the warning lines on the output listing
// and the unit matrix.
void Set_Local_Axes_From_Atoms(int n0, int p, std::string_view line, cell::Matrix3& r);

// u normalised, w = u x v normalised and v = w x u; `fail` 1 when |u| <
// 1e-7 (nothing changed). When |w| < 1e-7, w is left as computed and v
// unchanged.
void Make_Orthonormal_Frame(cell::Vector3& u, cell::Vector3& v, cell::Vector3& w, int& fail);

// The rotation by -phi (degrees) about the axis u given in the crystal axes
// of `cell` (a null axis taken as z): the local axes of an orbital species.
cell::Matrix3 Local_Axes_Rotation(float phi, const cell::Vector3& u, const cell::Cell_Type& cell);

// For every pattern in use and every phase, the limits of the refined cell
// parameters, given as a, b, c, alpha, beta, gamma, become limits on the
// reciprocal-metric coefficients of the two corner cells (the unlimited
// parameters at the phase's cell for the pattern), the lower limit being
// the smaller value. The direct limits are kept in the phase state.
// Returns true when some limit was replaced.
bool Convert_Cell_Limits();

}  // namespace qv::setup
