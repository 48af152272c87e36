// The Output Information dialog (326): which output files and listings the
// refinement run writes, job-wide (the frame), per pattern (the general and
// pattern pages) and per phase (the phase pages). Nothing reaches the model
// before OK.
// Uses: the editor's model, the kit's dialogs, tabs and grids, the message
// windows and the help pages.
#pragma once
#include <string_view>

namespace qv::editor_constraint_dialogs {

// The page handlers of the open dialog: mode "F" fills the page from the
// model, "S" stores it, "M" reacts to the grid cell of the current kit
// message (either case). A store that finds a number cell that does not
// read shows which and returns false, storing nothing of that page.
bool Output_General_Page(std::string_view mode);
bool Output_Pattern_Page(std::string_view mode);
bool Output_Phase_Page(std::string_view mode);

// Lays grid 1524 out for `cations` and `anions` symbol columns (each at
// most 16) and max(3, phases) rows; with a mode not starting "ini" the
// entries are read first and written back into the new layout.
void Rebuild_Bvs_Columns(int cations, int anions, int phases, std::string_view mode = {});

// The dialog, from the main window's Output button.
void Edit_Output_Options();

}  // namespace qv::editor_constraint_dialogs
