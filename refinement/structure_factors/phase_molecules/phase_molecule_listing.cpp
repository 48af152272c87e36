// The listing of a molecule record: one block of fixed-width lines.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"

namespace qv::phase_molecules {

// Lists the record without changing it. Column layout and blank lines come from the Fortran-style
// formats, so the header texts have to stay in step with the atom format further down.
void Write_Phase_Molecule(const Phase_Molecule_Type& mol, int unit) {
  using runtime::Write_Formatted;
  const std::string name(mol.Name.trimmed());
  // Upper case lets "c" select the same branch as "C"; a letter outside the four cases keeps the
  // UNKNOWN texts set below. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(mol.Coord_Type(1))));
  // The two slashes give two empty lines ahead of each record, which separate it from the one
  // before.
  Write_Formatted(unit, "(//A,A)", {" =>  MOLECULE of name :  ", name});
  const char* description = "            Type of Molecular description: UNKNOWN ";
  const char* header = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  switch (kind) {
    case 'C':
      description = "            Type of Molecular description: CARTESIAN COORDINATES";
      header = "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
      break;
    case 'F':
      description = "            Type of Molecular description: FRACTIONAL COORDINATES";
      header = "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
      break;
    case 'S':
      description = "            Type of Molecular description: SPHERICAL COORDINATES";
      header = "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
      break;
    case 'Z':
      description = "            Type of Molecular description: Z-MATRIX";
      header = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
      break;
    default:
      break;
  }
  Write_Formatted(unit, "(A)", {description});
  Write_Formatted(unit, "(A,I3)", {"                          Number of atoms: ", mol.N_Atoms});
  Write_Formatted(unit, "(A,3F11.5)",
                  {"         Fractional coordinates of centre: ", mol.Centre[0], mol.Centre[1], mol.Centre[2]});
  constexpr double rad = 0.017453292519943295;
  // The angles are multiplied in double and then narrowed to float for the edit field: 10 degrees
  // shows as 0.17453.
  Write_Formatted(unit, "(A,3F11.5,A,3F9.5,A)",
                  {"   Orientation POLAR angles (PHI,THE,CHI): ", mol.Orient[0], mol.Orient[1], mol.Orient[2],
                   " (radians:", float(mol.Orient[0] * rad), float(mol.Orient[1] * rad), float(mol.Orient[2] * rad),
                   ")"});
  const auto& T = mol.T;
  const auto& L = mol.L;
  // Each letter counts only in its own place and in upper case. "TLS" prints all three tensors,
  // while "ISO" prints none, although it has an S, because that S stands second and not third.
  if (mol.Therm_Type(1) == 'T')
    Write_Formatted(unit, "(A,6F11.5)",
                    {"       T-tensor (T11,T22,T33,T12,T13,T23): ", T[0], T[1], T[2], T[3], T[4], T[5]});
  if (mol.Therm_Type(2) == 'L')
    Write_Formatted(unit, "(A,6F11.5)",
                    {"       L-tensor (L11,L22,L33,L12,L13,L23): ", L[0], L[1], L[2], L[3], L[4], L[5]});
  if (mol.Therm_Type(3) == 'S') {
    const auto& S = mol.S;
    Write_Formatted(unit, "(A,3F11.5)", {"       S-tensor             (S11,S12,S13): ", S(1, 1), S(1, 2), S(1, 3)});
    Write_Formatted(unit, "(A,3F11.5)", {"     + Refinement codes     (S21,S22,S23): ", S(2, 1), S(2, 2), S(2, 3)});
    Write_Formatted(unit, "(A,3F11.5)", {"                            (S31,S32,S33): ", S(3, 1), S(3, 2), S(3, 3)});
  }
  // T29 starts the text in column 29, and the atom lines use the same tab so that they stay under
  // their headings.
  Write_Formatted(unit, "(T29,A)", {header});
  // Geometrical centre: every atom but those of species ZE, over the count
  // of all atoms.
  const int n = std::min({mol.N_Atoms, static_cast<int>(mol.Coord.size()), static_cast<int>(mol.Label.size()),
                          static_cast<int>(mol.Species.size()), static_cast<int>(mol.Conn.size()),
                          static_cast<int>(mol.Biso.size()), static_cast<int>(mol.Occ.size())});
  // n is the shortest of the count and the arrays, so a record whose arrays were freed while
  // N_Atoms was kept lists no atoms instead of reading past the end.
  float fsum[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto& x = mol.Coord[k];
    const auto& c = mol.Conn[k];
    Write_Formatted(unit, "(T29,A,2X,A,3F12.5,3I4,2F12.5)",
                    {mol.Label[k], mol.Species[k], x[0], x[1], x[2], c[0], c[1], c[2], mol.Biso[k], mol.Occ[k]});
    if (!(mol.Species[k] == std::string_view("ZE")))
      for (int e = 0; e < 3; ++e) fsum[e] += x[static_cast<std::size_t>(e)];
  }
  // A record without atoms has no centre to show.
  if ((kind == 'C' || kind == 'F') && mol.N_Atoms > 0) {
    // The divisor is the full atom count, ZE atoms included. For three atoms with x = 0, 0.9572
    // and a ZE atom at -0.23999 the sum is 0.9572 and the centre shows 0.31907. The test on
    // N_Atoms above keeps the division away from zero.
    const float N = static_cast<float>(mol.N_Atoms);
    Write_Formatted(unit, "(//A,3F10.5)",
                    {"  => Geometrical centre of molecule ( " + name + " ):", fsum[0] / N, fsum[1] / N, fsum[2] / N});
  }
  Write_Formatted(unit, "(/A)", {"  => Euler Matrix of molecule ( " + name + " ):"});
  // The matrix is printed by rows, under the same tab as the atoms.
  for (int i = 1; i <= 3; ++i)
    Write_Formatted(unit, "(T29,3F10.5)", {mol.Euler(i, 1), mol.Euler(i, 2), mol.Euler(i, 3)});
}

}  // namespace qv::phase_molecules
