// Change of setting of atom orbits: the atoms of a structure carried into a
// new setting of its space group (a matrix and an origin shift, possibly a
// larger or smaller cell), one atom per orbit of the group in the new cell.
// Uses: atom records and orbit lists, the space-group record with its orbit
// and lattice routines, the point lists' orbit numbering, the run time's
// units and edit formats (debug file).
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/atoms/cell_atoms.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::geometry {

constexpr std::string_view Setting_Debug_File = "similar_debug.lis";

// x_old = P x_new + Origin_Shift, with P = Setting_Matrix when Matrix_Code
// begins with "it" or "IT", its transpose otherwise (the rows of
// Setting_Matrix are then the new basis vectors on the old ones).
// New_Atoms is replaced: one atom per orbit of SpG among the images of each
// old atom in the new cell, the first with the old name (its part before
// "_"), the others with a letter added (a to z, then a again); Label, X,
// Mult (images in the cell) and Occ = Mult / SpG.Multiplicity are set.
// With Debug every transformed position is written to the file it names
// (Setting_Debug_File when it is empty), on a free unit, closed on return.
// Failures set Geometry_Error_State and leave New_Atoms empty:
//   "Inversion Matrix Failed on: Change_Setting_SG"      (singular matrix)
//   " Error allocating PL for <Npos, I8> values"        (no orbit to work on)
//   "<path>: cannot open the debug file"                 (Debug not writable)
void Change_Setting_SG(const symmetry::SpaceGroup_Type& SpG, const atoms::Atom_Orbit_List_Type& Orbit_List,
                       const math3d::Matrix3<float>& Setting_Matrix, const math3d::Vector3<float>& Origin_Shift,
                       atoms::Atom_Site_List_Type& New_Atoms, std::string_view Matrix_Code = {},
                       std::optional<std::string_view> Debug = std::nullopt);

}  // namespace qv::geometry
