// The atomistics menu of the calculator (option [3] of the principal menu):
// position multiplicity, the structure read from a CIF or CFL file, its
// listing, and the ionic polarisation of that structure.
// Uses: the calculator's console layer, the space groups, the cell, the
// atom records and their listing, the structure-file readers.
#pragma once
#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::crystal_calculator {

// The structure read last: alive for the whole run, read by the ionic
// polarisation and the geometry menu (which takes its cell).
struct Crystal_Structure {
  cell::Cell_Type Structure_Cell;
  symmetry::SpaceGroup_Type Structure_SpaceGroup;
  atoms::Atom_Site_List_Type Structure_Atoms;
  bool Structure_Loaded = false;     // a file has been read without error
  float Total_Positive_Charge = 0.0f;  // sum of m q over atoms with q > 0.01
  float Total_Negative_Charge = 0.0f;  // sum of m |q| over the others (a magnitude)
};

extern thread_local Crystal_Structure Crystal;

void Reset_Crystal_Structure();

void Atomistics_Menu();

// [1] The multiplicity and occupancy factor of a position.
void Position_Multiplicity();
// [2] Reads a structure. The file is read into fresh records, which replace
// the loaded structure and its charge totals only when the read succeeded.
void Load_Crystal_Structure();
// [3] The cell, the group and the atoms of the loaded structure, on the
// console and in the log.
void Show_Crystal_Structure();

// The charge totals of a list of atoms, as the loader sets them.
void Structure_Charge_Totals(const atoms::Atom_Site_List_Type& atoms, float& positive, float& negative);

}  // namespace qv::crystal_calculator
