/*
 * Runs the two atoms dialogs of magnetic phases, each as a loop over window messages that ends
 * with OK, Cancel or a close request. Opening copies the phase's atoms from the model into grids
 * where row j is atom offset + j of the job and a value with its refinement code takes a pair of
 * columns. Edits stay in the grids until OK, which checks the atom total, changes the phase's atom
 * count and only then reads the rows back. The show and read loops must therefore pair the same
 * slots with the same columns.
 */
#include "editor/editor_atom_dialogs/magnetic_atoms.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_atom_dialogs/atom_grids.h"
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

// Takes the atom first and the slot second, the reverse of the table's own order. The result is a
// reference into the model, so a Read_Param given it can write straight to the atom.
float& value(int a, int s) { return em::Atom_Tables.Atom_Param_Value(s, a); }
float& code(int a, int s) { return em::Atom_Tables.Atom_Param_Code(s, a); }

void label_rows(int grid, int n) {
  for (int j = 1; j <= n; ++j) gk::grid_set_row_label(grid, j, Atom_Row_Label(j));
}

// The label, species and the five values of x, y, z, Biso and Occ of an
// atom row whose values start in column `first`.
void put_atom_cells(int grid, int j, int a, int first) {
  const auto& at = em::Atom_Tables;
  gk::grid_put_text(grid, 1, j, at.Atom_Label(a).trimmed());
  gk::grid_put_text(grid, 2, j, at.Typ(a).trimmed());
  // With first = 5 the values stand in columns 5, 7, 9, 11 and 13, with first = 3 in 3, 5, 7, 9
  // and 11; the column lists given to Restyle_Values rely on this.
  for (int k = 1; k <= 5; ++k) Show_Param(grid, first + 2 * (k - 1), j, value(a, k), code(a, k));
}

// The inverse of put_atom_cells, and it must be given the same first column. It does not test the
// input error itself: callers clear the flag beforehand and look at it afterwards.
void get_atom_cells(int grid, int j, int a, int first) {
  auto& at = em::Atom_Tables;
  at.Atom_Label(a) = Cell_Text(grid, 1, j);
  at.Typ(a) = Cell_Text(grid, 2, j);
  for (int k = 1; k <= 5; ++k) Read_Param(grid, first + 2 * (k - 1), j, value(a, k), code(a, k));
}

// ---- Dialog 178 ------------------------------------------------------------------

constexpr int Magnetic_Dialog = 178;
constexpr int Atom_Grid = 1357;
constexpr int Moment_Grid = 1358;
constexpr int Other_Grid = 1272;

// Grid 1272 in the basis layout: slots 6 to 11 in value columns 1 to 11,
// 13 to 15 in 13, 15, 17, the magnetic phase (12) in 19.
int basis_slot(int k) { return k <= 6 ? 5 + k : k <= 9 ? 6 + k : 12; }

// Fits the grids to a new spinner count without touching the model. With a count of 0 the grids
// are only disabled and no row count is set. In the basis layout the moment grid stays disabled,
// which read_magnetic later takes as the sign to skip it.
void magnetic_count_handler(bool basis) {
  const int n = Spinner_Count(Count_Spinner);
  if (n == 0) {
    for (int g : {Atom_Grid, Moment_Grid, Other_Grid}) Enable_Grid(g, false);
    return;
  }
  Enable_Grid(Atom_Grid, true);
  gk::grid_set_rows(Atom_Grid, n);
  label_rows(Atom_Grid, n);
  Enable_Grid(Moment_Grid, !basis);
  if (!basis) {
    gk::grid_set_rows(Moment_Grid, n);
    label_rows(Moment_Grid, n);
  }
  Enable_Grid(Other_Grid, true);
  gk::grid_set_rows(Other_Grid, n);
  label_rows(Other_Grid, n);
  gk::clear_error();
}

// Copies the grids to atoms offset + 1 to offset + nat in up to three passes, one per grid. An
// undefined cell stops only its own pass: the rows read before it stay stored, and the passes over
// the other grids still run.
void read_magnetic(int phase, int offset, int nat, bool basis) {
  auto& at = em::Atom_Tables;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    // Cleared for each row, so that the test below speaks of this row alone.
    Clear_Input_Error();
    get_atom_cells(Atom_Grid, j, a, 5);
    Read_Int(Atom_Grid, 3, j, at.Mag(a));
    Read_Int(Atom_Grid, 4, j, at.Vek(a));
    if (Input_Error_Set()) {
      messages::Show_Error("Some Cells are undefined");
      break;
    }
  }
  // Disabled in the basis layout, where slots 6 to 12 come from the other grid instead; reading
  // both would fill the same slots twice.
  if (Grid_Enabled(Moment_Grid))
    for (int j = 1; j <= nat; ++j) {
      const int a = offset + j;
      Clear_Input_Error();
      for (int k = 1; k <= 7; ++k) Read_Param(Moment_Grid, 2 * k - 1, j, value(a, 5 + k), code(a, 5 + k));
      if (Input_Error_Set()) {
        messages::Show_Error("Some Cells are undefined");
        break;
      }
    }
  if (Grid_Enabled(Other_Grid))
    for (int j = 1; j <= nat; ++j) {
      const int a = offset + j;
      Clear_Input_Error();
      if (basis)
        for (int k = 1; k <= 10; ++k) Read_Param(Other_Grid, 2 * k - 1, j, value(a, basis_slot(k)), code(a, basis_slot(k)));
      else
        for (int k = 1; k <= 3; ++k) Read_Param(Other_Grid, 2 * k - 1, j, value(a, 12 + k), code(a, 12 + k));
      if (Input_Error_Set()) {
        messages::Show_Error("Some Cells are undefined");
        break;
      }
    }
  (void)phase;
  Clear_Input_Error();
}

// ---- Dialog 183 ------------------------------------------------------------------

constexpr int Coefficient_Dialog = 183;
constexpr int Position_Grid = 1360;
constexpr int Cone_Grid = 1440;

}  // namespace

// Shows and edits the phase's atoms in dialog 178. Isy -2 is tested once at the opening and fixes
// the layout for the whole dialog, so showing, restyling and reading agree on the columns.
void Edit_Atoms_Magnetic(int phase) {
  if (!Phase_Fits_Grids(phase)) return;
  const int offset = Phase_Offset(phase);
  const int nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  const bool basis = em::Phase_Tables.Isy(phase) == -2;
  gk::dialog_load(Magnetic_Dialog);
  Set_Up_Count_Spinner(Count_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information: ", phase));
  gk::field_put_int(Count_Spinner, nat);
  if (nat == 0) {
    for (int g : {Atom_Grid, Moment_Grid, Other_Grid}) Enable_Grid(g, false);
  } else {
    for (int g : {Atom_Grid, Moment_Grid, Other_Grid}) gk::grid_set_rows(g, nat);
  }
  if (basis) {
    Enable_Grid(Moment_Grid, false);
    gk::field_put_text(1397, "Basis Functions Coefficients");
    gk::field_put_text(1406, " ");
  } else {
    const char* const betas[3] = {"B11", "B22", "B33"};
    for (int k = 1; k <= 3; ++k) gk::grid_set_column_header(Other_Grid, 2 * k - 1, betas[k - 1]);
    // Three pairs fill columns 1 to 6; the columns from 7 to 20 are blanked and locked, since this
    // layout reads nothing from them.
    for (int c = 7; c <= 20; ++c) {
      gk::grid_set_column_header(Other_Grid, c, " ");
      gk::grid_set_column_state(Other_Grid, c, gk::Field_State::Read_Only);
    }
    // Only the first six value columns are renamed; the seventh pair, in columns 13 and 14, holds
    // slot 12 in both forms.
    if (em::Phase_Tables.Jbt(phase) == -1) {
      const char* const spherical[6] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
      for (int k = 1; k <= 6; ++k) gk::grid_set_column_header(Moment_Grid, 2 * k - 1, spherical[k - 1]);
    }
  }
  const auto& at = em::Atom_Tables;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    gk::grid_set_row_label(Atom_Grid, j, Atom_Row_Label(j));
    gk::grid_set_row_label(Other_Grid, j, Atom_Row_Label(j));
    if (!basis) gk::grid_set_row_label(Moment_Grid, j, Atom_Row_Label(j));
    put_atom_cells(Atom_Grid, j, a, 5);
    gk::grid_put_int(Atom_Grid, 3, j, at.Mag(a));
    gk::grid_put_int(Atom_Grid, 4, j, at.Vek(a));
    if (basis) {
      for (int k = 1; k <= 10; ++k) Show_Param(Other_Grid, 2 * k - 1, j, value(a, basis_slot(k)), code(a, basis_slot(k)));
    } else {
      for (int k = 1; k <= 7; ++k) Show_Param(Moment_Grid, 2 * k - 1, j, value(a, 5 + k), code(a, 5 + k));
      for (int k = 1; k <= 3; ++k) Show_Param(Other_Grid, 2 * k - 1, j, value(a, 12 + k), code(a, 12 + k));
    }
  }
  gk::clear_error();
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Magnetic_Dialog);
    // Tested before the window number, so a close request ends the loop whichever window it names.
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Magnetic_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == m.value2) cc::Update_Grid_Code_Cell(2, Value_Format);
      if (m.value2 == Count_Spinner) magnetic_count_handler(basis);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int n = Spinner_Count(Count_Spinner);
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphaatm2.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == 1269) {
      Restyle_Values(Atom_Grid, {5, 7, 9}, n, "refin");
    } else if (m.value1 == 1509) {
      Restyle_Values(Atom_Grid, {11}, n, "refin");
    } else if (m.value1 == 1343) {
      Restyle_Values(Atom_Grid, {5, 7, 9, 11, 13}, n, "fixed");
      if (Grid_Enabled(Moment_Grid)) Restyle_Values(Moment_Grid, {1, 3, 5, 7, 9, 11, 13}, n, "fixed");
      if (Grid_Enabled(Other_Grid))
        Restyle_Values(Other_Grid, basis ? std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19} : std::vector<int>{1, 3, 5},
                       n, "fixed");
    } else if (m.value1 == gk::Button_Ok) {
      // A total that does not fit leaves the dialog open and the model's atoms unread.
      if (!Atom_Total_Fits(phase, n)) continue;
      // The count changes before the rows are read, because the rows go straight to the model:
      // with offset 10 and the count raised from 4 to 6, rows 5 and 6 are written to atoms 15 and
      // 16, which must belong to this phase by then.
      Change_Phase_Atom_Count(phase, n);
      read_magnetic(phase, offset, n, basis);
      cc::Note_Codewords_Changed();
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

// Edits the same way in dialog 183, but with two grids whose rows both run parallel to the atoms,
// so that one loop reads both, and with an undefined cell keeping the dialog open.
void Edit_Atoms_Coefficients(int phase) {
  if (!Phase_Fits_Grids(phase)) return;
  const int offset = Phase_Offset(phase);
  const int nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  gk::dialog_load(Coefficient_Dialog);
  Set_Up_Count_Spinner(Count_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information: ", phase));
  gk::field_put_int(Count_Spinner, nat);
  if (nat == 0) {
    Enable_Grid(Position_Grid, false);
    Enable_Grid(Cone_Grid, false);
  } else {
    gk::grid_set_rows(Position_Grid, nat);
    gk::grid_set_rows(Cone_Grid, nat);
    for (int j = 1; j <= nat; ++j) {
      const int a = offset + j;
      gk::grid_set_row_label(Position_Grid, j, Atom_Row_Label(j));
      gk::grid_set_row_label(Cone_Grid, j, Atom_Row_Label(j));
      put_atom_cells(Position_Grid, j, a, 3);
      for (int k = 1; k <= 5; ++k) Show_Param(Cone_Grid, 2 * k - 1, j, value(a, 5 + k), code(a, 5 + k));
    }
  }
  gk::clear_error();
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Coefficient_Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Coefficient_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == m.value2) cc::Update_Grid_Code_Cell(2, Value_Format);
      if (m.value2 == Count_Spinner) {
        const int n = Spinner_Count(Count_Spinner);
        Enable_Grid(Position_Grid, n > 0);
        Enable_Grid(Cone_Grid, n > 0);
        if (n > 0)
          for (int g : {Position_Grid, Cone_Grid}) {
            gk::grid_set_rows(g, n);
            label_rows(g, n);
          }
        gk::clear_error();
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int n = Spinner_Count(Count_Spinner);
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphaatm4.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == 1269) {
      Restyle_Values(Position_Grid, {3, 5, 7}, n, "refin");
    } else if (m.value1 == 1509) {
      Restyle_Values(Position_Grid, {9}, n, "refin");
    } else if (m.value1 == 1343) {
      Restyle_Values(Position_Grid, {3, 5, 7, 9, 11}, n, "fixed");
      Restyle_Values(Cone_Grid, {1, 3, 5, 7, 9}, n, "fixed");
    } else if (m.value1 == gk::Button_Ok) {
      if (!Atom_Total_Fits(phase, n)) continue;
      Change_Phase_Atom_Count(phase, n);
      // Cleared once ahead of the loop: the flag then covers all rows, and one message answers for
      // any number of undefined cells.
      Clear_Input_Error();
      for (int j = 1; j <= n; ++j) {
        const int a = offset + j;
        get_atom_cells(Position_Grid, j, a, 3);
        for (int k = 1; k <= 5; ++k) Read_Param(Cone_Grid, 2 * k - 1, j, value(a, 5 + k), code(a, 5 + k));
      }
      // Noted before the error test, since the rows have been read into the model by now whether
      // or not a cell was undefined.
      cc::Note_Codewords_Changed();
      if (!Input_Error_Set()) break;
      // The values read are stored; the dialog stays open.
      Clear_Input_Error();
      messages::Show_Error("Some Cells are undefined");
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_atom_dialogs
