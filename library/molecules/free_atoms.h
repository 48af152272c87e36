// Reading the free atoms of a molecular crystal (the atoms of no molecule):
//   atom 2                             (ATOM in any case and the count)
//   O1  O  0.1 0.2 0.3                 (label, chemical word, x y z Biso Occ)
//   C1  C  0.5 0.5 0.5 1.2 0.5 VARY    (a code line follows)
//   ! comment lines may stand before a code line
//   1 1 1                              (multipliers of x y z [Biso Occ])
// Uses: the text module's words and numbers, the atom records, the run
// time's units, the molecule module's error state.
#pragma once
#include <vector>

#include "library/atoms/atom_records.h"

namespace qv::molecules {

// Reads the block from the unit's position (lines seen up to 80 characters)
// and leaves the unit after its last line. Lines before the keyword line are
// passed over. Labels keep six characters, chemical symbols two; a line of
// 0 to 2 numbers gives x = y = z = Biso = 0 and Occ 1.0, three numbers Biso 0
// and Occ 1.0, four Occ 1.0 (further numbers are ignored). A line holding
// VARY (any case) is followed, after any comment lines, by a code line of
// three or five numbers.
// `atoms` is sized as the atoms are read: atom i is element i - 1; fields the
// block does not give keep their values, and new elements are set by
// Init_Atom_Record. On success it holds exactly n atoms (none when n is
// below 1). n is the announced number (0 when none was read), also on a
// failure. Clears Molecules_Error_State, then fails with
//   "Atoms Information not found in file! " (no keyword line),
//   "Number of Free atoms not found in file! " (not exactly one number on it),
//   "Free atoms Information was incomplete " (an atom line missing: a count
//     beyond the lines that follow; the atoms read stay),
//   "Error reading the refinement codes of free atoms " (a code line
//     missing, or not of three or five numbers; the atom itself is written).
void Load_Free_Atoms(int unit, std::vector<atoms::Atom_Site_Type>& atoms, int& n);

}  // namespace qv::molecules
