/*
 * Runs the dialog that edits one phase's atoms together with its vectors and mode amplitudes.
 * Opening it copies the model into the grids, and a message loop then follows edits by resizing
 * rows and restyling cells. The vectors and amplitudes go back to the model only on OK, after the
 * atom count has been checked and applied. The spinners are the link between the two directions:
 * their counts size the grids and later decide how many rows are read. Atom rows are left to the
 * shared nuclear part, which works on the state set up here.
 */
#include "editor/editor_atom_dialogs/symmetry_modes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_atom_dialogs/nuclear_part.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_atom_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {

constexpr int Dialog = 115;
constexpr Atom_Part Mode_Grids{1028, 1064, 0, Thermal_Headings::Modes_Recount};
constexpr int Vector_Spinner = 1062;
constexpr int Vector_Grid = 1065;
constexpr int Mode_Spinner = 1061;
constexpr int Mode_Grid = 1066;
constexpr const char* Mode_Format = "(f11.6)";
constexpr int First_Mode_Slot = 97;  // amplitude j is further parameter j: slot 97 + j
// The highest amplitude slot is 97 + Max_Modes = N_Phase_Slots - 1, so amplitudes never reach the
// last slot, and the slot base stored after reading stays within the same bound.
constexpr int Max_Modes = em::N_Phase_Slots - First_Mode_Slot - 1;
constexpr int Max_Vectors = 5000;
// Modes beyond this number still have an amplitude; their flag cell shows 0 and what is typed
// there is not stored.
constexpr int Max_Flags = em::Max_Atoms;  // output flags kept per phase

// Returns a reference into the phase's pattern 1 entries, so assigning to the result changes the
// model directly. For j = 1 that is slot 98.
float& amplitude(int phase, int j) { return em::Phase_Pattern_Tables.Phase_Param_Value(phase, First_Mode_Slot + j, 1); }
float& amplitude_code(int phase, int j) { return em::Phase_Pattern_Tables.Phase_Param_Code(phase, First_Mode_Slot + j, 1); }

std::string row_label(const char* head, int u) { return std::string(head) + runtime::Format_Text("(i3)", {u}); }

void vector_rows(int n) {
  gk::grid_set_rows(Vector_Grid, n);
  for (int u = 1; u <= n; ++u) gk::grid_set_row_label(Vector_Grid, u, row_label("Vector #", u));
  gk::clear_error();
}
void mode_rows(int n) {
  gk::grid_set_rows(Mode_Grid, n);
  for (int u = 1; u <= n; ++u) gk::grid_set_row_label(Mode_Grid, u, row_label("Mode #", u));
  gk::clear_error();
}

// The phase's vectors held by the table (its rows are the same for every
// phase).
int table_rows() { return em::Vector_Mode_Table.exists() ? em::Vector_Mode_Table.extent(1) : 0; }

// Room for `n` vectors in every phase, each phase's vectors kept.
void make_room(int n) {
  // The table is only ever enlarged, because its row count is shared: shrinking it for one phase
  // would cut off the vectors of another.
  const int rows = table_rows();
  if (n <= rows) return;
  std::vector<em::Vector_Mode_Type> old;
  // The copy has to be taken before the table is created anew. It is flat with the vector index
  // running fastest, so with 2 old rows, vector 1 of phase 3 is found at (3 - 1) * 2 + 0 = 4.
  if (rows > 0) old.assign(em::Vector_Mode_Table.data(), em::Vector_Mode_Table.data() + em::Vector_Mode_Table.size());
  em::Create_Vector_Mode_Table(n);
  for (int p = 1; p <= em::Max_Phases; ++p)
    for (int u = 1; u <= rows; ++u)
      em::Vector_Mode_Table(u, p) = old[static_cast<std::size_t>((p - 1) * rows + (u - 1))];
}

int mode_count(int phase) { return std::clamp(em::Phase_Tables.Furth(phase), 0, Max_Modes); }

void put_modes(int phase) {
  const int nv = std::clamp(em::Phase_Tables.N_vector_modes(phase), 0, Max_Vectors);
  gk::field_put_int(Vector_Spinner, nv);
  vector_rows(nv);
  // The stored count may exceed the rows the table has, or the table may not exist at all; the
  // second bound keeps the reads inside it, and the remaining grid rows get no values.
  for (int u = 1; u <= nv && u <= table_rows(); ++u) {
    const auto& v = em::Vector_Mode_Table(u, phase);
    gk::grid_put_int(Vector_Grid, 1, u, v.Nm);
    gk::grid_put_text(Vector_Grid, 2, u, v.Atm.trimmed());
    gk::grid_put_text(Vector_Grid, 3, u, v.Irrep.trimmed());
    gk::grid_put_real(Vector_Grid, 4, u, v.Vx, Mode_Format);
    gk::grid_put_real(Vector_Grid, 5, u, v.Vy, Mode_Format);
    gk::grid_put_real(Vector_Grid, 6, u, v.Vz, Mode_Format);
    gk::grid_put_real(Vector_Grid, 7, u, v.Coeff, Mode_Format);
  }
  const int na = mode_count(phase);
  gk::field_put_int(Mode_Spinner, na);
  mode_rows(na);
  for (int u = 1; u <= na; ++u) {
    gk::grid_put_text(Mode_Grid, 1, u, em::Phase_Tables.Mode_Amplitude_Table(u, phase).Name.trimmed());
    cc::Put_Grid_Param_Cell(Mode_Grid, 2, u, amplitude(phase, u), cc::Code_Status(amplitude_code(phase, u)), Mode_Format);
    gk::grid_put_int(Mode_Grid, 4, u, u <= Max_Flags ? em::Phase_Tables.Mode_Flags(u, phase) : 0);
  }
  gk::clear_error();
}

void read_vectors(int phase) {
  const int nv = Spinner_Count(Vector_Spinner, Max_Vectors);
  // Room must be made before the loop takes references into the table, since growing it replaces
  // the storage.
  make_room(nv);
  em::Phase_Tables.N_vector_modes(phase) = nv;
  for (int u = 1; u <= nv; ++u) {
    auto& v = em::Vector_Mode_Table(u, phase);
    // Clearing the error for each row ties the check below to this row alone. The first bad row
    // gives one message and ends the loop, so later rows keep what the table held.
    Clear_Input_Error();
    Read_Int(Vector_Grid, 1, u, v.Nm);
    v.Atm = Cell_Text(Vector_Grid, 2, u);
    v.Irrep = Cell_Text(Vector_Grid, 3, u);
    Read_Value(Vector_Grid, 4, u, v.Vx);
    Read_Value(Vector_Grid, 5, u, v.Vy);
    Read_Value(Vector_Grid, 6, u, v.Vz);
    Read_Value(Vector_Grid, 7, u, v.Coeff);
    if (Input_Error_Set()) {
      messages::Show_Error("Some cells are undefined (III)");
      break;
    }
  }
  Clear_Input_Error();
}

void read_modes(int phase) {
  auto& ph = em::Phase_Tables;
  // The old count is needed to find the amplitudes being dropped, so it is taken before Furth is
  // overwritten. Going from 5 modes to 3 clears modes 4 and 5, that is slots 101 and 102.
  const int before = mode_count(phase);
  const int na = Spinner_Count(Mode_Spinner, Max_Modes);
  ph.Furth(phase) = na;
  // Amplitudes past the new count go: the writer counts the named ones.
  for (int j = na + 1; j <= before; ++j) {
    ph.Mode_Amplitude_Table(j, phase) = em::Mode_Amplitude_Type{};
    amplitude(phase, j) = 0.0f;
    amplitude_code(phase, j) = 0.0f;
    if (j <= Max_Flags) ph.Mode_Flags(j, phase) = 0;
  }
  for (int u = 1; u <= na; ++u) {
    auto& a = ph.Mode_Amplitude_Table(u, phase);
    Clear_Input_Error();
    a.Name = Cell_Text(Mode_Grid, 1, u);
    Read_Param(Mode_Grid, 2, u, amplitude(phase, u), amplitude_code(phase, u));
    // The amplitude table repeats the value and codeword of the parameter slot; both are set here
    // so that the two places agree.
    a.Value = amplitude(phase, u);
    a.Code = amplitude_code(phase, u);
    int flag = u <= Max_Flags ? ph.Mode_Flags(u, phase) : 0;
    Read_Int(Mode_Grid, 4, u, flag);
    if (u <= Max_Flags) ph.Mode_Flags(u, phase) = flag;
    if (Input_Error_Set()) {
      messages::Show_Error("Some cells are undefined (IV)");
      break;
    }
  }
  // Further parameters of the phase are numbered after its amplitudes, as
  // the control-file reader sets it.
  ph.Spec_Slot_Base(phase) = First_Mode_Slot + na;
  Clear_Input_Error();
}

// Changes only how the amplitude cells in column 2 are marked, for as many rows as the spinner
// says; the codewords reach the model when the grid is read on OK.
void restyle_amplitudes(std::string_view status) {
  Restyle_Values(Mode_Grid, {2}, Spinner_Count(Mode_Spinner, Max_Modes), status, Mode_Format);
}

}  // namespace

void Put_Mode_Atom_Grids(int phase, int offset, int& n_aniso, int& n_formfactor) {
  Enable_Grid(Mode_Grid, true);
  Enable_Grid(Vector_Grid, true);
  // The shared filler also reports this count, which callers of this function do not receive.
  int n_sash = 0;
  Put_Nuclear_Part(Mode_Grids, phase, offset, n_aniso, n_formfactor, n_sash);
  put_modes(phase);
}

void Edit_Atoms_Symmetry_Modes(int phase) {
  if (!Phase_Fits_Grids(phase)) return;
  const Atom_Part& g = Mode_Grids;
  Nuclear_State st;
  st.g = g;
  st.phase = phase;
  st.offset = Phase_Offset(phase);
  gk::dialog_load(Dialog);
  Set_Up_Count_Spinner(Count_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information (Symmetry Modes): ", phase));
  Put_Mode_Atom_Grids(phase, st.offset, st.n_aniso, st.n_form);
  st.model_nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  st.m = st.model_nat;
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  // Change messages are switched on only after the grids have been filled, and off again before
  // the dialog is unloaded.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // The vector grid is left out because its columns hold plain values with no codeword cells
      // to keep in step.
      if (m.value1 == m.value2 && m.value1 != Vector_Grid) cc::Update_Grid_Code_Cell(2, Value_Format);
      if (m.value2 == Count_Spinner) {
        Nuclear_Count_Handler(st);
        // The vector and mode grids stay usable whatever the atoms.
        Enable_Grid(Vector_Grid, true);
        Enable_Grid(Mode_Grid, true);
      } else if (m.value2 == g.atoms) {
        Nuclear_Recount(st);
      } else if (m.value2 == Mode_Grid) {
        // Any change in the mode grid reapplies the boxes of all rows: column 3 decides whether
        // the amplitude in column 2 is marked refined or fixed.
        const int rows = Spinner_Count(Mode_Spinner, Max_Modes);
        for (int u = 1; u <= rows; ++u) {
          bool on = false;
          gk::grid_get_check(Mode_Grid, 3, u, on);
          Restyle_Cell(Mode_Grid, 2, u, on ? "refin" : "fixed", Mode_Format);
        }
      } else if (m.value2 == Vector_Spinner) {
        vector_rows(Spinner_Count(Vector_Spinner, Max_Vectors));
      } else if (m.value2 == Mode_Spinner) {
        mode_rows(Spinner_Count(Mode_Spinner, Max_Modes));
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int n = Spinner_Count(Count_Spinner);
    if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == 1343) {
      Restyle_Values(g.atoms, {3, 5, 7, 9, 11}, n, "fixed");
      Refine_Thermal(g, "fixed");
    } else if (m.value1 == 1510) {
      Refine_Thermal(g, "refin");
    } else if (m.value1 == 1509) {
      for (int j = 1; j <= n; ++j) {
        // Only rows with option 1 or 4 have column 9 marked as refined; other rows stay as they
        // are.
        const int o = Row_Option(g, j);
        if (o == 1 || o == 4) Restyle_Cell(g.atoms, 9, j, "refin");
      }
    } else if (m.value1 == 1060) {
      restyle_amplitudes("refin");
    } else if (m.value1 == 1063) {
      restyle_amplitudes("fixed");
    } else if (m.value1 == gk::Button_Ok) {
      // Checked before anything is written, so a refused total leaves the model alone and the
      // dialog open for another count.
      if (!Atom_Total_Fits(phase, n)) continue;
      // The count changes before the rows are read, because later phases' atoms must move first.
      // With phases of 2 and 3 atoms, raising phase 1 to 4 moves atoms 3 to 5 into 5 to 7; reading
      // earlier would overwrite atoms 3 and 4.
      Change_Phase_Atom_Count(phase, n);
      if (n > 0) Read_Nuclear_Rows(st, n);
      read_vectors(phase);
      read_modes(phase);
      cc::Note_Codewords_Changed();
      break;
    }
    // The help button (9) opens no page here.
  }
  // Close, Cancel and OK all leave the loop to here, so the cleanup is the same for each.
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_atom_dialogs
