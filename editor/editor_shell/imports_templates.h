// The structure import choosers, the simple calculation template and the
// resolution-file dialog of the editor.
// Uses: the imports, the settings' last directory, the kit's choosers and
// dialogs, the message windows.
#pragma once
#include <string_view>

namespace qv::editor_shell {

// The chooser of a keyword, CIF or SHELX structure file, then its import
// into a new job named after the file (its path without the extension);
// the chosen directory becomes the last directory. True when a file was
// chosen (the import tells its own failures); a cancelled chooser changes
// nothing.
bool Choose_Text_Structure_File();
bool Choose_Cif_Structure_File();
bool Choose_Shelx_Structure_File();
// The Simple Calculation Template (dialog 213): the radiation, default or
// file resolution and the structure imports of a one-pattern, one-phase
// calculation job; `kind` not empty when a structure was imported before.
void Make_Calculation_Template(std::string_view kind);
// Pages 252 and 259 from phase 1 of the model.
void Fill_Template_Structure_Pages();
// The Instrumental Resolution File dialog (305): load, edit and save a
// resolution template; it changes no item of the model. Save writes a new
// file, or the one the dialog last loaded or saved, unchanged since, at
// once; it asks before it replaces any other file of the name.
void Edit_Resolution_File();

}  // namespace qv::editor_shell
