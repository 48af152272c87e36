#include "editor/editor_profile_dialogs/dialog_support.h"

#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "library/messages/message_windows.h"
#include "editor/editor_settings/shell_state.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_profile_dialogs::detail {

namespace gk = guikit;
namespace cc = editor_code_cells;

gk::Message Next_Message() {
  const gk::Message m = gk::next_message();
  editor_settings::Editor_Shell_State.Last_Message = m;
  return m;
}

std::string Dialog_Title(std::string_view head, int phase, int pattern, std::string_view gap) {
  // Each number in a field of its own, blank after the digits.
  const auto field = [](std::string_view format, int v, std::size_t width) {
    std::string s = runtime::Format_Text(format, {v});
    s.resize(width, ' ');
    return s;
  };
  return std::string(head) + "Phase " + field("(i2)", phase, 4) + std::string(gap) + "Pattern " +
         field("(i1)", pattern, 2);
}

gk::Field_State State(bool on) { return on ? gk::Field_State::Enabled : gk::Field_State::Disabled; }

bool In_Model(int phase, int pattern) {
  if (phase >= 1 && phase <= editor_model::Max_Phases && pattern >= 1 && pattern <= editor_model::Max_Patterns)
    return true;
  messages::Show_Error("Phase " + std::to_string(phase) + " of pattern " + std::to_string(pattern) +
                       " is outside the editor's model (16 phases, 7 patterns)");
  return false;
}

float& Value(int phase, int k, int pattern) {
  return editor_model::Phase_Pattern_Tables.Phase_Param_Value(phase, k, pattern);
}
float& Code(int phase, int k, int pattern) {
  return editor_model::Phase_Pattern_Tables.Phase_Param_Code(phase, k, pattern);
}

void Put_Slot(int grid, int column, int row, int phase, int k, int pattern, std::string_view format) {
  cc::Put_Grid_Param_Cell(grid, column, row, Value(phase, k, pattern), cc::Code_Status(Code(phase, k, pattern)),
                          format);
}

bool Get_Real(int grid, int column, int row, float& value) {
  gk::clear_error();
  double d = 0.0;
  if (!gk::grid_get_real(grid, column, row, d) || gk::error_code() != gk::Error_None) {
    gk::clear_error();
    return false;
  }
  value = static_cast<float>(d);
  return true;
}

bool Get_Int(int grid, int column, int row, int& value) {
  gk::clear_error();
  int v = 0;
  if (!gk::grid_get_int(grid, column, row, v) || gk::error_code() != gk::Error_None) {
    gk::clear_error();
    return false;
  }
  value = v;
  return true;
}

bool Get_Slot(int grid, int column, int row, int phase, int k, int pattern) {
  if (!Get_Real(grid, column, row, Value(phase, k, pattern))) return false;
  cc::Get_Grid_Refine_Flag(grid, column + 1, row, Code(phase, k, pattern));
  return true;
}

void Restyle(int grid, int column, int row, std::string_view status, std::string_view format) {
  float v = 0.0f;
  if (Get_Real(grid, column, row, v)) cc::Put_Grid_Param_Cell(grid, column, row, v, status, format);
}

void Restyle_Row(int grid, std::string_view status, std::string_view format) {
  int columns = 0;
  gk::grid_columns(grid, columns);
  for (int c = 1; c <= columns; c += 2) Restyle(grid, c, 1, status, format);
}

bool Enabled(int field) {
  gk::Field_State s = gk::Field_State::Disabled;
  return gk::field_get_state(field, s) && s == gk::Field_State::Enabled;
}

bool Changed_In_Place(const gk::Message& m) {
  return m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2;
}

}  // namespace qv::editor_profile_dialogs::detail
