// The editor's profile side of a phase in a pattern: the Profile Parameters
// dialog (200), the Integrated Intensity dialog (194), the HKL Shift
// Parameters dialog (199) and the anisotropic microstructure dialog (198),
// with the layouts of the coefficient grids of a Laue class. Each dialog
// takes the phase and the pattern, fills itself from the editor's model,
// runs its own message loop and stores into the model on OK (block by
// block: a block that fails shows its message and keeps the dialog open
// with what was read so far stored); Cancel stores nothing more.
// Uses: the editor's model, the refinement-code cells, the Laue-class term
// tables of the shared control-file rules, the kit, the message windows
// and the help pages.
#pragma once
#include "platform/guikit/resources.h"

namespace qv::editor_profile_dialogs {

// The coefficient grids of a Laue class on the current dialog (the page
// that holds the grid): grid 1412 for a ModS class code (101..114, -102),
// list 1392 and grid 1402 for a Strain-Model class code (1..14, -2), list
// 1393 and grid 1391 for a Size-Model code (15..22). Any other code does
// nothing; cell values are never touched.
void Label_Shift_Terms(int mods);
void Label_Strain_Terms(int strain_model);
void Label_Size_Harmonics(int size_model);

void Edit_Profile_Params(int phase, int pattern);
void Edit_Integrated_Intensities(int phase, int pattern);
void Edit_Hkl_Shifts(int phase, int pattern);
void Edit_Size_Strain(int phase, int pattern);

// The dialogs' resources, and a set joined with them (for the program,
// whose own set holds the other dialogs).
const guikit::Resource_Set& Profile_Dialog_Resources();
guikit::Resource_Set With_Profile_Dialogs(const guikit::Resource_Set& base);

}  // namespace qv::editor_profile_dialogs
