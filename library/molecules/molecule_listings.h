// Listings of molecules, free atoms and molecular crystals on a text unit:
//    => Number of Free Atoms:    2
//       Atom      Chem        x/a        y/b        z/c       Occ     Biso
//   ...
//    =>  MOLECULE of name :  Water
//               Type of Molecular description: CARTESIAN COORDINATES
//                             Number of atoms:   3
//            Fractional coordinates of centre:     0.25000 ...  (placed form)
// Uses: the edit-format layer and units of the run time, the cell and
// space-group listings, the molecule records.
//
// Every routine writes on `unit` (6, the standard output, by default) and
// has no failure path: a number too wide for its field is written as
// asterisks, and write errors are not looked at.
#pragma once
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/molecules/molecule_records.h"

namespace qv::molecules {

// The count line, the heading and one line per atom 1..n (fewer when the
// array is shorter): label, chemical symbol from column 16 over it, then x,
// y, z, Occ and Biso as F11.4 from column 21.
void Print_Free_Atoms(const std::vector<atoms::Atom_Site_Type>& atoms, int n, int unit = 6);

// The title, the cell metrics, the space group, the free atoms (when there
// are any) and every molecule, all on the one unit.
void Print_Molecular_Crystal(const Molecular_Crystal_Record_Type& crystal, int unit = 6);

// Name, kind and count; when placed, the centre, the angles (with their
// values in radians) and the T, L and S groups that the upper-case letters of
// TLS_Type ask for, each with its multipliers; the atom table (Biso, Occ and
// the multiplier lines only in the placed form); for Cartesian and
// fractional kinds the geometric centre (ZE atoms left out of the sums when
// placed, DU atoms when not, every atom in the divisor); the stored matrix.
void Print_Molecule(const Molecule_Record_Type& molecule, int unit = 6);

}  // namespace qv::molecules
