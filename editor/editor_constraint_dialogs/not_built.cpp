/*
 * Each of the three dialog entry points only shows the not-built message with its own name and
 * then returns.
 */
#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"

#include "library/messages/message_windows.h"

namespace qv::editor_constraint_dialogs {

void Edit_Constraints() { messages::Show_Not_Built("Edit_Constraints"); }
void Edit_Restraints() { messages::Show_Not_Built("Edit_Restraints"); }
void Edit_Output_Options() { messages::Show_Not_Built("Edit_Output_Options"); }

}  // namespace qv::editor_constraint_dialogs
