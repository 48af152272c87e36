#include "editor/editor_atom_dialogs/nuclear_atoms.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_atom_dialogs/thermal_grid.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"

namespace qv::editor_atom_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {

constexpr int Dialog = 174;
constexpr int Atoms = 1353;
constexpr int Thermal = 1354;
constexpr int Sash = 1355;
constexpr int Option_Column = 13;
constexpr int Species_Column = 14;
constexpr int Sash_Columns = 19;

float& value(int a, int s) { return em::Atom_Tables.Atom_Param_Value(s, a); }
float& code(int a, int s) { return em::Atom_Tables.Atom_Param_Code(s, a); }

bool bvs_phase(int phase) {
  const int jdi = em::Phase_Tables.Jdi(phase);
  return (jdi == 3 || jdi == 4) && em::Phase_Tables.Bvs_Keyword(phase).trimmed() == "BVS";
}

// The option of a thermal-factor choice and back; 0 is no option.
int option_of(int n_t) {
  switch (n_t) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    case -2: return 4;
    default: return 0;
  }
}

// What one atom row shows in the two lower grids.
enum class Row_Kind { None, Betas, Form_Factors };
Row_Kind kind_of_option(int option) {
  return option == 2 ? Row_Kind::Betas : option == 3 ? Row_Kind::Form_Factors : Row_Kind::None;
}

struct Dialog_State {
  int phase = 0;
  int offset = 0;
  int model_nat = 0;               // Nat when the dialog opened: rows beyond it have no model atom
  int m = 0;                       // the last accepted number of atoms
  int n_aniso = 0, n_form = 0, n_sash = 0;  // the last known counts
  std::vector<int> record;         // per row: the SASH record the atom had at opening, 0 none
};

int record_at_opening(int a) {
  const auto& at = em::Atom_Tables;
  if (at.Typ(a).trimmed() != "SASH" || at.N_type(a) != 4) return 0;
  const int r = at.Spc(a);
  return r >= 1 && r <= std::min(em::Job_Controls.N_Sash, em::Form_Factor_Entries) ? r : 0;
}

// The thermal-factor rows of the atom rows 1..rows.size(), filled from the
// model for the rows that have a model atom.
void fill_thermal_rows(const Dialog_State& st, const std::vector<Row_Kind>& kinds, Thermal_Kind layout) {
  int r = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == Row_Kind::None) continue;
    const int j = static_cast<int>(i) + 1;
    const int a = st.offset + j;
    ++r;
    gk::grid_set_row_label(Thermal, r, Atom_Row_Label(j));
    const bool model = j <= st.model_nat;
    if (kinds[i] == Row_Kind::Betas) {
      if (model)
        for (int k = 1; k <= 6; ++k) Show_Param(Thermal, 2 * k - 1, r, value(a, 12 + k), code(a, 12 + k));
      Mark_Beta_Row(Thermal, r, layout);
    } else if (model) {
      for (int k = 1; k <= 14; ++k) Show_Param(Thermal, 2 * k - 1, r, value(a, 18 + k), code(a, 18 + k));
    }
  }
  gk::clear_error();
}

// The three rows of a SASH atom in grid 1355 from its record (a blank one
// for an atom without a record: its index cells are all open).
void fill_sash_rows(int r0, int j, int record) {
  em::Sash_Entry_Type blank;
  const em::Sash_Entry_Type& rec = record > 0 ? em::Job_Tables.Sash_Table(record) : blank;
  const bool ylmp = rec.Name.trimmed() == "ylmp";
  const int option = ylmp ? 1 : rec.Name.trimmed() == "klj" ? 2 : 0;
  const int n = record > 0 ? std::clamp(rec.N_Terms, 0, em::Max_Sash_Terms) : em::Max_Sash_Terms;
  gk::grid_set_row_label(Sash, r0 + 1, Atom_Row_Label(j));
  for (int i = 1; i <= 3; ++i) {
    const int row = r0 + i;
    gk::grid_put_option(Sash, 1, row, option);
    for (int c = 1; c <= 3; ++c) gk::grid_put_real(Sash, 2 + c, row, rec.Matrix[i - 1][c - 1], "(f8.4)");
    if (i == 1) {
      gk::grid_put_int(Sash, 6, row, record > 0 ? n : 0);
      gk::grid_put_text(Sash, 7, row, "l");
    } else {
      gk::grid_set_cell_state(Sash, 1, row, gk::Field_State::Read_Only);
      gk::grid_set_cell_state(Sash, 2, row, gk::Field_State::Read_Only);
      gk::grid_set_cell_state(Sash, 6, row, gk::Field_State::Read_Only);
    }
    const bool indices = i < 3 || ylmp || record == 0;
    if (i == 2) gk::grid_put_text(Sash, 7, row, ylmp ? "m" : option == 2 ? "j" : "");
    if (i == 3 && ylmp) gk::grid_put_text(Sash, 7, row, "m");
    if (indices) {
      if (record > 0)
        for (int e = 1; e <= n; ++e) gk::grid_put_int(Sash, 7 + e, row, rec.Terms[e - 1][i - 1]);
    } else {
      gk::grid_set_cell_state(Sash, 7, row, gk::Field_State::Read_Only);
      for (int e = 1; e <= n; ++e) gk::grid_set_cell_state(Sash, 7 + e, row, gk::Field_State::Read_Only);
    }
    for (int c = 8 + n; c <= Sash_Columns; ++c) gk::grid_set_cell_state(Sash, c, row, gk::Field_State::Read_Only);
  }
  gk::clear_error();
}

// Grid 1355 for the given SASH rows (atom row numbers), every column open
// first so that the states of an earlier layout go.
void lay_out_sash(const Dialog_State& st, const std::vector<int>& rows) {
  const int n = static_cast<int>(rows.size());
  Enable_Grid(Sash, n > 0);
  if (n == 0) return;
  gk::grid_set_rows(Sash, 3 * n);
  gk::grid_clear_cells(Sash, 1, 1, Sash_Columns, 3 * n);
  for (int c = 1; c <= Sash_Columns; ++c) gk::grid_set_column_state(Sash, c, gk::Field_State::Enabled);
  for (int s = 0; s < n; ++s) {
    const int j = rows[static_cast<std::size_t>(s)];
    fill_sash_rows(3 * s, j, j <= st.model_nat ? st.record[static_cast<std::size_t>(j - 1)] : 0);
  }
  gk::clear_error();
}

void make_species_cells(int phase, int rows) {
  gk::grid_set_column_state(Atoms, Species_Column, gk::Field_State::Read_Only);
  if (bvs_phase(phase))
    for (int j = 1; j <= rows; ++j) gk::grid_set_cell_state(Atoms, Species_Column, j, gk::Field_State::Enabled);
}

void mark_anisotropic_b(int row) {
  gk::grid_put_real(Atoms, 9, row, 0.0, Value_Format);
  gk::grid_set_cell_state(Atoms, 9, row, gk::Field_State::Read_Only);
  gk::grid_put_check(Atoms, 10, row, false);
  gk::grid_set_cell_state(Atoms, 10, row, gk::Field_State::Read_Only);
}

int row_option(int row) {
  int o = 0;
  gk::grid_get_option(Atoms, Option_Column, row, o);
  gk::clear_error();
  return o;
}

bool row_is_sash(int row) { return Cell_Text(Atoms, 2, row).find("SASH") == 0; }

// The rows of the atoms grid by their options.
struct Row_Counts {
  int a = 0, f = 0, s = 0;
  std::vector<Row_Kind> kinds;
  std::vector<int> sash_rows;
};
Row_Counts count_rows(int n) {
  Row_Counts c;
  for (int j = 1; j <= n; ++j) {
    const int o = row_option(j);
    c.kinds.push_back(kind_of_option(o));
    if (o == 2) ++c.a;
    if (o == 3) {
      ++c.f;
      if (row_is_sash(j)) {
        ++c.s;
        c.sash_rows.push_back(j);
      }
    }
  }
  return c;
}

void count_handler(Dialog_State& st) {
  const int n = Spinner_Count(Count_Spinner);
  if (n == 0) {
    for (int g : {Thermal, Sash, Atoms}) Enable_Grid(g, false);
    return;
  }
  if (n > st.m) {
    gk::grid_set_rows(Atoms, n);
    gk::grid_clear_cells(Atoms, 1, st.m + 1, 12, n);
    for (int j = st.m + 1; j <= n; ++j) gk::grid_set_row_label(Atoms, j, Atom_Row_Label(j));
  } else if (n < st.m) {
    gk::grid_delete_rows(Atoms, n + 1, st.m - n);
  }
  Enable_Grid(Atoms, true);
  make_species_cells(st.phase, n);
  st.m = n;
  const Row_Counts c = count_rows(n);
  Enable_Grid(Thermal, false);
  if (c.a + c.f >= 1) {
    Enable_Grid(Thermal, true);
    gk::grid_set_rows(Thermal, c.a + c.f);
  }
  Enable_Grid(Sash, false);
  if (c.s >= 1) {
    Enable_Grid(Sash, true);
    gk::grid_set_rows(Sash, 3 * c.s);
  }
  gk::clear_error();
}

void recount(Dialog_State& st) {
  const int n = Spinner_Count(Count_Spinner);
  for (int j = 1; j <= n; ++j) {
    const int o = row_option(j);
    if (o == 1 || o == 4) {
      gk::grid_set_cell_state(Atoms, 9, j, gk::Field_State::Enabled);
      gk::grid_set_cell_state(Atoms, 10, j, gk::Field_State::Enabled);
    } else if (o == 2) {
      mark_anisotropic_b(j);
    }
  }
  const Row_Counts c = count_rows(n);
  // The layout follows the kinds of rows, not only their total: an atom
  // turned from betas to form factors needs the columns of its values.
  if (c.a != st.n_aniso || c.f != st.n_form) {
    if (c.a + c.f == 0) {
      Enable_Grid(Thermal, false);
    } else {
      Enable_Grid(Thermal, true);
      const Thermal_Kind layout = Thermal_Kind_Of(c.a, c.f);
      gk::grid_set_rows(Thermal, c.a + c.f);
      Lay_Out_Thermal_Grid(Thermal, layout, Thermal_Headings::Nuclear_Recount);
      gk::grid_clear_cells(Thermal, 1, 1, 28, c.a + c.f);
      fill_thermal_rows(st, c.kinds, layout);
    }
    st.n_aniso = c.a;
    st.n_form = c.f;
  }
  if (c.s != st.n_sash) {
    lay_out_sash(st, c.sash_rows);
    st.n_sash = c.s;
  }
  gk::clear_error();
}

void refine_b_aniso(std::string_view status) {
  if (!Grid_Enabled(Thermal)) return;
  int rows = 0;
  gk::grid_rows(Thermal, rows);
  Restyle_Values(Thermal, Odd_Columns(Thermal), rows, status);
}

// The SASH records of the phase's SASH atoms of kind 4 from grid 1355;
// false after the error box.
void read_sash(const Dialog_State& st, int nat) {
  auto& at = em::Atom_Tables;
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
      rec = ++em::Job_Controls.N_Sash;
      em::Job_Tables.Sash_Table(rec) = em::Sash_Entry_Type{};
      at.Spc(a) = rec;
    }
    auto& R = em::Job_Tables.Sash_Table(rec);
    Clear_Input_Error();
    int option = 0;
    gk::grid_get_option(Sash, 1, r + 1, option);
    if (option == 1) R.Name = "ylmp";
    else if (option == 2) R.Name = "klj ";
    const bool ylmp = R.Name.trimmed() == "ylmp";
    int n = R.N_Terms;
    Read_Int(Sash, 6, r + 1, n);
    n = std::clamp(n, 0, em::Max_Sash_Terms);
    R.N_Terms = n;
    for (int i = 1; i <= 3; ++i) {
      for (int c = 1; c <= 3; ++c) Read_Value(Sash, 2 + c, r + i, R.Matrix[i - 1][c - 1]);
      if (i < 3 || ylmp)
        for (int e = 1; e <= n; ++e) Read_Int(Sash, 7 + e, r + i, R.Terms[e - 1][i - 1]);
    }
    r += 3;
    if (Input_Error_Set()) {
      messages::Show_Error("Some cells are undefined (III)");
      return;
    }
  }
}

void read_back(const Dialog_State& st, int nat) {
  auto& at = em::Atom_Tables;
  const bool bvs = bvs_phase(st.phase);
  int r = 0;
  for (int j = 1; j <= nat; ++j) {
    const int a = st.offset + j;
    Clear_Input_Error();
    at.Atom_Label(a) = Cell_Text(Atoms, 1, j);
    at.Typ(a) = Cell_Text(Atoms, 2, j);
    for (int k = 1; k <= 5; ++k) Read_Param(Atoms, 2 * k + 1, j, value(a, k), code(a, k));
    const int option = row_option(j);
    const bool sash = at.Typ(a).trimmed() == "SASH" && option == 3;
    if (bvs && !sash) Read_Int(Atoms, Species_Column, j, at.Spc(a));
    if (option == 1) at.N_type(a) = 0;
    else if (option == 4) at.N_type(a) = -2;
    else if (option == 2) {
      at.N_type(a) = 2;
      ++r;
      for (int k = 1; k <= 6; ++k) Read_Param(Thermal, 2 * k - 1, r, value(a, 12 + k), code(a, 12 + k));
    } else if (option == 3) {
      at.N_type(a) = 4;
      ++r;
      for (int k = 1; k <= 14; ++k) Read_Param(Thermal, 2 * k - 1, r, value(a, 18 + k), code(a, 18 + k));
    }
    // A cell without an option keeps the atom's kind.
    if (Input_Error_Set()) {
      messages::Show_Error("Some cells are undefined (II)");
      break;
    }
  }
  gk::clear_error();
  read_sash(st, nat);
  gk::clear_error();
}

}  // namespace

void Put_Nuclear_Atom_Grids(int phase, int offset, int& n_aniso, int& n_formfactor, int& n_sash) {
  const auto& at = em::Atom_Tables;
  n_aniso = n_formfactor = n_sash = 0;
  Enable_Grid(Sash, false);
  Enable_Grid(Thermal, false);
  const int nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  gk::field_put_int(Count_Spinner, nat);
  if (nat == 0) {
    Enable_Grid(Atoms, false);
    return;
  }
  gk::grid_set_rows(Atoms, nat);
  make_species_cells(phase, nat);
  std::vector<Row_Kind> kinds;
  std::vector<int> sash_rows;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    gk::grid_set_row_label(Atoms, j, Atom_Row_Label(j));
    gk::grid_put_text(Atoms, 1, j, at.Atom_Label(a).trimmed());
    gk::grid_put_text(Atoms, 2, j, at.Typ(a).trimmed());
    for (int k = 1; k <= 5; ++k) Show_Param(Atoms, 2 * k + 1, j, at.Atom_Param_Value(k, a), at.Atom_Param_Code(k, a));
    const int nt = at.N_type(a);
    const int option = option_of(nt);
    if (option != 0) gk::grid_put_option(Atoms, Option_Column, j, option);
    kinds.push_back(kind_of_option(option));
    if (nt == 2) {
      ++n_aniso;
      mark_anisotropic_b(j);
    } else if (nt == 4) {
      ++n_formfactor;
      if (at.Typ(a).trimmed() == "SASH") {
        ++n_sash;
        sash_rows.push_back(j);
      }
    }
    if (bvs_phase(phase)) gk::grid_put_int(Atoms, Species_Column, j, at.Spc(a));
  }
  if (n_aniso + n_formfactor > 0) {
    Enable_Grid(Thermal, true);
    gk::grid_set_rows(Thermal, n_aniso + n_formfactor);
    const Thermal_Kind layout = Thermal_Kind_Of(n_aniso, n_formfactor);
    Lay_Out_Thermal_Grid(Thermal, layout, Thermal_Headings::Nuclear_Opening);
    Dialog_State st;
    st.offset = offset;
    st.model_nat = nat;
    fill_thermal_rows(st, kinds, layout);
  }
  if (n_sash > 0) {
    Enable_Grid(Sash, true);
    gk::grid_set_rows(Sash, 3 * n_sash);
    for (int s = 0; s < n_sash; ++s) {
      const int j = sash_rows[static_cast<std::size_t>(s)];
      fill_sash_rows(3 * s, j, record_at_opening(offset + j));
    }
  }
  gk::clear_error();
}

void Edit_Atoms_Nuclear(int phase) {
  if (phase < 1 || phase > em::Max_Phases) return;
  Dialog_State st;
  st.phase = phase;
  st.offset = Phase_Offset(phase);
  gk::dialog_load(Dialog);
  Set_Up_Count_Spinner(Count_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information: ", phase));
  Put_Nuclear_Atom_Grids(phase, st.offset, st.n_aniso, st.n_form, st.n_sash);
  st.model_nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  st.m = st.model_nat;
  for (int j = 1; j <= st.model_nat; ++j) st.record.push_back(record_at_opening(st.offset + j));
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    // A close request (of the dialog, or of the program when nothing more
    // will come) is a Cancel.
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == m.value2 && m.value1 != Sash) cc::Update_Grid_Code_Cell(2, Value_Format);
      if (m.value2 == Count_Spinner) count_handler(st);
      else if (m.value2 == Atoms) recount(st);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int n = Spinner_Count(Count_Spinner);
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphaatm1.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == 1269) {
      Restyle_Values(Atoms, {3, 5, 7}, n, "refin");
    } else if (m.value1 == 1509) {
      for (int j = 1; j <= n; ++j) {
        const int o = row_option(j);
        if (o == 1 || o == 4) Restyle_Cell(Atoms, 9, j, "refin");
      }
    } else if (m.value1 == 1510) {
      refine_b_aniso("refin");
    } else if (m.value1 == 1343) {
      Restyle_Values(Atoms, {3, 5, 7, 9, 11}, n, "fixed");
      refine_b_aniso("fixed");
    } else if (m.value1 == gk::Button_Ok) {
      if (!Atom_Total_Fits(phase, n)) continue;
      Change_Phase_Atom_Count(phase, n);
      if (n > 0) read_back(st, n);
      cc::Note_Codewords_Changed();
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_atom_dialogs
