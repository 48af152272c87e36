/*
 * Shows a pattern's instrumental parameters as one grid row, each value with its refinement box to
 * the right, and writes them back on OK. Uni selects the headings, the number format and which
 * tables are used; a second grid serves the epithermal case alone. The layout is worked out once,
 * before the dialog opens, and the filling, the buttons and OK all go by it, so a change of the
 * column-to-slot mapping has to be made in the filling and in OK alike.
 */
#include <string>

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
constexpr int Dialog = 131;
constexpr int Main_Group = 1345;
constexpr int Main_Grid = 1415;
constexpr int Epithermal_Grid = 1416;
constexpr int Epithermal_Group = 1050;
constexpr const char* Epithermal_Format = "(f14.6)";
constexpr const char* Degrees = "2Theta(\xba)";  // the masculine ordinal of the Latin-1 page

// uni and epithermal decide the branches below; format is the main grid's, with six decimals
// unless uni is 1 or 2, which take four.
struct Layout {
  int uni = 0;
  bool epithermal = false;
  const char* format = "(f11.6)";
};
}  // namespace

void Edit_Instrument_Params(int q) {
  if (q < 1 || q > em::Max_Patterns) return;
  auto& p = em::Pattern_Tables;
  // Returns a reference, so that the reads at OK write straight into the pattern's slot k.
  auto value = [&p, q](int k) -> float& { return p.Global_Param_Value(k, q); };
  auto code = [&p, q](int k) -> float& { return p.Global_Param_Code(k, q); };
  Layout l;
  l.uni = p.Uni(q);
  l.epithermal = l.uni == 1 && p.Npr(q) == 10;
  if (l.uni == 1 || l.uni == 2) l.format = "(f10.4)";
  if (!gk::dialog_load(Dialog)) return;
  gk::dialog_set_title("Instrumental Parameters Refinement: " + Pattern_Tag(q));
  int width = 0, height = 0;
  gk::dialog_get_size(width, height);
  gk::dialog_set_size(width, l.epithermal ? 140 : 70);
  if (l.uni == 0) {
    gk::field_put_text(Main_Group, "2_Theta");
  } else if (l.uni == 1 || l.uni == 2) {
    const char* const tof[] = {"Zero", "Dtt1", "Dtt2", Degrees};
    const char* const epi[] = {"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", Degrees};
    const char* const energy[] = {"Zero", "Energy Pos.1", "Energy Pos.2", Degrees};
    const char* const* heads = l.uni == 2 ? energy : l.epithermal ? epi : tof;
    gk::field_put_text(Main_Group, l.uni == 2 ? "Energy"
                                   : l.epithermal ? "T.O.F. (TOF vs D_Spacing, epithermal formulation)"
                                                  : "T.O.F. (TOF vs D_Spacing -> quadratic)");
    if (l.epithermal)
      gk::field_put_text(Epithermal_Group, "Thermal terms and crossover: T.O.F. vs D_Spacing, epithermal formulation");
    // Values stand in the odd columns: heads[0] to heads[3] go to columns 1, 3, 5 and 7.
    for (int i = 0; i < 4; ++i) gk::grid_set_column_header(Main_Grid, 2 * i + 1, heads[i]);
    // The bank angle in column 7 has no codeword, so its box in column 8 is locked and the value
    // is shown as fixed below.
    gk::grid_set_cell_state(Main_Grid, 8, 1, gk::Field_State::Read_Only);
  }
  if (l.uni == 0) {
    for (int i = 1; i <= 3; ++i) Show_Param(Main_Grid, 2 * i - 1, 1, value(i), code(i), l.format);
    // The fourth value is slot 9 here; slots 4 to 8 are the epithermal terms in the other layout.
    Show_Param(Main_Grid, 7, 1, value(9), code(9), l.format);
  } else if (l.uni == 1 || l.uni == 2) {
    for (int i = 1; i <= 3; ++i) Show_Param(Main_Grid, 2 * i - 1, 1, value(i), code(i), l.format);
    cc::Put_Grid_Param_Cell(Main_Grid, 7, 1, p.TwoTheta_Bank(q), "fixed", l.format);
    // Slots 4 to 8 fill columns 1, 3, 5, 7 and 9: i = 2 takes slot 5 to column 3.
    if (l.epithermal)
      for (int i = 1; i <= 5; ++i) Show_Param(Epithermal_Grid, 2 * i - 1, 1, value(3 + i), code(3 + i), Epithermal_Format);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == Epithermal_Grid && m.value2 == Epithermal_Grid) cc::Update_Grid_Code_Cell(2, Epithermal_Format);
      if (m.value1 == Main_Grid && m.value2 == Main_Grid) cc::Update_Grid_Code_Cell(2, l.format);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page(l.uni == 0 ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm");
    } else if (m.value1 == 1342 || m.value1 == 1343) {
      const char* status = m.value1 == 1342 ? "refin" : "fixed";
      for (int c : {1, 3, 5, 7}) Restyle_Cell(Main_Grid, c, 1, status, l.format);
      if (l.epithermal)
        for (int c : {1, 3, 5, 7, 9}) Restyle_Cell(Epithermal_Grid, c, 1, status, Epithermal_Format);
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      Cell_Reads r;
      r.clear();
      // For another uni nothing was shown, so nothing is read and OK just closes the dialog.
      if (l.uni == 0 || l.uni == 1 || l.uni == 2) {
        for (int i = 1; i <= 3; ++i) r.real(Main_Grid, 2 * i - 1, 1, value(i));
        if (l.uni == 0) r.real(Main_Grid, 7, 1, value(9));
        else r.real(Main_Grid, 7, 1, p.TwoTheta_Bank(q));
        for (int i = 1; i <= 3; ++i) cc::Get_Grid_Refine_Flag(Main_Grid, 2 * i, 1, code(i));
        // Box 8 belongs to slot 9 for uni 0 only; otherwise it sits beside the bank angle and is
        // not read.
        if (l.uni == 0) cc::Get_Grid_Refine_Flag(Main_Grid, 8, 1, code(9));
        if (l.epithermal)
          for (int i = 1; i <= 5; ++i) r.param(Epithermal_Grid, 2 * i - 1, 1, value(3 + i), code(3 + i));
        cc::Note_Codewords_Changed();
      }
      if (r.failed) {
        messages::Show_Error("Some fields are undefined");
        // The dialog stays open so that the undefined cell can be filled in.
        continue;
      }
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_refinement_dialogs
