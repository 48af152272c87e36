/*
 * Writes molecules, free atoms and whole crystals as fixed-column text, one record at a time
 * through put. Print_Molecular_Crystal drives the rest: cell, space group, free atoms, then
 * Print_Molecule for each molecule. Print_Molecule takes its wording from the kind letter and has
 * two layouts, chosen by Placed_In_Crystal, with the longer one adding placement, tensors, Biso,
 * Occ and multipliers. The records are only read, and row counts are limited to the array lengths
 * so that a wrong count does not index past an end.
 */
#include "library/molecules/molecule_listings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::molecules {

namespace {

void put(int unit, std::string_view line) { runtime::Write_Record(unit, line); }

struct Kind_Texts {
  std::string_view kind_line;
  std::string_view heading;  // the placed form; the unplaced one is its first 61 characters
};

// Either case of the letter is accepted, and a letter outside the four gives the UNKNOWN wording
// instead of stopping the listing. Each heading keeps N3 inside its first 61 characters, because
// Print_Molecule cuts there to drop Biso and Occ.
Kind_Texts kind_texts(char kind) {
  switch (kind) {
    case 'C': case 'c':
      return {"            Type of Molecular description: CARTESIAN COORDINATES",
              "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "};
    case 'F': case 'f':
      return {"            Type of Molecular description: FRACTIONAL COORDINATES",
              "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "};
    case 'S': case 's':
      return {"            Type of Molecular description: SPHERICAL COORDINATES",
              "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "};
    case 'Z': case 'z':
      return {"            Type of Molecular description: Z-MATRIX",
              "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "};
    default:
      return {"            Type of Molecular description: UNKNOWN ",
              "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ "};
  }
}

// 43 characters, the same length as the centre, angle and tensor prefixes, so that codes stand
// directly under their values.
constexpr std::string_view Codes_Prefix = "                         Refinement codes: ";

std::string three(std::string_view prefix, const Vector3& v) {
  return runtime::Format_Text("(a,3f11.5)", {prefix, v[0], v[1], v[2]});
}

std::string six(std::string_view prefix, const Tensor6& v) {
  return runtime::Format_Text("(a,6f11.5)", {prefix, v[0], v[1], v[2], v[3], v[4], v[5]});
}

}  // namespace

void Print_Free_Atoms(const std::vector<atoms::Atom_Site_Type>& atoms, int n, int unit) {
  put(unit, " ");
  put(unit, runtime::Format_Text("(a,i4)", {" => Number of Free Atoms: ", n}));
  put(unit, " ");
  put(unit, runtime::Format_Text(
                "(t5,a)", {" Atom      Chem        x/a        y/b        z/c       Occ     Biso"}));
  put(unit, runtime::Format_Text("(t5,a)", {std::string(68, '=')}));
  // The count line above shows n itself; only the rows are limited, so n = 5 with three elements
  // prints 5 and three rows.
  const int count = std::min(n, static_cast<int>(atoms.size()));
  for (int i = 1; i <= count; ++i) {
    const atoms::Atom_Site_Type& a = atom(atoms, i);
    // Occ is printed before Biso, the reverse of their order on the input line, to match the
    // heading.
    put(unit, runtime::Format_Text("(t5,a,t16,a,t21,5f11.4)",
                                   {a.Label, a.Chem_Symbol, a.X[0], a.X[1], a.X[2], a.Occ, a.Biso}));
  }
}

void Print_Molecular_Crystal(const Molecular_Crystal_Record_Type& crystal, int unit) {
  put(unit, "");
  put(unit, "");
  put(unit, "      Molecular Crystal Information  ");
  put(unit, "      ----------------------------- ");
  put(unit, " ");
  cell::Print_Cell_Metrics(crystal.Crystal_Cell, unit);
  put(unit, " ");
  put(unit, " ");
  symmetry::Print_SpaceGroup_Info(crystal.Space_Group, unit);
  put(unit, " ");
  if (crystal.N_Free_Atoms > 0) {
    put(unit, " ");
    Print_Free_Atoms(crystal.Free_Atoms, crystal.N_Free_Atoms, unit);
    put(unit, " ");
  }
  // Guards against a count larger than the vector; a negative count prints no molecule.
  const int n = std::min(crystal.N_Molecules, static_cast<int>(crystal.Molecules.size()));
  for (int m = 1; m <= n; ++m) {
    put(unit, " ");
    Print_Molecule(atom(crystal.Molecules, m), unit);
    put(unit, " ");
  }
}

void Print_Molecule(const Molecule_Record_Type& mol, int unit) {
  const std::string name(mol.Molecule_Name.trimmed());
  put(unit, "");
  put(unit, "");
  put(unit, " =>  MOLECULE of name :  " + name);
  const char kind = mol.Coordinates_Type(1);
  const Kind_Texts texts = kind_texts(kind);
  put(unit, texts.kind_line);
  put(unit, runtime::Format_Text("(a,i3)", {"                          Number of atoms: ", mol.N_Atoms}));

  const bool placed = mol.Placed_In_Crystal;
  if (placed) {
    put(unit, three("         Fractional coordinates of centre: ", mol.Centre));
    put(unit, three(Codes_Prefix, mol.Centre_Mult));
    // Any type other than E is labelled POLAR, in line with the reader, which stores P for
    // everything that is not E.
    const std::string_view angle_prefix = mol.Angles_Type == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                                                 : "   Orientation POLAR angles (PHI,THE,CHI): ";
    // Pi / 180: the stored angles are in degrees, so 90 is followed by 1.57080 in the radians
    // part.
    constexpr double rad = 0.017453292519943295;
    put(unit, runtime::Format_Text("(a,3f11.5,a,3f9.5,a)",
                                   {angle_prefix, mol.Angles[0], mol.Angles[1], mol.Angles[2], " (radians:",
                                    static_cast<double>(mol.Angles[0]) * rad, static_cast<double>(mol.Angles[1]) * rad,
                                    static_cast<double>(mol.Angles[2]) * rad, ")"}));
    put(unit, three(Codes_Prefix, mol.Angles_Mult));
    // The letters count by position, T first, L second, S third: TXS prints T and S, while LT
    // prints no tensor.
    if (mol.TLS_Type(1) == 'T') {
      put(unit, six("       T-tensor (T11,T22,T33,T12,T13,T23): ", mol.T_Tensor));
      put(unit, six(Codes_Prefix, mol.T_Tensor_Mult));
    }
    if (mol.TLS_Type(2) == 'L') {
      put(unit, six("       L-tensor (L11,L22,L33,L12,L13,L23): ", mol.L_Tensor));
      put(unit, six(Codes_Prefix, mol.L_Tensor_Mult));
    }
    if (mol.TLS_Type(3) == 'S') {
      constexpr std::string_view rows[3] = {"       S-tensor             (S11,S12,S13): ",
                                            "     + Refinement codes     (S21,S22,S23): ",
                                            "                            (S31,S32,S33): "};
      for (int r = 1; r <= 3; ++r)
        put(unit, runtime::Format_Text("(a,3f11.5,5x,3f11.5)",
                                       {rows[r - 1], mol.S_Tensor(r, 1), mol.S_Tensor(r, 2), mol.S_Tensor(r, 3),
                                        mol.S_Tensor_Mult(r, 1), mol.S_Tensor_Mult(r, 2), mol.S_Tensor_Mult(r, 3)}));
    }
    // Heading and atom rows both start at column 29, so a change to one tab needs the same change
    // in the other.
    put(unit, runtime::Format_Text("(t29,a)", {texts.heading}));
  } else {
    put(unit, runtime::Format_Text("(t29,a)", {texts.heading.substr(0, 61)}));
  }

  // The atoms the arrays hold, at most N_Atoms.
  int n = mol.N_Atoms;
  for (std::size_t s : {mol.Atom_Label.size(), mol.Atom_Type.size(), mol.Atom_Coords.size(),
                        mol.Atom_Connectivity.size(), mol.Atom_Biso.size(), mol.Atom_Occ.size(),
                        mol.Atom_Coords_Mult.size(), mol.Atom_Biso_Mult.size(), mol.Atom_Occ_Mult.size()})
    n = std::min(n, static_cast<int>(s));
  // Summed for every kind but used only for the Cartesian and fractional ones further down.
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= n; ++i) {
    const Vector3& x = atom(mol.Atom_Coords, i);
    const Int3& c = atom(mol.Atom_Connectivity, i);
    const runtime::Fixed_Text<4>& type = atom(mol.Atom_Type, i);
    if (!(type == (placed ? "ZE" : "DU")))
      for (std::size_t k = 0; k < 3; ++k) sum[k] = sum[k] + x[k];
    if (placed) {
      put(unit, runtime::Format_Text("(t29,a,2x,a,3f12.5,3i4,2f12.5)",
                                     {atom(mol.Atom_Label, i), type, x[0], x[1], x[2], c[0], c[1], c[2],
                                      atom(mol.Atom_Biso, i), atom(mol.Atom_Occ, i)}));
      const Vector3& xm = atom(mol.Atom_Coords_Mult, i);
      const float bm = atom(mol.Atom_Biso_Mult, i), om = atom(mol.Atom_Occ_Mult, i);
      bool refined = false;
      // A multiplier line appears only when at least one of the five exceeds 1.0e-5 in size, so an
      // atom with all codes zero takes one row.
      for (float v : {xm[0], xm[1], xm[2], bm, om}) refined = refined || std::fabs(v) > 1.0e-5f;
      // Column 41 is where the coordinates start, and 12x steps over the three connectivity fields
      // (3 x 4), which puts the last two codes under Biso and Occ.
      if (refined) put(unit, runtime::Format_Text("(t41,3f12.5,12x,2f12.5)", {xm[0], xm[1], xm[2], bm, om}));
    } else {
      put(unit, runtime::Format_Text("(t29,a,2x,a,3f12.5,3i4)",
                                     {atom(mol.Atom_Label, i), type, x[0], x[1], x[2], c[0], c[1], c[2]}));
    }
  }

  // For spherical and Z-matrix kinds the three values are distances and angles, whose average is
  // no point in space, so no centre is printed.
  if (kind == 'C' || kind == 'c' || kind == 'F' || kind == 'f') {
    const float divisor = static_cast<float>(mol.N_Atoms);
    put(unit, "");
    put(unit, "");
    put(unit, runtime::Format_Text("(a,3f10.5)", {"  => Geometrical centre of molecule ( " + name + " ):",
                                                  sum[0] / divisor, sum[1] / divisor, sum[2] / divisor}));
  }
  put(unit, "");
  // Printed for unplaced molecules too; Has_Euler_Matrix is not consulted here.
  put(unit, "  => Euler Matrix of molecule ( " + name + " ):");
  for (int r = 1; r <= 3; ++r)
    put(unit, runtime::Format_Text("(t29,3f10.5)", {mol.Euler_Matrix(r, 1), mol.Euler_Matrix(r, 2), mol.Euler_Matrix(r, 3)}));
}

}  // namespace qv::molecules
