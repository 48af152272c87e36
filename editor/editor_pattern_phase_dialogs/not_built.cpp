/*
 * Defines the two dialog entry points as one-line functions that only report their own name
 * through Show_Not_Built.
 */
#include "editor/editor_pattern_phase_dialogs/editor_pattern_phase_dialogs.h"

#include "library/messages/message_windows.h"

namespace qv::editor_pattern_phase_dialogs {

void Edit_Patterns() { messages::Show_Not_Built("Edit_Patterns"); }
void Edit_Phases() { messages::Show_Not_Built("Edit_Phases"); }

}  // namespace qv::editor_pattern_phase_dialogs
