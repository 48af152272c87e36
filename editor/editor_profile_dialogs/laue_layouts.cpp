// The coefficient grids of a Laue class: one row, the value of term i in
// column 2i - 1 and its box in 2i, value columns headed by the names.
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "library/pcr_rules/laue_terms.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/grids.h"

namespace qv::editor_profile_dialogs {

namespace gk = guikit;
using pcr_rules::Laue_Term_Tables;

namespace {

constexpr int Shift_Grid = 1412, Strain_List = 1392, Strain_Grid = 1402, Size_List = 1393, Size_Grid = 1391;

void set_columns(int grid, int columns) {
  int now = 0;
  gk::grid_columns(grid, now);
  if (now != columns) gk::grid_set_columns(grid, columns);
}

// The term columns open for input, the spare pairs after them blank and
// closed (a class chosen after another keeps no closed column of its own).
void head(int grid, const pcr_rules::Laue_Terms& t, int columns) {
  for (int c = 1; c <= columns; ++c) gk::grid_set_column_state(grid, c, gk::Field_State::Enabled);
  for (int i = 0; i < t.count; ++i) gk::grid_set_column_header(grid, 2 * i + 1, t.name[i]);
  for (int c = 2 * t.count + 1; c <= columns; ++c) {
    if (c % 2 == 1) gk::grid_set_column_header(grid, c, " ");
    gk::grid_set_column_state(grid, c, gk::Field_State::Read_Only);
  }
}

}  // namespace

void Label_Shift_Terms(int mods) {
  const auto t = Laue_Term_Tables.Shift_Terms(mods);
  if (t.count == 0) return;
  // The cubic classes keep four pairs, the last one blank.
  const int pairs = (mods == 113 || mods == 114) ? 4 : t.count;
  set_columns(Shift_Grid, 2 * pairs);
  head(Shift_Grid, t, 2 * pairs);
}

void Label_Strain_Terms(int model) {
  const auto t = Laue_Term_Tables.Strain_Quartic_Terms(model);
  if (t.count == 0) return;
  gk::field_put_option(Strain_List, Laue_Term_Tables.Strain_Item(model));
  const int columns = model == 1 ? 30 : (model == 2 || model == -2) ? 18 : model == 3 ? 12 : 8;
  set_columns(Strain_Grid, columns);
  head(Strain_Grid, t, columns);
}

void Label_Size_Harmonics(int model) {
  const auto t = Laue_Term_Tables.Size_Terms(model);
  if (t.count == 0) return;
  gk::field_put_option(Size_List, Laue_Term_Tables.Size_Item(model));
  set_columns(Size_Grid, 2 * t.count);
  head(Size_Grid, t, 2 * t.count);
}

}  // namespace qv::editor_profile_dialogs
