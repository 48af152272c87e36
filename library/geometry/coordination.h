// Coordination tables: the geometry module's neighbour tables (per atom the
// number of neighbours and, per neighbour, its atom, operator, lattice
// translation, distance and distance deviation), their allocation and
// release, and the two searches that fill them: all atoms, or one moved atom
// and the atoms around it.
// Uses: atom lists, the cell record, the space-group record and its
// operators, the geometry error state.
//
// One set of tables per thread (thread_local, like every module state of the
// library; a single-threaded program has exactly one). Every writer
// (Set_Coordination_Table, Set_Partial_Coordination_Table,
// Write_Restraints_File, List_Distances_And_Angles) replaces or updates them;
// the bond-valence report and the cost functions read them afterwards.
#pragma once
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/atoms/table_2d.h"
#include "library/geometry/rotations.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::geometry {

// Entry k of atom i (1-based, k <= Coordination_Number[i - 1]) is the point
// Op(Neighbour_Operator(k, i)) X(Neighbour_Index(k, i)) +
// Neighbour_Translation(k, i), at Neighbour_Distance(k, i) from atom i.
struct Coordination_Tables_Type {
  int Coord_Atoms = 0;       // atoms the tables were sized for
  int Max_Coordination = 0;  // entries per atom
  std::vector<int> Coordination_Number;             // [Coord_Atoms]
  atoms::Table_2D<int> Neighbour_Index;             // (Max_Coordination, Coord_Atoms)
  atoms::Table_2D<int> Neighbour_Operator;          // 1-based operator number
  atoms::Table_2D<float> Neighbour_Distance;        // angstroms
  atoms::Table_2D<float> Neighbour_Distance_Sigma;  // 0 unless the writer computes it
  atoms::Table_2D<Vector3> Neighbour_Translation;   // whole numbers (see List_Distances_And_Angles)
};

inline thread_local Coordination_Tables_Type Coordination_Tables;

// Frees the tables, then sizes them for the list's N_Atoms atoms with
// Max_Coordination = max(n x multiplicity, trunc((dmax / 0.4)^3)), all zero;
// returns Max_Coordination in max_coordination. Tables beyond 2^28 entries
// are refused: Geometry_Error_State is set and the tables stay empty
// (max_coordination 0).
void Allocate_Coordination_Tables(const atoms::Atom_Site_List_Type& atoms, int multiplicity, float dmax,
                                  int& max_coordination);
void Deallocate_Coordination_Tables();

// Every atom's row, in the search order: for each atom j of the list, each
// operator k, each lattice translation (t1, t2, t3) with t3 fastest, the
// images within dmax (and at least 0.001 angstrom away) not yet stored for
// this j. Clears Geometry_Error_State on entry. A row that needs more than
// max_coordination entries stops the search with " => Too many distances
// around atom: " and the atom's short name; tables sized for fewer atoms than
// the list stop it with " => Coordination tables sized for <n> atoms".
void Set_Coordination_Table(int max_coordination, float dmax, const cell::Cell_Type& cell,
                            const symmetry::SpaceGroup_Type& sg, const atoms::Atom_Site_List_Type& atoms);

// After moving atom `atom_index` (1-based): its row and those of its old and
// new neighbours are searched again, which brings every row to what a full
// Set_Coordination_Table gives. Needs a full search of the same list first.
// Errors as Set_Coordination_Table, and an index outside the list.
void Set_Partial_Coordination_Table(int atom_index, int max_coordination, float dmax, const cell::Cell_Type& cell,
                                    const symmetry::SpaceGroup_Type& sg, const atoms::Atom_Site_List_Type& atoms);

// The first six characters of a label; one to five characters get blanks in
// front (two for one character, one for two to five), so that short names
// line up in the listings.
std::string Short_Name(std::string_view label);

}  // namespace qv::geometry
