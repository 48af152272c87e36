// Empirical formulas and formula weights of atom lists, molecular crystals
// and molecules: "H12C6O6", the elements in the order of the element table
// (atomic number), each symbol followed by its count, 1 included.
// Uses: the element table and Extract_Chem_Symbol of the chemical tables,
// the edit-format layer.
#pragma once
#include "library/atoms/atom_records.h"
#include "library/molecules/molecule_records.h"
#include "platform/runtime/fixed_text.h"

namespace qv::molecules {

// `formula` is blank-padded (cut when the formula is longer); `weight`, when
// given, is the sum of count times atomic weight (0 when no atom is known).
// Symbols are compared in upper case with the table's; an unknown one is
// left out. With no atom at all the element table is not touched; otherwise
// it is set up and freed again before returning.
// The symbol of an atom: its chemical symbol (atom list, free atoms of a
// crystal); the first two characters of Atom_Type (molecules of a crystal);
// Extract_Chem_Symbol of Atom_Type (a molecule on its own).
void Calc_Formula_Atoms(const atoms::Atom_Site_List_Type& atoms, runtime::Text_Ref formula, float* weight = nullptr);
void Calc_Formula_Crystal(const Molecular_Crystal_Record_Type& crystal, runtime::Text_Ref formula,
                          float* weight = nullptr);
void Calc_Formula_Molecule(const Molecule_Record_Type& molecule, runtime::Text_Ref formula, float* weight = nullptr);

}  // namespace qv::molecules
