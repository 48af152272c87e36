// The coordinate conversions of a molecule among Cartesian ("C"), fractional
// ("F"), spherical ("S") and Z-matrix ("Z") coordinates, the connectivity of
// a Cartesian molecule, its reference atoms and fixed orientation, the
// Z-matrix geometry of one atom, and molecules as atom lists.
// Uses: the molecule records, the orientation matrix, the degree
// trigonometry and 3-D algebra, the geometry routines (dihedral angle, polar
// angles of a rotation, point distance), the cell, the atom lists and the
// chemical symbols.
//
// Torsion A-B-C-D has the sign of -b1.(b2 x b3), b1 = B - A, b2 = C - B,
// b3 = D - C: the opposite of the IUPAC sign.
//
// Every conversion follows the frame written down in molecule_records.h:
// the output record (a pointer: null converts the molecule in place) is
// emptied first, the kind letter and the atom count are tested, the
// conversion runs on a work copy, and the result is delivered whole; a
// failure sets Molecules_Error_State and leaves the molecule unchanged and
// the output empty. Beyond that frame:
// - the same record given as molecule and output is refused ("Error in
//   <name>: the output molecule is the input molecule");
// - a molecule whose per-atom arrays do not all hold N_Atoms entries is
//   refused ("Error in <name>: the atom arrays do not hold N_Atoms atoms");
// - degenerate geometry (coincident reference atoms, three reference atoms
//   on one line) and connectivity entries outside 1 to N fail with a message
//   that begins "Error in <name>" and names the first atom concerned;
// - torsions outside (-180, 180] are taken modulo 360 (the side of an atom
//   placed from its torsion follows the sign of sin tau).
// Non-finite coordinates pass through into the result.
#pragma once
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/molecules/molecule_records.h"
#include "library/structure/cell.h"

namespace qv::molecules {

// ---- Direct conversions ------------------------------------------------------
// "Z" -> "C": atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane
// (+y side), atoms 4 to N from their N1, N2, N3 in order. One atom goes to
// the origin, two to the origin and the +x axis.
void Zmatrix_to_Cartesian(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr);
// "C" -> "F" of a placed molecule: Orth_Cr_cel (R c) + Centre, R the stored
// Euler_Matrix or built from Angles_Type and Angles (then stored, with
// Has_Euler_Matrix). Not reduced into the cell.
void Cartesian_to_Fractional(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output = nullptr);
// "C" -> "S": (r, Theta in [0, 180], Phi in (-180, 180]); Phi 0 on the z axis.
void Cartesian_to_Spherical(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr);
// "S" -> "C": x = r sin(theta) cos(phi), y = r sin(theta) sin(phi), z = r cos(theta).
void Spherical_to_Cartesian(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr);
// "F" -> "C". Placed: E^T Cr_Orth_cel (x - Centre), E stored when it was not
// set. Unplaced: Cr_Orth_cel x, then Fix_Orient_Cartesian with its defaults,
// whose outcome is not tested (a failure there leaves its flag and message
// and the cell-frame coordinates are delivered).
void Fractional_to_Cartesian(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output = nullptr);
// "C" -> "Z". Without Has_Connectivity, Connectivity(dmin, dmax) runs first on
// the molecule itself (which keeps the connectivity and any renumbering) and
// Has_Connectivity is set. A placed molecule gets Euler_Matrix = E F (F the
// frame of atoms 1 to 3), Angles from Get_PhiTheChi (as Euler angles, phi -
// 90, theta, chi + 90, when Angles_Type is "E", so that the angles give M
// back in their own kind) and, with a cell, Centre
// moved to the fractional position of atom 1; without a cell atom 1 must lie
// at the origin (|r1|^2 <= 1e-5). A torsion within 0.001 of -180 is 180.
void Cartesian_to_Zmatrix(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr,
                          const cell::Cell_Type* cell = nullptr, float dmin = 0.6f, float dmax = 3.0f);

// ---- Two-step conversions (through Cartesian coordinates) -------------------
void Zmatrix_to_Spherical(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr);
void Fractional_to_Spherical(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output = nullptr);
// Neither step tested: a failing second step leaves its own message and the
// Cartesian work record is delivered.
void Zmatrix_to_Fractional(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                           Molecule_Record_Type* output = nullptr);
void Spherical_to_Fractional(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output = nullptr);
// The cell goes to both steps; the connectivity keeps its default window.
void Fractional_to_Zmatrix(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                           Molecule_Record_Type* output = nullptr);
// The cell is handed on to Cartesian_to_Zmatrix; no distance limits.
void Spherical_to_ZMatrix(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr,
                          const cell::Cell_Type* cell = nullptr);

// ---- Connectivity and reference frame ----------------------------------------
// N1, N2, N3 of every atom of a "C" molecule from the bonds dmin <= d <= dmax
// (never between two atoms typed "H"); renumbers the atoms first when some
// atom has no bonded predecessor (atoms without any bond then follow the
// bonded ones in their old order). Only the kind error is reported; N <= 0
// returns at once.
void Connectivity(Molecule_Record_Type& molecule, float dmin = 0.6f, float dmax = 3.0f);
// Clears Molecules_Error_State, then makes atoms origin_atom, xaxis_atom and
// planexy_atom atoms 1, 2 and 3 (the others follow in their order);
// Atom_Connectivity is renumbered when Has_Connectivity is true. Atom numbers
// that differ from their target and lie outside 1 to N are refused.
void Fix_Reference(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr, int origin_atom = 1,
                   int xaxis_atom = 2, int planexy_atom = 3);
// Fix_Reference, then the atoms moved and turned into the frame of atoms 1
// (origin), 2 (+x) and 3 (xy plane, y >= 0); `axes`, when given, receives the
// columns u, t, w of the new axes in the old frame. The kind is not tested.
void Fix_Orient_Cartesian(Molecule_Record_Type& molecule, Molecule_Record_Type* output = nullptr,
                          int origin_atom = 1, int xaxis_atom = 2, int planexy_atom = 3, Matrix3* axes = nullptr);

// ---- One atom ----------------------------------------------------------------
// D from its triple (distance D-A, angle D-A-B, torsion D-A-B-C) and A, B, C.
// Coincident A and B, or A, B, C on one line, set Molecules_Error_State and
// leave d unchanged.
void Cartesian_From_Zmatrix(const Vector3& triple, Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c);
// The triple of D; -180 is reported as 180. D on A, or A on B, set
// Molecules_Error_State and leave the triple unchanged.
void Zmatrix_From_Cartesian(Vector3& triple, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c);

// ---- Atom lists ----------------------------------------------------------------
// The atoms of a molecule in the kind named by the first character of the
// left-adjusted target_kind (case kept: "f" converts nothing); a conversion
// into or out of fractional coordinates needs the cell ("You need the
// Cell_Type on this routine"). On failure the list is empty.
void Convert_Molecule_To_Atoms(const Molecule_Record_Type& molecule, atoms::Atom_Site_List_Type& atoms,
                               std::string_view target_kind = "F", const cell::Cell_Type* cell = nullptr);
// The free atoms, then the placed molecules in fractional coordinates; the
// list holds the total of all atoms, the unused tail at its initial values.
void Convert_Crystal_To_Atoms(const Molecular_Crystal_Record_Type& crystal, atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::molecules
