// The General Information dialog 103 (title, kind of calculation Cry, the
// optimisation switch Opt) and the Simulated Annealing Options dialog 146.
// Uses: the kit's dialogs and controls, the model's job controls, the help
// pages.
#pragma once

namespace qv::editor_shell {

// True when OK stored the dialog's values.
bool Edit_General_Info();
bool Edit_SA_Options();

}  // namespace qv::editor_shell
