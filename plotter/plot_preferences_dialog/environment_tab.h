// The "Environment" tab (dialog 118) of the preferences dialog and the three
// preferences-file buttons of dialog 115. This tab has no working copy: a
// chosen program and a changed check box take effect at once; the edit
// fields are read at "Apply".
// Uses: the kit's choosers and boxes, the preferences file.
#pragma once
#include "platform/guikit/kit_types.h"

namespace qv::plot_preferences_dialog {

// Fills dialog 118: the nine texts and the two check boxes; field 1233 and
// button 1238 disabled while use_internal_editor is true.
void PutFieldSubD_Pref_Env();
// On "Apply": the nine edit fields into the environment texts.
void GetFieldSubD_Pref_Env();
// Check boxes 1235 and 1236; false for another field.
bool Env_Field_Changed(int field);
// The choosers 1237, 1564, 1238, 1239, 1388, 1390, 1392, 1646 and the file
// buttons 1076, 1321, 1393; false for another button. A chosen name longer
// than its field is refused with an error box that names the limit, and
// the field keeps its value.
bool Env_Button_Pressed(int button);

}  // namespace qv::plot_preferences_dialog
