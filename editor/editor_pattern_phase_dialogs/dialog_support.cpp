/*
 * Wraps kit calls so that the dialogs get plain answers: a message that is also recorded in the
 * shell state, a field state from a flag, and a cell value with a clear yes or no. The cell
 * readers build on each other, with emptiness tested before a number is read.
 */
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"

#include "editor/editor_settings/shell_state.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"

namespace qv::editor_pattern_phase_dialogs::detail {

namespace gk = guikit;

gk::Message next() {
  const gk::Message m = gk::next_message();
  editor_settings::Editor_Shell_State.Last_Message = m;
  return m;
}

gk::Field_State state(bool on) { return on ? gk::Field_State::Enabled : gk::Field_State::Disabled; }

void set_states(std::initializer_list<int> fields, bool on) {
  for (int f : fields) gk::field_set_state(f, state(on));
}

std::string digit(int n) { return n >= 0 && n <= 9 ? std::string(1, static_cast<char>('0' + n)) : "*"; }

std::string pattern_tag(int p) { return "Pattern " + digit(p); }

bool in_dialog(int window, int dialog, std::initializer_list<int> pages) {
  if (window == dialog) return true;
  for (int p : pages)
    if (window == p) return true;
  return false;
}

bool cell_empty(int grid, int column, int row) {
  bool empty = true;
  // A cell the kit cannot report on counts as empty.
  if (!gk::grid_cell_empty(grid, column, row, empty)) return true;
  return empty;
}

bool read_real_cell(int grid, int column, int row, double& value) {
  if (cell_empty(grid, column, row)) return false;
  const int before = gk::error_code();
  double v = value;
  if (!gk::grid_get_real(grid, column, row, v)) return false;
  // A read can succeed and still raise the bad number code, so the code is compared with the one
  // before the call.
  if (gk::error_code() != before && gk::error_code() == gk::Error_Bad_Number) return false;
  value = v;
  return true;
}

std::string trimmed(std::string_view s) {
  // Only blanks are cut, not tabs; a text of blanks alone gives an empty string.
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace qv::editor_pattern_phase_dialogs::detail
