// Writing CIF: a structure inside the IUCr submission form (form 0, single
// crystal; form 1, powder) or as a bare structure block (form 2), and the
// empty template of a powder-profile block.
//   data_Fe2SiO4
//   _symmetry_space_group_name_H-M       'P n m a'
//   _cell_length_a                       10.1900(5)
//   loop_
//       _atom_site_label ...
//    Fe1  0.00000  0.00000  0.00000  0.0063(2)  1.00000 Uani Fe
// Uses: the value texts of the text module, Count_Position_Multiplicity,
// the displacement conversions and Calc_Ueq of the cell module, the atom
// lists, the edit-format layer, this module's file rule and error state.
//
// File rule: a unit that holds the file already is closed and its number
// reused; otherwise unit 61, or a free unit when 61 is connected to another
// file; status "unknown", rewound. The lines are all made before the file is
// opened. Each writer returns true on success; on failure false with
// "<writer>: <file>: <what> (I/O status <n>)" or
// "Write_CIF_Submission_Form: <file>: form code <n> is not 0, 1 or 2" in
// Structure_Files_Error_State (nothing is written for a bad form code).
#pragma once
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::structure_files {

// The block is "data_" + the title with its leading blanks dropped and each
// run of inner blanks made one "_" ("data_?" for a blank title).
// Occupancies are written as site occupancies, occupancy M/m (M the general
// multiplicity, m the atom's multiplicity, taken from its position when
// below 1), the inverse of what the CIF reader stores; with
// `relative_to_first` they are then divided by that of atom 1 (of atoms 1
// and 2 when they share a site). U_eq of an anisotropic atom is Calc_Ueq,
// its deviation the same form on the absolute deviations. Values that cannot
// be formed are "?" (an atom neither isotropic nor anisotropic: U "?" and
// ADP type "."; an anisotropic atom of a U type other than beta and u_ij:
// "?" for U_eq and for its six values). Labels and symbols holding blanks
// are quoted. A loop that would have no rows (no atoms, no operators) is
// left out, since CIF has no empty loops.
bool Write_CIF_Submission_Form(std::string_view file, int form, std::string_view title, const cell::Cell_Type& cell,
                               const symmetry::SpaceGroup_Type& group, const atoms::Atom_Site_List_Type& atoms,
                               bool relative_to_first = false);

// "data_profile", the identifier line ("_pd_block_id      ?" for 0, else
// the identifier in 3 columns after 19) and a profile loop with one row of "?".
bool Write_CIF_Powder_Profile(std::string_view file, int block_id);

}  // namespace qv::structure_files
