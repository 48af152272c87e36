// One structure file taken as one phase of the editor's control-file model.
// Uses: the structure-file readers, the atom lists, the text module's case
// conversion, the editor's model.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/structure/cell.h"
#include "library/structure_files/cif_radiation.h"
#include "library/structure_files/control_phase.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_to_control {

// The converter's own error state: set when a phase cannot be read.
struct Import_Error_Type {
  bool Flag = false;
  runtime::Fixed_Text<180> Message;
};
inline Import_Error_Type Import_Error_State;

// The cell of the last structure read; one record for the whole run.
inline cell::Cell_Type Import_Cell;

// What an import read, for the converter's report.
struct Phase_Report {
  std::string Symbol;                 // as the control file names the group
  int N_Anisotropic = 0, N_Isotropic = 0;
  std::vector<std::string> Notes;     // per atom: what was taken for it
  std::vector<std::string> Unused;    // the items of a CIF left out (CIF_Unused_Items)
  // A CIF's departures from the syntax that were read all the same
  // (cif::Check_CIF, "line 8, column 32: ..."); a fatal one fails the import.
  std::vector<std::string> Syntax;
  std::optional<structure_files::CIF_Radiation> Radiation;  // a CIF's
  // What was taken for what a CIF leaves unknown (structure_files::
  // CIF_Structure_Notes: "Line 5: _cell_angle_alpha is '?' (unknown): 90
  // degrees taken").
  std::vector<std::string> Taken;
};

// Reads `file` by its extension (the three characters after the last ".",
// in any case: "cfl", "cif", "pcr"; "ins" and "res" as SHELX files) and
// fills phase `i` (1 to 16) of the model from it (structure_files::
// Make_Control_Phase): its name (the file name), Nat, cell, a symbol that
// rebuilds the structure's group (Spg_Kind 1 when it is a Hall symbol),
// and its atoms at model atoms h + 1 to h + Nat, h the sum of Nat of phases
// 1 to i - 1. Labels by `label_mode`: "N" kept (their first 6 characters),
// "F" with the first occurrence of each digit 1 to 9 removed, any other
// mode leaves the model's labels as they are. Anisotropic atoms get N_t 2
// with their six betas (Biso 0), the others N_t 0 with their Biso (1.0 for
// one below 0.005). A CIF's radiation is read too (Read_CIF_Radiation).
// On failure Import_Error_State holds why and the model is untouched: no
// extension of the five ("Impossible to detect the type of atoms data"), a
// file that is not there ("The file <name> does not exist"),
// the reader's message, a wavelength refused, a group no symbol names, a
// phase number outside 1 to 16, or atoms that would take the model past its
// 830. `report`, when given, receives what was read.
void Import_Phase_Structure(int i, std::string_view file, std::string_view label_mode,
                            Phase_Report* report = nullptr);

// The label of the model for an atom label in mode "F": the first
// occurrence of each of "1" to "9" removed, the first 6 characters kept.
using structure_files::Label_Without_Digits;

}  // namespace qv::structure_to_control
