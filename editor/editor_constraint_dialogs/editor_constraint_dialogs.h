// The constraints, restraints and output-options dialogs of the editor. Each opens from the main window with no
// arguments and returns to its loop. Not built yet: each entry point
// shows that it is not built and returns.
// Uses: the message windows.
#pragma once

namespace qv::editor_constraint_dialogs {

void Edit_Constraints();
void Edit_Restraints();
void Edit_Output_Options();

}  // namespace qv::editor_constraint_dialogs
