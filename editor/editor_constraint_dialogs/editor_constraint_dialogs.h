// The constraints, restraints and output-options dialogs of the editor. Each
// opens from the main window with no arguments and returns to its loop.
// Uses: the kit's resources.
#pragma once
#include "editor/editor_constraint_dialogs/constraints_dialog.h"
#include "editor/editor_constraint_dialogs/output_dialog.h"
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& constraint_dialog_resources();

namespace qv::editor_constraint_dialogs {

// The Restraints Information dialog (139): range limits, linear restraints
// and the soft restraints of the phase its "Phase:" spinner shows.
void Edit_Restraints();

// `own` with the dialogs of this folder appended.
guikit::Resource_Set With_Constraint_Dialogs(const guikit::Resource_Set& own);

}  // namespace qv::editor_constraint_dialogs
