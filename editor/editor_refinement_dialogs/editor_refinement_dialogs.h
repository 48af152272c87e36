// The Refinement Information dialog of the editor, the hub of the profile side. Each opens from the main window with no
// arguments and returns to its loop. Not built yet: each entry point
// shows that it is not built and returns.
// Uses: the message windows.
#pragma once

namespace qv::editor_refinement_dialogs {

void Edit_Refinement();

}  // namespace qv::editor_refinement_dialogs
