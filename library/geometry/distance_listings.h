// Distance listings: for every atom, all atoms within a distance limit with
// the operator and lattice translation that produce each neighbour.
// P1_dist works on the atoms of a whole cell (lattice and centring
// translations only) and fills the set's neighbour tables and distinct
// distances; List_Symmetry_Distances works on an asymmetric unit with the
// operators of the group and only writes.
// Uses: the cell record, the space-group record, the cell atom set and atom
// lists with their label pairs, fraction texts, the run time's edit formats.
#pragma once
#include "library/atoms/atom_records.h"
#include "library/atoms/cell_atoms.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::geometry {

// Clears Geometry_Error_State. Fills Coord_Num, Neighbours, Distances,
// Translations (lattice translation plus centring vector), Dist_List,
// Dist_Pairs and N_Dist of `set`; the listing, ending with the neighbouring
// matrix, goes to `unit` when it is 1 or more. An atom with more neighbours
// than the set's row capacity sets "Too many connected atoms! in sub.
// P1_dist" and returns at once (earlier rows and distances kept, the current
// atom's Coord_Num and N_Dist not updated, no matrix written).
void P1_dist(float dmax, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
             atoms::Cell_Atom_Set_Type& set, int unit = 0);

// The listing of every atom's neighbours within dmax under the group's
// operators: the reduced ones, and with them their products with the
// inversion for every centrosymmetric group (whatever the position of its
// centre), whose texts head the listing. Reports nothing.
void List_Symmetry_Distances(int unit, float dmax, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
                             const atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::geometry
