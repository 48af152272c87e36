/*
 * Runs two dialogs over the atoms of one phase, told apart by a Config: an upper grid with a row
 * per atom, and lower grids with rows just for the atoms whose option or vector count asks for
 * them. State keeps a key for each lower row, in grid order, so that a row can be traced to its
 * atom. The grids are filled from the model, then messages are answered; a changed option, vector
 * count or atom count rebuilds the keys and lays the lower grids out again. The model is written
 * on OK alone: the total is tested, the slots are moved, then the cells are read back.
 */
#include "editor/editor_atom_dialogs/fourier_atoms.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_atom_dialogs/thermal_grid.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/atom_tables.h"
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

constexpr int Option_Column = 15;
// What this column holds depends on the dialog: Nki, the number of dependent vectors, where there
// is a vector grid, else Spc.
constexpr int Own_Column = 16;
constexpr int Max_Dependent_Vectors = 6;  // slots 19 to 60 of an atom

// Takes the atom first, the table the parameter first. The result refers to the model itself, so
// handing it to Read_Param stores straight into the table.
float& value(int a, int s) { return em::Atom_Tables.Atom_Param_Value(s, a); }
float& code(int a, int s) { return em::Atom_Tables.Atom_Param_Code(s, a); }

// A config has the vector grid or the form factors, not both: their values share parameter slots,
// 19 to 60 for the vectors and 19 to 32 for the form factors.
struct Config {
  int dialog, atoms, moments, thermal, vectors;  // vectors 0: none
  bool form_factors;                             // dialog 185
  const char* help;
};
constexpr Config Cartesian{189, 1365, 1366, 1367, 1368, false, "dialog_refphaatm6.htm"};
constexpr Config Spherical{185, 1362, 1363, 1364, 0, true, "dialog_refphaatm5.htm"};

enum class Thermal_Row { Betas, Form_Factors };

// A row of a lower grid: the atom row it belongs to and, for the vector
// grid, which of the atom's dependent vectors.
struct Row_Key {
  int atom_row = 0;
  int second = 0;  // dependent vector, or the kind of thermal row
  // Orders the map of kept rows. As the kind of thermal row counts too, an atom switched from
  // option 4 to 5 finds no kept row and does not get its betas back as form factors.
  bool operator<(const Row_Key& o) const {
    return atom_row != o.atom_row ? atom_row < o.atom_row : second < o.second;
  }
  bool operator==(const Row_Key& o) const = default;
};

struct State {
  Config cfg;
  // model_nat is the count at opening and stays put while the spinner changes; it tells which atom
  // rows have model values to show.
  int phase = 0, offset = 0, model_nat = 0;
  // Element r describes grid row r + 1, so a list and its grid must change together.
  std::vector<Row_Key> moment_rows, thermal_rows, vector_rows;
};

bool magnetic_option(int option) { return option == 2 || option == 4; }
// The thermal row an atom row of this option takes in the dialog, or none.
bool thermal_option(const Config& cfg, int option, Thermal_Row& kind) {
  if (option == 3 || option == 4) {
    kind = Thermal_Row::Betas;
    return true;
  }
  // Without form factors option 5 takes no thermal row; kind is left untouched when the answer is
  // false.
  if (cfg.form_factors && option == 5) {
    kind = Thermal_Row::Form_Factors;
    return true;
  }
  return false;
}
// Options count from 1, with 0 for none: N_type 3 gives option 4, which takes both a moment row
// and a beta row.
int option_of(int n_t) { return n_t >= 0 && n_t <= 5 ? n_t + 1 : 0; }

int row_option(const Config& cfg, int row) {
  // Starts at 0, which matches none of the option tests, so a cell that yields no option gets no
  // lower rows.
  int o = 0;
  gk::grid_get_option(cfg.atoms, Option_Column, row, o);
  gk::clear_error();
  return o;
}

int row_vectors(const Config& cfg, int row) {
  int m = 0;
  gk::grid_get_int(cfg.atoms, Own_Column, row, m);
  gk::clear_error();
  // A typed 9 counts as 6, which keeps the vector parameters at or below slot 60.
  return std::clamp(m, 0, Max_Dependent_Vectors);
}

// ---- The rows of the lower grids from the model ---------------------------------

void model_moment_row(const State& st, int r, int j) {
  const int a = st.offset + j;
  // Values go to the odd columns with their boxes to the right: k = 7 shows slot 12 in column 13.
  for (int k = 1; k <= 7; ++k) Show_Param(st.cfg.moments, 2 * k - 1, r, value(a, 5 + k), code(a, 5 + k));
}
void model_thermal_row(const State& st, int r, int j, Thermal_Row kind) {
  const int a = st.offset + j;
  // Betas are slots 13 to 18 in columns 1 to 11; form factors are slots 19 to 32 and reach column
  // 27, so they need the wider layout.
  if (kind == Thermal_Row::Betas)
    for (int k = 1; k <= 6; ++k) Show_Param(st.cfg.thermal, 2 * k - 1, r, value(a, 12 + k), code(a, 12 + k));
  else
    for (int k = 1; k <= 14; ++k) Show_Param(st.cfg.thermal, 2 * k - 1, r, value(a, 18 + k), code(a, 18 + k));
}
void model_vector_row(const State& st, int r, int j, int v) {
  const int a = st.offset + j;
  // Each vector has seven slots: v = 2, k = 1 gives 11 + 14 + 1 = 26, and v = 6, k = 7 gives 60.
  for (int k = 1; k <= 7; ++k)
    Show_Param(st.cfg.vectors, 2 * k - 1, r, value(a, 11 + 7 * v + k), code(a, 11 + 7 * v + k));
  // Columns 15 and 16 hold plain integers without a refine box, so loops over value columns must
  // end at 13.
  gk::grid_put_int(st.cfg.vectors, 15, r, em::Atom_Tables.Dep(v, a));
  gk::grid_put_int(st.cfg.vectors, 16, r, em::Atom_Tables.Dvek(v, a));
}

// Lays a lower grid out for `keys` (rows in order): the rows that were
// there before keep their cells, new ones take the model's values when
// their atom is in the model. `fill` shows a new row; `layout` (may be
// empty) is applied after the old cells are taken and before they return.
template <class Fill, class Layout>
void relay_rows(int grid, std::vector<Row_Key>& current, const std::vector<Row_Key>& keys, const State& st,
                Fill fill, Layout layout) {
  int columns = 0;
  gk::grid_columns(grid, columns);
  std::map<Row_Key, Row_Cells> kept;
  // Has to come before the grid is resized or cleared, while the old list still matches the rows.
  // Typed values thus survive: if atom 2 loses its row, the cells of atom 3 move up with what was
  // entered.
  for (std::size_t r = 0; r < current.size(); ++r)
    kept[current[r]] = Take_Row(grid, static_cast<int>(r) + 1, columns);
  current = keys;
  const int n = static_cast<int>(keys.size());
  Enable_Grid(grid, n > 0);
  // With no rows the grid is only disabled. The list is empty by now, so the cells left in it are
  // not picked up by the next call.
  if (n == 0) return;
  gk::grid_set_rows(grid, n);
  layout();
  // Asked for again because the layout may have changed the number of columns, and the clearing
  // has to span them all.
  gk::grid_columns(grid, columns);
  gk::grid_clear_cells(grid, 1, 1, columns, n);
  for (int r = 1; r <= n; ++r) {
    const Row_Key& k = keys[static_cast<std::size_t>(r - 1)];
    gk::grid_set_row_label(grid, r, Atom_Row_Label(k.atom_row));
    const auto it = kept.find(k);
    // A kept row wins over the model, so edits are not lost. An atom added since opening is in
    // neither, and its new row stays blank.
    if (it != kept.end()) Put_Row(grid, r, it->second);
    else if (k.atom_row <= st.model_nat) fill(r, k);
  }
  gk::clear_error();
}

// ---- Headings and layouts ------------------------------------------------------

void moment_headings(const State& st) {
  static const char* const cartesian[6] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  static const char* const spherical[6] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
  static const char* const basis[6] = {"C1", "C2", "C3", "C4", "C5", "C6"};
  const int jbt = em::Phase_Tables.Jbt(st.phase);
  // A positive Jbt decides before anything else; C1 to C6 need both the form-factor dialog and an
  // Isy of -2.
  const char* const* h = jbt > 0 ? cartesian
                         : st.cfg.form_factors && em::Phase_Tables.Isy(st.phase) == -2 ? basis
                                                                                         : spherical;
  // Heads columns 1 to 11; the seventh value, in column 13, keeps the heading it has.
  for (int k = 1; k <= 6; ++k) gk::grid_set_column_header(st.cfg.moments, 2 * k - 1, h[k - 1]);
}

// The kind belongs to the grid as a whole and follows from how many rows of each sort it has, so
// it is worked out afresh from the list.
Thermal_Kind thermal_kind(const std::vector<Row_Key>& rows) {
  int betas = 0, forms = 0;
  for (const auto& k : rows) (k.second == static_cast<int>(Thermal_Row::Betas) ? betas : forms) += 1;
  return Thermal_Kind_Of(betas, forms);
}

// Goes by st.thermal_rows, so it must run after the list and the grid have both been renewed.
void mark_beta_rows(const State& st) {
  const Thermal_Kind kind = thermal_kind(st.thermal_rows);
  for (std::size_t r = 0; r < st.thermal_rows.size(); ++r)
    if (st.thermal_rows[r].second == static_cast<int>(Thermal_Row::Betas))
      Mark_Beta_Row(st.cfg.thermal, static_cast<int>(r) + 1, kind);
}

// ---- The handlers -----------------------------------------------------------------

void class_recount(State& st) {
  const Config& cfg = st.cfg;
  const int n = Spinner_Count(Count_Spinner);
  std::vector<Row_Key> moments, thermal;
  // The lists come from the cells as they stand, not from the model, so unsaved option changes
  // count.
  for (int j = 1; j <= n; ++j) {
    const int o = row_option(cfg, j);
    if (magnetic_option(o)) moments.push_back({j, 0});
    Thermal_Row kind{};
    if (thermal_option(cfg, o, kind)) thermal.push_back({j, static_cast<int>(kind)});
  }
  relay_rows(cfg.moments, st.moment_rows, moments, st,
             [&](int r, const Row_Key& k) { model_moment_row(st, r, k.atom_row); }, [] {});
  // Taken from the new list, since st.thermal_rows holds the old rows until relay_rows replaces
  // them.
  const Thermal_Kind kind = thermal_kind(thermal);
  relay_rows(cfg.thermal, st.thermal_rows, thermal, st,
             [&](int r, const Row_Key& k) { model_thermal_row(st, r, k.atom_row, static_cast<Thermal_Row>(k.second)); },
             [&] { Lay_Out_Thermal_Grid(cfg.thermal, kind, Thermal_Headings::Moments_Recount); });
  mark_beta_rows(st);
}

void vector_relabel(State& st) {
  if (st.cfg.vectors == 0) return;
  const int n = Spinner_Count(Count_Spinner);
  std::vector<Row_Key> keys;
  // Vector counts of 2, 0 and 1 give the keys (1,1), (1,2) and (3,1).
  for (int j = 1; j <= n; ++j)
    for (int v = 1; v <= row_vectors(st.cfg, j); ++v) keys.push_back({j, v});
  relay_rows(st.cfg.vectors, st.vector_rows, keys, st,
             [&](int r, const Row_Key& k) { model_vector_row(st, r, k.atom_row, k.second); }, [] {});
}

void count_handler(State& st) {
  const Config& cfg = st.cfg;
  const int n = Spinner_Count(Count_Spinner);
  // The row lists and the cells are left alone at zero, so that raising the count again can bring
  // the rows back.
  if (n == 0) {
    for (int g : {cfg.atoms, cfg.moments, cfg.thermal, cfg.vectors})
      if (g != 0) Enable_Grid(g, false);
    return;
  }
  Enable_Grid(cfg.atoms, true);
  // Sized before the recounts, which read the option and vector cells of rows 1 to n.
  gk::grid_set_rows(cfg.atoms, n);
  for (int j = 1; j <= n; ++j) gk::grid_set_row_label(cfg.atoms, j, Atom_Row_Label(j));
  class_recount(st);
  vector_relabel(st);
}

int grid_rows(int grid) {
  int n = 0;
  gk::grid_rows(grid, n);
  return n;
}

void fix_all(const State& st) {
  const Config& cfg = st.cfg;
  Restyle_Values(cfg.atoms, {5, 7, 9, 11, 13}, Spinner_Count(Count_Spinner), "fixed");
  for (int g : {cfg.moments, cfg.thermal, cfg.vectors}) {
    // A disabled grid may still hold cells of rows that no longer count.
    if (g == 0 || !Grid_Enabled(g)) continue;
    // The thermal columns vary with the layout and are asked for; the others have seven values,
    // and Odd_Columns would wrongly take in the integer column 15 of the vector grid.
    std::vector<int> columns = g == cfg.thermal ? Odd_Columns(g) : std::vector<int>{1, 3, 5, 7, 9, 11, 13};
    Restyle_Values(g, columns, grid_rows(g), "fixed");
  }
}

// ---- OK -------------------------------------------------------------------------

void report_once() { messages::Show_Error("Some Cells are undefined"); }

// Needs the phase's slots already laid out for nat atoms. A cell that fails keeps the number in
// the table, and its grid stops after that row; rows read before stay stored and the next grids
// are still read.
void read_back(const State& st, int nat) {
  const Config& cfg = st.cfg;
  auto& at = em::Atom_Tables;
  for (int j = 1; j <= nat; ++j) {
    const int a = st.offset + j;
    Clear_Input_Error();
    at.Atom_Label(a) = Cell_Text(cfg.atoms, 1, j);
    at.Typ(a) = Cell_Text(cfg.atoms, 2, j);
    Read_Int(cfg.atoms, 3, j, at.Mag(a));
    Read_Int(cfg.atoms, 4, j, at.Vek(a));
    for (int k = 1; k <= 5; ++k) Read_Param(cfg.atoms, 2 * k + 3, j, value(a, k), code(a, k));
    // A cell without an option keeps the atom's kind.
    const int o = row_option(cfg, j);
    if (o >= 1) at.N_type(a) = o - 1;
    if (cfg.vectors != 0) {
      // Starts from the stored count, so a failed read leaves that count in force.
      int m = at.Nki(a);
      Read_Int(cfg.atoms, Own_Column, j, m);
      at.Nki(a) = std::clamp(m, 0, Max_Dependent_Vectors);
    } else {
      Read_Int(cfg.atoms, Own_Column, j, at.Spc(a));
    }
    if (Input_Error_Set()) {
      report_once();
      break;
    }
  }
  // Atom slots of the phases follow one another, so a key beyond nat would write into the atoms of
  // the next phase.
  const auto in_phase = [&](const Row_Key& k) { return k.atom_row >= 1 && k.atom_row <= nat; };
  for (std::size_t r = 0; r < st.moment_rows.size(); ++r) {
    const Row_Key& k = st.moment_rows[r];
    if (!in_phase(k)) continue;
    const int a = st.offset + k.atom_row;
    Clear_Input_Error();
    for (int q = 1; q <= 7; ++q)
      Read_Param(cfg.moments, 2 * q - 1, static_cast<int>(r) + 1, value(a, 5 + q), code(a, 5 + q));
    if (Input_Error_Set()) {
      report_once();
      break;
    }
  }
  for (std::size_t r = 0; r < st.thermal_rows.size(); ++r) {
    const Row_Key& k = st.thermal_rows[r];
    if (!in_phase(k)) continue;
    const int a = st.offset + k.atom_row;
    const int row = static_cast<int>(r) + 1;
    Clear_Input_Error();
    // The key's kind decides, not the option cell, because the row was filled according to its
    // key.
    if (k.second == static_cast<int>(Thermal_Row::Betas))
      for (int q = 1; q <= 6; ++q) Read_Param(cfg.thermal, 2 * q - 1, row, value(a, 12 + q), code(a, 12 + q));
    else
      for (int q = 1; q <= 14; ++q) Read_Param(cfg.thermal, 2 * q - 1, row, value(a, 18 + q), code(a, 18 + q));
    if (Input_Error_Set()) {
      report_once();
      break;
    }
  }
  if (cfg.vectors != 0)
    for (std::size_t r = 0; r < st.vector_rows.size(); ++r) {
      const Row_Key& k = st.vector_rows[r];
      // Nki was stored by the atoms loop above, which is why the vectors are read last; rows for
      // vectors beyond that count are passed over.
      if (!in_phase(k) || k.second > em::Atom_Tables.Nki(st.offset + k.atom_row)) continue;
      const int a = st.offset + k.atom_row;
      const int row = static_cast<int>(r) + 1;
      const int v = k.second;
      Clear_Input_Error();
      for (int q = 1; q <= 7; ++q)
        Read_Param(cfg.vectors, 2 * q - 1, row, value(a, 11 + 7 * v + q), code(a, 11 + 7 * v + q));
      Read_Int(cfg.vectors, 15, row, at.Dep(v, a));
      Read_Int(cfg.vectors, 16, row, at.Dvek(v, a));
      if (Input_Error_Set()) {
        report_once();
        break;
      }
    }
  // The flag is shared, so no failure is left standing for its next user.
  Clear_Input_Error();
}

// ---- Opening ----------------------------------------------------------------------

void put_grids(State& st) {
  const Config& cfg = st.cfg;
  const auto& at = em::Atom_Tables;
  const int nat = st.model_nat;
  gk::field_put_int(Count_Spinner, nat);
  if (nat == 0) {
    for (int g : {cfg.atoms, cfg.moments, cfg.thermal, cfg.vectors})
      if (g != 0) Enable_Grid(g, false);
    return;
  }
  gk::grid_set_rows(cfg.atoms, nat);
  for (int j = 1; j <= nat; ++j) {
    const int a = st.offset + j;
    gk::grid_set_row_label(cfg.atoms, j, Atom_Row_Label(j));
    gk::grid_put_text(cfg.atoms, 1, j, at.Atom_Label(a).trimmed());
    gk::grid_put_text(cfg.atoms, 2, j, at.Typ(a).trimmed());
    gk::grid_put_int(cfg.atoms, 3, j, at.Mag(a));
    gk::grid_put_int(cfg.atoms, 4, j, at.Vek(a));
    for (int k = 1; k <= 5; ++k) Show_Param(cfg.atoms, 2 * k + 3, j, value(a, k), code(a, k));
    const int o = option_of(at.N_type(a));
    // An N_type outside 0 to 5 leaves the option cell unset, and read_back then keeps that N_type.
    if (o != 0) gk::grid_put_option(cfg.atoms, Option_Column, j, o);
    gk::grid_put_int(cfg.atoms, Own_Column, j,
                     cfg.vectors != 0 ? std::clamp(at.Nki(a), 0, Max_Dependent_Vectors) : at.Spc(a));
    // Keys are gathered in atom order by the same tests as in class_recount, so a later recount
    // finds these rows again by key.
    if (magnetic_option(o)) st.moment_rows.push_back({j, 0});
    Thermal_Row kind{};
    if (thermal_option(cfg, o, kind)) st.thermal_rows.push_back({j, static_cast<int>(kind)});
    if (cfg.vectors != 0)
      for (int v = 1; v <= std::clamp(at.Nki(a), 0, Max_Dependent_Vectors); ++v) st.vector_rows.push_back({j, v});
  }
  // With no such rows a grid keeps what the resource gives it.
  const auto fill = [&](int grid, const std::vector<Row_Key>& rows, auto show) {
    if (rows.empty()) return;
    Enable_Grid(grid, true);
    gk::grid_set_rows(grid, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      gk::grid_set_row_label(grid, static_cast<int>(r) + 1, Atom_Row_Label(rows[r].atom_row));
      show(static_cast<int>(r) + 1, rows[r]);
    }
  };
  fill(cfg.moments, st.moment_rows, [&](int r, const Row_Key& k) { model_moment_row(st, r, k.atom_row); });
  // The columns are laid out before the rows are written into them, as in relay_rows.
  if (!st.thermal_rows.empty())
    Lay_Out_Thermal_Grid(cfg.thermal, thermal_kind(st.thermal_rows), Thermal_Headings::Moments_Opening);
  fill(cfg.thermal, st.thermal_rows,
       [&](int r, const Row_Key& k) { model_thermal_row(st, r, k.atom_row, static_cast<Thermal_Row>(k.second)); });
  mark_beta_rows(st);
  if (cfg.vectors != 0)
    fill(cfg.vectors, st.vector_rows, [&](int r, const Row_Key& k) { model_vector_row(st, r, k.atom_row, k.second); });
  gk::clear_error();
}

void run(const Config& cfg, int phase) {
  // Refused before the dialog is loaded, so there is nothing to unload.
  if (!Phase_Fits_Grids(phase)) return;
  State st;
  st.cfg = cfg;
  st.phase = phase;
  st.offset = Phase_Offset(phase);
  st.model_nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  gk::dialog_load(cfg.dialog);
  Set_Up_Count_Spinner(Count_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information: ", phase));
  moment_headings(st);
  put_grids(st);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  // Turned on once the grids and their row lists are filled, since the handlers work from those
  // lists.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(cfg.dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != cfg.dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // Both values naming one field is taken as a change inside that grid, with the column and
      // row in fields 2 and 3.
      if (m.value1 == m.value2) {
        const int g = m.value1, c = m.fields[2], r = m.fields[3];
        if (g == cfg.atoms) {
          // An option change can alter the moment and thermal rows, a change in column 16 the
          // vector rows; the even columns 6 to 14 are the refine boxes of the five values.
          if (c == Option_Column) class_recount(st);
          else if (c == Own_Column) vector_relabel(st);
          else if (c >= 6 && c <= 14 && c % 2 == 0) Refine_Box(g, c, r);
        } else if (g == cfg.moments || g == cfg.thermal) {
          // Is given no grid or cell: it relies on the message that Next_Message has just stored.
          cc::Update_Grid_Code_Cell(2, Value_Format);
        } else if (cfg.vectors != 0 && g == cfg.vectors) {
          if (c % 2 == 0 && c <= 14) Refine_Box(g, c, r);
        }
      }
      // Looks at the second value alone, so it also runs when the two values differ.
      if (m.value2 == Count_Spinner) count_handler(st);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int n = Spinner_Count(Count_Spinner);
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page(cfg.help);
    } else if (m.value1 == gk::Button_Cancel) {
      // Nothing has been written to the model before OK, so leaving the loop is enough to drop the
      // edits.
      break;
    } else if (m.value1 == 1343) {
      // This button and the refine buttons below change cells only; the model takes the result
      // over at OK.
      fix_all(st);
    } else if (cfg.form_factors && m.value1 == 1269) {
      Restyle_Values(cfg.atoms, {5, 7, 9}, n, "refin");
    } else if (cfg.form_factors && m.value1 == 1509) {
      Restyle_Values(cfg.atoms, {11}, n, "refin");
    } else if (cfg.form_factors && m.value1 == 1510) {
      if (Grid_Enabled(cfg.thermal)) Restyle_Values(cfg.thermal, Odd_Columns(cfg.thermal), grid_rows(cfg.thermal), "refin");
    } else if (m.value1 == gk::Button_Ok) {
      // A refused total keeps the dialog open with its cells, so the count can be lowered.
      if (!Atom_Total_Fits(phase, n)) continue;
      // Must precede read_back: it moves the later phases out of the way and clears the new slots.
      // The other way round, added atoms would overwrite the next phase and then be cleared.
      Change_Phase_Atom_Count(phase, n);
      if (n > 0) read_back(st, n);
      // Noted again because read_back stores codewords after the note made with the count.
      cc::Note_Codewords_Changed();
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace

// Both return when the dialog has been closed, or at once when the phase is refused.
void Edit_Atoms_Moments_Cartesian(int phase) { run(Cartesian, phase); }
void Edit_Atoms_Moments_Spherical(int phase) { run(Spherical, phase); }

}  // namespace qv::editor_atom_dialogs
