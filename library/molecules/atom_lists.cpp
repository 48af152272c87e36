// Molecules and molecular crystals as atom lists.
#include <algorithm>
#include "library/molecules/conversions.h"
#include "library/structure/chem_tables.h"

namespace qv::molecules {

// Fills the list from a molecule after converting its coordinates to the kind named by the first
// non-blank character of target_kind: C Cartesian, F fractional, S spherical, Z Z-matrix. The work
// is done on a copy, so the molecule stays as it was. The list comes back empty when there are no
// atoms, a needed cell is absent, or the conversion or the allocation fails.
void Convert_Molecule_To_Atoms(const Molecule_Record_Type& molecule, atoms::Atom_Site_List_Type& atoms,
                               std::string_view target_kind, const cell::Cell_Type* cell) {
  atoms = atoms::Atom_Site_List_Type{};
  const int n = molecule.N_Atoms;
  if (n < 1) return;
  char k = ' ';
  const std::size_t first = target_kind.find_first_not_of(' ');
  if (first != std::string_view::npos) k = target_kind[first];
  Molecule_Record_Type w = molecule;
  const char t = w.Coordinates_Type.view()[0];
  using Plain = void (*)(Molecule_Record_Type&, Molecule_Record_Type*);
  // Two kinds of pointer, because some conversions need the cell and others do not. If the
  // coordinates already have the wanted kind, or the kind is unknown, both stay null and the
  // coordinates are copied unchanged.
  Plain plain = nullptr;
  void (*with_cell)(Molecule_Record_Type&, const cell::Cell_Type&, Molecule_Record_Type*) = nullptr;
  bool converted = false;
  switch (k) {
    case 'C':
      if (t == 'F') with_cell = Fractional_to_Cartesian;
      if (t == 'S') plain = Spherical_to_Cartesian;
      if (t == 'Z') plain = Zmatrix_to_Cartesian;
      break;
    case 'F':
      if (t == 'C') with_cell = Cartesian_to_Fractional;
      if (t == 'S') with_cell = Spherical_to_Fractional;
      if (t == 'Z') with_cell = Zmatrix_to_Fractional;
      break;
    case 'S':
      if (t == 'C') plain = Cartesian_to_Spherical;
      if (t == 'F') with_cell = Fractional_to_Spherical;
      if (t == 'Z') plain = Zmatrix_to_Spherical;
      break;
    case 'Z':
      if (t == 'C') {
        // The cell is optional for this conversion and is handed on even when null, so it is
        // called directly and skips the cell check below.
        Cartesian_to_Zmatrix(w, nullptr, cell);
        converted = true;
      }
      if (t == 'F') with_cell = Fractional_to_Zmatrix;
      if (t == 'S') {
        Spherical_to_ZMatrix(w, nullptr, cell);
        converted = true;
      }
      break;
    default:
      break;
  }
  if (with_cell != nullptr) {
    if (cell == nullptr) {
      lib::Set_Error(Molecules_Error_State, "You need the Cell_Type on this routine");
      return;
    }
    // The null output argument leaves the result in w, which the copying loop reads.
    with_cell(w, *cell, nullptr);
    converted = true;
  } else if (plain != nullptr) {
    plain(w, nullptr);
    converted = true;
  }
  // The flag is looked at only after a conversion; otherwise an error left by an earlier call
  // would empty a list that needed none.
  if (converted && Molecules_Error_State.flag) return;
  atoms::Allocate_Atom_List(n, atoms);
  // The loop runs to n in both places, so both have to hold n atoms.
  if (atoms.N_Atoms != n || static_cast<int>(w.Atom_Coords.size()) < n) {
    atoms = atoms::Atom_Site_List_Type{};
    return;
  }
  for (int i = 1; i <= n; ++i) {
    // atom() counts from 1 and the Atoms vector from 0.
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i - 1)];
    a.Label = atom(w.Atom_Label, i);
    a.Species = atom(w.Atom_Type, i);
    chem_tables::Extract_Chem_Symbol(atom(w.Atom_Type, i).view(), a.Chem_Symbol);
    a.Active = true;
    a.Z = atom(w.Atomic_Number, i);
    a.Mult = 1;
    a.X = atom(w.Atom_Coords, i);
    a.X_Sigma = {};
    a.X_Mult = atom(w.Atom_Coords_Mult, i);
    a.X_Code = atom(w.Atom_Coords_Code, i);
    a.Occ = atom(w.Atom_Occ, i);
    a.Occ_Sigma = 0.0f;
    a.Occ_Mult = atom(w.Atom_Occ_Mult, i);
    a.Occ_Code = atom(w.Atom_Occ_Code, i);
    a.Biso = atom(w.Atom_Biso, i);
    a.Biso_Sigma = 0.0f;
    a.Biso_Mult = atom(w.Atom_Biso_Mult, i);
    a.Biso_Code = atom(w.Atom_Biso_Code, i);
    a.U_Type = "none";
    a.Thermal_Type = "isotr";
  }
}

// Puts the free atoms first and then the atoms of each placed molecule, in fractional coordinates
// of the crystal's cell.
void Convert_Crystal_To_Atoms(const Molecular_Crystal_Record_Type& crystal, atoms::Atom_Site_List_Type& atoms) {
  atoms = atoms::Atom_Site_List_Type{};
  // The stored count is limited to the entries that are really there.
  const int nf = std::min(crystal.N_Free_Atoms, static_cast<int>(crystal.Free_Atoms.size()));
  const int nm = std::min(crystal.N_Molecules, static_cast<int>(crystal.Molecules.size()));
  // Summed in 64 bits, so that a total beyond the largest int is noticed below instead of
  // overflowing.
  long long total = nf;
  for (int m = 0; m < nm; ++m) total += std::max(0, crystal.Molecules[static_cast<std::size_t>(m)].N_Atoms);
  if (total < 1 || total > 0x7fffffff) return;
  atoms::Allocate_Atom_List(static_cast<int>(total), atoms);
  if (atoms.N_Atoms != total) return;
  for (int i = 0; i < nf; ++i) atoms.Atoms[static_cast<std::size_t>(i)] = crystal.Free_Atoms[static_cast<std::size_t>(i)];
  // Next slot to fill: with 2 free atoms, a first molecule of 3 takes slots 2 to 4.
  std::size_t k = static_cast<std::size_t>(nf);
  for (int m = 0; m < nm; ++m) {
    const Molecule_Record_Type& mol = crystal.Molecules[static_cast<std::size_t>(m)];
    if (mol.N_Atoms < 1 || !mol.Placed_In_Crystal) continue;
    atoms::Atom_Site_List_Type part;
    Convert_Molecule_To_Atoms(mol, part, "F", &crystal.Crystal_Cell);
    // Ends at the first failure. The atoms copied so far stay in the list and the flag tells the
    // caller.
    if (Molecules_Error_State.flag) break;
    for (int i = 0; i < part.N_Atoms && k < atoms.Atoms.size(); ++i) atoms.Atoms[k++] = part.Atoms[static_cast<std::size_t>(i)];
  }
}

}  // namespace qv::molecules
