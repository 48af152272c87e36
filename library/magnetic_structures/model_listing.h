// The listing of a magnetic structure: the magnetic symmetry of the model,
// the magnetic asymmetric unit, every atom of the primitive cell with the
// Fourier coefficient or induced moment it carries, and the domains.
// Uses: the model and domain records of the magnetic module, the magnetic
// atom list, the cell, the geometric symbols and lattice tests of the
// symmetry module, the k = -k test of the propagation-vector module, the
// edit-format layer.
#pragma once

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic.h"
#include "library/structure/cell.h"

namespace qv::magnetic_structures {

// Writes the listing on `unit` (open, formatted). Three forms of the atoms:
// basis functions (Irrep_Count above 0), induced moments (a field applied
// and a cell given) and Fourier coefficients. A coefficient whose set (the
// magnetic matrix, or the representation) is none the model holds is
// listed as " -> undefined set". Returns the status of the first write
// that failed, or Io_Ok.
int Print_Magnetic_Model(int unit, const magnetic::Magnetic_Model_Type& model,
                         const atoms::Magnetic_Atom_List_Type& atoms,
                         const magnetic::Magnetic_Domain_Set_Type* domains = nullptr,
                         const cell::Cell_Type* cell = nullptr);

}  // namespace qv::magnetic_structures
