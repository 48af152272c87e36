// The Integrated Intensity dialog (194): the cell of the phase in the
// pattern (values only), the first six scale factors (slots 1 to 5 and 12)
// and the seven extinction parameters (13 to 19) with their codewords.
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_profile_dialogs/dialog_support.h"
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"

namespace qv::editor_profile_dialogs {

namespace gk = guikit;
namespace cc = editor_code_cells;
namespace em = editor_model;
using namespace detail;

namespace {

constexpr int Dialog = 194, Cell = 1267, Scales = 1359, Extinction = 1369;
// Wide enough for a small scale factor in exponent form (0.23400E-01).
constexpr const char* Factor_Format = "(g12.5)";

int scale_slot(int i) { return i <= 5 ? i : 12; }

bool store(int p, int n) {
  auto& pp = em::Phase_Pattern_Tables;
  for (int i = 1; i <= 6; ++i)
    if (!Get_Real(Cell, i, 1, pp.Cell_Params(p, i, n))) {
      messages::Show_Error("Some fields are undefined");
      return false;
    }
  for (int i = 1; i <= 6; ++i)
    if (!Get_Slot(Scales, 2 * i - 1, 1, p, scale_slot(i), n)) {
      messages::Show_Error("Some fields are undefined");
      return false;
    }
  for (int i = 1; i <= 7; ++i)
    if (!Get_Slot(Extinction, 2 * i - 1, 1, p, 12 + i, n)) {
      messages::Show_Error("Some fields are undefined");
      return false;
    }
  return true;
}

}  // namespace

void Edit_Integrated_Intensities(int phase, int pattern) {
  if (!In_Model(phase, pattern)) return;
  const int p = phase, n = pattern;
  gk::dialog_load(Dialog);
  gk::dialog_set_title(Dialog_Title("Integrate Intensities: ", p, n, "  "));
  for (int i = 1; i <= 6; ++i)
    gk::grid_put_real(Cell, i, 1, em::Phase_Pattern_Tables.Cell_Params(p, i, n), i <= 3 ? "(f10.5)" : "(f10.2)");
  for (int i = 1; i <= 6; ++i) Put_Slot(Scales, 2 * i - 1, 1, p, scale_slot(i), n, Factor_Format);
  for (int i = 1; i <= 7; ++i) Put_Slot(Extinction, 2 * i - 1, 1, p, 12 + i, n, Factor_Format);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  for (;;) {
    const gk::Message m = Next_Message();
    if (m.kind == gk::Message_Kind::Push_Button && m.window == Dialog) {
      if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_refphapatintensities.htm");
      } else if (m.value1 == gk::Button_Cancel) {
        break;
      } else if (m.value1 == 1342 || m.value1 == 1343) {
        const char* status = m.value1 == 1342 ? "refin" : "fixed";
        for (int c = 1; c <= 11; c += 2) Restyle(Scales, c, 1, status, Factor_Format);
        for (int c = 1; c <= 13; c += 2) Restyle(Extinction, c, 1, status, Factor_Format);
      } else if (m.value1 == gk::Button_Ok) {
        if (store(p, n)) break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    } else if (Changed_In_Place(m) && m.window == Dialog && m.value1 != Cell) {
      cc::Update_Grid_Code_Cell(2, Factor_Format);
    }
    gk::dialog_select(Dialog);
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_profile_dialogs
