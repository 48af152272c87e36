// Writing a SHELX instruction file (.ins) from a structure, as the start of
// a structure-solution or refinement job:
//   TITL Fe2SiO4
//   CELL 0.71073   4.8195  10.4788   6.0873  90.000  90.000  90.000
//   ZERR   4     0.0005  0.0010  0.0006  0.000  0.000  0.000
//   LATT  1
//   SYMM -X,Y+1/2,-Z+1/2
//   SFAC Fe Si O
//   UNIT 8 4 16
//   L.S. 10 ... (mode 2: the atoms, each with its SFAC number)
//   HKLF 4
//   END
// Uses: the cell, space-group and atom records, the edit-format layer, this
// module's file rule and error state.
#pragma once
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::structure_files {

// Mode 0 a Patterson job ("PATT "), 1 direct methods ("TREF "), 2 least
// squares ("L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2" and one line per
// atom: label (4 columns), SFAC number, x, y, z and occupancy + 10, as
// (A4,I3,4F11.5)); any other mode writes no job block.
// CELL is (A,F8.5,3F9.4,3F8.3): every number has a blank before it. ZERR is
// (A,I3,A,3F8.4,3F7.3). LATT takes its sign from the centre code (+ centric
// with the inversion at the origin, - acentric) and its size from the
// lattice letter (P 1, I 2, R 3, F 4, A 5, B 6, C 7); SYMM gives operators
// 2 to n of the reduced set in upper case. SFAC lists the distinct chemical
// symbols in atom order and UNIT, per symbol, the atoms of the cell, the sum
// of occupancy times the general multiplicity.
// File rule as the CIF writers. Returns true on success. Failures, false
// with the message in Structure_Files_Error_State:
//   "Write_SHX_Template: <file>: <what> (I/O status <n>)"
//   "Write_SHX_Template: <file>: the inversion centre is not at the origin,
//    which LATT cannot express" (the file then ends after ZERR with the line
//    " ERROR: Origin not at -1 ").
bool Write_SHX_Template(std::string_view file, int mode, std::string_view title, float wavelength, int z,
                        const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                        const atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::structure_files
