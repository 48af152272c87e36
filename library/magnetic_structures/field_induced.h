// Moments induced by an applied magnetic field through the local
// susceptibility tensor of each atom, the tensor first brought into the
// form that the symmetry of the atom's site allows.
// Uses: the cell, the space group, the site-tensor constraints and the
// magnetic atom list, the edit-format layer.
#pragma once
#include <optional>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::magnetic_structures {

// h = H d / |d| (|d| the Cartesian length of the direction d, crystal axes;
// h in crystal components). For every atom: Chi (11, 22, 33, 12, 13, 23)
// constrained by its site (codes 1..6 and multipliers 1 given afresh to
// each atom), m = Chi h stored as Fourier coefficient 1 (Rk[0], Ik[0] zero;
// the other coefficients keep their values). With `unit`:
//   " => Applied Magnetic Field: " (3F8.4)
//   " Atom # " I3 " Chi      values: " 6F8.4
//   "            Chi constraints: " 6I4 6F6.2
//   "            Induced  Moment: " 3F8.4
// A null direction sets Magnetic_Error_State to
// " => The direction of the applied field is null" and changes nothing.
// Returns the status of the first write that failed, or Io_Ok.
int Set_Field_Induced_Moments(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group, float field,
                              const math3d::Vector3<float>& direction, atoms::Magnetic_Atom_List_Type& atoms,
                              std::optional<int> unit = std::nullopt);

}  // namespace qv::magnetic_structures
