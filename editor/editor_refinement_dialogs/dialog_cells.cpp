/*
 * Wraps the kit's calls so that the refinement dialogs share one way of waiting for messages,
 * reading and styling cells and handling the signed Nba. The kit reports failures through one
 * error code, so the cell readers clear it before and after a read: an older error is not blamed
 * on the current cell, and the current one does not linger.
 */
#include "editor/editor_refinement_dialogs/dialog_cells.h"

#include <algorithm>
#include <cstdlib>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_settings/shell_state.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_refinement_dialogs::detail {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;

gk::Message Next_Message(int dialog) {
  if (Refinement_Dialog_Probe) Refinement_Dialog_Probe(dialog);
  const gk::Message m = gk::next_message();
  editor_settings::Editor_Shell_State.Last_Message = m;
  return m;
}

std::string Pattern_Tag(int pattern) { return "Pattern " + runtime::Format_Text("(i1)", {pattern}); }

std::string Phase_Tag(int phase) { return "Phase " + runtime::Format_Text("(i2)", {phase}); }

int Signed_Nba(int pattern) {
  // The sign comes from Nba_Sign alone: 5 with sign -1 gives -5, and a sign other than -1 counts
  // as positive.
  const int n = std::abs(em::Pattern_Tables.Nba(pattern));
  return em::Pattern_Tables.Nba_Sign(pattern) == -1 ? -n : n;
}

void Store_Signed_Nba(int pattern, int nba) {
  em::Pattern_Tables.Nba(pattern) = std::abs(nba);
  // Zero is stored with sign 1.
  em::Pattern_Tables.Nba_Sign(pattern) = nba < 0 ? -1 : 1;
}

void Cell_Reads::clear() {
  failed = false;
  gk::clear_error();
}

void Cell_Reads::real(int grid, int column, int row, float& value) {
  double v = 0;
  gk::clear_error();
  gk::grid_get_real(grid, column, row, v);
  if (gk::error_code() == gk::Error_None) value = static_cast<float>(v);
  else failed = true;
  gk::clear_error();
}

void Cell_Reads::param(int grid, int value_column, int row, float& value, float& code) {
  real(grid, value_column, row, value);
  // Read even when the value failed, so the codeword may change while the value keeps its old
  // content.
  cc::Get_Grid_Refine_Flag(grid, value_column + 1, row, code);
  gk::clear_error();
}

void Restyle_Cell(int grid, int column, int row, std::string_view status, std::string_view format) {
  double v = 0;
  gk::clear_error();
  gk::grid_get_real(grid, column, row, v);
  if (gk::error_code() == gk::Error_None) cc::Put_Grid_Param_Cell(grid, column, row, static_cast<float>(v), status, format);
  gk::clear_error();
}

void Show_Param(int grid, int column, int row, float value, float code, std::string_view format) {
  cc::Put_Grid_Param_Cell(grid, column, row, value, cc::Code_Status(code), format);
}

int Spinner_Value(int spinner, int lo, int hi) {
  int n = 0;
  gk::field_get_int(spinner, n);
  gk::clear_error();
  // A value of 400 with limits 0 and 277 gives 277.
  return std::clamp(n, lo, hi);
}

void Enable(int field, bool on) { gk::field_set_state(field, on ? gk::Field_State::Enabled : gk::Field_State::Disabled); }

bool Enabled(int field) {
  // Starts as Disabled, so a query that fails without writing reports false; so does a read-only
  // field.
  gk::Field_State s = gk::Field_State::Disabled;
  gk::field_get_state(field, s);
  gk::clear_error();
  return s == gk::Field_State::Enabled;
}

}  // namespace qv::editor_refinement_dialogs::detail
