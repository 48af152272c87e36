// Molecules and molecular crystals: the molecule record (a named group of
// atoms in one coordinate kind, with its place and orientation in a crystal,
// its TLS tensors and the refinement multipliers and codes of every refinable
// value), the crystal of free atoms and molecules, their resets, and the
// molecule module's error state.
// Uses: the shared error state, fixed-length text, the 3-D types, the cell,
// the space group and the atom records.
//
// A molecule's seventeen per-atom arrays (Atom_Label to Atom_Connectivity)
// are either all empty (not allocated) or all hold exactly N_Atoms entries;
// a two-dimensional one holds one column (a std::array) per atom. Atom i is
// element i - 1; the accessors at the end of this file index from 1. Copying
// a record copies every array, and an empty one stays empty; no two records
// share storage. A new record is the state Reset_Molecule leaves without a
// count: blank texts, zeros, false flags and no arrays.
//
// The coordinate conversions share one frame, written down here once:
//   - an output record, when given, is emptied (Reset_Molecule without a
//      count) before anything is tested, so that a failure leaves it empty;
//   - the kind test: Coordinates_Type must be the conversion's source
//      letter, compared as one exact character (a lower-case letter fails);
//   - the atom-count test: N_Atoms below 1 fails (some conversions make one
//      more test of their own here);
//   - a work record, sized by Reset_Molecule for N_Atoms, receives a full
//      copy of the molecule; the conversion proper runs on it (two-step
//      conversions convert it in place twice, testing the flag after each
//      step and replacing the message by their own step message);
//   - delivery: the output record, or without one the molecule itself,
//      receives a full copy of the work record;
//   - the work record is released on every return.
// A failure sets Molecules_Error_State (flag true, message blank-padded to
// 150 characters) and goes straight to the release of the work record: the
// molecule is then unchanged. The conversions never clear the state
// themselves.
#pragma once
#include <array>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/core/module_error_state.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"

namespace qv::molecules {

// Set by a failing reader or conversion; cleared by Reset_Molecules_Error
// (and by the readers when they start).
inline thread_local lib::Module_Error_State Molecules_Error_State;
// Flag false and the message 150 blanks.
void Reset_Molecules_Error();

using Vector3 = math3d::Vector3<float>;
using Int3 = std::array<int, 3>;
using Matrix3 = math3d::Matrix3<float>;   // m(i, j), 1-based
using Int_Matrix3 = math3d::Matrix3<int>;
using Tensor6 = std::array<float, 6>;     // 11, 22, 33, 12, 13, 23
using Int6 = std::array<int, 6>;

// The readers refuse a molecule of more atoms than this before anything is
// allocated: far beyond any molecule, and a bound on what a count can cost.
constexpr int Max_Molecule_Atoms = 1000000;

// One molecule; fields in the order of the record.
struct Molecule_Record_Type {
  runtime::Fixed_Text<80> Molecule_Name;
  int N_Atoms = 0;
  bool Placed_In_Crystal = false;  // Centre and Angles place it in a crystal
  bool Has_Euler_Matrix = false;   // Euler_Matrix belongs to the present Angles
  bool Has_Connectivity = false;   // Atom_Connectivity is complete
  runtime::Fixed_Text<1> Angles_Type;       // "E" Euler, "P" polar
  runtime::Fixed_Text<1> Coordinates_Type;  // "C", "F", "S" or "Z"
  runtime::Fixed_Text<3> TLS_Type;          // "T", "L", "S" in positions 1 to 3
  Vector3 Centre{};                          // fractional
  Vector3 Centre_Mult{};
  Int3 Centre_Code{};
  Vector3 Angles{};                          // degrees
  Vector3 Angles_Mult{};
  Int3 Angles_Code{};
  Tensor6 T_Tensor{};
  Tensor6 T_Tensor_Mult{};
  Int6 T_Tensor_Code{};
  Tensor6 L_Tensor{};
  Tensor6 L_Tensor_Mult{};
  Int6 L_Tensor_Code{};
  Matrix3 S_Tensor{};                        // S_Tensor(i, j) = Sij
  Matrix3 S_Tensor_Mult{};
  Int_Matrix3 S_Tensor_Code{};
  Matrix3 Euler_Matrix{};                    // molecule frame -> crystal's Cartesian frame
  // The seventeen per-atom arrays.
  std::vector<runtime::Fixed_Text<20>> Atom_Label;
  std::vector<runtime::Fixed_Text<4>> Atom_Type;
  std::vector<int> Atomic_Number;
  std::vector<std::array<int, 2>> Atom_Aux_Pair;
  std::vector<Vector3> Atom_Coords;          // in the kind of Coordinates_Type
  std::vector<Vector3> Atom_Coords_Mult;
  std::vector<Int3> Atom_Coords_Code;
  std::vector<float> Atom_Biso;
  std::vector<float> Atom_Biso_Mult;
  std::vector<int> Atom_Biso_Code;
  std::vector<float> Atom_Occ;
  std::vector<float> Atom_Occ_Mult;
  std::vector<int> Atom_Occ_Code;
  std::vector<int> Atom_Aux_Count;
  std::vector<std::array<int, 10>> Atom_Aux_List_1;
  std::vector<std::array<int, 10>> Atom_Aux_List_2;
  std::vector<Int3> Atom_Connectivity;       // N1, N2, N3; 0 where none
};

// A crystal of free atoms and molecules.
struct Molecular_Crystal_Record_Type {
  int N_Free_Atoms = 0;
  int N_Molecules = 0;
  int Extra_Count_1 = 0;
  int Extra_Count_2 = 0;
  cell::Cell_Type Crystal_Cell;
  symmetry::SpaceGroup_Type Space_Group;
  std::vector<atoms::Atom_Site_Type> Free_Atoms;   // Free_Atoms[i - 1] is atom i
  std::vector<Molecule_Record_Type> Molecules;     // Molecules[m - 1] is molecule m
};

// Releases every per-atom array and clears the header (blank texts, zeros,
// false flags). With n above 0 the record is then sized for n atoms: the
// seventeen arrays hold n entries, labels and types blank, numbers 0, and
// N_Atoms is n. Does not touch Molecules_Error_State.
void Reset_Molecule(Molecule_Record_Type& molecule, int n = 0);

// Releases the crystal's arrays (every molecule's first) and gives it its
// initial value: counts 0, a zero cell, the default group. With nm above 0
// it then holds nm empty molecules, and with nf above 0 (after the
// molecules) nf free atoms set by Init_Atom_Record.
void Reset_Molecular_Crystal(Molecular_Crystal_Record_Type& crystal, int nf = 0, int nm = 0);

// True when the seventeen arrays are all empty or all hold N_Atoms entries.
bool Arrays_Consistent(const Molecule_Record_Type& molecule);

// Element i (1-based) of a per-atom array.
template <class V>
auto& atom(V& array, int i) {
  return array[static_cast<std::size_t>(i - 1)];
}

}  // namespace qv::molecules
