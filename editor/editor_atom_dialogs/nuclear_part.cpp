/*
 * Fills, resizes and reads the grids of the nuclear atoms: one row per atom in the atoms grid, one
 * per beta or form-factor atom in the thermal grid, and three per SASH atom in the SASH grid. The
 * option cell of an atom decides which of these rows it has. The rows of the lower grids are
 * matched to atoms by order alone, so filling and reading walk the atoms the same way with a
 * running row number. Nuclear_State remembers the counts last laid out, and Nuclear_Recount
 * compares against them. A sash grid number of 0 means there is no such grid.
 */
#include "editor/editor_atom_dialogs/nuclear_part.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"

namespace qv::editor_atom_dialogs::detail {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;

constexpr int Option_Column = 13;
constexpr int Species_Column = 14;
constexpr int Sash_Columns = 19;

static float& value(int a, int s) { return em::Atom_Tables.Atom_Param_Value(s, a); }
static float& code(int a, int s) { return em::Atom_Tables.Atom_Param_Code(s, a); }

bool Bvs_Phase(int phase) {
  const int jdi = em::Phase_Tables.Jdi(phase);
  return (jdi == 3 || jdi == 4) && em::Phase_Tables.Bvs_Keyword(phase).trimmed() == "BVS";
}

// The option of a thermal-factor choice and back; 0 is no option.
int Nuclear_Option(int n_t) {
  switch (n_t) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    case -2: return 4;
    default: return 0;
  }
}

// Only options 2 and 3 take a row in the thermal grid; the None of the others still holds the
// atom's place in the list of kinds.
Row_Kind Kind_Of_Option(int option) {
  return option == 2 ? Row_Kind::Betas : option == 3 ? Row_Kind::Form_Factors : Row_Kind::None;
}


// A record counts only if the species is SASH, the kind is 4 and Spc lies within both the records
// in use and the size of the table. With N_Sash 3 an Spc of 5 gives 0, and the atom is then shown
// with a blank record.
int Sash_Record_At_Opening(int a) {
  const auto& at = em::Atom_Tables;
  if (at.Typ(a).trimmed() != "SASH" || at.N_type(a) != 4) return 0;
  const int r = at.Spc(a);
  return r >= 1 && r <= std::min(em::Job_Controls.N_Sash, em::Form_Factor_Entries) ? r : 0;
}

// The thermal-factor rows of the atom rows 1..rows.size(), filled from the
// model for the rows that have a model atom.
void Fill_Thermal_Rows(const Nuclear_State& st, const std::vector<Row_Kind>& kinds, Thermal_Kind layout) {
  const Atom_Part& g = st.g;
  // Counts the thermal rows apart from the atoms: for kinds None, Betas, None, Form_Factors atom 2
  // gets row 1 and atom 4 row 2. Read_Nuclear_Rows counts the same way.
  int r = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == Row_Kind::None) continue;
    const int j = static_cast<int>(i) + 1;
    const int a = st.offset + j;
    ++r;
    gk::grid_set_row_label(g.thermal, r, Atom_Row_Label(j));
    // Past model_nat the index a could fall on an atom of a following phase, so nothing is shown
    // from the model.
    const bool model = j <= st.model_nat;
    if (kinds[i] == Row_Kind::Betas) {
      if (model)
        for (int k = 1; k <= 6; ++k) Show_Param(g.thermal, 2 * k - 1, r, value(a, 12 + k), code(a, 12 + k));
      Mark_Beta_Row(g.thermal, r, layout);
    } else if (model) {
      for (int k = 1; k <= 14; ++k) Show_Param(g.thermal, 2 * k - 1, r, value(a, 18 + k), code(a, 18 + k));
    }
  }
  gk::clear_error();
}

// The three rows of a SASH atom in grid 1355 from its record (a blank one
// for an atom without a record: its index cells are all open).
void Fill_Sash_Rows(const Atom_Part& g, int r0, int j, int record) {
  em::Sash_Entry_Type blank;
  const em::Sash_Entry_Type& rec = record > 0 ? em::Job_Tables.Sash_Table(record) : blank;
  const bool ylmp = rec.Name.trimmed() == "ylmp";
  const int option = ylmp ? 1 : rec.Name.trimmed() == "klj" ? 2 : 0;
  // An atom without a record gets Max_Sash_Terms term columns open, while its count cell shows 0.
  const int n = record > 0 ? std::clamp(rec.N_Terms, 0, em::Max_Sash_Terms) : em::Max_Sash_Terms;
  gk::grid_set_row_label(g.sash, r0 + 1, Atom_Row_Label(j));
  for (int i = 1; i <= 3; ++i) {
    const int row = r0 + i;
    gk::grid_put_option(g.sash, 1, row, option);
    for (int c = 1; c <= 3; ++c) gk::grid_put_real(g.sash, 2 + c, row, rec.Matrix[i - 1][c - 1], "(f8.4)");
    if (i == 1) {
      gk::grid_put_int(g.sash, 6, row, record > 0 ? n : 0);
      gk::grid_put_text(g.sash, 7, row, "l");
    } else {
      gk::grid_set_cell_state(g.sash, 1, row, gk::Field_State::Read_Only);
      gk::grid_set_cell_state(g.sash, 2, row, gk::Field_State::Read_Only);
      gk::grid_set_cell_state(g.sash, 6, row, gk::Field_State::Read_Only);
    }
    // The third row holds indices only for ylmp, whose terms have three; a klj term has two.
    // Without a record the name is not chosen yet, so all three rows stay open.
    const bool indices = i < 3 || ylmp || record == 0;
    if (i == 2) gk::grid_put_text(g.sash, 7, row, ylmp ? "m" : option == 2 ? "j" : "");
    if (i == 3 && ylmp) gk::grid_put_text(g.sash, 7, row, "m");
    if (indices) {
      if (record > 0)
        for (int e = 1; e <= n; ++e) gk::grid_put_int(g.sash, 7 + e, row, rec.Terms[e - 1][i - 1]);
    } else {
      gk::grid_set_cell_state(g.sash, 7, row, gk::Field_State::Read_Only);
      for (int e = 1; e <= n; ++e) gk::grid_set_cell_state(g.sash, 7 + e, row, gk::Field_State::Read_Only);
    }
    // Locks the columns past the last term: 4 terms use columns 8 to 11, so 12 to 19 are closed.
    for (int c = 8 + n; c <= Sash_Columns; ++c) gk::grid_set_cell_state(g.sash, c, row, gk::Field_State::Read_Only);
  }
  gk::clear_error();
}

// Grid 1355 for the given SASH rows (atom row numbers), every column open
// first so that the states of an earlier layout go.
void Lay_Out_Sash(const Nuclear_State& st, const std::vector<int>& rows) {
  const Atom_Part& g = st.g;
  const int n = static_cast<int>(rows.size());
  Enable_Grid(g.sash, n > 0);
  if (n == 0) return;
  gk::grid_set_rows(g.sash, 3 * n);
  gk::grid_clear_cells(g.sash, 1, 1, Sash_Columns, 3 * n);
  for (int c = 1; c <= Sash_Columns; ++c) gk::grid_set_column_state(g.sash, c, gk::Field_State::Enabled);
  for (int s = 0; s < n; ++s) {
    const int j = rows[static_cast<std::size_t>(s)];
    Fill_Sash_Rows(g, 3 * s, j, j <= st.model_nat ? st.record[static_cast<std::size_t>(j - 1)] : 0);
  }
  gk::clear_error();
}

// The whole column is locked first, and in a BVS phase the cells of the rows in use are then
// opened again. The rows must exist by then, so callers set the number of rows before this.
void Make_Species_Cells(const Atom_Part& g, int phase, int rows) {
  gk::grid_set_column_state(g.atoms, Species_Column, gk::Field_State::Read_Only);
  if (Bvs_Phase(phase))
    for (int j = 1; j <= rows; ++j) gk::grid_set_cell_state(g.atoms, Species_Column, j, gk::Field_State::Enabled);
}

// The betas take the place of B, so column 9 shows 0 and its code box is off. On OK that cell is
// read like the others, and the 0 goes to slot 4 of the atom.
void Mark_Anisotropic_B(const Atom_Part& g, int row) {
  gk::grid_put_real(g.atoms, 9, row, 0.0, Value_Format);
  gk::grid_set_cell_state(g.atoms, 9, row, gk::Field_State::Read_Only);
  gk::grid_put_check(g.atoms, 10, row, false);
  gk::grid_set_cell_state(g.atoms, 10, row, gk::Field_State::Read_Only);
}

int Row_Option(const Atom_Part& g, int row) {
  int o = 0;
  gk::grid_get_option(g.atoms, Option_Column, row, o);
  gk::clear_error();
  return o;
}

static bool row_is_sash(const Atom_Part& g, int row) { return Cell_Text(g.atoms, 2, row).find("SASH") == 0; }

// kinds gets an entry for each row, None included, so entry i stands for row i + 1. The thermal
// grid needs a + f rows, and SASH rows are counted within f, not beside it.
Row_Counts Count_Rows(const Atom_Part& g, int n) {
  Row_Counts c;
  for (int j = 1; j <= n; ++j) {
    const int o = Row_Option(g, j);
    c.kinds.push_back(Kind_Of_Option(o));
    if (o == 2) ++c.a;
    if (o == 3) {
      ++c.f;
      if (row_is_sash(g, j)) {
        ++c.s;
        c.sash_rows.push_back(j);
      }
    }
  }
  return c;
}

// Fits the grids to the spinner. Rows are added or removed at the end only: from 3 to 5, rows 4
// and 5 are blanked and labelled; from 5 to 3, two rows are deleted starting at row 4. The counts
// of the last layout in st are not changed, so a later Nuclear_Recount still finds any difference
// and fills the lower grids anew.
void Nuclear_Count_Handler(Nuclear_State& st) {
  const Atom_Part& g = st.g;
  const int n = Spinner_Count(Count_Spinner);
  if (n == 0) {
    for (int grid : {g.thermal, g.sash, g.atoms})
      if (grid != 0) Enable_Grid(grid, false);
    return;
  }
  if (n > st.m) {
    gk::grid_set_rows(g.atoms, n);
    gk::grid_clear_cells(g.atoms, 1, st.m + 1, 12, n);
    for (int j = st.m + 1; j <= n; ++j) gk::grid_set_row_label(g.atoms, j, Atom_Row_Label(j));
  } else if (n < st.m) {
    gk::grid_delete_rows(g.atoms, n + 1, st.m - n);
  }
  Enable_Grid(g.atoms, true);
  Make_Species_Cells(g, st.phase, n);
  st.m = n;
  const Row_Counts c = Count_Rows(g, n);
  Enable_Grid(g.thermal, false);
  if (c.a + c.f >= 1) {
    Enable_Grid(g.thermal, true);
    gk::grid_set_rows(g.thermal, c.a + c.f);
  }
  if (g.sash != 0) {
    Enable_Grid(g.sash, false);
    if (c.s >= 1) {
      Enable_Grid(g.sash, true);
      gk::grid_set_rows(g.sash, 3 * c.s);
    }
  }
  gk::clear_error();
}

void Nuclear_Recount(Nuclear_State& st) {
  const Atom_Part& g = st.g;
  const int n = Spinner_Count(Count_Spinner);
  // Opens the B cells again for an atom that has left the betas, undoing the lock of
  // Mark_Anisotropic_B.
  for (int j = 1; j <= n; ++j) {
    const int o = Row_Option(g, j);
    if (o == 1 || o == 4) {
      gk::grid_set_cell_state(g.atoms, 9, j, gk::Field_State::Enabled);
      gk::grid_set_cell_state(g.atoms, 10, j, gk::Field_State::Enabled);
    } else if (o == 2) {
      Mark_Anisotropic_B(g, j);
    }
  }
  const Row_Counts c = Count_Rows(g, n);
  // The layout follows the kinds of rows, not only their total: an atom
  // turned from betas to form factors needs the columns of its values.
  if (c.a != st.n_aniso || c.f != st.n_form) {
    if (c.a + c.f == 0) {
      Enable_Grid(g.thermal, false);
    } else {
      Enable_Grid(g.thermal, true);
      const Thermal_Kind layout = Thermal_Kind_Of(c.a, c.f);
      gk::grid_set_rows(g.thermal, c.a + c.f);
      Lay_Out_Thermal_Grid(g.thermal, layout, g.recount_headings);
      gk::grid_clear_cells(g.thermal, 1, 1, 28, c.a + c.f);
      Fill_Thermal_Rows(st, c.kinds, layout);
    }
    st.n_aniso = c.a;
    st.n_form = c.f;
  }
  if (g.sash != 0 && c.s != st.n_sash) {
    Lay_Out_Sash(st, c.sash_rows);
    st.n_sash = c.s;
  }
  gk::clear_error();
}

void Refine_Thermal(const Atom_Part& g, std::string_view status) {
  if (!Grid_Enabled(g.thermal)) return;
  int rows = 0;
  gk::grid_rows(g.thermal, rows);
  Restyle_Values(g.thermal, Odd_Columns(g.thermal), rows, status);
}

// The SASH records of the phase's SASH atoms of kind 4 from grid 1355;
// false after the error box.
static void read_sash(const Nuclear_State& st, int nat) {
  const Atom_Part& g = st.g;
  auto& at = em::Atom_Tables;
  // The grid row just before the atom's first one; it moves on by 3 for each SASH atom, as
  // Lay_Out_Sash placed them.
  int r = 0;
  for (int j = 1; j <= nat; ++j) {
    const int a = st.offset + j;
    if (at.Typ(a).trimmed() != "SASH" || at.N_type(a) != 4) continue;
    int rec = j <= st.model_nat ? st.record[static_cast<std::size_t>(j - 1)] : 0;
    if (rec == 0) {
      if (em::Job_Controls.N_Sash >= em::Form_Factor_Entries) {
        messages::Show_Error("Too many SASH atoms: at most " + std::to_string(em::Form_Factor_Entries) +
                             " in the job; the special form factor of atom " + std::string(at.Atom_Label(a).trimmed()) +
                             " is not stored");
        return;
      }
      // Takes the next free record, blanks it and links the atom to it: with 2 records in use this
      // atom gets record 3 and Spc 3.
      rec = ++em::Job_Controls.N_Sash;
      em::Job_Tables.Sash_Table(rec) = em::Sash_Entry_Type{};
      at.Spc(a) = rec;
    }
    auto& R = em::Job_Tables.Sash_Table(rec);
    Clear_Input_Error();
    int option = 0;
    gk::grid_get_option(g.sash, 1, r + 1, option);
    if (option == 1) R.Name = "ylmp";
    else if (option == 2) R.Name = "klj ";
    // Taken from the name just stored, so choosing ylmp makes the third index row be read at once;
    // for another name the third indices keep what the record held.
    const bool ylmp = R.Name.trimmed() == "ylmp";
    int n = R.N_Terms;
    Read_Int(g.sash, 6, r + 1, n);
    // Clamped before use, because n bounds the index into Terms as well as the grid columns.
    n = std::clamp(n, 0, em::Max_Sash_Terms);
    R.N_Terms = n;
    for (int i = 1; i <= 3; ++i) {
      for (int c = 1; c <= 3; ++c) Read_Value(g.sash, 2 + c, r + i, R.Matrix[i - 1][c - 1]);
      if (i < 3 || ylmp)
        for (int e = 1; e <= n; ++e) Read_Int(g.sash, 7 + e, r + i, R.Terms[e - 1][i - 1]);
    }
    r += 3;
    if (Input_Error_Set()) {
      messages::Show_Error("Some cells are undefined (III)");
      return;
    }
  }
}

void Read_Nuclear_Rows(const Nuclear_State& st, int nat) {
  const Atom_Part& g = st.g;
  auto& at = em::Atom_Tables;
  const bool bvs = Bvs_Phase(st.phase);
  int r = 0;
  for (int j = 1; j <= nat; ++j) {
    const int a = st.offset + j;
    Clear_Input_Error();
    at.Atom_Label(a) = Cell_Text(g.atoms, 1, j);
    at.Typ(a) = Cell_Text(g.atoms, 2, j);
    for (int k = 1; k <= 5; ++k) Read_Param(g.atoms, 2 * k + 1, j, value(a, k), code(a, k));
    const int option = Row_Option(g, j);
    const bool sash = at.Typ(a).trimmed() == "SASH" && option == 3;
    // For a SASH atom Spc holds its record number, which the species cell must not overwrite.
    if (bvs && !sash) Read_Int(g.atoms, Species_Column, j, at.Spc(a));
    if (option == 1) at.N_type(a) = 0;
    else if (option == 4) at.N_type(a) = -2;
    else if (option == 2) {
      at.N_type(a) = 2;
      ++r;
      for (int k = 1; k <= 6; ++k) Read_Param(g.thermal, 2 * k - 1, r, value(a, 12 + k), code(a, 12 + k));
    } else if (option == 3) {
      at.N_type(a) = 4;
      ++r;
      for (int k = 1; k <= 14; ++k) Read_Param(g.thermal, 2 * k - 1, r, value(a, 18 + k), code(a, 18 + k));
    }
    // A cell without an option keeps the atom's kind.
    if (Input_Error_Set()) {
      messages::Show_Error("Some cells are undefined (II)");
      break;
    }
  }
  gk::clear_error();
  // Runs last, since it relies on the species, kinds and record links in the model, and runs even
  // when the loop above stopped early.
  if (g.sash != 0) read_sash(st, nat);
  gk::clear_error();
}


// Fills the grids at the opening from the model alone and returns the counts that the caller keeps
// for Nuclear_Recount. A phase without atoms leaves the grids disabled and the counts 0.
void Put_Nuclear_Part(const Atom_Part& g, int phase, int offset, int& n_aniso, int& n_formfactor, int& n_sash) {
  const auto& at = em::Atom_Tables;
  n_aniso = n_formfactor = n_sash = 0;
  if (g.sash != 0) Enable_Grid(g.sash, false);
  Enable_Grid(g.thermal, false);
  const int nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  gk::field_put_int(Count_Spinner, nat);
  if (nat == 0) {
    Enable_Grid(g.atoms, false);
    return;
  }
  gk::grid_set_rows(g.atoms, nat);
  Make_Species_Cells(g, phase, nat);
  std::vector<Row_Kind> kinds;
  std::vector<int> sash_rows;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    gk::grid_set_row_label(g.atoms, j, Atom_Row_Label(j));
    gk::grid_put_text(g.atoms, 1, j, at.Atom_Label(a).trimmed());
    gk::grid_put_text(g.atoms, 2, j, at.Typ(a).trimmed());
    for (int k = 1; k <= 5; ++k) Show_Param(g.atoms, 2 * k + 1, j, at.Atom_Param_Value(k, a), at.Atom_Param_Code(k, a));
    const int nt = at.N_type(a);
    const int option = Nuclear_Option(nt);
    if (option != 0) gk::grid_put_option(g.atoms, Option_Column, j, option);
    kinds.push_back(Kind_Of_Option(option));
    if (nt == 2) {
      ++n_aniso;
      Mark_Anisotropic_B(g, j);
    } else if (nt == 4) {
      ++n_formfactor;
      if (g.sash != 0 && at.Typ(a).trimmed() == "SASH") {
        ++n_sash;
        sash_rows.push_back(j);
      }
    }
    if (Bvs_Phase(phase)) gk::grid_put_int(g.atoms, Species_Column, j, at.Spc(a));
  }
  if (n_aniso + n_formfactor > 0) {
    Enable_Grid(g.thermal, true);
    gk::grid_set_rows(g.thermal, n_aniso + n_formfactor);
    const Thermal_Kind layout = Thermal_Kind_Of(n_aniso, n_formfactor);
    Lay_Out_Thermal_Grid(g.thermal, layout, Thermal_Headings::Nuclear_Opening);
    Nuclear_State st;
    st.g = g;
    st.offset = offset;
    st.model_nat = nat;
    Fill_Thermal_Rows(st, kinds, layout);
  }
  if (g.sash != 0 && n_sash > 0) {
    Enable_Grid(g.sash, true);
    gk::grid_set_rows(g.sash, 3 * n_sash);
    for (int s = 0; s < n_sash; ++s) {
      const int j = sash_rows[static_cast<std::size_t>(s)];
      Fill_Sash_Rows(g, 3 * s, j, Sash_Record_At_Opening(offset + j));
    }
  }
  gk::clear_error();
}

}  // namespace qv::editor_atom_dialogs::detail
