/*
 * Lets the user set the wavelengths of profile 1 in dialog 191, by choosing an anode or by typing
 * values into the grid. The profile's first wavelength preselects the anode through
 * Anode_Position, and each change of the list refills the grid by fill_grid. On OK read_rows
 * checks the three editable rows, and only a complete valid set is written to the profile; Cancel
 * or a close request leaves it untouched.
 */
#include "plotter/pattern_operations/spectral_lines.h"

#include <cmath>
#include <cstddef>

#include "library/messages/message_windows.h"
#include "library/structure/chem_tables.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

constexpr int Dialog = 191;
constexpr int List_Anode = 1712;
constexpr int Grid = 1713;
constexpr std::string_view Format = "(f8.5)";
constexpr float Smallest_Normal = 1.1754944e-38f;

// The anode at list position p (2..8), or none.
const chem_tables::Xray_Target_Type* anode(int p) { return chem_tables::Xray_Target_Table.row(p - 1); }

void fill_grid(int position) {
  // Rows 1 to 3 are cleared first, so a position without an anode leaves them empty for typing
  // instead of showing the previous anode's values.
  guikit::grid_clear_cells(Grid, 1, 1, 1, 3);
  if (const auto* a = anode(position); a != nullptr) {
    guikit::grid_put_real(Grid, 1, 1, a->Kalpha1, Format);
    guikit::grid_put_real(Grid, 1, 2, a->Kalpha2, Format);
    guikit::grid_put_real(Grid, 1, 3, a->Kbeta, Format);
  }
  guikit::grid_put_real(Grid, 1, 4, Tungsten_L_Alpha1, Format);
  guikit::grid_set_cell_state(Grid, 1, 4, guikit::Field_State::Read_Only);
}

// Rows 1 to 3 read; false with the message shown when one is missing,
// unreadable or not positive.
bool read_rows(float (&v)[3]) {
  for (int row = 1; row <= 3; ++row) {
    bool empty = true;
    double d = 0;
    // The magnitude limit keeps the conversion to float below within its range.
    if (!guikit::grid_cell_empty(Grid, 1, row, empty) || empty || !guikit::grid_get_real(Grid, 1, row, d) ||
        !std::isfinite(d) || std::fabs(d) > 3.4e38) {
      messages::Show_Error("Some values were undefined");
      return false;
    }
    v[row - 1] = static_cast<float>(d);
  }
  // Zero, negative and subnormal values are refused here, after all three rows were found
  // readable.
  for (const float t : v)
    if (t <= Smallest_Normal) {
      messages::Show_Error("One or more values were zeros!");
      return false;
    }
  return true;
}

}  // namespace

int Anode_Position(float l) {
  // Written as a negation so that NaN also gives position 1, the entry without an anode.
  if (!(l > 0.05f)) return 1;
  for (int i = 1; i <= chem_tables::Xray_Target_Table.size(); ++i)
    if (std::fabs(chem_tables::Xray_Target_Table.row(i)->Kalpha1 - l) <= 0.01f) return i + 1;
  return 1;
}

void Set_Spectral_Wavelengths() {
  if (!guikit::dialog_load(Dialog)) return;
  auto& p = ps::Profile_Pattern(1);
  const int position = Anode_Position(p.wave[0]);
  guikit::field_put_option(List_Anode, position);
  fill_grid(position);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == guikit::Message_Kind::Field_Changed && m.value1 == List_Anode && m.value2 == List_Anode) {
      int chosen = 1;
      guikit::field_get_option(List_Anode, chosen);
      fill_grid(chosen);
      continue;
    }
    if (m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 != guikit::Button_Ok) continue;
    float v[3] = {0, 0, 0};
    // Invalid input keeps the dialog open for correction, with the profile still unchanged.
    if (!read_rows(v)) {
      guikit::dialog_select(Dialog);
      continue;
    }
    p.wave[0] = v[0];
    p.wave[1] = v[1];
    // The third row goes to index 3; wave[2] is not set here and keeps its value.
    p.wave[3] = v[2];
    break;
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::dialog_select(Dialog);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
