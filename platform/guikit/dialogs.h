// Dialogs from resources and their fields.
// Uses: kit_types.h, kit_error.h, resources.h.
//
// A call naming an unknown dialog or field, or a field of another kind, sets
// the kit's error state and changes nothing.
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// Loads the dialog of that resource number and makes it current.
bool dialog_load(int dialog);
bool dialog_select(int dialog);
// Unloads the current dialog; the one that was current before it (when still
// loaded) becomes current again.
bool dialog_unload();
int current_dialog();

// Shows the current dialog, at (x, y) in screen pixels or, with x < 0, at the
// default place. A modal show returns once one of the dialog's push buttons
// is pressed (dialog_exit_button tells which) and hides the dialog, which
// stays current until it is unloaded. Modeless and
// semi-modeless shows return at once; their push buttons arrive as messages.
bool dialog_show(Dialog_Mode mode, int x = -1, int y = -1);
bool dialog_hide();
bool dialog_shown(int dialog);
int dialog_exit_button();

// Fields of the current dialog. Texts are the captions of labels, group
// boxes, buttons and check boxes, the contents of text fields and the
// number as shown in number fields.
bool field_put_text(int field, std::string_view text);
bool field_get_text(int field, std::string& text);
// Integer fields: the value is clamped to the range and shown with the
// field's edit format ("(i3)" shows 1000 as "***").
bool field_put_int(int field, int value);
// Reading an empty or malformed number sets Error_Bad_Number and leaves
// `value` alone; a number outside the range reads clamped.
bool field_get_int(int field, int& value);
// Real fields, likewise: shown with the field's edit format ("(f6.4)" shows
// 0.5 as "0.5000").
bool field_put_real(int field, double value);
bool field_get_real(int field, double& value);
bool field_put_check(int field, bool checked);
bool field_get_check(int field, bool& checked);
bool field_set_state(int field, Field_State state);
bool field_get_state(int field, Field_State& state);
bool field_set_range(int field, double lo, double hi);
bool field_set_format(int field, std::string_view format);

}  // namespace guikit
