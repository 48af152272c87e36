// The atom tables of the editor's model: 830 atom slots shared by all phases,
// the atoms of phase 1 first, then those of phase 2 and so on (phase k owns
// the Nat(k) slots after the sum of Nat over the phases before it); the atom
// the last index.
// Uses: the limits and tables of this folder.
//
// Parameter slots of an atom: 1-3 X, Y, Z, 4 Biso, 5 Occ, 6-12 the magnetic
// (or rigid-body) values, 13-18 the betas, 19 on the form-factor values or
// the Fourier components, whose Mag and Vek are Dep and Dvek of the atom.
#pragma once
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

#define QV_EDITOR_ATOM_TABLES(X)                                                         \
  X(0, Mag, slot_dims::Atom_Last, int, Max_Atoms)                                        \
  X(0, Vek, slot_dims::Atom_Last, int, Max_Atoms)                                        \
  X(0, N_type, slot_dims::Atom_Last, int, Max_Atoms)                                     \
  X(0, Nki, slot_dims::Atom_Last, int, Max_Atoms)                                        \
  X(0, Spc, slot_dims::Atom_Last, int, Max_Atoms)                                        \
  X(0, In_Fin, slot_dims::Atom_Last, int, 2, Max_Atoms) /* In and Fin of the atom line */ \
  X(0, Dep, slot_dims::Atom_Last, int, Max_Operators, Max_Atoms)                         \
  X(0, Dvek, slot_dims::Atom_Last, int, Max_Operators, Max_Atoms)                        \
  X(0, Atom_Param_Value, slot_dims::Atom_Last, float, N_Atom_Slots, Max_Atoms)           \
  X(0, Atom_Param_Code, slot_dims::Atom_Last, float, N_Atom_Slots, Max_Atoms)            \
  X(0, Atom_Param_Number, slot_dims::Atom_Last, int, N_Atom_Slots, Max_Atoms)            \
  X(0, Atom_Label, slot_dims::Atom_Last, Text<6>, Max_Atoms)                             \
  X(0, Typ, slot_dims::Atom_Last, Text<4>, Max_Atoms)                                    \
  X(0, Atom_Comment, slot_dims::Atom_Last, Text<80>, Max_Atoms) /* from its "#" on */

struct Atom_Tables_Type {
  QV_EDITOR_ATOM_TABLES(QV_EDITOR_TABLE_MEMBER)
};
inline Atom_Tables_Type Atom_Tables;

}  // namespace qv::editor_model
