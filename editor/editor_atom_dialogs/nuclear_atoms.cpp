/*
 * Runs the atoms dialog of a nuclear phase as a message loop and leaves the work on the grids to
 * the shared nuclear part. One Nuclear_State lives as long as the dialog and tells those helpers
 * how many atoms the model had at the opening and for which counts the grids were last laid out.
 * The atoms in the model are written only on OK.
 */
#include "editor/editor_atom_dialogs/nuclear_atoms.h"

#include <algorithm>

#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_atom_dialogs/nuclear_part.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_settings/help_pages.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"

namespace qv::editor_atom_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {
constexpr int Dialog = 174;
constexpr Atom_Part Nuclear_Grids{1353, 1354, 1355, Thermal_Headings::Nuclear_Recount};
}  // namespace

void Put_Nuclear_Atom_Grids(int phase, int offset, int& n_aniso, int& n_formfactor, int& n_sash) {
  Put_Nuclear_Part(Nuclear_Grids, phase, offset, n_aniso, n_formfactor, n_sash);
}

void Edit_Atoms_Nuclear(int phase) {
  if (!Phase_Fits_Grids(phase)) return;
  const Atom_Part& g = Nuclear_Grids;
  Nuclear_State st;
  st.g = g;
  st.phase = phase;
  st.offset = Phase_Offset(phase);
  gk::dialog_load(Dialog);
  Set_Up_Count_Spinner(Count_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information: ", phase));
  Put_Nuclear_Atom_Grids(phase, st.offset, st.n_aniso, st.n_form, st.n_sash);
  // model_nat keeps the count of the opening, the limit up to which a row can be filled from the
  // model; m starts equal and then follows the rows of the grid.
  st.model_nat = std::clamp(em::Phase_Tables.Nat(phase), 0, 500);
  st.m = st.model_nat;
  // record[j - 1] belongs to row j and is 0 without a usable record. Rows added later have no
  // entry, so the index is valid only up to model_nat.
  for (int j = 1; j <= st.model_nat; ++j) st.record.push_back(Sash_Record_At_Opening(st.offset + j));
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    // A close request (of the dialog, or of the program when nothing more
    // will come) is a Cancel.
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // The SASH grid holds options, matrix elements and indices instead of pairs of value and
      // code, so it is left out.
      if (m.value1 == m.value2 && m.value1 != g.sash) cc::Update_Grid_Code_Cell(2, Value_Format);
      if (m.value2 == Count_Spinner) Nuclear_Count_Handler(st);
      else if (m.value2 == g.atoms) Nuclear_Recount(st);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int n = Spinner_Count(Count_Spinner);
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphaatm1.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == 1269) {
      Restyle_Values(g.atoms, {3, 5, 7}, n, "refin");
    } else if (m.value1 == 1509) {
      for (int j = 1; j <= n; ++j) {
        // Options 2 and 3 are passed over: with option 2 the thermal motion is in the betas, and
        // the B cell is zero and locked.
        const int o = Row_Option(g, j);
        if (o == 1 || o == 4) Restyle_Cell(g.atoms, 9, j, "refin");
      }
    } else if (m.value1 == 1510) {
      Refine_Thermal(g, "refin");
    } else if (m.value1 == 1343) {
      Restyle_Values(g.atoms, {3, 5, 7, 9, 11}, n, "fixed");
      Refine_Thermal(g, "fixed");
    } else if (m.value1 == gk::Button_Ok) {
      if (!Atom_Total_Fits(phase, n)) continue;
      Change_Phase_Atom_Count(phase, n);
      if (n > 0) Read_Nuclear_Rows(st, n);
      cc::Note_Codewords_Changed();
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_atom_dialogs
