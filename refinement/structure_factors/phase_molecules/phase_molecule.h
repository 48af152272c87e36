// The molecule record of a rigid-body phase and its two conversions: from a
// Z-matrix to Cartesian coordinates in the molecule's frame, and from that
// frame to fractional coordinates of the crystal. Bad input is refused
// through the module's error state, which each conversion clears first.
// Uses: the error state of the core library, the degree trigonometry and
// 3-D algebra of the math library, the cell record, and the one-atom
// Z-matrix geometry of the molecule library (the placement of an atom from
// its triple, which takes the side of a torsion from the sign of its sine,
// and the triple of an atom).
#pragma once
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/math/math3d.h"
#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"

namespace qv::phase_molecules {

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

// The position of one atom from zm = (distance, bond angle, torsion in
// degrees) and the positions of its references pj, pk, pl, as the Z-matrix
// placement does it. Coincident or collinear references are refused (error
// state set, pos unchanged).
void Mol_Zmatrix_Atom_Position(const math3d::Vector3<float>& zm, math3d::Vector3<float>& pos,
                               const math3d::Vector3<float>& pj, const math3d::Vector3<float>& pk,
                               const math3d::Vector3<float>& pl);
// The inverse: zm = (|pi - pj|, the angle i-j-k, the dihedral angle i-j-k-l
// of the geometry library), a torsion within 0.001 of -180 given as 180.
// A zero bond i-j or j-k is refused (error state set, zm unchanged).
void Mol_Atom_Internal_Coords(math3d::Vector3<float>& zm, const math3d::Vector3<float>& pi,
                              const math3d::Vector3<float>& pj, const math3d::Vector3<float>& pk,
                              const math3d::Vector3<float>& pl);

// Conn of a Cartesian molecule from the bonds dmin <= d <= dmax (no bond
// between two atoms both labelled "H"): N1 the nearest earlier bonded atom
// (1 when none), N2 and N3 from the partners of N1 and N2. Sets the error
// state when an index stays zero.
void Connectivity(Phase_Molecule_Type& mol, float dmin = 0.6f, float dmax = 3.0f);

// A Cartesian molecule to a Z-matrix in a new frame: atom 1 at the origin,
// atom 2 on x, atom 3 in the xy plane; Euler, Orient and Centre are changed
// so that every atom keeps its place in the crystal. The connectivity is
// searched first when Is_Connected is false. Refused (error state set,
// coordinates unchanged): fewer than three atoms, a zero bond, atoms 1, 2, 3
// on one line, a reference of an atom to itself, to a later atom or to
// none.
void Cartesian_to_Zmatrix(Phase_Molecule_Type& mol, const cell::Cell_Type& cell, float dmin = 0.6f,
                          float dmax = 3.0f);

// The record as a block of listing lines on `unit` (standard output, 6, by
// default): name, kind of coordinates, atom count, centre, orientation, the
// tensors that Therm_Type asks for, the atoms, the geometrical centre
// (Cartesian and fractional forms of a record with atoms) and the Euler
// matrix.
void Write_Phase_Molecule(const Phase_Molecule_Type& mol, int unit = 6);

}  // namespace qv::phase_molecules
