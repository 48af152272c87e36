// The Patterns and Phases dialogs of the editor. Each opens from the main window with no
// arguments and returns to its loop. Not built yet: each entry point
// shows that it is not built and returns.
// Uses: the message windows.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

void Edit_Patterns();
void Edit_Phases();

}  // namespace qv::editor_pattern_phase_dialogs
