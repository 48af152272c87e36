// The atoms part that the nuclear dialog (grids 1353, 1354, 1355) and the
// symmetry-mode dialog (grids 1028 and 1064, no SASH grid) share: the atoms
// grid of 14 columns with its thermal-factor choice (options "Isotropic",
// "Anisotropic", "SpecFormFactor", "BIso -> BAniso" for N_t 0, 2, 4, -2),
// the thermal-factor grid rebuilt from the model when the kinds change,
// the SASH rows of the nuclear dialog, and the reading back on OK.
// Uses: the shared grid rules and the thermal-factor grid of this folder,
// the refinement-code cells, the editor's model.
#pragma once
#include <string_view>
#include <vector>

#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_atom_dialogs/thermal_grid.h"

namespace qv::editor_atom_dialogs::detail {

struct Atom_Part {
  int atoms = 0, thermal = 0, sash = 0;  // sash 0: none
  Thermal_Headings recount_headings = Thermal_Headings::Nuclear_Recount;
};

// What an atom row shows in the thermal-factor grid.
enum class Row_Kind { None, Betas, Form_Factors };

struct Nuclear_State {
  Atom_Part g;
  int phase = 0;
  int offset = 0;
  int model_nat = 0;  // Nat when the dialog opened: rows beyond it have no model atom
  int m = 0;          // the last accepted number of atoms
  int n_aniso = 0, n_form = 0, n_sash = 0;  // the last known counts
  std::vector<int> record;  // per row: the SASH record the atom had at opening, 0 none
};

// The rows of the atoms grid by their options.
struct Row_Counts {
  int a = 0, f = 0, s = 0;
  std::vector<Row_Kind> kinds;
  std::vector<int> sash_rows;
};

bool Bvs_Phase(int phase);
// The option of N_t (0 none) and the thermal row of an option.
int Nuclear_Option(int n_t);
Row_Kind Kind_Of_Option(int option);
int Row_Option(const Atom_Part& g, int row);
Row_Counts Count_Rows(const Atom_Part& g, int n);
// The record of a SASH atom of kind 4 in the model, 0 when it has none.
int Sash_Record_At_Opening(int a);

void Make_Species_Cells(const Atom_Part& g, int phase, int rows);
void Mark_Anisotropic_B(const Atom_Part& g, int row);
void Fill_Thermal_Rows(const Nuclear_State& st, const std::vector<Row_Kind>& kinds, Thermal_Kind layout);
void Fill_Sash_Rows(const Atom_Part& g, int r0, int j, int record);

// Fills the atoms part from the phase's atoms (the first of them atom
// offset + 1 of the job) and gives the numbers of anisotropic,
// form-factor and SASH atoms shown (SASH atoms only with a SASH grid).
void Put_Nuclear_Part(const Atom_Part& g, int phase, int offset, int& n_aniso, int& n_formfactor, int& n_sash);

// The handlers of the spinner 1356 and of a change in the atoms grid.
void Nuclear_Count_Handler(Nuclear_State& st);
void Nuclear_Recount(Nuclear_State& st);
// Every value of the thermal-factor grid restyled while it is enabled.
void Refine_Thermal(const Atom_Part& g, std::string_view status);
// OK: rows 1..nat of the atoms and thermal grids ("Some cells are
// undefined (II)" ends them) and, with a SASH grid, the SASH records
// ("... (III)").
void Read_Nuclear_Rows(const Nuclear_State& st, int nat);

}  // namespace qv::editor_atom_dialogs::detail
