// The atom-list listing: the atoms in one of two tabular layouts and, for
// anisotropic atoms, their tensors in the stored form and converted to the
// other two, with the principal axes of the displacement ellipsoid and the
// equivalent isotropic U and B when a cell is given.
// Uses: the atom records, the cell record and its displacement-parameter
// conversions, the symmetric 3x3 eigenproblem, the edit-format layer.
#pragma once
#include <optional>

#include "library/atoms/atom_records.h"
#include "library/structure/cell.h"

namespace qv::atoms {

// Layout 0 (label, symbol, x, y, z, Biso, Occ, Mult, Info) or 1 (adds
// Moment, Charge and a "-" in column 96 for an inactive atom); any other
// layout lists only the anisotropic table. The 20-character label starts in
// column 5 and shows its first 11 characters (columns 16 on belong to the
// next fields). N_Atoms 0 writes "  => No atoms provided!" between two empty
// lines; a negative N_Atoms the heading alone. Atoms with Thermal_Type
// "aniso" are tabled by U_Type ("beta", "u_ij", "b_ij"; another type lists
// nothing), with the principal axes when `cell` is given; a negative
// eigenvalue is noted "   -> Matrix U non-positive definite!" and still
// counts in Uequiv. Values too wide for their fields print as asterisks.
// Returns the first I/O status that is not Io_Ok, or Io_Ok.
int Print_Atom_List(const Atom_Site_List_Type& atoms, int layout = 0, std::optional<int> unit = std::nullopt,
                    const cell::Cell_Type* cell = nullptr);

}  // namespace qv::atoms
