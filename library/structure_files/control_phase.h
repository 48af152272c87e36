// A crystal structure read from a file as the phase of a starting control
// file, the one form the structure converter and the editor's CIF import
// both write: the cell, a space-group symbol that rebuilds the structure's
// group, and one line per atom (label, species, position, occupancy as the
// reader scaled it, Biso or the six betas).
// Uses: Set_SpaceGroup and the operator records, the atom lists.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::structure_files {

struct Control_Atom {
  std::string Label;  // by the label mode, at most 6 characters
  std::string Typ;    // the chemical symbol ("Fe", "O")
  std::array<float, 3> X{};
  float Occ = 0.0f;
  float Biso = 0.0f;  // 0 for an anisotropic atom
  int N_t = 0;        // 2 with the betas, 0 with Biso
  std::array<float, 6> Beta{};  // beta11, beta22, beta33, beta12, beta13, beta23
  bool Biso_Taken = false;      // the structure gave a Biso below 0.005: 1.0 is taken
};

struct Control_Phase {
  std::array<float, 6> Cell{};  // a, b, c, alpha, beta, gamma
  std::string Symbol;           // at most 20 characters
  bool Hall = false;            // Symbol is a Hall symbol (the "HALL" line of the file)
  std::vector<Control_Atom> Atoms;
  int N_Anisotropic = 0, N_Isotropic = 0;
};

// The phase of `cell`, `group` and `atoms` as Read_Structure_File gives
// them. Labels by `label_mode` (its first character, any case): "N" their
// first 6 characters, "F" with the first occurrence of each digit 1 to 9
// removed, then 6; any other mode leaves them blank. The symbol is the
// first of the group's Hermann-Mauguin symbol, `extra` (texts a file gave:
// a Hermann-Mauguin or Hall symbol, in that order) and the group's Hall
// symbol whose group has the very operators of `group` (modulo lattice
// translations): a symbol that names another setting would move the atoms.
// A Hall symbol is taken as one only when it fits the 15 columns the
// control file holds after "HALL " ("-P 2ybc (0 0 3)"); a longer one
// ("-P 2ybc (x,y,z-1/4)") only as a plain symbol of 20.
// False, with `why`, when none does.
bool Make_Control_Phase(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                        const atoms::Atom_Site_List_Type& atoms, std::string_view label_mode, Control_Phase& phase,
                        std::string& why, const std::vector<std::string>& extra = {});

// Whether two operators are one modulo whole cell translations.
bool Same_Operator(const symmetry::Symmetry_Operator_Type& a, const symmetry::Symmetry_Operator_Type& b);

// Whether two groups hold the same operators modulo lattice translations.
bool Same_Operators(const symmetry::SpaceGroup_Type& a, const symmetry::SpaceGroup_Type& b);

// The label in mode "F": the first occurrence of each of "1" to "9"
// removed, the first 6 characters kept, trailing blanks dropped.
std::string Label_Without_Digits(std::string_view label);

}  // namespace qv::structure_files
