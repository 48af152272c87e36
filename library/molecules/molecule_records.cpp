/*
 * Puts molecule and crystal records into their starting states and checks that a molecule's arrays
 * agree in length. Each reset swaps the caller's record with a newly built one, so nothing of the
 * old contents survives, and then sizes it if a count was given. The crystal reset empties its
 * molecules through the molecule reset before it replaces itself. The error state is touched only
 * by its own reset, so sizing a record leaves an earlier failure standing.
 */
#include "library/molecules/molecule_records.h"

namespace qv::molecules {

void Reset_Molecules_Error() { lib::Clear_Error(Molecules_Error_State); }

void Reset_Molecule(Molecule_Record_Type& molecule, int n) {
  // A fresh record releases every array (swap, not clear, gives the memory
  // back) and carries blank texts and zeros in its header.
  Molecule_Record_Type fresh;
  // The old arrays now belong to fresh and are freed when the function returns, so with n above 0
  // old and new storage exist together for a moment.
  std::swap(molecule, fresh);
  if (n <= 0) return;
  const auto size = static_cast<std::size_t>(n);
  molecule.N_Atoms = n;
  molecule.Atom_Label.assign(size, {});
  molecule.Atom_Type.assign(size, {});
  molecule.Atomic_Number.assign(size, 0);
  molecule.Atom_Aux_Pair.assign(size, {});
  molecule.Atom_Coords.assign(size, {});
  molecule.Atom_Coords_Mult.assign(size, {});
  molecule.Atom_Coords_Code.assign(size, {});
  molecule.Atom_Biso.assign(size, 0.0f);
  molecule.Atom_Biso_Mult.assign(size, 0.0f);
  molecule.Atom_Biso_Code.assign(size, 0);
  molecule.Atom_Occ.assign(size, 0.0f);
  molecule.Atom_Occ_Mult.assign(size, 0.0f);
  molecule.Atom_Occ_Code.assign(size, 0);
  molecule.Atom_Aux_Count.assign(size, 0);
  molecule.Atom_Aux_List_1.assign(size, {});
  molecule.Atom_Aux_List_2.assign(size, {});
  molecule.Atom_Connectivity.assign(size, {});
}

void Reset_Molecular_Crystal(Molecular_Crystal_Record_Type& crystal, int nf, int nm) {
  // Each molecule's arrays go before the molecule array, as the record's
  // owner releases them.
  for (Molecule_Record_Type& m : crystal.Molecules) Reset_Molecule(m);
  // Crystal_Cell and Space_Group are replaced along with the arrays, so a caller has to fill them
  // in after this call, not before.
  Molecular_Crystal_Record_Type fresh;
  std::swap(crystal, fresh);
  if (nm > 0) {
    crystal.N_Molecules = nm;
    crystal.Molecules.resize(static_cast<std::size_t>(nm));
    for (Molecule_Record_Type& m : crystal.Molecules) Reset_Molecule(m);
  }
  if (nf > 0) {
    crystal.N_Free_Atoms = nf;
    crystal.Free_Atoms.resize(static_cast<std::size_t>(nf));
    for (atoms::Atom_Site_Type& a : crystal.Free_Atoms) atoms::Init_Atom_Record(a);
  }
}

bool Arrays_Consistent(const Molecule_Record_Type& m) {
  const std::size_t sizes[] = {m.Atom_Label.size(),      m.Atom_Type.size(),       m.Atomic_Number.size(),
                               m.Atom_Aux_Pair.size(),   m.Atom_Coords.size(),     m.Atom_Coords_Mult.size(),
                               m.Atom_Coords_Code.size(), m.Atom_Biso.size(),      m.Atom_Biso_Mult.size(),
                               m.Atom_Biso_Code.size(),  m.Atom_Occ.size(),        m.Atom_Occ_Mult.size(),
                               m.Atom_Occ_Code.size(),   m.Atom_Aux_Count.size(),  m.Atom_Aux_List_1.size(),
                               m.Atom_Aux_List_2.size(), m.Atom_Connectivity.size()};
  const std::size_t first = sizes[0];
  for (std::size_t s : sizes)
    if (s != first) return false;
  // All-empty arrays pass whatever N_Atoms says. Otherwise N_Atoms must be positive before the
  // cast, since -1 would turn into a huge unsigned size.
  return first == 0 || (m.N_Atoms > 0 && first == static_cast<std::size_t>(m.N_Atoms));
}

}  // namespace qv::molecules
