// The distance and angle listing of an atom list with the symmetry operators
// that produce each neighbour, filling the geometry module's coordination
// tables on the way.
// Uses: atom lists, the cell record, the space-group record, the coordination
// tables and their search, the run time's units and edit formats.
#pragma once
#include <optional>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::instruments {

// Neighbours within dmax of every atom, searched over the primitive operators
// (the reduced set, with the inversion block of a centrosymmetric group)
// combined with each centring vector. Clears Geometry_Error_State and
// reallocates Coordination_Tables (the group's multiplicity, dmax), then
// fills Coordination_Number, Neighbour_Index, Neighbour_Distance and
// Neighbour_Translation (the lattice translation plus the centring vector
// applied); Neighbour_Operator and Neighbour_Distance_Sigma stay 0. A row
// beyond Max_Coordination stops with " => Too many distances around atom: "
// and the atom's short name.
//
// Angles at each atom are listed between pairs of its neighbours that lie
// within `angle_limit` of it; none when angle_limit is 0.001 or less. The
// listing (on `unit`, standard output by default) has a provisional layout:
// per neighbour its label, distance, operator text and translation, then the
// angles.
void List_Distances_And_Angles(float dmax, float angle_limit, const cell::Cell_Type& cell,
                               const symmetry::SpaceGroup_Type& sg, const atoms::Atom_Site_List_Type& atoms,
                               std::optional<int> unit = std::nullopt);

}  // namespace qv::instruments
