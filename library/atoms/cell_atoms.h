// Atoms in the unit cell: the expansion of an asymmetric unit to the atoms of
// the cell (plain list, cell atom set, orbits with image labels), the merge of
// atoms with density peaks, the cell atom set's allocation and conversions,
// and the equivalent isotropic U of a list.
// Uses: atom records, the cell record and its conversions, the space-group
// record and its operator, orbit and lattice routines, the run time's units
// and edit formats (listings).
//
// Images are taken into [0, 1) and compared modulo lattice translations, so
// that 0.999995 and 0.000002 are one position.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/atoms/table_2d.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::atoms {

// The atoms of a cell with their neighbour tables; n atoms, m the largest
// coordination fixed at allocation. The neighbour tables and the distinct
// distances belong to the distance routines.
struct Cell_Atom_Set_Type {
  int N_Atoms = 0;
  std::vector<runtime::Fixed_Text<20>> Labels;   // n
  std::vector<Vector3> Xyz;                      // n, fractional
  std::vector<float> Charges;                    // n
  std::vector<float> Moments;                    // n
  std::vector<std::array<float, 10>> Free_Vars;  // n
  std::vector<int> Coord_Num;                    // n
  Table_2D<int> Neighbours;                      // (m, n)
  Table_2D<float> Distances;                     // (m, n)
  Table_2D<Vector3> Translations;                // (m, n)
  int N_Dist = 0;
  std::vector<float> Dist_List;                  // m n
  std::vector<runtime::Fixed_Text<20>> Dist_Pairs;  // m n: species pairs
};

// The distinct images of one atom.
struct Atom_Orbit_Type {
  int N_Images = 0;
  runtime::Fixed_Text<2> Chem_Symbol;
  std::vector<runtime::Fixed_Text<20>> Labels;
  std::vector<Vector3> Positions;  // fractional, in [0, 1)
};

struct Atom_Orbit_List_Type {
  int N_Atoms = 0;
  std::vector<Atom_Orbit_Type> Orbits;
};

// The label without trailing blanks, "_" and the number: Fe1, 12 -> "Fe1_12",
// cut to 20 characters.
runtime::Fixed_Text<20> Image_Label(std::string_view label, int number);

// Operators used: the general multiplicity when `conventional`, else the
// reduced operators, doubled for a centrosymmetric group (code 0 or 2).
int Operators_Used(const symmetry::SpaceGroup_Type& sg, bool conventional);

// The images of every active source atom; an image that falls on a kept one
// (up to a lattice translation) adds the source Occ to it. Image 1 keeps the
// source record; images 2 on are labelled _2, _3, ... with Mult 1. An
// allocation failure gives an empty result.
void Expand_Atoms_To_Cell(const symmetry::SpaceGroup_Type& sg, const Atom_Site_List_Type& src,
                          Atom_Site_List_Type& result, bool conventional);

// Fills the caller-allocated set with every image (labels _1, _2, ...;
// images differing by a lattice translation of the group's lattice kept
// once) and sets each atom's Mult. Listing on `unit` when `listing`. A set
// too small sets Atoms_Error_State and stops, the set's N_Atoms then the
// count stored.
void Build_Cell_Atom_Set(int unit, bool listing, bool conventional, const symmetry::SpaceGroup_Type& sg,
                         Atom_Site_List_Type& atoms, Cell_Atom_Set_Type& set);

// Per source atom its images under all operators, labels _1 on; images whose
// reduced coordinates differ, modulo lattice translations, by less than
// 0.002 (sum of the three) are one. One orbit per atom the list holds
// (N_Atoms is that count). Listing when `unit` is given.
void Set_Atom_Orbits(const symmetry::SpaceGroup_Type& sg, const cell::Cell_Type& cell,
                     const Atom_Site_List_Type& atoms, Atom_Orbit_List_Type& orbits, const int* unit = nullptr);

// peaks[p] = (x, y, z, height). A peak matches an atom when one of its
// images lies within 0.25 angstrom of the atom (nearest lattice image). The
// result: the matched atoms (Chem_Symbol the number of their peak, I2), the
// other atoms, then the unmatched peaks as "Pk_<position>", "**".
void Merge_Atoms_And_Peaks(const cell::Cell_Type& cell, const Atom_Site_List_Type& atoms, int n_peaks,
                           const std::vector<std::array<float, 4>>& peaks, const symmetry::SpaceGroup_Type& sg,
                           Atom_Site_List_Type& result);

// n = atoms x multiplicity, m = max(nint(0.74048 (dmax / 1.1)^3), n); every
// array whose extent differs is reallocated; all elements cleared;
// N_Atoms := n; N_Dist is left as it was.
void Allocate_Cell_Atom_Set(int n_asym, int multiplicity, float dmax, Cell_Atom_Set_Type& set);
void Free_Cell_Atom_Set(Cell_Atom_Set_Type& set);

// Labels, Xyz and the first ten free variables. A set smaller than the list
// sets Atoms_Error_State and changes nothing.
void Atom_List_To_Cell_Atom_Set(const Atom_Site_List_Type& atoms, Cell_Atom_Set_Type& set);
// Label, Chem_Symbol (first two characters of the label), X, Occ 1, Biso 0,
// Mult 1, Z 0, Free_Var 1..10, Charge, Moment; free variables 11..25 are
// left as they were. A list smaller than the set sets Atoms_Error_State and
// changes nothing.
void Cell_Atom_Set_To_List(const Cell_Atom_Set_Type& set, Atom_Site_List_Type& atoms);

// U_Equiv := Calc_Ueq of the six U values (taken as U_ij) for every atom.
void Calc_Atom_List_Ueq(const cell::Cell_Type& cell, Atom_Site_List_Type& atoms);

}  // namespace qv::atoms
