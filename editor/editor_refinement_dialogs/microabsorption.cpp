/*
 * Switches the micro-absorption correction of a pattern on or off and edits its three parameters.
 * The tick box is stored in MORE, whose values pair up: 0 and 2 are off, 1 and 3 on, and OK moves
 * within a pair so that whatever else MORE records survives. The grid is disabled while the box is
 * empty, and OK then leaves the parameters untouched.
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
#include "platform/guikit/messages.h"

namespace qv::editor_refinement_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {
constexpr int Dialog = 132;
constexpr int Active = 1344;
constexpr int Grid = 1103;
constexpr const char* Format = "(f10.5)";
// P0, Cp and Tau.
constexpr int First_Slot = 10;
}  // namespace

void Edit_Microabsorption(int q) {
  if (q < 1 || q > em::Max_Patterns) return;
  auto& p = em::Pattern_Tables;
  if (!gk::dialog_load(Dialog)) return;
  gk::dialog_set_title("Micro-absorption parameters: " + Pattern_Tag(q));
  const bool on = p.MORE(q) == 1 || p.MORE(q) == 3;
  if (on) {
    gk::field_put_check(Active, true);
    // Slots 10, 11 and 12 go to columns 1, 3 and 5, each followed by its refinement box.
    for (int i = 1; i <= 3; ++i)
      Show_Param(Grid, 2 * i - 1, 1, p.Global_Param_Value(First_Slot + i - 1, q),
                 p.Global_Param_Code(First_Slot + i - 1, q), Format);
  } else {
    Enable(Grid, false);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == Grid && m.value2 == Grid) cc::Update_Grid_Code_Cell(2, "(g12.5)");
      // Either value may name the tick box; the state is read afresh, not inferred from the
      // message.
      if (m.value1 == Active || m.value2 == Active) {
        bool ticked = false;
        gk::field_get_check(Active, ticked);
        Enable(Grid, ticked);
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refpatmicroabs.htm");
    } else if (m.value1 == 1342 || m.value1 == 1343) {
      // With the box unticked the grid is disabled and these buttons do nothing.
      if (!Enabled(Grid)) continue;
      for (int c : {1, 3, 5}) Restyle_Cell(Grid, c, 1, m.value1 == 1342 ? "refin" : "fixed", Format);
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      bool ticked = false;
      gk::field_get_check(Active, ticked);
      int& more = p.MORE(q);
      if (!ticked) {
        // Takes 1 to 0 and 3 to 2; the break skips the grid reads.
        if (more == 1) more = 0;
        if (more == 3) more = 2;
        break;
      }
      Cell_Reads r;
      r.clear();
      for (int i = 1; i <= 3; ++i)
        r.param(Grid, 2 * i - 1, 1, p.Global_Param_Value(First_Slot + i - 1, q),
                p.Global_Param_Code(First_Slot + i - 1, q));
      cc::Note_Codewords_Changed();
      if (r.failed) {
        messages::Show_Error("Some fields are undefined");
        continue;
      }
      // Reached once all cells were read: 0 becomes 1 and 2 becomes 3, while 1 and 3 stay.
      if (more == 0) more = 1;
      if (more == 2) more = 3;
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_refinement_dialogs
