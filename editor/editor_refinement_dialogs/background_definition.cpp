/*
 * Runs the modal-style loop of one dialog that shows and edits the background coefficients of a
 * single pattern. The signed background kind selects a list of places, each tying a grid column to
 * a coefficient, and that same list drives filling the cells, marking them all refined or fixed,
 * and reading them back on OK. The coefficients live in the shared pattern tables, as a value and
 * a code per global slot and pattern.
 */
#include <string>
#include <vector>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_refinement_dialogs/dialog_cells.h"
#include "editor/editor_refinement_dialogs/pattern_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"

namespace qv::editor_refinement_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {
constexpr int Dialog = 128;
constexpr int Polynomial_Grid = 1042, Debye_Grid = 1106, Debye_Grid2 = 1197;
constexpr int Polynomial_Group = 1203, Debye_Group = 1202;
constexpr const char* Format = "(g12.5)";
// Background coefficient k is global slot 13 + k.
constexpr int Slot_Before = 13;

// One coefficient of the kind: where it is shown.
struct Place {
  int grid, column, coefficient;
};

// An unlisted kind gives an empty list, so the dialog then shows no coefficient and OK reads none.
std::vector<Place> places(int nba) {
  std::vector<Place> v;
  // Each coefficient takes two columns and is placed at the odd one: six coefficients land at
  // columns 1, 3, 5, 7, 9 and 11.
  auto run = [&v](int grid, int first, int count) {
    for (int k = 0; k < count; ++k) v.push_back({grid, 2 * k + 1, first + k});
  };
  switch (nba) {
    case 0: run(Polynomial_Grid, 1, 6); break;
    case 1: run(Polynomial_Grid, 1, 4); break;
    case -1:
      // Coefficients 7 to 12 are skipped for this kind: the Debye grids start at 13, which is
      // global slot 26, and end at 24, slot 37.
      run(Polynomial_Grid, 1, 6);
      run(Debye_Grid, 13, 6);
      run(Debye_Grid2, 19, 6);
      break;
    case -3:
    case -4:
      run(Debye_Grid, 1, 6);
      run(Debye_Grid2, 7, 6);
      break;
    default: break;
  }
  return v;
}

const char* kind_title(int nba) {
  switch (nba) {
    case 0: return "6 Coefficients Polynomial Background: ";
    case 1: return "Background read from file and transformed by 4 coefficients expression: ";
    case -1: return "Debye-like (12 Coeff.) + Polynomial Function: ";
    case -3: return "12 Coefficients Polynomial Background: ";
    case -4: return "12 Coefficients Fourier-Cosine series background: ";
    default: return "";
  }
}
}  // namespace

void Edit_Background_Definition(int q) {
  // The guard must come first, as q indexes the pattern tables below.
  if (q < 1 || q > em::Max_Patterns) return;
  auto& p = em::Pattern_Tables;
  const int nba = Signed_Nba(q);
  const std::vector<Place> shown = places(nba);
  if (!gk::dialog_load(Dialog)) return;
  gk::dialog_set_title(std::string(kind_title(nba)) + Pattern_Tag(q));
  for (int g : {Polynomial_Grid, Debye_Grid, Debye_Grid2}) gk::grid_set_row_label(g, 1, g == Polynomial_Grid ? "Coefficients" : "Coefficents");
  // Kind -1 matches neither branch because it uses all three grids.
  if (nba == 0 || nba == 1) {
    Enable(Debye_Grid, false);
    Enable(Debye_Grid2, false);
    gk::field_put_text(nba == 0 ? Debye_Group : Polynomial_Group, "");
    // Four coefficients fill columns 1 to 8, which leaves 9 to 12 without one.
    if (nba == 1)
      for (int c = 9; c <= 12; ++c) gk::grid_set_cell_state(Polynomial_Grid, c, 1, gk::Field_State::Read_Only);
  } else if (nba == -3 || nba == -4) {
    // The twelve coefficients of these kinds sit in the two Debye grids, hence the new caption
    // there.
    Enable(Polynomial_Grid, false);
    gk::field_put_text(Debye_Group, "Background Polynomial");
    gk::field_put_text(Polynomial_Group, "");
  }
  // A null status shows the stored codes; otherwise the status word replaces them. Either way the
  // values come from the tables, not from the cells.
  auto show_stored = [&](const char* status) {
    for (const Place& s : shown) {
      const float v = p.Global_Param_Value(Slot_Before + s.coefficient, q);
      const float c = p.Global_Param_Code(Slot_Before + s.coefficient, q);
      if (status == nullptr) Show_Param(s.grid, s.column, 1, v, c, Format);
      else cc::Put_Grid_Param_Cell(s.grid, s.column, 1, v, status, Format);
    }
  };
  show_stored(nullptr);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    // Tested before the window filter, so a close request ends the loop whichever window it names.
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == m.value2) cc::Update_Grid_Code_Cell(2, Format);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refpatbackground.htm");
    } else if (m.value1 == 1342 || m.value1 == 1343) {
      show_stored(m.value1 == 1342 ? "refin" : "fixed");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      Cell_Reads r;
      r.clear();
      for (const Place& s : shown)
        r.param(s.grid, s.column, 1, p.Global_Param_Value(Slot_Before + s.coefficient, q),
                p.Global_Param_Code(Slot_Before + s.coefficient, q));
      // Runs before the failure test, so also for an OK that keeps the dialog open.
      cc::Note_Codewords_Changed();
      if (r.failed) {
        messages::Show_Error("Some fields are undefined");
        continue;
      }
      break;
    }
  }
  // Every way out of the loop passes here, which pairs the enabling and the load above.
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_refinement_dialogs
