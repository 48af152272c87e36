/*
 * Edit_Refinement only shows the message window's not-built notice and opens no dialog.
 */
#include "editor/editor_refinement_dialogs/editor_refinement_dialogs.h"

#include "library/messages/message_windows.h"

namespace qv::editor_refinement_dialogs {

void Edit_Refinement() { messages::Show_Not_Built("Edit_Refinement"); }

}  // namespace qv::editor_refinement_dialogs
