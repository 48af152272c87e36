// The molecule record of a rigid-body phase and its two conversions: from a
// Z-matrix to Cartesian coordinates in the molecule's frame, and from that
// frame to fractional coordinates of the crystal. Bad input is refused
// through the module's error state, which each conversion clears first.
// Uses: the error state of the core library, the degree trigonometry and
// 3-D algebra of the math library, the cell record.
#pragma once
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/math/math3d.h"
#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"

namespace qv::molecules {

inline thread_local lib::Module_Error_State Phase_Molecule_Error;

struct Phase_Molecule_Type {
  runtime::Fixed_Text<80> Name;
  int N_Atoms = 0;
  bool In_Xtal = false, Is_Connected = false;
  runtime::Fixed_Text<1> Coord_Type;  // C, F, S or Z
  runtime::Fixed_Text<3> Therm_Type;
  math3d::Vector3<float> Centre{}, Orient{};  // fractional; PHI, THETA, CHI in degrees
  std::array<float, 6> T{}, L{};
  math3d::Matrix3<float> S, Euler;  // Euler: molecule frame to crystal Cartesian
  std::vector<runtime::Fixed_Text<6>> Label;
  std::vector<runtime::Fixed_Text<4>> Species;
  std::vector<math3d::Vector3<float>> Coord;
  std::vector<float> Biso, Occ;
  std::vector<std::array<int, 3>> Conn;  // N1, N2, N3 (1-based, 0 none)
};

// Resets every field, then allocates for n atoms.
void Init_Phase_Molecule(Phase_Molecule_Type& mol, int n);
// Frees the arrays; for n >= 1 sets N_Atoms = n and allocates them cleared.
void Allocate_Phase_Molecule(Phase_Molecule_Type& mol, int n);

// Places the atoms from their (distance, bond angle, torsion in degrees) and
// references; Coord_Type becomes "C". Atom 3 bonded to atom 1 lies in the xy
// plane at angle a from x; the torsion t is measured i-j-k-l as -t. Refused
// (error state set, the record unchanged): fewer than three atoms, a
// reference of atom i to itself or to a later atom, a zero bond or
// collinear reference atoms.
void Mol_Zmatrix_to_Cartesian(Phase_Molecule_Type& mol);

// x = Centre + Orth_Cr_cel (Euler v); Coord_Type "F", In_Xtal true.
void Mol_Cartesian_to_Fractional(Phase_Molecule_Type& mol, const cell::Cell_Type& cell);

}  // namespace qv::molecules
