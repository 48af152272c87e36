// The constraints, restraints and output-options dialogs of the editor. Each
// opens from the main window with no arguments and returns to its loop.
// The restraints and output-options dialogs are not built yet: each shows
// that it is not built and returns.
// Uses: the message windows.
#pragma once
#include "editor/editor_constraint_dialogs/constraints_dialog.h"
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& constraint_dialog_resources();

namespace qv::editor_constraint_dialogs {

void Edit_Restraints();
void Edit_Output_Options();

// `own` with the dialogs of this folder appended.
guikit::Resource_Set With_Constraint_Dialogs(const guikit::Resource_Set& own);

}  // namespace qv::editor_constraint_dialogs
