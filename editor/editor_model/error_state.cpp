/*
 * Keeps a single editor error as a flag and a text; a new error replaces the one before.
 */
#include "editor/editor_model/error_state.h"

#include <string>

#include "editor/editor_model/run_files.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_model {

void Set_Editor_Error(std::string_view message) {
  Editor_Error_State.Flag = true;
  Editor_Error_State.Message = message;
}

void Reset_Editor_Error() {
  Editor_Error_State.Flag = false;
  Editor_Error_State.Message.blank();
}

void Report_Open_Error(int unit) {
  // Last_File_Name is read at this moment, so report before another name is stored there.
  Set_Editor_Error(" => Error opening file: " + std::string(Last_File_Name.trimmed()) + " Unit:" +
                   runtime::Format_Text("(i2)", {unit}));
}

}  // namespace qv::editor_model
